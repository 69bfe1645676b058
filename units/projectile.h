// Projectiles: the projectile type (archive kind 7) and the projectile, the world object of one
// shot, made in the projectile pool of g_procMan.
//
// A type holds one shot's numbers, sounds and effects, and one flags word that decides how it
// flies (its flight routine, chosen when it loads), whom it can hit and what a hit does. Its
// record is the model type's, then 33 little-endian words in the order of the fields below.
//
// A projectile sits unlaunched in a weapon's dock 0 until the weapon fires it, then flies by its
// type's routine (units/projectile_flight.cpp, units/projectile_beam.cpp), checks for hits every
// 0.125 s (units/projectile_hit.cpp) and ends by exploding or by being released.
//
// Raw record in the level file, after the game object's (388 bytes), 496 bytes: u32 prjFlags;
// f32 angleChange, bounceCount, checkCollideTime, damAcc, distTraveled, icbmTime, launchTime,
// smokeReleaseTime; vBounceDir (3 x f32); vElec (6 x 6 x 3 f32); the attached DA's and the
// carried spell's ObjHandles.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QDA;
class QDAObj;
class QProjectile;
class QProjectileType;
class QSound;
class QSpell;

// Projectile flags: the type's flags word, copied into each projectile's prjFlags.
constexpr DWORD PRJ_INSTANT = 0x1;               // a hit that lands when the flash runs out
constexpr DWORD PRJ_HOMING = 0x2;                // steers toward its target (default routine)
constexpr DWORD PRJ_HIDDEN_UNTIL_LAUNCH = 0x4;   // not drawn while it sits in its weapon
constexpr DWORD PRJ_BEAM = 0x8;                  // an electric beam held by its weapon
constexpr DWORD PRJ_AIR_AT_AIR = 0x10;           // the target layers: a flying shooter at a flyer,
constexpr DWORD PRJ_AIR_AT_GROUND = 0x20;        // a flying shooter at the ground,
constexpr DWORD PRJ_GROUND_AT_AIR = 0x40;        // a ground shooter at a flyer,
constexpr DWORD PRJ_GROUND_AT_GROUND = 0x80;     // a ground shooter at the ground
constexpr DWORD PRJ_ARMOUR = 0x200;              // the damage's armour mode
constexpr DWORD PRJ_PIERCE = 0x400;              // piercing damage
constexpr DWORD PRJ_BILLBOARD = 0x1000;          // the model faces the camera
constexpr DWORD PRJ_ARC = 0x2000;                // a pitched shot with aim spread
constexpr DWORD PRJ_UPWARD = 0x4000;             // launched straight up; hits any layer
constexpr DWORD PRJ_LOBBED = 0x10000;            // lobbed, bouncing round
constexpr DWORD PRJ_SMOKE_AT_REST = 0x40000;     // keeps smoking while it rests
constexpr DWORD PRJ_INTERCEPTOR = 0x80000;       // shoots down enemy projectiles
constexpr DWORD PRJ_CHASED = 0x100000;           // an interceptor is after it (run time)
constexpr DWORD PRJ_PARTICLE_LINE = 0x200000;    // a particle line along the launch path; a beam
                                                 // with it does not mark its target
constexpr DWORD PRJ_NO_KILL = 0x400000;          // its damage never kills
constexpr DWORD PRJ_SLOWS = 0x800000;            // a unit hit is slowed
constexpr DWORD PRJ_MAKES_DYING = 0x1000000;     // an object hit enters its dying state
constexpr DWORD PRJ_PAYS_COST = 0x2000000;       // every shot pays the type's cost
constexpr DWORD PRJ_SPEED_DAMAGE = 0x4000000;    // half the current speed adds to the damage
constexpr DWORD PRJ_DEFLECT_SOUND = 0x8000000;   // a hit may play the deflect sound
constexpr DWORD PRJ_LAUNCHED = 0x10000000;       // fired (run time); in a type: never fired by a weapon
constexpr DWORD PRJ_NEVER_FIRED = PRJ_LAUNCHED;
constexpr DWORD PRJ_NEVER_DRAWN = 0x20000000;
constexpr DWORD PRJ_FALLING = 0x40000000;        // falling (default, arc) or resting (bounce), run time

constexpr int kProjectileWords = 33;           // the type's own part: 132 bytes
constexpr int kMaxBolts = 6;                   // a beam's bolts, each of kBoltPoints points
constexpr int kBoltPoints = 6;
constexpr int kProjectileRawSize = 496;        // after the game object's
constexpr float kHitCheckPeriod = 0.125f;

// One frame of a flight routine.
using ProjMoveFn = void (*)(QProjectile* p, QProjectileType* t);

class QProjectileType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_PROJECTILE;

    // Logs "Release PROJECTILE : <name>", clears the own fields, then the model type's release.
    void Release() override;
    // The model type's init, then the own fields cleared; its result.
    int Init() override;
    // The model type's record, then the 33 words; the sounds only while DirectSound exists, the
    // attached effect when its id is not 0; ids of another kind give none. Last the flight
    // routine. 1, or 0 at the first short read or a failed base.
    int Load(KdfRecord& rec) override;

    // 1 when a shooter with these object flags may fire this type at the target.
    int CanHit(DWORD shooterFlags, const QGameObj* target) const;
    // The flight routine the flags choose.
    static ProjMoveFn ChooseRoutine(DWORD flags);

    DWORD prjFlags = 0;
    DWORD attachedDAId = 0;      // DA flown with the projectile; a beam's bolt texture
    DWORD hitExplosionId = 0;    // at an object hit
    DWORD groundExplosionId = 0; // at a ground hit or the end of a rest
    DWORD secondSoundId = 0;     // loaded, never played
    DWORD launchSoundId = 0;
    LONG damage = 0;             // of a hit; per tick of a beam
    LONG damageRadius = 0;       // 0: harmless hits; an interceptor's proximity
    LONG damageSpread = 0;
    LONG maxRange = 0;
    LONG minRange = 0;
    float rechargeTime = 0;      // seconds between shots of a weapon loaded with it
    float acceleration = 0;      // 0: the projectile starts at full speed
    float reloadTime = 0;
    float flightTime = 0;        // seconds of powered flight before it falls; 0 no limit
    DWORD smokeDAId = 0;         // smoke puffs; an instant hit's flash
    float smokePeriod = 0;       // seconds between trail emissions
    float smokeOffset = 0;       // distance behind the projectile of the first puff
    LONG boltCount = 0;          // kept within 0 to kMaxBolts
    float boltJitter = 0;        // random displacement of the bolt points
    float pitchAngle = 0;        // launch elevation in degrees
    float icbmTime = 0;
    DWORD reserved88 = 0;
    DWORD particleKindA = 0;     // trail and launch line particles
    DWORD particleKindB = 0;
    LONG price = 0;              // projectile-production points of one purchase
    DWORD clusterId = 0;         // the bomblets released near the target
    LONG clusterCount = 0;
    float clusterDistance = 0;
    float clusterAngle = 0;      // degrees
    DWORD reserved120 = 0;
    DWORD reserved124 = 0;
    float homingDelay = 0;

    QSound* launchSound = nullptr;
    QSound* secondSound = nullptr;
    QDA* pAttachedDA = nullptr;
    ProjMoveFn moveFn = nullptr;

private:
    void ClearOwn();
};

// The events of a hit check.
enum class ProjEvent { None, Hit, Obstacle, Ground, Destination };

class QProjectile : public QGameObj {
public:
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    // The game object's record, then this part; logs "read 3dobj OK", "prjFlags", "vBounceDir
    // OK", "vElec OK", "pDA OK" and "spell owner OK" as it goes. 1, or 0 at the first short read.
    int LoadRaw(host::FILE* f) override;
    // The target loses the beam mark, the attached effect goes, then the game object's release
    // and the pool slot is freed.
    void Release(int killed) override;
    // Visibility, then (unless paused or sitting unlaunched in a dock) the animation and the
    // flight routine.
    void Update() override;
    // The flash, the beam's bolts, a billboard, or the model (units/projectile_draw.cpp).
    void Render() override;

    // Sets the object up from its type; 1, or 0 when the game object's Init fails.
    int InitFromType(QProjectileType* def);

    // Fires at an object; nothing without one.
    void LaunchAt(QGameObj* newTarget);
    // Lobs the round from the point along the direction toward the target (or none).
    void LaunchArc(const D3DVECTOR& from, const D3DVECTOR& dir, QGameObj* newTarget);
    // Fires at a point, or along a direction.
    void LaunchToward(const D3DVECTOR& point);
    void LaunchAlong(const D3DVECTOR& dir);
    // The explosion of the id (0 none) at the point for the projectile's player, maybe the
    // deflect sound, then the release. The slot is free afterwards.
    void Explode(const D3DVECTOR& at, DWORD explosionId);

    // The hit check when it is due (every kHitCheckPeriod of checkCollideTime): the first event
    // found; a ground event leaves the ground height in groundHeight.
    ProjEvent CheckHit();
    // The damage of a hit on the target: with `marks` the dying and slowed flags first; a
    // projectile target (an interceptor's) is released when `interceptor` allows it.
    void DamageHit(bool marks, bool interceptor);
    // The aim of a lob toward its landing point at that speed: the pitch drawn from the type's
    // (up to half as much again), the rate that brings it down there, forward along the way and
    // pitched up.
    void AimLob(const D3DVECTOR& landing, float atSpeed);
    // The bolts' points from the position toward the target's centre.
    void BuildBolts();
    // The weapon carrying the projectile, or null.
    QGameObj* Carrier() const { return owner; }
    // The carried spell while it is still in use, else null.
    QSpell* ActiveSpell() const;
    // Releases a beam once: through its weapon while docked, else by itself.
    void EndBeam();
    // The colour of the beam's bolts, 0xFFrrggbb: its brightness fades from 255 to 55 as its
    // lifetime runs out, times the player's colour (object flag 0x200) or the type's.
    DWORD BeamColour() const;

    QProjectileType* type = nullptr;
    DWORD prjFlags = 0;
    float distTraveled = 0;
    QDAObj* pDA = nullptr;  // the attached effect that follows the projectile
    float smokeReleaseTime = 0;
    float damAcc = 0;  // the beam's damage clock
    float checkCollideTime = 0;
    float icbmTime = 0;
    float launchTime = 0;   // seconds of powered flight, or of rest for a bounced round
    float angleChange = 0;  // pitch rate (rad/s) of an arcing or lobbed shot
    float bounceCount = 0;  // divisor of the next bounce length
    QSpell* pSpellOwner = nullptr;  // the spell carried, or none
    D3DVECTOR vBounceDir = {};
    D3DVECTOR vElec[kMaxBolts][kBoltPoints] = {};
    float groundHeight = 0;  // the ground under the last ground event

private:
    void RenderFlash();
    void RenderBeam();
};

// The flight routines (units/projectile_flight.cpp, units/projectile_beam.cpp).
void PROJ_MoveDefault(QProjectile* p, QProjectileType* t);
void PROJ_MoveArc(QProjectile* p, QProjectileType* t);
void PROJ_MoveBounce(QProjectile* p, QProjectileType* t);
void PROJ_MoveBeam(QProjectile* p, QProjectileType* t);
void PROJ_MoveInstant(QProjectile* p, QProjectileType* t);
// The smoke and particle trail of one frame.
void PROJ_EmitTrail(QProjectile* p, QProjectileType* t);

// The hit checks run since the game started (for the tests and the benchmark).
extern DWORD g_projHitChecks;
