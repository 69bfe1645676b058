// The nine object lists of the level file (statics, units, buildings, DA objects, weapons, TIs,
// projectiles, explosions, spells): each a u32 count and per entry the u16 pool index, the u32
// archive id of the definition and the object's raw record. The entries follow the pool's list
// of objects in use, so a loaded game updates its objects in the order of their creation.
#pragma once

#include "host/api.h"
#include "levels/level_save.h"

// Writes the nine lists; 0, or the code of the first failed step (count, index, definition id,
// record: 7 to 10 for the statics, then 17, 27, ... 87 as the first code of each kind). Each
// entry's position is noted in the table.
int SaveObjectLists(host::FILE* f, QLevelBlocks& blocks);

// Reads the nine lists into the freshly made pools, each object into the slot of its saved
// index; 0, or the kind's code of the failed step. `Log` and `Show` receive the lines of each
// kind ("load statics...", "load statics...OK"; "load statics... OK"). A count above the pool,
// an index outside it or already filled, a definition of another kind than the pool's, a failed
// initialisation or record all fail. The pool's count grows with each entry made and read, and a
// slot whose initialisation or record failed is left out of use.
int LoadObjectLists(host::FILE* f, QLevelBlocks& blocks, void (*log)(const char*), void (*show)(const char*));
