// QBatchMan (the global batchMan): the players' groups of units and their command lists.
//
// Each player has ten groups (0 to 9; the keyboard assigns 1 to 9) of up to ten units. A group
// given a list of up to fifteen commands works through it on its own, once or in a loop: it moves
// and attack-moves from way point to way point in formation, jumps through its owner's
// teleporters, clears an area or attacks buildings where it stands, and waits for another group
// to pass a way point. One group is visited every 0.02 s, in a fixed rotation over all fifty; its
// orders go through the order queue with keepGroup 1, so that the units stay in the group.
//
// A unit records its group in `groupID`. An order of its own (keepGroup 0) takes it out.
//
// The block of the level file (22,812 bytes, little-endian): f32 timer, i32 nextGroup, i32
// nextPlayer, then the 50 groups of 456 bytes (player 0 groups 0 to 9, then player 1 ...): the
// 15 commands of 24 bytes (u8 kind, group, waypoint, unused; u8 flags, 3 unused; f32 x, y, z; 4
// unused), i32 nCmds, i32 current, u32 flags, i32 nUnits and ten unit handles.
#pragma once

#include "host/api.h"

class QBuilding;
class QGameObj;
class QUnit;

constexpr int kBatchPlayers = 5;
constexpr int kBatchGroups = 10;
constexpr int kBatchCommands = 15;
constexpr int kBatchUnits = 10;
constexpr int kBatchGroupSize = 456;
constexpr int kBatchBlockSize = 12 + kBatchPlayers * kBatchGroups * kBatchGroupSize;

// The command kinds. 1 to 4 are way points; 5 and 6 fight where the units stand; 7 waits.
constexpr BYTE BCMD_NONE = 0;
constexpr BYTE BCMD_MOVE = 1;
constexpr BYTE BCMD_ATTACK = 2;  // attack-move
constexpr BYTE BCMD_PORTAL_MOVE = 3;
constexpr BYTE BCMD_PORTAL_ATTACK = 4;
constexpr BYTE BCMD_CLEAR_AREA = 5;
constexpr BYTE BCMD_ATTACK_BUILDING = 6;
constexpr BYTE BCMD_WAIT_GROUP = 7;
// A command's flags.
constexpr BYTE BCMD_DONE = 0x1;
constexpr BYTE BCMD_STALE = 0x2;  // issued again by a looped list: the last pass's done mark does not count
// A group's flags.
constexpr DWORD BGRP_ACTIVE = 0x1;
constexpr DWORD BGRP_LOOP = 0x2;    // starts again after the last command
constexpr DWORD BGRP_LOOPED = 0x4;  // has started again at least once

struct QBatchCmd {
    BYTE kind = BCMD_NONE;
    BYTE group = 0;     // Wait Group: the group waited for
    BYTE waypoint = 0;  // Wait Group: the way points it must have passed before the one it completes
    BYTE unused1 = 0;
    BYTE flags = 0;
    BYTE unused2[3] = {};
    D3DVECTOR pos = {};  // the way point
    BYTE unused3[4] = {};
};

struct QBatchGroup {
    QBatchCmd cmds[kBatchCommands];
    LONG nCmds = 0;    // 0: the group is idle
    LONG current = 0;  // the command being carried out
    DWORD flags = 0;
    QUnit* units[kBatchUnits] = {};  // a slot keeps its unit's formation place; null: empty
    LONG nUnits = 0;
};

class QBatchMan {
public:
    // Clears the head and every group of every player; `initResult` (1).
    int Init();
    void Release();
    // Every 0.02 s of frame time, the next group of the rotation: it moves on past a command
    // that is done (looping or ending at the last), then asks whether its command is done now.
    void Update();

    // Makes the units the player's group: the group is reset (its listed units lose the
    // number), the units leave their old groups and are listed in the order given. Objects
    // that are not units are passed over, and only the first ten units are taken. 1, or 0 for a
    // player or group that does not exist.
    int AssignUnits(int player, int group, QGameObj* const* objects, int count);
    // Takes a unit of the local player out of the group its `groupID` names (1 to 9). The last
    // unit out ends the group's list and releases the groups waiting for it.
    void RemoveUnit(QUnit* unit);
    // The group takes the source's units and its whole record, starts at its first command with
    // the loop flag (0 or BGRP_LOOP) and issues it: what IssueCurrent answers.
    int SetCommands(int player, int group, const QBatchGroup* source, DWORD loop);
    // Only for a destination group with units: the group is cleared and takes the source's
    // commands, count and flags, and issues the first.
    void CopyCommands(int player, int group, const QBatchGroup* source, QBatchGroup* destination);

    // The current command's orders to the group's units (a looped list marks it stale first): 1.
    int IssueCurrent(int player, int group);
    // 1 when the current command is complete; a Move or Attack sends its order again to each
    // unit that has stopped short of the point.
    int IsCommandDone(int player, int group);
    // The list ends: no commands, no flags; the groups waiting for this one go on.
    void ClearGroup(int player, int group);
    // ClearGroup, and the listed units lose the group number.
    void ResetGroup(int player, int group);
    // The Wait Groups of the player's other active groups that the way points passed so far
    // satisfy get their done mark.
    void ReachedWaypoint(int player, int group);
    // Every Wait Group of the player's other active groups that waits for this group is done.
    void ReleaseWaitsOn(int player, int group);
    // The player's teleporter nearest to the point in x and z that stands in play, or null.
    QBuilding* FindTeleporter(const D3DVECTOR& point, int player);
    // A grouped unit that lost its target goes on with its group's attack toward the way point.
    void ResumeWaypoint(QUnit* unit);
    // A grouped unit that a teleporter set down (all 0) or lost (all 1) goes on with its group's
    // portal command: alone, or the whole group again.
    void ContinueAfterPortal(QUnit* unit, int all);

    // The level file's block. 1, or 0 at a short write or read; LoadRaw also refuses counts and
    // cursors outside their tables, keeping the state it had. A handle that names no unit leaves
    // its slot empty.
    int SaveRaw(host::FILE* f);
    int LoadRaw(host::FILE* f);

    // The group (player 0 to 4, group 0 to 9), or null.
    QBatchGroup* Group(int player, int group);

    float timer = 0;      // seconds since the last visit
    LONG nextGroup = 0;   // the group visited last
    LONG nextPlayer = 0;  // and its player
    QBatchGroup groups[kBatchPlayers][kBatchGroups];
    int initResult = 1;  // what Init answers (tests set it)

private:
    // One visit of the rotation.
    void Visit(int player, int group);
    // The group a unit's owner and `groupID` name (1 to 9), and the unit's slot in it: null and
    // -1 when none lists it.
    QBatchGroup* GroupOfUnit(const QUnit* unit, int* slot);
    // Sets the done mark on the Wait Groups of the player's other active groups that wait for
    // this group (not group 0) with a way point count of at most `passed`.
    void ReleaseWaits(int player, int group, int passed);
};

extern QBatchMan batchMan;
