// The computer players' view of the map: which players are present.
#pragma once

// Marks in g_aiPlayerActive the players 0 to 2, other than the local player, that own a unit or
// a building of the pools' active lists (hit points are not looked at); the others are cleared.
void AI_ScanPlayersPresent();
