// The projectile type: its 33 words, the flight routine its flags choose, its sounds and attached
// effect, whom it may be fired at, its cut records and its release.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/record_io.h"
#include "tests/units/shot_world.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/sound_writer.h"
#include "units/projectile.h"
#include "world/da.h"

using host::testkit::Harness;

namespace {

// Builds a record of a menu part, a type part without a model and the projectile's words. Only the
// words are cut to keep bytes, and a cut record simply ends there.
ByteWriter TypeRecord(const ProjectileTypeFields& p, size_t keep = kProjectilePartSize) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    WriteModelTypePart(w, ModelTypeFields{}, "");
    ByteWriter part;
    WriteProjectilePart(part, p);
    w.Raw(part.Bytes().substr(0, keep));
    return w;
}

// Every word its own value.
ProjectileTypeFields Numbered() {
    ProjectileTypeFields p;
    // 0x2000 is the bit that chooses PROJ_MoveArc, so the load test can check moveFn too.
    p.flags = 0x2000;
    p.attachedDAId = 2;
    p.hitExplosionId = 3;
    p.groundExplosionId = 4;
    p.secondSoundId = 5;
    p.launchSoundId = 6;
    p.damage = 7;
    p.damageRadius = 8;
    p.damageSpread = 9;
    p.maxRange = 10;
    p.minRange = 11;
    p.rechargeTime = 1.5f;
    p.acceleration = 2.5f;
    p.reloadTime = 3.5f;
    p.flightTime = 4.5f;
    p.smokeDAId = 12;
    p.smokePeriod = 5.5f;
    p.smokeOffset = 6.5f;
    // Within 0 to 6, so loading keeps it as it is.
    p.boltCount = 4;
    p.boltJitter = 7.5f;
    p.pitchAngle = 8.5f;
    p.icbmTime = 9.5f;
    p.reserved88 = 13;
    p.particleKindA = 14;
    p.particleKindB = 15;
    p.price = 16;
    p.clusterId = 17;
    p.clusterCount = 18;
    p.clusterDistance = 10.5f;
    p.clusterAngle = 11.5f;
    p.reserved120 = 19;
    p.reserved124 = 20;
    p.homingDelay = 12.5f;
    return p;
}

// Puts the writer's records on disk and opens them as the global g_kdf for as long as the object
// lives. The destructor resets g_kdf and releases the types loaded from it, so a pointer from Load
// must not be used after the scope.
struct Archive {
    explicit Archive(Harness& h, const KdfWriter& w) { ok = w.Write(h.Path("types")) && g_kdf.Open(h.Path("types").c_str()) == 1; }
    ~Archive() { g_kdf.Reset(); }
    // Static because it reads through g_kdf, not through the object. It gives null when the record
    // doesn't load and also when the object isn't a projectile type.
    static QProjectileType* Load(LONG id) {
        const KdfRecord r = g_kdf.LoadRecord(id, 1, KIND_PROJECTILE);
        return r.ok == 1 ? dynamic_cast<QProjectileType*>(r.object) : nullptr;
    }
    bool ok = false;
};

}  // namespace

// Word n lies at 4 * n: damage is word 6, at 24, and the homing delay is word 32, at 128, which
// ends the 33 words at 132.
TEST(ProjectileTypes, ThePartIs132BytesWithItsWordsAtTheirOffsets) {
    ByteWriter part;
    WriteProjectilePart(part, Numbered());
    const std::string b = part.Bytes();
    ASSERT_EQ(b.size(), 132u);
    EXPECT_EQ(U32At(b, 0), 0x2000u);
    EXPECT_EQ(U32At(b, 24), 7u);   // damage
    EXPECT_EQ(U32At(b, 36), 10u);  // maximum range
    EXPECT_EQ(U32At(b, 72), 4u);   // bolt count
    EXPECT_EQ(U32At(b, 100), 16u); // price
    EXPECT_EQ(F32At(b, 128), 12.5f);  // homing delay
    ByteWriter empty;
    WriteDefaultKindPart(empty, KIND_PROJECTILE);
    EXPECT_EQ(empty.Bytes(), std::string(132, '\0'));
}

TEST(ProjectileTypes, LoadReadsTheThirtyThreeWords) {
    Harness h;
    KdfWriter w;
    w.Add(1, KIND_PROJECTILE, "Shell", "", TypeRecord(Numbered()));
    Archive a(h, w);
    ASSERT_TRUE(a.ok);
    const QProjectileType* t = Archive::Load(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->prjFlags, 0x2000u);
    EXPECT_EQ(t->attachedDAId, 2u);
    EXPECT_EQ(t->hitExplosionId, 3u);
    EXPECT_EQ(t->groundExplosionId, 4u);
    EXPECT_EQ(t->secondSoundId, 5u);
    EXPECT_EQ(t->launchSoundId, 6u);
    EXPECT_EQ(t->damage, 7);
    EXPECT_EQ(t->damageRadius, 8);
    EXPECT_EQ(t->damageSpread, 9);
    EXPECT_EQ(t->maxRange, 10);
    EXPECT_EQ(t->minRange, 11);
    EXPECT_EQ(t->rechargeTime, 1.5f);
    EXPECT_EQ(t->acceleration, 2.5f);
    EXPECT_EQ(t->reloadTime, 3.5f);
    EXPECT_EQ(t->flightTime, 4.5f);
    EXPECT_EQ(t->smokeDAId, 12u);
    EXPECT_EQ(t->smokePeriod, 5.5f);
    EXPECT_EQ(t->smokeOffset, 6.5f);
    EXPECT_EQ(t->boltCount, 4);
    EXPECT_EQ(t->boltJitter, 7.5f);
    EXPECT_EQ(t->pitchAngle, 8.5f);
    EXPECT_EQ(t->icbmTime, 9.5f);
    EXPECT_EQ(t->reserved88, 13u);
    EXPECT_EQ(t->particleKindA, 14u);
    EXPECT_EQ(t->particleKindB, 15u);
    EXPECT_EQ(t->price, 16);
    EXPECT_EQ(t->clusterId, 17u);
    EXPECT_EQ(t->clusterCount, 18);
    EXPECT_EQ(t->clusterDistance, 10.5f);
    EXPECT_EQ(t->clusterAngle, 11.5f);
    EXPECT_EQ(t->reserved120, 19u);
    EXPECT_EQ(t->reserved124, 20u);
    EXPECT_EQ(t->homingDelay, 12.5f);
    EXPECT_EQ(t->moveFn, &PROJ_MoveArc);
    // No record of those ids: no effect, and without DirectSound no sounds.
    EXPECT_EQ(t->pAttachedDA, nullptr);
    EXPECT_EQ(t->launchSound, nullptr);
}

// 0x1 wins over 0x8, 0x10000 over both 0x2000 and 0x8, and 0x2000 over 0x8, so the beam comes only
// when 0x8 stands without these. Other bits, such as 0x2 and 0x80000, leave the default.
TEST(ProjectileTypes, TheFlagsChooseTheFlightRoutineFirstMatchFirst) {
    const struct {
        DWORD flags;
        ProjMoveFn routine;
    } cases[] = {
        {0x1 | 0x8, PROJ_MoveInstant},     {0x1, PROJ_MoveInstant},     {0x10000 | 0x2000, PROJ_MoveBounce},
        {0x10000 | 0x8, PROJ_MoveBounce},  {0x2000, PROJ_MoveArc},      {0x2000 | 0x8, PROJ_MoveArc},
        {0, PROJ_MoveDefault},             {0x2 | 0x80000, PROJ_MoveDefault}, {0x8, PROJ_MoveBeam},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(QProjectileType::ChooseRoutine(c.flags), c.routine);
    }
}

TEST(ProjectileTypes, TheSoundsNeedDirectSoundAndEveryIdItsOwnKind) {
    ShotDevice d;  // the effect makes a texture
    Harness& h = d.device.h;
    KdfWriter w;
    ProjectileTypeFields p;
    p.attachedDAId = 10;
    p.launchSoundId = 11;
    // Both sounds share one id, so that the second pass can check they come out as one object.
    p.secondSoundId = 11;
    w.Add(1, KIND_PROJECTILE, "Named", "", TypeRecord(p));
    p.attachedDAId = 11;  // a sound where the effect belongs
    p.launchSoundId = p.secondSoundId = 10;
    w.Add(2, KIND_PROJECTILE, "Swapped", "", TypeRecord(p));
    p = {};
    w.Add(3, KIND_PROJECTILE, "None", "", TypeRecord(p));
    DASource da;
    da.frames = {SolidFrame(0.1f, 1, 4, 4, {255, 255, 255})};
    w.Add(10, KIND_DA, "DAZap", "", DARecord(da));
    w.Add(11, KIND_SOUND, "SNDZap", "", SoundRecord(SineWav(1, 22050, 16, 64, 500, 8000)));
    {
        // The types look up their sounds while loading. Closing this archive releases them, so the
        // second pass loads the same records afresh, now with DirectSound present.
        Archive a(h, w);
        ASSERT_TRUE(a.ok);
        const QProjectileType* named = Archive::Load(1);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->pAttachedDA, g_kdf.LoadObject(10, 1));
        EXPECT_EQ(named->launchSound, nullptr);  // silent without DirectSound
        EXPECT_EQ(named->secondSound, nullptr);
        const QProjectileType* swapped = Archive::Load(2);
        ASSERT_NE(swapped, nullptr);
        EXPECT_EQ(swapped->pAttachedDA, nullptr);
        EXPECT_EQ(Archive::Load(3)->pAttachedDA, nullptr);
    }
    ASSERT_EQ(DirectSoundCreate(nullptr, &g_pDS, nullptr), DS_OK);
    g_pDS->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    {
        // The archive closes at the end of its block, before g_pDS is released, because the
        // sounds' buffers must go before the device.
        Archive a(h, w);
        const QProjectileType* named = Archive::Load(1);
        ASSERT_NE(named, nullptr);
        EXPECT_NE(named->launchSound, nullptr);
        EXPECT_EQ(named->launchSound, named->secondSound);
        const QProjectileType* swapped = Archive::Load(2);
        EXPECT_EQ(swapped->launchSound, nullptr);  // a DA given as a sound
        EXPECT_EQ(swapped->secondSound, nullptr);
    }
    SafeRelease(g_pDS);
}

// Runs through 133 lengths, 0 to 132 bytes of the words, and only the full 132 may load.
TEST(ProjectileTypes, ARecordCutAnywhereInTheWordsDoesNotLoad) {
    Harness h;
    // Each cut record ends its archive's data file, so that nothing follows it to be read instead.
    for (size_t keep = 0; keep <= kProjectilePartSize; ++keep) {
        KdfWriter w;
        w.Add(1, KIND_PROJECTILE, "Cut", "", TypeRecord(Numbered(), keep));
        // Destroyed at the end of each pass, so g_kdf is reset before the next archive is written
        // to the same path.
        Archive a(h, w);
        ASSERT_TRUE(a.ok);
        if (keep < kProjectilePartSize)
            EXPECT_EQ(Archive::Load(1), nullptr) << keep;
        else
            EXPECT_NE(Archive::Load(1), nullptr);
    }
}

TEST(ProjectileTypes, TheBoltCountIsKeptWithinTheBeamsRoom) {
    Harness h;
    KdfWriter w;
    // Each pair is the count in the record and the count after loading, which is held to 0 to 6: 9
    // becomes 6 and -500 becomes 0.
    const LONG counts[][2] = {{9, 6}, {7, 6}, {6, 6}, {3, 3}, {0, 0}, {-1, 0}, {-500, 0}};
    LONG id = 1;
    for (const auto& c : counts) {
        ProjectileTypeFields p;
        p.flags = 0x8;
        p.boltCount = c[0];
        w.Add(id, KIND_PROJECTILE, "Beam" + std::to_string(id), "", TypeRecord(p));
        ++id;
    }
    // Opened after the loop since the constructor writes the file: a record added later would not
    // be in it.
    Archive a(h, w);
    id = 1;
    for (const auto& c : counts) {
        const QProjectileType* t = Archive::Load(id++);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->boltCount, c[1]) << c[0];
    }
}

// Each of four bits allows one pairing of shooter and target: 0x10 air to air, 0x20 air to ground,
// 0x40 ground to air and 0x80 ground to ground. 0x4000 by itself allows the three pairings tried
// with it. 0x70 lacks 0x80, so a shooter on the ground can't hit the walker with it, while with
// 0xF0 it can.
TEST(ProjectileTypes, CanHitAnswersByTheLayersOfShooterAndTarget) {
    QProjectileType t;
    // The targets differ in their OF_FLYING bit. The shooter is passed as bare flags, so no
    // shooter object is needed.
    QGameObj flyer, walker;
    flyer.oFlags = OF_FLYING;
    const struct {
        DWORD flags;
        DWORD shooter;
        QGameObj* target;
        int answer;
    } cases[] = {
        {0x4000, OF_FLYING, &flyer, 1}, {0x4000, 0, &walker, 1},   {0x4000, OF_FLYING, &walker, 1},
        {0x10, OF_FLYING, &flyer, 1},   {0x10, OF_FLYING, &walker, 0}, {0x20, OF_FLYING, &walker, 1},
        {0x20, 0, &walker, 0},          {0x40, 0, &flyer, 1},       {0x40, OF_FLYING, &flyer, 0},
        {0x80, 0, &walker, 1},          {0x80, 0, &flyer, 0},       {0x70, 0, &walker, 0},
        {0xF0, 0, &walker, 1},          {0, OF_FLYING, &flyer, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.shooter);
        t.prjFlags = c.flags;
        EXPECT_EQ(t.CanHit(c.shooter, c.target), c.answer);
    }
}

// Covers two ways to release: closing the archive releases the type loaded from it, and a type
// made by hand is released directly. Both must leave their line in the log.
TEST(ProjectileTypes, ReleaseLogsItsLineAndClearsItsFields) {
    Harness h;
    KdfWriter w;
    w.Add(1, KIND_PROJECTILE, "Shell", "", TypeRecord(Numbered()));
    {
        Archive a(h, w);
        ASSERT_NE(Archive::Load(1), nullptr);
    }
    QProjectileType t;
    t.Init();
    t.name = QResource::CopyString("Loose");
    // Given values other than the cleared ones, so the checks after Release show that it reset
    // them.
    t.damage = 5;
    t.moveFn = PROJ_MoveBeam;
    t.Release();
    EXPECT_EQ(t.damage, 0);
    EXPECT_EQ(t.moveFn, nullptr);
    const std::string log = h.ReadFile("MRXLOG.TXT");
    EXPECT_NE(log.find("Release PROJECTILE : Shell"), std::string::npos);
    EXPECT_NE(log.find("Release PROJECTILE : Loose"), std::string::npos);
}
