// A scripted run of the game loop (tests/shell/scripted_run.h) over flat level ground in which
// eight units of the local player each carry out one order to its end: a walk, an attack-move, a
// hold, a building raised on its site, a hall of the computer taken, a crate collected, a
// prisoner rescued and a hall entered. The run prints its times; with MURROX_ORDERS_PICTURES set
// to a folder it saves its first and last frames there, seen from above.
#include "tests/shell/scripted_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sound.h"
#include "tests/fixtures/order_types.h"
#include "tests/shell/game_world.h"
#include "units/building.h"
#include "units/occupancy.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "ui/vision_map.h"
#include "world/terrain.h"

namespace {

constexpr double kLongestRunMs = 30000.0;
// Every order bit that the end of its work clears.
constexpr DWORD kOrderBits = UF_SACRIFICE | UF_TELEPORT_TRIP | UF_WALKING | UF_COLLECTING | UF_RESCUING | UF_CAPTURING;

struct OrdersScene : ScriptedRun {
    QUnit* mover = nullptr;
    QUnit* attackMover = nullptr;
    QUnit* holder = nullptr;
    QUnit* builder = nullptr;
    QUnit* capturer = nullptr;
    QUnit* collector = nullptr;
    QUnit* rescuer = nullptr;
    QUnit* enterer = nullptr;
    QUnit* prisoner = nullptr;
    QBuilding* site = nullptr;
    QBuilding* bigHall = nullptr;
    QBuilding* smallHall = nullptr;
    QStatic* crate = nullptr;

    void SetUp() override {
        ScriptedRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(GameWorld::LoadLevelInSight(), nullptr);
        GameWorld::PlaceCamera({263, 80, 251}, {0, -1, 0});
        // Without a sound device the event sounds load without their names; the trace of their
        // playing names them.
        for (int i = 0; i < kEventSoundCount; ++i)
            if (g_evSounds[i] && !g_evSounds[i]->name) g_evSounds[i]->name = QResource::CopyString(kEventSoundNames[i]);
        BuildScene();
    }

    static QUnit* Walker(BYTE player, const D3DVECTOR& at, const D3DVECTOR& facing = {1, 0, 0}) {
        QUnit* u = GameWorld::Unit(fixture::kUnitBuilder, player, at);
        if (!u) return nullptr;
        D3DVECTOR f = facing;
        VecNormalize(&f);
        u->SetBasis(f, {0, 1, 0});
        u->DropToTerrain(1);
        return u;
    }
    static QBuilding* Hall(LONG type, BYTE player, const D3DVECTOR& at) {
        QBuilding* b = GameWorld::Building(type, player, at);
        if (!b) return nullptr;
        b->DropToTerrain(1);
        MarkOccupancy(b->vPos.x, b->vPos.y, b->vPos.z, b->def->occupancyRadius);
        b->instFlags |= OBJ_OCCUPANCY_MARKED;
        return b;
    }

    // Rows 8 apart running east side by side, so that no walker comes within another's sight
    // ahead of it; the capturer starts east of the site on the builder's row, the hall to enter
    // stands north-east of the others, its enterer north-east of it.
    void BuildScene() {
        mover = Walker(0, {230.5f, 0, 226.5f});
        attackMover = Walker(0, {230.5f, 0, 234.5f});
        builder = Walker(0, {230.5f, 0, 242.5f});
        capturer = Walker(0, {254.5f, 0, 242.5f});
        bigHall = Hall(fixture::kBuildingHall6, 1, {284.5f, 0, 242.5f});
        collector = Walker(0, {230.5f, 0, 250.5f});
        crate = GameWorld::Static(fixture::kStaticCrate, {250.5f, 0, 250.5f});
        rescuer = Walker(0, {230.5f, 0, 258.5f});
        prisoner = Walker(3, {250.5f, 0, 258.5f}, {-1, 0, 0});
        holder = Walker(0, {238.5f, 0, 266.5f});
        smallHall = Hall(fixture::kBuildingHall2, 0, {282.5f, 0, 262.5f});
        const float diagonal = 30.0f / std::sqrt(2.0f);
        enterer = Walker(0, {282.5f + diagonal, 0, 262.5f + diagonal}, {-1, 0, -1});
        // The site as the placement click leaves it: made for the player and carried by its
        // builder until the work begins.
        site = GameWorld::Building(fixture::kBuildingSite, 0, {250.5f, 0, 242.5f});
        ASSERT_TRUE(mover && attackMover && holder && builder && capturer && bigHall && collector && crate && rescuer &&
                    prisoner && smallHall && enterer && site);
        site->owner = builder;
        crate->DropToTerrain(1);
        for (LONG& a : g_players[0].resAmount) a = 100;
    }
    std::vector<QUnit*> Units() const {
        return {mover, attackMover, holder, builder, capturer, collector, rescuer, enterer, prisoner};
    }

    static void Picture(const std::string& name) {
        const char* folder = std::getenv("MURROX_ORDERS_PICTURES");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(folder) + "/" + name));
    }
    static size_t Played(const char* sound) {
        size_t n = 0;
        const std::string line = std::string("EVSOUND_Play(") + sound + ")";
        for (const std::string& t : host::TraceLines())
            n += t == line;
        return n;
    }
};

// The seconds from the orders to the first frame at which a condition held, -1 before it does.
struct Moment {
    double at = -1;
    void Mark(bool now, double seconds) {
        if (at < 0 && now) at = seconds;
    }
};

}  // namespace

TEST_F(OrdersScene, EightUnitsCarryOutTheirOrdersToTheEnd) {
    ASSERT_TRUE(GameLoopTurn());
    Picture("orders_first.png");
    const D3DVECTOR moveGoal = {250.5f, 0, 226.5f}, attackGoal = {250.5f, 0, 234.5f}, sitePoint = {250.5f, 0, 242.5f};
    const D3DVECTOR held = holder->vPos;
    const BYTE prisonerColour = prisoner->colour;
    mover->MoveTo(moveGoal);
    attackMover->AttackMoveTo(attackGoal);
    holder->HoldPosition();
    builder->Build(site, sitePoint);
    capturer->Capture(bigHall);
    collector->Collect(crate);
    rescuer->Rescue(prisoner);
    enterer->Enter(smallHall);
    ASSERT_EQ(builder->pSite, site);

    const double orderedAt = NowMs();
    Moment moved, attackMoved, started, built, captured, collected, rescued, entered;
    size_t ready = 0, taken = 0, freed = 0;
    LONG siteGrowth = 0, lastSiteHp = -1;
    bool holderStill = true;
    while (NowMs() < orderedAt + kLongestRunMs) {
        host::ClearTrace();
        ASSERT_TRUE(GameLoopTurn());
        ready += Played("SNDEvBuildingReady");
        taken += Played("SNDEvBuildingCaptured");
        freed += Played("SNDEvUnitRescued");
        const double s = (NowMs() - orderedAt) / 1000.0;
        moved.Mark(mover->fstr == 0, s);
        attackMoved.Mark(attackMover->fstr == 0, s);
        holderStill = holderStill && holder->vPos.x == held.x && holder->vPos.z == held.z && (holder->uFlags & UF_HOLD);
        if (started.at < 0 && site->pConstructor == builder) {
            started.at = s;
            // The work begins where the builder stopped, on the site's marked footprint; it is paid
            // for at once.
            EXPECT_LE(PlanarDistance(site->vPos, sitePoint), 2.0f);
            EXPECT_EQ(site->vPos.x, builder->vPos.x);
            EXPECT_NE(site->instFlags & OBJ_OCCUPANCY_MARKED, 0u);
            EXPECT_NE(g_pTerrain->cellFlags[static_cast<LONG>(site->vPos.z) * 512 + static_cast<LONG>(site->vPos.x)] &
                          CELL_OCCUPIED,
                      0);
            EXPECT_EQ(builder->owner, site);
        }
        if (site->pConstructor == builder) {
            if (site->hitpoints > lastSiteHp && lastSiteHp >= 0) ++siteGrowth;
            lastSiteHp = site->hitpoints;
        }
        built.Mark(started.at >= 0 && builder->pSite == nullptr, s);
        captured.Mark(bigHall->iPlayer == 0, s);
        collected.Mark(!crate->inUse, s);
        rescued.Mark(prisoner->iPlayer == 0, s);
        entered.Mark(enterer->owner == smallHall, s);
        const bool done = moved.at >= 0 && attackMoved.at >= 0 && built.at >= 0 && captured.at >= 0 &&
                          collected.at >= 0 && rescued.at >= 0 && entered.at >= 0;
        if (done && NowMs() > orderedAt + 1000.0 * (built.at + 1.0)) break;
    }
    Picture("orders_last.png");

    // The mover and the attack-mover stand at their goals; the holder never moved.
    EXPECT_LE(PlanarDistance(mover->vPos, moveGoal), 1.0f);
    EXPECT_EQ(mover->uFlags & UF_WALKING, 0u);
    EXPECT_LE(PlanarDistance(attackMover->vPos, attackGoal), 1.0f);
    EXPECT_EQ(attackMover->u2Flags & U2_ATTACK_MOVE, U2_ATTACK_MOVE);
    EXPECT_EQ(attackMover->vBuild.x, attackGoal.x);
    EXPECT_EQ(attackMover->vBuild.z, attackGoal.z);
    EXPECT_TRUE(holderStill);
    // The building stands finished where the site was, the builder beside it.
    ASSERT_GE(started.at, 0);
    ASSERT_GE(built.at, 0);
    EXPECT_LE(built.at - started.at, 3.5);
    EXPECT_GT(siteGrowth, 0);
    EXPECT_EQ(site->inUse, 1u);
    EXPECT_EQ(site->pConstructor, nullptr);
    EXPECT_EQ(site->oFlags & OF_INACTIVE, 0u);
    EXPECT_EQ(builder->owner, nullptr);
    EXPECT_EQ(builder->oFlags & OF_INVULNERABLE, 0u);
    EXPECT_EQ(builder->pSite, nullptr);
    EXPECT_EQ(ready, 1u);
    // The hall taken along the x axis within 1.4 x 6 while the capturer still walked.
    EXPECT_EQ(bigHall->iPlayer, 0);
    EXPECT_EQ(bigHall->colour, 0);
    EXPECT_EQ(taken, 1u);
    EXPECT_EQ(capturer->fstr, 0u);
    // The crate's food and metal, less the building's cost (10, 5, 3, 1, 0), paid once: nothing
    // else gains or spends here.
    EXPECT_EQ(crate->inUse, 0u);
    EXPECT_EQ(std::vector<LONG>(g_players[0].resAmount, g_players[0].resAmount + 5),
              (std::vector<LONG>{100 - 10 + 50, 95, 100 - 3 + 60, 99, 100}));
    // The prisoner on its rescuer's side in its old colours.
    EXPECT_EQ(prisoner->iPlayer, 0);
    EXPECT_EQ(prisoner->colour, prisonerColour);
    EXPECT_EQ(freed, 1u);
    // The enterer went in by the end of its walk beside the corner ring cell.
    EXPECT_EQ(enterer->owner, smallHall);
    EXPECT_EQ(smallHall->nPassengers, 1);
    EXPECT_EQ(smallHall->pPassengers[0], enterer);
    EXPECT_NE(enterer->oFlags & OF_INVULNERABLE, 0u);
    EXPECT_GT(PlanarDistance(enterer->vPos, smallHall->vPos), 2.8f);
    enterer->lifetime = 100.0f;  // an update would count it down
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(GameLoopTurn());
    EXPECT_EQ(enterer->lifetime, 100.0f);
    enterer->lifetime = 0;

    for (QUnit* u : Units()) {
        SCOPED_TRACE(u->poolIndex);
        EXPECT_EQ(u->fstr, 0u);
        EXPECT_EQ(u->uFlags & kOrderBits, 0u);
        EXPECT_EQ(u->uFlags & UF_HOLD, u == holder ? UF_HOLD : 0u);
        EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, u == attackMover ? U2_ATTACK_MOVE : 0u);
    }
    std::printf("orders scene: move %.1f s, attack-move %.1f s, hold %s, build started %.1f s done %.1f s, "
                "capture %.1f s, collect %.1f s, rescue %.1f s, enter %.1f s\n",
                moved.at, attackMoved.at, holderStill ? "kept" : "lost", started.at, built.at, captured.at,
                collected.at, rescued.at, entered.at);
}
