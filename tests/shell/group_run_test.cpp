// A scripted run of the game loop (tests/shell/scripted_run.h) on the fixture's flat level ground
// with five own units: the script drags a box over them, sends them to the ground and makes them
// group 1; the group is then given a list of a move, an attack-move and a move, as the command
// centre's "Issue" gives it, and carries it out frame by frame; a last click sends the units off
// on their own. The same script run twice gives the same game, byte for byte. The runs write
// their order logs ("orders-1.txt", "orders-2.txt") and the group's picture at its last way point
// ("group_run.png") into the build folder's test pictures.
#include "tests/shell/scripted_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "levels/batch_man.h"
#include "levels/net_session.h"
#include "levels/objectives.h"
#include "levels/order_msg.h"
#include "objects/vec_math.h"
#include "shell/selection.h"
#include "tests/fixtures/record_io.h"
#include "tests/shell/game_world.h"
#include "ui/vision_map.h"
#include "world/terrain_view.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr LONGLONG kStep = host::clock::kFakeFrequency / 32;  // a frame; a group is visited each frame
constexpr unsigned kSeed = 2024;
constexpr float kArrived = 20.0f;
constexpr int kMaxListFrames = 60 * 32;
const POINT kGroundP = {320, 170};
constexpr D3DVECTOR kCamera = {106, 40, 80};
constexpr D3DVECTOR kLook = {0, -1, 0.75f};
const POINT kGroundQ = {420, 120};

Bytes Of(const QOrderMsg& m) {
    return Bytes(m.bytes, m.bytes + m.Size());
}

// What the group's command sends unit i.
Bytes GroupOrder(const QBatchCmd& c, const QUnit* u, int i) {
    const D3DVECTOR to = FormationPoint(c.pos, i);
    return Of(c.kind == BCMD_MOVE ? MoveOrder(u->poolIndex, to, 1) : AttackMoveOrder(u->poolIndex, to, 1));
}

struct Logged {
    LONGLONG frame;
    Bytes bytes;
    bool operator==(const Logged&) const = default;
};

// What one run leaves to compare.
struct RunRecord {
    std::vector<Logged> log;
    std::string endState;  // per unit: pool index and the bits of vPos, uFlags, u2Flags, fstr, groupID
    std::string block;     // the groups' block
};

LONGLONG g_runStart = 0;
std::vector<Logged>* g_log = nullptr;
std::function<void(const Bytes&)> g_onOrder;

LONGLONG FrameNumber() {
    return (host::clock::FakeNow() - g_runStart) / kStep;
}

void RecordOrder(const BYTE* message, DWORD size) {
    const Bytes b(message, message + size);
    if (g_log) g_log->push_back({FrameNumber(), b});
    if (g_onOrder) g_onOrder(b);
}

template <typename T>
void AppendBits(std::string* out, const T& v) {
    out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

void WriteLog(const std::vector<Logged>& log, const std::string& name) {
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    std::ofstream out(std::string(MURROX_TEST_PICTURES) + "/" + name, std::ios::binary);
    for (const Logged& l : log) {
        out << l.frame;
        for (BYTE b : l.bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            out << hex;
        }
        out << "\r\n";
    }
}

struct GroupRun : ScriptedRun {
    std::vector<QUnit*> units;    // in selection order once selected
    std::vector<Logged> log;
    bool ranFrame = false;

    void SetUp() override {
        ScriptedRun::SetUp();
        if (HasFatalFailure()) return;
        h.Null().SetFrameStep(kStep);
        netMan.recorder = RecordOrder;
        g_log = &log;
    }
    void TearDown() override {
        netMan.recorder = nullptr;
        g_log = nullptr;
        g_onOrder = nullptr;
        h.Null().SetFrameStep(host::clock::kFakeFrequency / 64);
        ScriptedRun::TearDown();
    }

    // Five own units in a row on the flat level ground, nothing else, seen from above; the level
    // kept going by a goal it does not reach.
    void BuildWorld() {
        host::srand(kSeed);
        units.clear();
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainLevel), nullptr);
        for (int k = 0; k < 5; ++k) {
            QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {100.0f + 3 * k, 0, 100});
            ASSERT_NE(u, nullptr);
            u->DropToTerrain(1);
            units.push_back(u);
        }
        const char script[] = "PO HUCOUNT UnitBox > 5 WIN 500\r\n";
        OBJECTIVES_Init(script, sizeof script);
        std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
        // The count of half seconds carries over from the game before, and every fourth one copies
        // the vision map over the one filled here, as does a refresh that a level loaded before
        // left pending: each run starts the count from 0 with none pending, so the first copy
        // comes when the units' own sight has marked the map.
        g_halfSecondCount = 0;
        g_bMiniMapRefresh = 0;
        g_bTestMode = 1;
        GameWorld::PlaceCamera(kCamera, kLook);
    }

    void Turn() {
        const LONGLONG before = host::clock::FakeNow();
        ASSERT_TRUE(GameLoopTurn());
        ranFrame = host::clock::FakeNow() != before;
    }
    void Until(double ms) {
        while (NowMs() < start + ms) {
            Turn();
            if (HasFatalFailure()) return;
        }
    }
    // Runs turns until the next frame has run.
    void NextFrame() {
        do Turn();
        while (!ranFrame && !HasFatalFailure());
    }
    static D3DVECTOR Pick(POINT s) {
        D3DVECTOR p{};
        EXPECT_EQ(g_terrainView.PickGround(s.x, s.y, &p, 0, nullptr), 1);
        return p;
    }

    void Run(RunRecord* out);
    void Select(D3DVECTOR* p);
    void Assign();
    void CarryOutTheList(const D3DVECTOR& p);
    void LeaveTheGroup();
};

// The drag, the ground click at P and Shift+1.
void GroupRun::Select(D3DVECTOR* p) {
    for (int f = 0; f < 8; ++f) NextFrame();
    RECT box;
    ASSERT_TRUE(BoxAround(units, &box)) << "a unit is not drawn";
    *p = Pick(kGroundP);
    g_runStart = host::clock::FakeNow();
    // Times in whole frames of 31.25 ms.
    Script({{125, MoveTo(box.left, box.top)},
            {250, "down L"},
            {375, MoveTo((box.left + box.right) / 2, (box.top + box.bottom) / 2)},
            {500, MoveTo(box.right, box.bottom)},
            {625, "up L"},
            {875, MoveTo(kGroundP.x, kGroundP.y)},
            {1000, "click L"},
            // The keyboard is read every 0.04 s: the 1 is held down across a read.
            {1250, "keydown 0x2A"},
            {1375, "keydown 0x02"},
            {1500, "keyup 0x02"},
            {1625, "keyup 0x2A"}});
    Until(800);
    ASSERT_EQ(g_nSelected, 5);
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(g_selection[k]->Kind(), KIND_UNIT);
        units[k] = static_cast<QUnit*>(g_selection[k]);
    }

    // The click: the five moves are queued by the release and carried out by the next frame.
    while (netMan.fill == 0) {
        Turn();
        ASSERT_FALSE(ranFrame && !log.empty()) << "carried out before it was queued";
        ASSERT_LT(NowMs(), start + 1200);
    }
    ASSERT_FALSE(ranFrame);
    const size_t at = log.size();
    NextFrame();
    ASSERT_EQ(log.size(), at + 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(log[at + k].bytes, Of(MoveOrder(units[k]->poolIndex, FormationPoint(*p, k), 0))) << k;
        EXPECT_EQ(log[at + k].frame, log[at].frame);
        EXPECT_NE(units[k]->uFlags & UF_WALKING, 0u) << k;
        const D3DVECTOR to = FormationPoint(*p, k);
        EXPECT_EQ(units[k]->vMoveDest.x, to.x) << k;
        EXPECT_EQ(units[k]->vMoveDest.z, to.z) << k;
    }
}

void GroupRun::Assign() {
    Until(1750);
    const QBatchGroup& g = batchMan.groups[0][1];
    ASSERT_EQ(g.nUnits, 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(g.units[k], units[k]) << k;
        EXPECT_EQ(units[k]->groupID, 1u) << k;
    }
    EXPECT_EQ(g.flags, BGRP_ACTIVE);
    EXPECT_EQ(g.nCmds, 0);
}

// The list Move A, Attack B, Move C issued to group 1; frames until the group is idle and every
// unit stands. Every visit of the group is followed, in the next frame, by exactly the orders
// the visit sent: the new command's for every unit, then again those for each unit still short
// of the point.
void GroupRun::CarryOutTheList(const D3DVECTOR& p) {
    const D3DVECTOR a = {p.x + 30, p.y, p.z};
    const D3DVECTOR b = {a.x, a.y, a.z + 30};
    const D3DVECTOR c = {b.x - 30, b.y, b.z};
    QBatchGroup record;
    for (int k = 0; k < 5; ++k) record.units[k] = units[k];
    record.nUnits = 5;
    const QBatchCmd cmd[3] = {{BCMD_MOVE, 0, 0, 0, 0, {}, a, {}}, {BCMD_ATTACK, 0, 0, 0, 0, {}, b, {}},
                              {BCMD_MOVE, 0, 0, 0, 0, {}, c, {}}};
    for (const QBatchCmd& x : cmd) record.cmds[record.nCmds++] = x;
    const QBatchGroup& g = batchMan.groups[0][1];
    ASSERT_EQ(netMan.fill, 0u);
    batchMan.SetCommands(0, 1, &record, 0);
    std::vector<Bytes> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(GroupOrder(g.cmds[0], units[i], i));

    int visits = 0;
    for (int f = 0; f < kMaxListFrames; ++f) {
        const LONG current = g.current;
        const BYTE flags = g.nCmds > 0 ? g.cmds[g.current].flags : 0;
        const size_t at = log.size();
        NextFrame();
        if (HasFatalFailure()) return;
        std::vector<Bytes> got;
        for (size_t i = at; i < log.size(); ++i) got.push_back(log[i].bytes);
        EXPECT_EQ(got, expected) << "frame " << FrameNumber();
        expected.clear();
        for (QUnit* u : units) EXPECT_EQ(u->groupID, 1u);
        const bool visited = batchMan.nextPlayer == 0 && batchMan.nextGroup == 1;
        if (visited) {
            visits += 1;
            if (g.nCmds > 0) {
                const QBatchCmd& now = g.cmds[g.current];
                if (g.current != current) {
                    // Moved on one visit after the done mark, while the units are still on
                    // their way.
                    EXPECT_EQ(g.current, current + 1);
                    EXPECT_NE(flags & BCMD_DONE, 0);
                    bool walking = false;
                    for (QUnit* u : units) walking = walking || u->fstr != 0;
                    EXPECT_TRUE(walking) << "frame " << FrameNumber();
                    for (int i = 0; i < 5; ++i) expected.push_back(GroupOrder(now, units[i], i));
                }
                const bool done = now.flags == BCMD_DONE && (g.current != current || !(flags & BCMD_DONE));
                for (int i = 0; i < 5; ++i) {
                    const float d = PlanarDistance(units[i]->vPos, now.pos);
                    if (done) {
                        EXPECT_LE(d, kArrived) << "done with unit " << i << " away";
                    }
                    if (d > kArrived && units[i]->nPathPoints == 0) expected.push_back(GroupOrder(now, units[i], i));
                }
            }
        }
        bool standing = true;
        for (QUnit* u : units) standing = standing && u->fstr == 0;
        if (g.nCmds == 0 && standing && expected.empty()) break;
    }
    EXPECT_GT(visits, 6);
    EXPECT_EQ(g.nCmds, 0);
    EXPECT_EQ(g.current, 0);
    EXPECT_EQ(g.flags, 0u);
    for (int i = 0; i < 5; ++i) {
        const QUnit* u = units[i];
        EXPECT_EQ(u->fstr, 0u) << i;
        EXPECT_LE(PlanarDistance(u->vPos, FormationPoint(c, i)), 1.0f) << i;
        EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, 0u) << i;
        EXPECT_EQ(u->groupID, 1u) << i;
    }
}

// The click at Q: each unit leaves the group as its own order is carried out.
void GroupRun::LeaveTheGroup() {
    const D3DVECTOR q = Pick(kGroundQ);
    int seen = 0;
    g_onOrder = [&](const Bytes& b) {
        ASSERT_LT(seen, 5);
        EXPECT_EQ(b, Of(MoveOrder(units[seen]->poolIndex, FormationPoint(q, seen), 0))) << seen;
        EXPECT_EQ(units[seen]->groupID, 1u) << seen;
        EXPECT_EQ(batchMan.groups[0][1].nUnits, 5 - seen) << seen;
        seen += 1;
    };
    Script({{125, MoveTo(kGroundQ.x, kGroundQ.y)}, {250, "click L"}});
    Until(500);
    g_onOrder = nullptr;
    EXPECT_EQ(seen, 5);
    for (QUnit* u : units) EXPECT_EQ(u->groupID, 0u);
    EXPECT_EQ(batchMan.groups[0][1].nUnits, 0);
}

void GroupRun::Run(RunRecord* out) {
    log.clear();
    BuildWorld();
    if (HasFatalFailure()) return;
    D3DVECTOR p;
    Select(&p);
    if (HasFatalFailure()) return;
    Assign();
    if (HasFatalFailure()) return;
    CarryOutTheList(p);
    if (HasFatalFailure()) return;
    // The group at its last way point, in formation, seen from nearer; then the camera goes back.
    const D3DVECTOR c = batchMan.groups[0][1].cmds[2].pos;
    GameWorld::PlaceCamera({c.x, 24, c.z - 18}, kLook);
    NextFrame();
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/group_run.png"));
    GameWorld::PlaceCamera(kCamera, kLook);
    NextFrame();
    out->endState.clear();
    for (const QUnit* u : units) {
        AppendBits(&out->endState, u->poolIndex);
        AppendBits(&out->endState, u->vPos);
        AppendBits(&out->endState, u->uFlags);
        AppendBits(&out->endState, u->u2Flags);
        AppendBits(&out->endState, u->fstr);
        AppendBits(&out->endState, u->groupID);
    }
    out->block = RecordBytes([](host::FILE* f) { return batchMan.SaveRaw(f); });
    LeaveTheGroup();
    out->log = log;
}

}  // namespace

TEST_F(GroupRun, AGroupCarriesOutItsListInFormation) {
    RunRecord r;
    Run(&r);
    EXPECT_EQ(r.block.size(), static_cast<size_t>(kBatchBlockSize));
}

TEST_F(GroupRun, TheSameScriptGivesTheSameGame) {
    RunRecord first, second;
    Run(&first);
    ASSERT_FALSE(HasFatalFailure());
    WriteLog(first.log, "orders-1.txt");
    GameQuit();
    running = false;
    ASSERT_TRUE(GameStart());
    running = true;
    Run(&second);
    ASSERT_FALSE(HasFatalFailure());
    WriteLog(second.log, "orders-2.txt");
    EXPECT_EQ(first.log.size(), second.log.size());
    EXPECT_TRUE(first.log == second.log);
    EXPECT_EQ(first.endState, second.endState);
    EXPECT_EQ(first.block, second.block);
}
