// The level compiler: a level source with objects or side-rule lists becomes a level file made
// by the game itself. The game comes up headless on the archive (the null host, the fake clock,
// the generator seeded with a fixed value) in a work folder of its own; it loads the plain file
// of the source's head under the edit-load flag, applies the side rules with the game's own
// operations, creates and places every object as the level editor's SpawnAtPoint places one,
// names and arms them, parses the script with the objects standing, and saves the level with
// SaveLevel. The file is then loaded back and saved a second time: a block of the second file
// that differs from the first (a reset being the load's on purpose) refuses the level.
#pragma once

#include <string>

#include "tools/mrxdata/level_source.h"

// Writes OUT; false with the refusals (each "SOURCE: line N: ..." on a line of its own).
bool CompileLevel(const LevelSource& level, const LevelSourceRefs& refs, const std::string& source,
                  const std::string& out, const std::string& archive, std::string* error);

// The game's own parse of the level's script over the open archive: true when it finds no fault,
// else the faults, one line each with the source's line of the script line.
bool CheckLevelScript(const LevelSource& level, const LevelSourceRefs& refs, const std::string& source,
                      std::string* why);
