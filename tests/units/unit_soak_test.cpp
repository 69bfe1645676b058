// A long run of some 300 units of every way of moving, sent to random points over a map of lakes,
// islands and footprints for thousands of frames. The sanitizers watch it. It checks after every
// frame what the movement promises: no unit leaves the map or the ground, flyers keep their
// heights, submerged units stay under the surface, every walk's goal and searched path lie where
// the unit may go, no line mark stays behind, no straight walk waits past its ten seconds, and
// the cell grids end as they began. At the end it prints how the walks ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/units/unit_world.h"
#include "units/occupancy.h"
#include "units/static_obj.h"
#include "units/unit.h"

using host::testkit::Harness;
using namespace units;

namespace {

constexpr int kFrames = 3000;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kReach = 64.0f;  // how far from a unit its next goal is drawn

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

bool Finite(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Tally {
    int started = 0, arrived = 0, gaveUp = 0, failedSearch = 0, noEscape = 0, notStarted = 0, underWay = 0;
};

class Soak {
public:
    explicit Soak(UnitWorld& w) : w_(w), g_(w.ground) {}

    // Lakes with islands in some, land elsewhere; the ground follows the painting.
    void PaintMap() {
        struct Lake {
            int x, z, r, island;
        } lakes[] = {{100, 100, 24, 6}, {260, 120, 18, 0}, {400, 90, 14, 0}, {120, 300, 20, 5}, {300, 300, 30, 8},
                     {430, 260, 16, 0}, {90, 440, 12, 0},  {250, 440, 22, 0}, {420, 420, 18, 4}, {190, 200, 8, 0}};
        for (const Lake& l : lakes) {
            g_.PaintDisc(l.x, l.z, l.r, '~');
            if (l.island) g_.PaintDisc(l.x, l.z, l.island, '.');
        }
        g_.Finish(PaintedGround::Ground::FromPainting);
    }

    // Buildings and statics on dry land, their footprints marked.
    void PlaceFootprints() {
        for (int placed = 0, tries = 0; placed < 40 && tries < 4000; ++tries) {
            const int x = static_cast<int>(RandIn(30, 480)), z = static_cast<int>(RandIn(30, 480));
            if (!DryAround(x, z, 5)) continue;
            const D3DVECTOR at = {x + 0.5f, 0, z + 0.5f};
            QGameObj* o = nullptr;
            if (placed % 2 == 0) {
                o = w_.Building(kHall, at, placed % 3);
            } else {
                SpawnInfo s;
                s.defId = owned::kRock;
                o = g_procMan.CreateStatic(s);
                if (o) o->SetPosition(at, 1);
            }
            if (!o) continue;
            MarkOccupancy(at.x, at.y, at.z, o->def->occupancyRadius);
            o->instFlags |= OBJ_OCCUPANCY_MARKED;
            ++placed;
        }
    }

    void PlaceUnits() {
        struct Kind {
            LONG type;
            int count;
        } kinds[] = {{kWalker, 120}, {kSwimmer, 60}, {kAmphibian, 30}, {kFlyer, 60}, {kDiver, 30}};
        UnitWorld::Type(kWalker)->speedLiquid = 1;  // walkers wade slowly; swimmers crawl on land
        for (const Kind& k : kinds)
            for (int i = 0; i < k.count; ++i) {
                QUnit* u = w_.Unit(k.type, {0, 0, 0}, static_cast<int>(units_.size() % 3));
                ASSERT_NE(u, nullptr);
                for (int tries = 0; tries < 1000; ++tries) {
                    const D3DVECTOR p = {RandIn(20, 492), 0, RandIn(20, 492)};
                    if (k.type != kFlyer && !u->IsCellPassable(p)) continue;
                    if (k.type == kDiver && !Deep(p)) continue;
                    u->SetPosition(p, 1);
                    u->DropToTerrain(1);
                    break;
                }
                u->SetBasis({RandIn(-1, 1), 0, 1}, {0, 1, 0});
                units_.push_back(u);
            }
    }

    void Run(Tally* t) {
        const std::vector<WORD> flags(g_.terrain.cellFlags, g_.terrain.cellFlags + kCells);
        const std::vector<BYTE> occupancy(g_.terrain.occupancy, g_.terrain.occupancy + kCells);
        g_frameTime = kFrame;
        for (int frame = 0; frame < kFrames; ++frame) {
            auto& pool = g_procMan.units;
            for (LONG i = 0; i < pool.count; ++i) {
                QUnit* u = &pool.objects[pool.active[i]];
                if (u->fstr == 0) Send(u, t);
                const DWORD before = u->fstr;
                const D3DVECTOR from = u->vPos;
                u->Update();
                ASSERT_EQ(u->inUse, 1u);
                if (before && !u->fstr) Ended(u, t);
                Check(u, from, frame);
                if (::testing::Test::HasFatalFailure()) return;
            }
            ASSERT_FALSE(AnyLineMark()) << frame;
        }
        for (QUnit* u : units_)
            t->underWay += u->fstr != 0;
        EXPECT_EQ(std::vector<WORD>(g_.terrain.cellFlags, g_.terrain.cellFlags + kCells), flags);
        EXPECT_EQ(std::vector<BYTE>(g_.terrain.occupancy, g_.terrain.occupancy + kCells), occupancy);
    }

private:
    static constexpr int kCells = kTerrainCells * kTerrainCells;

    bool DryAround(int x, int z, int r) const {
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx)
                if (g_.Cell(x + dx, z + dz) != kLandCell) return false;
        return true;
    }

    // Water around the point: deep enough to dive.
    bool Deep(const D3DVECTOR& p) const {
        const int x = static_cast<int>(p.x), z = static_cast<int>(p.z);
        for (int dz = -2; dz <= 2; ++dz)
            for (int dx = -2; dx <= 2; ++dx)
                if (g_.Painted(x + dx, z + dz) != '~') return false;
        return true;
    }

    void Send(QUnit* u, Tally* t) {
        const D3DVECTOR goal = {std::clamp(u->vPos.x + RandIn(-kReach, kReach), 1.0f, 511.0f),
                                u->Submerged() ? RandIn(-3.5f, -1.5f) : 0.0f,
                                std::clamp(u->vPos.z + RandIn(-kReach, kReach), 1.0f, 511.0f)};
        u->instFlags &= ~OBJ_MOVE_GIVEN_UP;
        u->SetMoveDest(goal);
        if (u->fstr) {
            ++t->started;
            return;
        }
        // A goal it cannot have (no free cell before it, or no ground under it), or else a unit
        // standing where it may not with no cell of its own near.
        ++(GoalRefused(u, goal) ? t->notStarted : t->noEscape);
    }

    bool GoalRefused(QUnit* u, const D3DVECTOR& goal) const {
        D3DVECTOR at = goal;
        if (!u->IsCellPassable(goal)) {
            int found = 0;
            FindFreeCell(&at, &found, u, goal);
            if (!found) return true;
        }
        float ground;
        return g_.terrain.GetHeight(at, &ground, nullptr, 0, nullptr) != 1;
    }

    // A search that fails leaves the unit where it searched: on a cell it may not search from, the
    // search looked for an escape cell and found none.
    void Ended(QUnit* u, Tally* t) const {
        if (u->instFlags & OBJ_MOVE_GIVEN_UP) {
            const POINT c = WorldToCell(u->vPos);
            const WORD f = g_.Cell(c.x, c.y);
            const bool escape =
                !(f & (u->OwnContours() | CELL_RING)) || (f & (u->ForeignContours() | CELL_OCCUPIED));
            ++(escape ? t->noEscape : t->failedSearch);
        } else if (u->moveWaitTime > 10.0f) {
            ++t->gaveUp;
        } else {
            ++t->arrived;
        }
    }

    bool AnyLineMark() const {
        const WORD* f = g_.terrain.cellFlags;
        for (int i = 0; i < kCells; ++i)
            if (f[i] & CELL_LINE) return true;
        return false;
    }

    void Check(QUnit* u, const D3DVECTOR& from, int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame) + ", unit " + std::to_string(u->poolIndex) + " of type " +
                     std::to_string(u->def->id));
        ASSERT_TRUE(Finite(u->vPos) && Finite(u->vVelocity) && std::isfinite(u->steerLimit));
        // On the map, over ground.
        ASSERT_TRUE(u->vPos.x >= 0.0f && u->vPos.x < 512.0f && u->vPos.z >= 0.0f && u->vPos.z < 512.0f);
        float ground;
        ASSERT_EQ(g_.terrain.GetHeight(u->vPos, &ground, nullptr, 0, nullptr), 1);
        const bool moved = from.x != u->vPos.x || from.y != u->vPos.y || from.z != u->vPos.z;
        const float travel = u->def->flyHeight;
        if (moved && u->Flying()) {
            ASSERT_LE(u->vPos.y, 150.0f);
            ASSERT_GE(u->vPos.y, ground + 0.5f * travel - 1e-4f);
        }
        if (moved && u->Submerged()) {
            ASSERT_LE(u->vPos.y, ground - travel + 1e-4f);
        }
        // Where the game sends it.
        ASSERT_TRUE(0 <= u->iPathPoint && u->iPathPoint <= u->nPathPoints && u->nPathPoints <= kMaxPathPoints);
        if (u->fstr & FSTR_WALK) {
            ASSERT_EQ(u->IsCellPassable(u->vMoveDest), 1);
        }
        if (u->fstr & FSTR_PATH)
            for (LONG i = 0; i < u->nPathPoints; ++i) {
                const POINT c = WorldToCell(u->vPathPoints[i]);
                ASSERT_EQ(g_.Cell(c.x, c.y) & CELL_OCCUPIED, 0) << i;
            }
        if (u->fstr & FSTR_ESCAPE) {
            const POINT c = WorldToCell(u->vPathPoints[0]);
            ASSERT_NE(g_.Cell(c.x, c.y) & (u->OwnContours() | CELL_RING), 0u);
        }
        ASSERT_FALSE(u->fstr == FSTR_WALK && u->moveWaitTime > 10.0f);
    }

    UnitWorld& w_;
    PaintedGround& g_;
    std::vector<QUnit*> units_;
};

}  // namespace

TEST(UnitSoak, HundredsOfUnitsWalkSwimFlyAndDiveToRandomGoals) {
    Harness h;
    host::SetTracing(false);
    UnitWorld w;
    ASSERT_TRUE(w.ok);
    host::srand(2024);
    Soak soak(w);
    soak.PaintMap();
    soak.PlaceFootprints();
    soak.PlaceUnits();
    ASSERT_EQ(g_procMan.units.count, 300);
    Tally t;
    soak.Run(&t);
    std::printf("unit soak: %d walks started; %d arrived, %d gave up near the goal, %d ended on a failed search, "
                "%d found no escape cell, %d goals refused, %d still under way\n",
                t.started, t.arrived, t.gaveUp, t.failedSearch, t.noEscape, t.notStarted, t.underWay);
    EXPECT_GT(t.arrived, 0);
}
