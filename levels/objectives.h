// The level's objectives and the reinforcement countdown.
//
// The objective records are also a block of the level file (little-endian): u32 count, then the
// 16 records of 72 bytes: kind, primary, win (u32); bonus points (i32); object name (char[32]);
// the definition id (u32); the object's pool index and kind (u16 each); met, operator (u32);
// count (i32); time limit (f32).
#pragma once

#include "host/api.h"
#include "levels/rforce.h"
#include "levels/script_faults.h"

// The level's objective texts, shown by the objectives overlay when not empty.
constexpr int kObjectiveTextSize = 1024;
extern char g_primObjectives[kObjectiveTextSize];
extern char g_secObjectives[kObjectiveTextSize];

// While set the objectives are not checked (the base scenario in the editor, the console).
extern DWORD g_bObjectivesOff;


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

// The objective kinds, by the keyword of their script line.
constexpr DWORD OBJ_CALLUNITS = 1;
constexpr DWORD OBJ_CALLBUILDINGS = 2;
constexpr DWORD OBJ_CUCOUNT = 3;
constexpr DWORD OBJ_CBCOUNT = 4;
constexpr DWORD OBJ_CUCOUNTBYNAME = 5;
constexpr DWORD OBJ_CBCOUNTBYNAME = 6;
constexpr DWORD OBJ_HALLUNITS = 7;
constexpr DWORD OBJ_HALLBUILDINGS = 8;
constexpr DWORD OBJ_HUCOUNT = 9;
constexpr DWORD OBJ_HBCOUNT = 10;
constexpr DWORD OBJ_HUCOUNTBYNAME = 11;
constexpr DWORD OBJ_HBCOUNTBYNAME = 12;
constexpr DWORD OBJ_RESCUE = 13;
constexpr DWORD OBJ_CAPTURE = 14;
constexpr DWORD OBJ_RESCUETIMED = 15;
constexpr DWORD OBJ_CAPTURETIMED = 16;
constexpr WORD kObjectNotFound = 0xFFFF;
// The comparison operators "=", "<", ">", "<=", ">=", "<>".
constexpr DWORD kCompareOps = 6;

// Parses the level's program script, at most `length` characters up to its terminator: up to 60
// lines, their objectives (at most 16) and reinforcement blocks (at most five). Logs
// "OBJECTIVES_Init", the text and each line with its faults; clears the objectives, their count,
// the check timer, the next index, the reinforcement count and the faults first. 1.
int OBJECTIVES_Init(const char* text, int length);
// The faults of the last parse.
const QScriptFaultList& OBJECTIVES_Faults();

// Once per second of frame time (the check timer; nothing while g_bObjectivesOff is set):
// decides the level, posting QM_MYPRIMARYCOMPLETE for a victory or QM_COMPUTERPRIMARYCOMPLETE
// for a defeat to the thread's queue, or else checks the next objective in turn, playing
// "SNDEvPrimaryComplete" or "SNDEvSecondaryComplete" when a win objective becomes met. 1.
int OBJECTIVES_Update();
// 1 when `value` compares true with the objective's count under its operator (never for an
// operator above 5).
int OBJECTIVES_Compare(const QObjective* objective, LONG value);
// The pool index of the first unit (kind 12) or building (kind 13) in use, in the pool's in-use
// order, whose name equals `name` without regard to case; -1 for none, for another kind and
// while the pools are not made.
int FindObjectIdByName(const char* name, DWORD kind);
// Why a primary objective failed, written into `out` (cut to `size` and terminated): 1 with a
// text; 0 without writing for a met win objective and a secondary one; 0 with an empty text for
// the kinds without a text.
int OBJECTIVES_FailText(const QObjective* objective, char* out, int size);
// The count and all 16 records; 1, or 0 at a short write or read. Load also clears the check
// timer and the next index, and refuses a count above 16.
int OBJECTIVES_Save(host::FILE* f);
int OBJECTIVES_Load(host::FILE* f);
