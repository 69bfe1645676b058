// The comparison of two level files block by block, by their block tables (levels/level_save.h):
// each block of the second file is "same", "reset" or "differs". "reset" is a difference that the
// load makes on purpose: the vision map emptied; an object list whose records differ only in the
// restarted animation (bAnimDone, iAction, animWord, animTime) and the cleared selection bits
// (0x80000, 0x100000 of oFlags), and for a docked object in its re-docking (the in-view bit, the
// world matrix's translation, which its position replaces, and its player, which becomes its
// carrier's); a building's force-field link,
// which a loaded building lacks (its handle none in the second file); the cities and each city's
// members reversed; the strength grids rebuilt (every value but the refresh cursor and timer,
// which the rebuild keeps); and, when the first file is a level start, the five player records
// and the counter table, which its purchases and clearing change.
#pragma once

#include <string>
#include <vector>

#include "levels/level_save.h"

enum class BlockResult { kSame, kReset, kDiffers };

struct BlockVerdict {
    std::string name;
    BlockResult result = BlockResult::kSame;
};

// The verdicts of the second file's blocks, in its order. A block of a name the first file's
// table lacks differs.
std::vector<BlockVerdict> CompareLevelFiles(const std::string& first, const QLevelBlocks& firstBlocks,
                                            const std::string& second, const QLevelBlocks& secondBlocks);
// "same", "reset" or "differs".
const char* BlockResultWord(BlockResult r);
// The bytes of a block: from its row to the next row, the last to the end of the file.
std::string BlockBytes(const std::string& file, const QLevelBlocks& blocks, size_t row);
