// The weapons' and projectiles' tests' world: OwnedWorld's players, pools and types, with the
// records below written by the writers, flat ground at height 0 over 128 x 128 units (the height
// cache is flat at 0 everywhere, the terrain only there), and the camera at (64, 20, 0) looking
// along +z with a view distance of 100. Frames are 1/32 s unless the test sets g_frameTime; the
// world puts back every global it or the test sets (the frame time, the weapon tick, title mode,
// the camera, the view distance, the terrain, the vision map, DirectSound and the deflect sound).
//
//     Harness h;
//     ShotWorld w;
//     QProjectile* p = w.Shot({10, 2, 10}, 0);                 // a free round of kRound
//     QUnit* target = w.Unit(owned::kDemonDog, {10, 0, 30}, 1);
//     p->LaunchAt(target);
//     w.Frames(8, p);                                          // eight updates of the shot
//
// The tests whose types load DA effects (which make textures) or that draw make a ShotDevice
// first, in place of the harness: the software 3D device on a small target as the game's
// device, with the tools' texture loading.
#pragma once

#include <vector>

#include "shell/startup.h"
#include "tests/host/d3d_canvas.h"
#include "tests/units/owned_world.h"
#include "tools/mrxdata/texture_device.h"
#include "units/projectile.h"
#include "units/weapon.h"
#include "world/terrain.h"

namespace shots {

// A projectile type: a 0.2 cube "SHELL", radius 0.5, speed 20, lifetime 1.0, colour (120, 160,
// 255), allowed for every player and unlimited; flags 0x80, damage 20, damage radius 4, ranges 0 to
// 40, recharge 1.0, reload 0.5, the hit explosion kHitX and the ground explosion kGroundX. Tests
// change its fields (SetFlags chooses the routine again).
constexpr LONG kRound = 70;
// As kRound: the bomblet of a cluster.
constexpr LONG kBomblet = 71;
// Explosions without model or DA, lifetime 0.5: one without damage, one of damage 20, damage
// radius 3 and spread 0.
constexpr LONG kHitX = 72;
constexpr LONG kGroundX = 73;
// A DA of two frames of 0.1 s.
constexpr LONG kPuff = 74;
// A sound (a 20 ms tone).
constexpr LONG kBoom = 75;
// A weapon type of the fixture's weapon model that loads kRound by default.
constexpr LONG kGun = 76;
// A unit type as Demon Dog (owned_world.h) but allowed for every player, armour 0, melee damage 1.
constexpr LONG kSoft = 77;
// A weapon type without a model: it has no dock for a shell.
constexpr LONG kBareGun = 78;
// A building type of one dock (DOCK1 at (0, 1, 0.5) facing +z) that holds kGun, radius 3, 100 hit
// points, whose poFlags template has 0x400 (it fires from its update).
constexpr LONG kTower = 79;

}  // namespace shots

struct ShotDevice {
    d3dtest::Device device;  // the harness comes with it
    TextureDevice textures;

    explicit ShotDevice(int width = 64, int height = 48) : device(width, height) {
        g_pD3D = device.d3d;
        g_pD3DDevice = device.dev;
    }
    ~ShotDevice() {
        g_pD3DDevice = nullptr;
        g_pD3D = nullptr;
    }
    ShotDevice(const ShotDevice&) = delete;
    ShotDevice& operator=(const ShotDevice&) = delete;
};

class ShotWorld : public OwnedWorld {
public:
    ShotWorld();
    ~ShotWorld();
    static KdfWriter Archive();

    // The round's type, loaded.
    static QProjectileType* Round(LONG id = shots::kRound) { return Def<QProjectileType>(id); }
    // Sets a type's flags and the routine they choose.
    static void SetFlags(QProjectileType* t, DWORD flags);
    // A new free projectile of the type for the player at the point, its world matrix the
    // identity there; null when the pool refuses it.
    QProjectile* Shot(const D3DVECTOR& at, int player, LONG defId = shots::kRound);
    // A building of kTower for the player at the point with a weapon of kGun in its dock 0 (no
    // shell loaded), posed; the weapon.
    QWeapon* Gun(const D3DVECTOR& at, int player);
    // A target unit of kSoft.
    QUnit* Target(const D3DVECTOR& at, int player) { return Unit(shots::kSoft, at, player); }
    // n updates of the projectile, as the frame runs them (stops when it is gone).
    static int Frames(int n, QProjectile* p);
    // The projectiles in use, in the pool's order.
    static std::vector<QProjectile*> InFlight();
    // Turns DirectSound on with the deflect sound loaded (kBoom).
    void SoundOn();

    QTerrain ground;
    std::vector<BYTE> vision;

private:
    float frameTime_;
    DWORD weaponTick_, titleMode_;
    D3DVECTOR camPos_, camDir_, camUp_;
    float viewDistSq_;
};
