// Level files (".QSV"): every field of the file in its order, written whole through ByteWriter,
// fixed arrays with their padding as zeros, so that the same source always gives the same bytes.
// Fields a source leaves alone take the values the game's own Init gives them; tests change them
// to write what no level would (cut files, wrong tags and counts).
//
// Layout (little-endian): the 6,815-byte head (magic "QSV.001.010" without a terminator, flags1,
// flags2, the seven texts, the map mark, the next level, the CD track); the tagged blocks
// "BOUGHTITEMS" (u32 n, u32[256] projectile ids, u32 m, u32[256] spell ids),
// "COMPUTERBOUGHTITEMS" (the same, then i32 money left), "RFORCEHEADER" (u32 count, 5 x 1,100
// bytes) and "OBJECTIVEHEADER" (u32 count, 16 x 72 bytes); the counter table (235,200 bytes);
// the vision and explored maps (262,144 bytes each); the atmosphere (36 words); the terrain id
// and its fog values (f32 density, start, end, start2, end2, u32 colour, colour2); five player
// records (196 bytes and 4 per bought projectile); f32 camera height; nine object lists (u32
// count and per entry u16 pool index, u32 definition id and the raw record); the grids (49,176 bytes); the groups (22,812); the timers (24,580);
// the cities (u32 count and the cities); f32 clock; five computer-player records (2,112 bytes);
// two side-rules records (72 bytes with empty lists).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"

constexpr size_t kLevelEmptyFileSize = 885612;  // a level without objects, cities or list entries

struct LevelBoughtList {
    uint32_t count = 0;                  // as written: only the first `count` ids count
    std::array<uint32_t, 256> ids = {};  // written whole
};

// A player record as QPlayer::Init leaves it (index and type set by the writer's defaults).
struct LevelPlayer {
    uint32_t type = 1;
    int32_t resAmount[5] = {};
    int32_t nSlavesTotal = 100;
    int32_t nSlavesWorking = 0;
    int32_t resSpent[5] = {};
    float spendRate[5] = {};
    int32_t resGained[5] = {};
    float gainRate[5] = {};
    int32_t nSlavesIdle = 0;
    float basePos[3] = {0, 0, 0};
    float camF[3] = {1, 0, 0};
    float camU[3] = {0, 1, 0};
    float camR[3] = {0, 0, 1};
    float camT[3] = {1, 1, 1};
    int32_t seat = 0;
    int32_t godFavLevel = 0;
    int32_t projProd = 0;
    uint32_t index = 0;
    std::vector<uint32_t> bought;          // the ids of the bought projectile types
    std::optional<uint32_t> boughtCount;  // the stored count, when not the ids' number
};

// An object handle: u16 pool index (0xFFFF none), two bytes of padding, u32 kind (0 none).
struct LevelHandle {
    uint16_t index = 0xFFFF;
    uint32_t kind = 0;
};

// A city as QCity::Save writes it (152 bytes and 8 per member): u32 member count, u32 cFlags, the
// centre (3 x f32), f32 radius, 16 planned slots {u32 building type id, u32 builder index}, the
// members' handles.
struct LevelCity {
    uint32_t cFlags = 0;
    float centre[3] = {0, 0, 0};
    float radius = 75.0f;
    std::array<std::array<uint32_t, 2>, 16> planned = FreePlans();
    std::vector<LevelHandle> members;
    std::optional<uint32_t> memberCount;  // the stored count, when not the members' number

    // Sixteen free slots {0, 65535}.
    static std::array<std::array<uint32_t, 2>, 16> FreePlans();
};

// A city's record.
ByteWriter LevelCityRecord(const LevelCity& c);

struct LevelComputerPlayer {
    uint32_t index = 0;
    std::string reserved = std::string(44, '\0');  // the 40-byte block and the word
    int32_t cursors[3] = {};
    int32_t repairCount = 0;
    std::array<LevelHandle, 256> repair = {};
};

// One group command's 24 bytes: u8 kind, group, waypoint, unused; u8 flags, 3 unused; f32 x, y,
// z; 4 unused.
using LevelGroupCommand = std::array<uint8_t, 24>;
// The command's image from its fields, the unused bytes 0.
LevelGroupCommand GroupCommand(uint8_t kind, uint8_t group, uint8_t waypoint, uint8_t flags, float x, float y,
                               float z);

// A group record (456 bytes): the 15 commands, i32 nCmds, i32 current, u32 flags, i32 nUnits and
// ten unit handles.
struct LevelGroup {
    std::array<LevelGroupCommand, 15> cmds = {};
    int32_t nCmds = 0;
    int32_t current = 0;
    uint32_t flags = 0;
    int32_t nUnits = 0;
    std::array<LevelHandle, 10> units = {};
};

// The groups' block (22,812 bytes): f32 timer, i32 nextGroup, i32 nextPlayer and the 50 groups,
// player 0 groups 0 to 9 first. All zeros with empty handles as the game's Init leaves it.
struct LevelGroups {
    float timer = 0;
    int32_t nextGroup = 0;
    int32_t nextPlayer = 0;
    std::array<LevelGroup, 50> groups = {};

    // The group of the player (0 to 4) and number (0 to 9).
    LevelGroup& At(int player, int group) { return groups[static_cast<size_t>(player * 10 + group)]; }
};

// The block alone, as the level file holds it.
ByteWriter LevelGroupsBlock(const LevelGroups& g);

// The strength grids' block (49,176 bytes) in its order: the local units, local buildings, other
// units and other buildings grids (256 cells of ten i32 each), the statics grid (256 cells of
// five i32), the local and the other importance orders, the cursor, the timer, the four totals
// (local unit power, other unit power, local building importance, other building importance) and
// the AI cell order. All zeros by default, as the game's Init leaves it.
struct LevelGrids {
    std::array<std::array<int32_t, 2560>, 4> strength = {};
    std::array<int32_t, 1280> statics = {};
    std::array<uint32_t, 256> localOrder = {};
    std::array<uint32_t, 256> otherOrder = {};
    uint32_t cursor = 0;
    float timer = 0;
    std::array<int32_t, 4> totals = {};
    std::array<uint32_t, 256> aiOrder = {};

    // Value v of cell c of strength grid g.
    int32_t& Cell(int g, int c, int v) { return strength[static_cast<size_t>(g)][static_cast<size_t>(c * 10 + v)]; }
};

// The block alone, as the level file holds it.
ByteWriter LevelGridsBlock(const LevelGrids& g);

// One entry of an object list as stored: the pool index, the definition's archive id and the
// object's raw record, whose bytes come from the game's own SaveRaw or are cut or made up by a
// test of damaged lists.
struct LevelObject {
    uint16_t index = 0;
    uint32_t defId = 0;
    std::string record;
};
struct LevelObjectList {
    std::vector<LevelObject> entries;
    std::optional<uint32_t> count;  // the stored count, when not the entries' number
};

// The lists' names in file order, as the layout gives them.
inline constexpr const char* kLevelObjectLists[9] = {"statics", "units", "buildings", "das", "weapons",
                                                     "tis", "projectiles", "explosions", "spells"};

struct LevelSideRecord {
    // The ten lists as stored: each a u32 count and its entries (allowed lists: id, object
    // flags and menu flags; the others: ids). Empty by default.
    std::string lists = std::string(40, '\0');
    uint32_t projProd = 0;
    int32_t startRes[5] = {};
    int32_t slaves = 0;
    int32_t researchMoney = 0;
};

struct LevelSource {
    std::string magic = "QSV.001.010";  // its first 11 bytes are written, padded with zeros
    uint32_t flags1 = 1;                // 0 a campaign level
    uint32_t flags2 = 1;                // bit 0: a level start
    std::string partTitle, levelTitle, story, voiceFile, primObjectives, secObjectives, script;
    uint32_t markX = 0, markY = 0;
    std::string nextLevel;
    uint32_t cdTrack = 0;

    // The four tagged blocks (all written when set) and their tags.
    bool tags = true;
    std::string boughtTag = "BOUGHTITEMS";
    std::string computerBoughtTag = "COMPUTERBOUGHTITEMS";
    std::string rforceTag = "RFORCEHEADER";
    std::string objectiveTag = "OBJECTIVEHEADER";
    LevelBoughtList humanProjs, humanSpells, computerProjs, computerSpells;
    int32_t computerMoneyLeft = 0;
    uint32_t rforceCount = 0;
    std::string rforce;  // the five blocks' 5,500 bytes (zeros fill, the excess is cut)
    uint32_t objectiveCount = 0;
    std::string objectives;  // the 16 records' 1,152 bytes

    std::string counters;  // 235,200 bytes
    std::string vision;    // 262,144
    std::string explored;  // 262,144
    std::array<uint32_t, 36> atmosphere = {};  // storm word, then the red, blue, green floats' bits

    uint32_t terrainId = 0;
    float fogDensity = 1.0f, fogStart = 60.0f, fogEnd = 80.0f, fogStart2 = 39000.0f, fogEnd2 = 40000.0f;
    uint32_t fogColour = 0, fogColour2 = 0;  // 0x00RRGGBB

    std::array<LevelPlayer, 5> players = DefaultPlayers();
    float camHeight = 4.0f;
    // Statics, units, buildings, DAs, weapons, TIs, projectiles, explosions, spells.
    std::array<LevelObjectList, 9> objects = {};
    LevelGrids grids;
    LevelGroups groups;
    std::vector<LevelCity> cities;        // written after their count
    std::optional<uint32_t> cityCount;  // the stored count, when not the cities' number
    float clock = 0.0f;
    std::array<LevelComputerPlayer, 5> computers = DefaultComputers();
    LevelSideRecord humanSide, computerSide;

    // Players 0 to 4 with their index and the types 1, 2, 2, 2, 3.
    static std::array<LevelPlayer, 5> DefaultPlayers();
    static std::array<LevelComputerPlayer, 5> DefaultComputers();
    // The storm word and the sky's percentages as colours.
    void SetAtmosphere(uint32_t storm, float red, float green, float blue);
};

// Where each field begins in the written file, by name ("magic", "flags1", ..., "players[2]",
// "camHeight", "statics", "statics[0].index", "statics[0].defId", "statics[0].record", ...,
// "humanSide", "computerSide"), in file order.
struct LevelLayout {
    std::vector<std::pair<std::string, size_t>> fields;
    size_t At(const std::string& name) const;  // throws for an unknown name
};

// The file's bytes, and where its fields begin when `layout` is given.
ByteWriter LevelFile(const LevelSource& level, LevelLayout* layout = nullptr);
// A player record as QPlayer::SaveRaw writes it.
ByteWriter LevelPlayerRecord(const LevelPlayer& p);

// The level resource's archive record (kind 16) after its name and second string: u32 number,
// the text and its terminator, u32 terrain id, seven u32 and a last text with its terminator.
// Tests cut the bytes to make a short record.
struct LevelResourceFields {
    uint32_t number = 0;
    std::string text;
    uint32_t terrainId = 0;
    std::array<uint32_t, 7> values = {};
    std::string lastText;
};
ByteWriter LevelResourceRecord(const LevelResourceFields& r);
