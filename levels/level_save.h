// The level and save file: writing the game to a ".QSV" file, and the level's texts and flags.
//
// The file's head (little-endian, 6,815 bytes): the magic "QSV.001.010" without a terminator;
// u32 flags1 (0 a campaign level) and flags2 (bit 0: a level at its start); the texts partTitle
// (256), levelTitle (256), story (2048), voiceFile (64), the primary and secondary objectives
// (1024 each) and the script (2048), each a NUL-terminated string in its whole fixed array; u32 x
// and y of the campaign map's mark; the next level's name (64); u32 CD track (0: one at random).
#pragma once

#include <string>
#include <vector>

#include "host/api.h"

// Writes the whole game to the level file of that name in the save folder; 0 or an error code.
int SaveLevel(const char* name, DWORD flags1, DWORD flags2);

inline constexpr const char kLevelMagic[] = "QSV.001.010";
constexpr int kLevelMagicSize = 11;
constexpr int kLevelHeadSize = 6815;
constexpr int kTitleSize = 256;
constexpr int kStorySize = 2048;
constexpr int kVoiceFileSize = 64;
constexpr int kScriptSize = 2048;
constexpr int kNextLevelSize = 64;

// 0 when the loaded level is a campaign level.
extern DWORD g_bScenario;
// Bit 0: the loaded file is a level at its start, not a game in progress.
extern DWORD g_bLevelStart;
extern char partTitle[kTitleSize];
extern char levelTitle[kTitleSize];
extern char story[kStorySize];
extern char voiceFile[kVoiceFileSize];
// The level's program script: its objectives and reinforcements.
extern char g_script[kScriptSize];
// The level's mark on the campaign map.
extern DWORD g_mapMarkX;
extern DWORD g_mapMarkY;
// The level file of the next campaign level ("<End>" after the last one, empty in a scenario).
extern char g_nextLevel[kNextLevelSize];
// The level's CD-audio track (0: the loader chooses one).
extern DWORD g_levelCdTrack;

// The nine object lists of the file, in file order.
constexpr int kObjectListCount = 9;
inline constexpr const char* kObjectListNames[kObjectListCount] = {
    "statics", "units", "buildings", "das", "weapons", "tis", "projectiles", "explosions", "spells"};

// Where every field of a level file begins, under the level writer's layout names ("magic",
// "flags1", ..., "statics", ..., "computers[4]", "humanSide", "computerSide"), and where each
// entry of each object list begins. SaveLevel and LoadLevel each keep the table of their last
// file for the tools and tests; nothing in the game reads it. A load that fails holds the rows up
// to the failing field.
struct QLevelBlock {
    std::string name;
    long offset = 0;
};
struct QLevelBlocks {
    std::vector<QLevelBlock> rows;
    std::vector<long> entries[kObjectListCount];

    void Clear();
    void Note(const std::string& name, long offset) { rows.push_back({name, offset}); }
    // The row of that name, or null.
    const QLevelBlock* Find(const std::string& name) const;
};
extern QLevelBlocks g_savedBlocks;
extern QLevelBlocks g_loadedBlocks;
