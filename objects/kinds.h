// The classes that the archive's records create, by kind code.
#pragma once

// Registers the class of every archive kind the game has (RegisterKdfKind); the archive calls it
// once, before its first use of the table.
void RegisterGameKinds();
