// The computer players' view of the map: the cell arithmetic of the 16 x 16 grid that gridMan
// keeps, the order in which the computer visits the local player's cells, the nearest-first
// order of units, and which players are present.
#pragma once

#include "host/api.h"

class QGameObj;

// Marks in g_aiPlayerActive the players 0 to 2, other than the local player, that own a unit or
// a building of the pools' active lists (hit points are not looked at); the others are cleared.
void AI_ScanPlayersPresent();

// A cell c (0..255) is column c % 16 (along x) and row c / 16 (along z).
// (column x 32, 0, row x 32).
void AIGrid_CellCorner(float out[3], DWORD cell);
// (column x 32 + 16, 0, row x 32 + 16).
void AIGrid_CellCenter(float out[3], DWORD cell);
// The cell holding the point, each axis clamped to 0..15.
DWORD AIGrid_CellOfPos(const float pos[3]);

// The comparison of the AI cell order: negative when cell a comes before cell b, positive when
// after, 0 when they compare equal. Cells without the local player's units come first, by the
// importance of its buildings; then the defended ones by importance per unit of power (ratios
// that differ by less than 1 compare equal, so the comparison is not transitive).
int AIGrid_CompareCells(DWORD a, DWORD b);
// Sorts gridMan's AI cell order with that comparison (stable; nothing when the grids are missing).
void AIGrid_SortCells();

// Sorts the entries in place with a comparison answering <0, 0 or >0; stable, and it touches only
// the given entries and always ends whatever the comparison answers.
void AI_StableSort(DWORD* entries, int count, int (*compare)(DWORD a, DWORD b, const void* ctx),
                   const void* ctx);

// The reference point of the nearest-first order; the caller sets it before sorting.
extern float g_aiSortPoint[3];
// -1 when a lies nearer the reference point than b on the ground plane, 1 when farther, 0 equal.
int AI_NearerFirst(const QGameObj* a, const QGameObj* b);
