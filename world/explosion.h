// Explosions: the explosion type (archive kind 6) and the explosion, a game object made in the
// explosion pool of g_procMan where a projectile or a spell takes effect. It shows a DA, plays its
// sound, damages what stands around it, throws waves of particle bursts and lays a growing light
// spot under itself while its model's animation runs for its lifetime.
//
// Type record, after the Q3DObject record: u32 xFlags, daId, soundId; damage, damageRadius and
// damageSpread, 8 bytes each of which the first i32 is used; u32 kindA, kindB, waves.
//
// Explosion raw record: the QGameObj raw record (388 bytes), then f32 lightRadius (392 in all).
// Named fields: the QGameObj fields, a new section, then "lightRadius".
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QSound;

// xFlags.
constexpr DWORD XF_LISTENER_SOUND = 0x1;  // the sound is heard at the camera, only while in view
constexpr DWORD XF_GROUND_BURSTS = 0x2;   // the bursts start on the ground under their point

constexpr int kExplosionRawSize = kMenuObjRawSize + kGameObjRawSize + 4;

class QExplosionType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_EXPLOSION;

    // Clears the ids, the sound, the kinds and the waves, then the model type.
    void Release() override;
    // The model type, then the explosion's fields cleared; 1.
    int Init() override;
    // The model type's record, then the explosion's fields; the sound only with DirectSound.
    // 1, or 0 at the first failure.
    int Load(KdfRecord& rec) override;

    // The first words of the 8-byte fields.
    LONG Damage() const { return damage[0]; }
    LONG DamageRadius() const { return damageRadius[0]; }
    LONG DamageSpread() const { return damageSpread[0]; }

    DWORD xFlags = 0;
    DWORD daId = 0;
    DWORD soundId = 0;
    QSound* sound = nullptr;  // the archive's; none without DirectSound
    LONG damage[2] = {};
    LONG damageRadius[2] = {};
    LONG damageSpread[2] = {};
    DWORD kindA = 0;  // the particle kind of each wave's first burst; 0 for none
    DWORD kindB = 0;  // and of its second
    DWORD waves = 0;
};

class QExplosion : public QGameObj {
public:
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    int LoadRaw(host::FILE* f) override;
    // Ends the explosion once its lifetime is spent; else the view test, then (unless the world
    // is paused) the lifetime, the light radius and the animation.
    void Update() override;
    // The pose, then the game object's drawing (which shows nothing of an explosion).
    void Render() override;

    // Sets the explosion up from its type: its animation 1 played once, the light spot at half
    // the type's radius. 1, or 0 on failure.
    int InitFromType(QExplosionType* def);
    // The explosion ends: released as killed, its slot returned to the pool.
    void Remove();
    // Sets the explosion off at the point: its DA, its sound, its damage and its waves of bursts.
    // The starters pass the point of impact and no source.
    void Start(const D3DVECTOR& at, QGameObj* source);

    QExplosionType* type = nullptr;
    float lightRadius = 0;

private:
    // The waves of particle bursts.
    void Burst(const D3DVECTOR& at);
    // One burst of a wave: at the point, scattered within the radius from the third wave on.
    void StartBurst(const D3DVECTOR& at, DWORD kind, DWORD wave);
};
