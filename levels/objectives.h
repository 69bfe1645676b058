// The level's objectives and the reinforcement countdown.
//
// The objective records are also a block of the level file (little-endian): u32 count, then the
// 16 records of 72 bytes: kind, primary, win (u32); bonus points (i32); object name (char[32]);
// the definition id (u32); the object's pool index and kind (u16 each); met, operator (u32);
// count (i32); time limit (f32).
#pragma once

#include "host/api.h"
#include "levels/rforce.h"

// The level's objective texts, shown by the objectives overlay when not empty.
constexpr int kObjectiveTextSize = 1024;
extern char g_primObjectives[kObjectiveTextSize];
extern char g_secObjectives[kObjectiveTextSize];

// While set the objectives are not checked (the base scenario in the editor, the console).
extern DWORD g_bObjectivesOff;

// Checks the lose conditions and the objectives (once per second of frame time) and posts the
// game messages.
void OBJECTIVES_Update();

constexpr int kMaxObjectives = 16;
constexpr int kObjectiveRecordSize = 72;
constexpr int kObjectiveNameSize = 32;

struct QObjective {
    DWORD kind;  // 1 to 16; 0 empty
    DWORD primary;
    DWORD win;
    LONG bonus;
    char name[kObjectiveNameSize];
    DWORD defId;
    WORD objIndex;  // 0xFFFF while not found
    WORD objKind;   // 12 unit, 13 building
    DWORD met;
    DWORD op;
    LONG count;
    float timeLimit;
};

extern QObjective g_objectives[kMaxObjectives];
extern DWORD g_nObjectives;
// The seconds toward the next check and the objective checked next.
extern float g_objectiveTimer;
extern DWORD g_objectiveNext;

// Parses the level's program script (`length` characters at most): logs "OBJECTIVES_Init" and the
// text, and clears the objectives, their count, the check timer, the next index and the
// reinforcement count; 1.
int OBJECTIVES_Init(const char* text, int length);
// The count and all 16 records; 1, or 0 at a short write or read. Load also clears the check
// timer and the next index, and refuses a count above 16.
int OBJECTIVES_Save(host::FILE* f);
int OBJECTIVES_Load(host::FILE* f);
