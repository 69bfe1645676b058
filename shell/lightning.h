// Lightning bolts: the storm's bolts and their thunder.
#pragma once

// Loads what the bolts draw and play with; 1 on success.
int LIGHTNING_Init();
