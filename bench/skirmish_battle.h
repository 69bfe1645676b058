// The skirmish battle of the game frame's benchmark: on the skirmish level, the map revealed,
// about 150 units a side placed on the two banks of the near ford (where the computer's outpost
// stands) through the editor's placement, both sides sent at each other with attack-move orders
// (a few dozen a frame, as the order queue holds), and the camera over the ford. The frames are
// timed once the battle is at its peak: at least 250 units alive and 50 projectiles in flight.
#pragma once

#include <cmath>
#include <vector>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace bench {

class SkirmishBattle {
public:
    static constexpr int kPerSide = 150;
    static constexpr LONG kPeakUnits = 250;
    static constexpr LONG kPeakProjectiles = 50;
    static constexpr float kFordFromOutpost = 46.0f;
    static constexpr float kBank = 12.0f;
    static constexpr int kAbreast = 25;

    // Places the armies; false when the level has no two sides' buildings to fight between.
    bool SetUp() {
        const QBuilding* outpost = nullptr;
        const QBuilding* home = nullptr;
        ForBuildings([&](const QBuilding& b) {
            if (b.iPlayer == 0 && !home) home = &b;
        });
        if (!home) return false;
        ForBuildings([&](const QBuilding& b) {
            if (b.iPlayer == 1 && (!outpost || DistSq(b.vPos, home->vPos) < DistSq(outpost->vPos, home->vPos)))
                outpost = &b;
        });
        if (!outpost) return false;
        g_bTestMode = 1;
        // The ford lies between the outpost and the local side; the banks either side of it.
        D3DVECTOR toHome = {home->vPos.x - outpost->vPos.x, 0, home->vPos.z - outpost->vPos.z};
        VecNormalize(&toHome);
        // The ford lies some 50 units short of the outpost; both blocks, each six rows deep, stand
        // clear of the outpost's footprint and of the river's bed.
        ford_ = {outpost->vPos.x + toHome.x * kFordFromOutpost, 0, outpost->vPos.z + toHome.z * kFordFromOutpost};
        const D3DVECTOR bank0 = {ford_.x + toHome.x * kBank, 0, ford_.z + toHome.z * kBank};
        const D3DVECTOR bank1 = {ford_.x - toHome.x * kBank, 0, ford_.z - toHome.z * kBank};
        Place(0, bank0, toHome);
        Place(1, bank1, toHome);
        for (LONG i = 0; i < g_procMan.units.count; ++i) {
            const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
            if (u.iPlayer > 1) continue;
            pending_.push_back(AttackMoveOrder(u.poolIndex, u.iPlayer == 0 ? bank1 : bank0, 0));
        }
        LookAtFord();
        return true;
    }

    // Before every frame: the next orders, as many as the queue takes in one frame.
    void SendOrders() {
        constexpr size_t kPerFrame = 100;
        size_t sent = 0;
        while (!pending_.empty() && sent < kPerFrame && netMan.QueueCommand(&pending_.back(), 0) == 1) {
            pending_.pop_back();
            ++sent;
        }
    }

    static LONG Units() { return g_procMan.units.count; }
    static LONG Projectiles() { return g_procMan.projectiles.count; }
    static bool AtPeak() { return Units() >= kPeakUnits && Projectiles() >= kPeakProjectiles; }

private:
    template <typename F>
    static void ForBuildings(F f) {
        for (LONG i = 0; i < g_procMan.buildings.count; ++i) f(g_procMan.buildings.objects[g_procMan.buildings.active[i]]);
    }
    static float DistSq(const D3DVECTOR& a, const D3DVECTOR& b) {
        const float dx = a.x - b.x, dz = a.z - b.z;
        return dx * dx + dz * dz;
    }

    // A block of units of the player's mix, 25 abreast along the river, facing across it.
    static void Place(BYTE player, const D3DVECTOR& centre, const D3DVECTOR& toHome) {
        static const DWORD kMix[] = {463, 463, 463, 633, 605, 693, 454, 463, 1078, 731};
        const D3DVECTOR along = {-toHome.z, 0, toHome.x};
        const float facing = player == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < kPerSide; ++i) {
            const float row = static_cast<float>(i / kAbreast), col = static_cast<float>(i % kAbreast) - (kAbreast - 1) / 2.0f;
            const float back = (row * 3.0f) * (player == 0 ? 1.0f : -1.0f);
            g_editBrush.unitSpawn.defId = kMix[i % (sizeof kMix / sizeof kMix[0])];
            g_editBrush.unitSpawn.player = player;
            SpawnAtPoint(centre.x + along.x * col * 3.0f + toHome.x * back, 0, centre.z + along.z * col * 3.0f + toHome.z * back,
                         toHome.x * facing, 0, toHome.z * facing, KIND_UNIT);
        }
    }

    void LookAtFord() const {
        D3DVECTOR f = {0, -0.8f, 0.6f};
        VecNormalize(&f);
        D3DVECTOR up = {0, 1, 0}, right, u;
        VecCross(&right, &up, &f);
        VecNormalize(&right);
        VecCross(&u, &f, &right);
        float ground = 0.0f;
        if (!g_pTerrain || g_pTerrain->GetHeight(ford_, &ground, nullptr, 0, nullptr) != 1) ground = 0.0f;
        g_cam.vPosition = {ford_.x, ground + 36.0f, ford_.z - 27.0f};
        g_cam.vDir = f;
        g_cam.vUp = u;
        g_cam.vRight = right;
        BuildViewMatrices();
        g_bViewChanged = 1;
    }

    D3DVECTOR ford_ = {};
    std::vector<QOrderMsg> pending_;
};

}  // namespace bench
