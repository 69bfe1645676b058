// The level's reinforcements: up to five blocks of units that arrive for a player around a point,
// once or every so many seconds.
//
// The blocks are also a block of the level file (little-endian): u32 count, then 5 records of
// 1,100 bytes: u32 repeat; u32 entries; 5 entries of 212 bytes (unit type name, unit name
// char[32]; i32 count; four projectile names char[32]; i32 hit points, armour; f32 vision,
// speed); f32 interval, time, x, y, z; u32 state; i32 player, colour.
#pragma once

#include "host/api.h"

constexpr int kMaxRForceBlocks = 5;
constexpr int kMaxRForceEntries = 5;
constexpr int kRForceBlockSize = 1100;
constexpr int kRForceEntrySize = 212;
constexpr int kRForceNameSize = 32;

struct QRForceEntry {
    char typeName[kRForceNameSize];
    char unitName[kRForceNameSize];
    LONG count;
    char projNames[4][kRForceNameSize];
    LONG hitPoints;
    LONG armour;
    float vision;
    float speed;
};

struct QRForceBlock {
    DWORD repeat;
    DWORD nEntries;
    QRForceEntry entries[kMaxRForceEntries];
    float interval;
    float time;
    D3DVECTOR pos;
    DWORD state;
    LONG player;
    LONG colour;
};

extern QRForceBlock g_rforce[kMaxRForceBlocks];
extern DWORD g_nRForce;

// The state bits of a block.
constexpr DWORD RFORCE_SPENT = 0x1;  // a one-shot block that has fired
constexpr DWORD RFORCE_RETRY = 0x2;  // tried again in the next frame

// An entry with its defaults: no names, one unit, the definition's hit points and armour (-1),
// and 100 percent of its vision and speed.
void RFORCE_ClearEntry(QRForceEntry* entry);
// Reads a script line of key=value words ("type=", "name=", "count=", "d0=" to "d3=", "hp=",
// "arm=", "vision=", "speed=") into the block's next entry, reporting its faults for the script
// line `lineNumber`; 1, or 0 when the block already holds five entries.
int RFORCE_ParseEntry(QRForceBlock* block, const char* line, int lineNumber);
// Creates the units of every entry around the block's arrival point for its player: 1 when all
// were placed (copies that find no spot are released and do not count), 0 when a unit could not
// be created or its first unit placed. A block whose player is none of the five spawns nothing
// and answers 1.
int RFORCE_Spawn(QRForceBlock* block);
// The per-frame countdown of the counted blocks: each fires at its interval, a one-shot block
// once (and again in every frame until its spawn succeeds), with "SNDEvRForce" for the local
// player.
void RFORCE_Update();
// The count and all five blocks; 1, or 0 at a short write or read. Load refuses more than five
// blocks, and a counted block of more than five entries.
int RFORCE_Save(host::FILE* f);
int RFORCE_Load(host::FILE* f);
