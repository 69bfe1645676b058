// The test framework first: it must see the C library's names before the host's.
#include <gtest/gtest.h>

#include "tests/units/shot_world.h"

#include "objects/frame.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/fixture_arms.h"
#include "tests/world/flat_ground.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "tools/writers/sound_writer.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "platform/sound.h"
#include "units/guts.h"

using namespace shots;

namespace {

constexpr uint32_t kEveryPlayer = 0x1Fu << 24;
constexpr float kGroundSide = 128.0f;

ByteWriter RoundRecord() {
    OxModel m;
    OxFrame body;
    body.name = "Body";
    body.baseKeys = {OxKey{}};
    body.meshes = {BoxMesh("SHELL", {0.2f, 0.2f, 0.2f})};
    m.frames = {body};
    ModelTypeFields t;
    t.airSpeed = 20;
    t.radius = 0.5f;
    t.lifetime = 1.0f;
    t.light[0] = 120;
    t.light[1] = 160;
    t.light[2] = 255;
    t.halfExtents[0] = t.halfExtents[1] = t.halfExtents[2] = 0.1f;
    ByteWriter w;
    MenuFields menu;
    menu.flags = kEveryPlayer | MENU_UNLIMITED;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, WriteOx(m));
    ProjectileTypeFields p;
    // None of the bits that choose a special routine is set, so the round flies by
    // PROJ_MoveDefault, and 0x80 lets it be fired from the ground at ground targets.
    p.flags = 0x80;
    p.hitExplosionId = static_cast<uint32_t>(kHitX);
    p.groundExplosionId = static_cast<uint32_t>(kGroundX);
    p.damage = 20;
    p.damageRadius = 4;
    p.maxRange = 40;
    p.rechargeTime = 1.0f;
    p.reloadTime = 0.5f;
    WriteProjectilePart(w, p);
    return w;
}

// Called with 0 and 0 for the hit explosion, which then adds no damage to the round's own 20, and
// with 20 and 3 for the ground explosion.
ByteWriter Explosion(int32_t damage, int32_t radius) {
    ModelTypeFields t;
    t.lifetime = 0.5f;
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, t, "");
    ExplosionFields x;
    x.damage = damage;
    x.damageRadius = radius;
    WriteExplosionPart(w, x);
    return w;
}

ByteWriter GunRecord(bool model = true) {
    ByteWriter w;
    MenuFields menu;
    menu.flags = kEveryPlayer;
    WriteMenuPart(w, menu);
    ModelTypeFields t;
    t.radius = 0.5f;
    WriteModelTypePart(w, t, model ? WriteOx(fixture::WeaponModel()) : "");
    WeaponTypeFields loads;
    loads.projIds = {static_cast<uint32_t>(kRound), static_cast<uint32_t>(kBomblet)};
    loads.idDefaultProj = static_cast<uint32_t>(kRound);
    WriteWeaponPart(w, loads);
    return w;
}

}  // namespace

// Runs before OwnedWorld is constructed, as its argument, so it must not touch members. It adds to
// the base world's records.
KdfWriter ShotWorld::Archive() {
    KdfWriter w = OwnedWorld::Archive();
    w.Add(kRound, KIND_PROJECTILE, "Round", "", RoundRecord());
    w.Add(kBomblet, KIND_PROJECTILE, "Bomblet", "", RoundRecord());
    w.Add(kHitX, KIND_EXPLOSION, "XPHit", "", Explosion(0, 0));
    w.Add(kGroundX, KIND_EXPLOSION, "XPGround", "", Explosion(20, 3));
    DASource puff;
    puff.frames = {SolidFrame(0.1f, 1.0f, 4, 4, {200, 200, 200}), SolidFrame(0.1f, 1.0f, 4, 4, {150, 150, 150})};
    w.Add(kPuff, KIND_DA, "DAPuff", "", DARecord(puff));
    w.Add(kBoom, KIND_SOUND, "SNDBoom", "", SoundRecord(SineWav(1, 22050, 16, 441, 600.0, 8000.0)));
    w.Add(kGun, KIND_WEAPON, "Gun", "", GunRecord());
    w.Add(kBareGun, KIND_WEAPON, "BareGun", "", GunRecord(false));
    PlayerObjFields arms;
    arms.poFlags = 0x400;
    // Dock 0 takes the one id kGun; ShotWorld::Gun relies on this when it attaches a gun to a
    // tower.
    arms.docks[0] = {1, {static_cast<uint32_t>(kGun)}};
    ModelTypeFields hall = owned::UnitNumbers();
    hall.radius = 3;
    w.Add(kTower, KIND_BUILDING, "Tower", "",
          owned::TypeRecord(KIND_BUILDING, hall, owned::BodyModel(1), arms, kEveryPlayer));
    PlayerObjFields melee;
    melee.attackDamage[0] = 1;
    w.Add(kSoft, KIND_UNIT, "Soft", "",
          owned::TypeRecord(KIND_UNIT, owned::UnitNumbers(), owned::BodyModel(0, true), melee, kEveryPlayer));
    return w;
}

// The initialiser list copies the globals before the body changes them, and the destructor puts
// them back, so one test's settings don't reach the next.
ShotWorld::ShotWorld()
    : OwnedWorld(Archive()),
      frameTime_(g_frameTime),
      weaponTick_(g_bWeaponTick),
      titleMode_(g_bTitleMode),
      camPos_(g_cam.vPosition),
      camDir_(g_cam.vDir),
      camUp_(g_cam.vUp),
      viewDistSq_(g_viewDistSq) {
    // 1/32 is exact in binary, so times summed frame by frame don't drift: 32 frames are exactly 1
    // second.
    g_frameTime = 1.0f / 32.0f;
    g_bWeaponTick = 0;
    g_bTitleMode = 0;
    g_cam.vPosition = {64, 20, 0};
    g_cam.vDir = {0, 0, 1};
    g_cam.vUp = {0, 1, 0};
    g_viewDistSq = 10000.0f;
    ground.Init();
    ok = ok && AddFlatSquare(ground, 0, 0, 0, kGroundSide, kGroundSide, 0.0f) >= 0;
    ground.width = ground.depth = kGroundSide;
    g_pTerrain = &ground;
    // Sized before data() is taken; resizing the vector later could leave g_visionMap pointing at
    // freed memory.
    vision.assign(static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 0);
    g_visionMap = vision.data();
}

ShotWorld::~ShotWorld() {
    g_procMan.Release();  // before the terrain and the sound go
    ReleaseRules();       // before the archive's types
    g_pTerrain = nullptr;
    g_visionMap = nullptr;
    g_sndProjDeflect = nullptr;
    g_kdf.Reset();  // the sounds' buffers before DirectSound
    SafeRelease(g_pDS);
    g_frameTime = frameTime_;
    g_bWeaponTick = weaponTick_;
    g_bTitleMode = titleMode_;
    g_cam.vPosition = camPos_;
    g_cam.vDir = camDir_;
    g_cam.vUp = camUp_;
    g_viewDistSq = viewDistSq_;
}

// Loading chooses the routine from the flags once, so changing prjFlags alone would leave the old
// moveFn in place.
void ShotWorld::SetFlags(QProjectileType* t, DWORD flags) {
    t->prjFlags = flags;
    t->moveFn = QProjectileType::ChooseRoutine(flags);
}

// Makes a shot without a gun, or returns null when none can be created. The matrix is set first,
// so that the identity can't overwrite the position.
QProjectile* ShotWorld::Shot(const D3DVECTOR& at, int player, LONG defId) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = static_cast<BYTE>(player);
    QProjectile* p = g_procMan.CreateProjectile(s);
    if (!p) return nullptr;
    p->mWorld = g_identityMatrix;
    p->SetPosition(at, 0);
    return p;
}

// A gun docked on a new tower, or null if the tower, the gun or the docking fails. UpdatePose
// comes last so that the pose is worked out with the gun attached.
QWeapon* ShotWorld::Gun(const D3DVECTOR& at, int player) {
    QBuilding* host = Building(kTower, at, player);
    QWeapon* gun = Weapon(kGun, player);
    if (!host || !gun || host->AttachDocked(0, gun) != 1) return nullptr;
    host->UpdatePose();
    return gun;
}

// Counts the updates run, including the one that ends the shot: with n = 10 and a shot ending in
// its third update, the answer is 3. inUse is tested before each update, so a finished shot is not
// updated again.
int ShotWorld::Frames(int n, QProjectile* p) {
    int run = 0;
    for (; run < n && p->inUse; ++run)
        p->Update();
    return run;
}

// The active list holds indices into objects, not pointers. The result is a copy, so it can be
// walked while updates change that list.
std::vector<QProjectile*> ShotWorld::InFlight() {
    std::vector<QProjectile*> out;
    auto& pool = g_procMan.projectiles;
    for (LONG i = 0; i < pool.count; ++i)
        out.push_back(&pool.objects[pool.active[i]]);
    return out;
}

// The sound is loaded only after the device is made, since sounds need DirectSound to load. If the
// device can't be made, g_sndProjDeflect is left as it was. The destructor releases g_pDS.
void ShotWorld::SoundOn() {
    if (DirectSoundCreate(nullptr, &g_pDS, nullptr) != DS_OK) return;
    g_pDS->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    g_sndProjDeflect = Def<QSound>(kBoom);
}
