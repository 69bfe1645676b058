// Explosions: the type's record and sound, the set-up from the type, the start in its order (DA,
// voice, damage, voice at the camera, bursts), the waves, the lifetime, the view test, the light
// radius, the pause and the records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/profile.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/game_init.h"
#include "shell/startup_sound.h"
#include "tests/world/effects_world.h"
#include "tools/writers/ox_writer.h"
#include "units/player.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/explosion.h"
#include "world/particle_system.h"

using namespace effects;

namespace {

constexpr LONG kTest = 40;  // the test's own explosion type

// The world with an explosion type of the test's own fields under kTest.
KdfWriter WithType(const ExplosionFields& x, const std::string& model = "") {
    // The type goes into a copy of the shared archive, so the world's own records, such as the DA
    // and sound that a type names by id, stay available to it. An empty model string leaves the
    // type without the test's model.
    KdfWriter w = EffectsWorld::Archive();
    w.Add(kTest, KIND_EXPLOSION, "XPTest", "", ExplosionRecord(x, model));
    return w;
}

// The cast gives null both for a load that failed and for an id of another kind, so one null check
// in a test covers both.
QExplosionType* Type(LONG id) {
    return dynamic_cast<QExplosionType*>(g_kdf.LoadObject(id, 1));
}

// A model of one frame whose base track loops, as every track of an object file does.
std::string FireModel() {
    OxModel m;
    OxFrame f;
    f.name = "Flame";
    f.id = 1;
    // Three keys at unit scale, numbered 0 to 2, give the base track real key data. The loop flag
    // is not set here; it is found on the track once the type is loaded.
    for (uint32_t k = 0; k < 3; ++k) {
        OxKey key;
        key.number = k;
        key.scale[0] = key.scale[1] = key.scale[2] = 1.0f;
        f.baseKeys.push_back(key);
    }
    m.frames = {f};
    return WriteOx(m);
}

// The result of SaveRaw is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value. The file is therefore closed and read back even after a failure.
std::string RawOf(QExplosion* x) {
    host::FILE* f = host::fopen("x.raw", "wb");
    EXPECT_EQ(x->SaveRaw(f), 1);
    host::fclose(f);
    host::FILE* in = host::fopen("x.raw", "rb");
    std::string bytes;
    // The character is kept as an int, so a data byte of 0xFF stays distinct from EOF and does not
    // end the read early.
    for (int c; (c = host::fgetc(in)) != EOF;)
        bytes.push_back(static_cast<char>(c));
    host::fclose(in);
    return bytes;
}

// Writes the bytes to the same x.raw that RawOf uses, replacing its content, and hands back
// LoadRaw's own result: 1 for a whole record, 0 for one cut short.
int LoadRawInto(QExplosion* x, const std::string& bytes) {
    host::FILE* f = host::fopen("x.raw", "wb");
    host::fwrite(bytes.data(), 1, bytes.size(), f);
    host::fclose(f);
    f = host::fopen("x.raw", "rb");
    const int rc = x->LoadRaw(f);
    host::fclose(f);
    return rc;
}

}  // namespace

TEST(ExplosionType, ItsRecordIsReadFieldByFieldAfterTheModelType) {
    // The values all differ, so two fields read in the wrong order would show up below. The damage
    // is negative to check that its sign survives.
    ExplosionFields x{0x3, kFire, kBang, -70, 12, 5, 7, 9, 11};
    EffectsWorld w(WithType(x));
    ASSERT_TRUE(w.ok);
    QExplosionType* t = Type(kTest);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->radius, kExplosionRadius);
    EXPECT_EQ(t->lifetime, 1.0f);
    EXPECT_EQ(t->xFlags, 3u);
    EXPECT_EQ(t->daId, static_cast<DWORD>(kFire));
    EXPECT_EQ(t->soundId, static_cast<DWORD>(kBang));
    EXPECT_EQ(t->Damage(), -70);
    EXPECT_EQ(t->DamageRadius(), 12);
    EXPECT_EQ(t->DamageSpread(), 5);
    EXPECT_EQ(t->kindA, 7u);
    EXPECT_EQ(t->kindB, 9u);
    EXPECT_EQ(t->waves, 11u);
    ASSERT_NE(t->sound, nullptr);
    EXPECT_STREQ(t->sound->name, "SNDBang");
    EXPECT_NE(t->sound->buffer, nullptr);
    g_kdf.Release(kTest);
    EXPECT_TRUE(w.Logged("Release SOUND") == false);  // the sound is the archive's, not the type's
}

TEST(ExplosionType, AShortReadAtAnyOfItsFieldsFailsTheLoad) {
    const ByteWriter whole = ExplosionRecord(DefaultExplosion());
    const size_t own = 48;  // 3 words, 3 x 8 bytes, 3 words
    // The offset where each field ends within the type's own 48 bytes. The cut keeps end - 1 of
    // them: for 4, three bytes of the first word; for 20, seven of the eight bytes that start at
    // 12.
    const size_t fieldEnds[] = {4, 8, 12, 20, 28, 36, 40, 44, 48};
    for (size_t end : fieldEnds) {
        SCOPED_TRACE(end);
        KdfWriter a = EffectsWorld::Archive();
        // The last record of the data file, cut inside the field.
        a.Add(kTest, KIND_EXPLOSION, "XPCut", "", ByteWriter().Raw(whole.Bytes().substr(0, whole.Size() - own + end - 1)));
        EffectsWorld w(a);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(Type(kTest), nullptr);
    }
    // The uncut record loads in the same set-up, which shows that the nulls above come from the
    // cuts.
    EffectsWorld w(WithType(DefaultExplosion()));
    EXPECT_NE(Type(kTest), nullptr);
}

TEST(ExplosionType, TheSoundIsLoadedOnlyWithDirectSound) {
    {
        // The second argument turns DirectSound off. The type must still load, with its sound
        // pointer null.
        EffectsWorld w(EffectsWorld::Archive(), false);
        ASSERT_TRUE(w.ok);
        QExplosionType* t = Type(kExplosionType);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->sound, nullptr);
        EXPECT_EQ(g_kdf.Slot(kBang).object, nullptr);  // not even requested
    }
    // A sound id that names another kind gives no sound either.
    ExplosionFields x = DefaultExplosion();
    // This id belongs to a DA, as the default type's daId does. The mismatch costs the type its
    // sound but does not fail its load.
    x.soundId = kFire;
    EffectsWorld w(WithType(x));
    ASSERT_NE(Type(kTest), nullptr);
    EXPECT_EQ(Type(kTest)->sound, nullptr);
}

TEST(Explosion, InitFromTypePlaysAnimationOneOnceAndStartsTheLightAtHalfTheRadius) {
    EffectsWorld w(WithType(DefaultExplosion(), FireModel()));
    ASSERT_TRUE(w.ok);
    QExplosionType* t = Type(kTest);
    ASSERT_NE(t, nullptr);
    QAnimTrack* track = t->root.TopFrame() ? t->root.TopFrame()->Track(0) : nullptr;
    ASSERT_NE(track, nullptr);
    // The flag must be set before the explosion is created, or the check at the end would pass
    // without the set-up having cleared anything.
    EXPECT_TRUE(track->trackFlags & TRACK_LOOP);
    QExplosion* x = EffectsWorld::Explosion(kTest, {10, 0, 10});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, t);
    EXPECT_EQ(x->iAction, 1);
    // Half of the type's radius of 4.
    EXPECT_EQ(x->lightRadius, 2.0f);
    EXPECT_EQ(x->lifetime, 1.0f);
    EXPECT_TRUE(x->oFlags & OF_IN_VIEW);
    // Action 1's set (the base set here) no longer loops, for every explosion of the type.
    EXPECT_FALSE(track->trackFlags & TRACK_LOOP);
}

TEST(Explosion, StartPlacesTheDAPlaysTheVoiceAndDealsTheDamageInThatOrder) {
    EffectsWorld w;
    ASSERT_TRUE(w.ok);
    QGameObj* victim = EffectsWorld::Unit({30, 0, 30});
    QGameObj* source = EffectsWorld::Unit({50, 0, 50}, 1);
    ASSERT_NE(victim, nullptr);
    // The explosion stands one unit away from the point of impact, so that the checks below can
    // tell which of the two places the DA and the voice were given.
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {31, 0, 31});
    ASSERT_NE(x, nullptr);
    // Drops what creating the units and the explosion traced, so that the entries counted below
    // come from Start alone.
    host::ClearTrace();
    const D3DVECTOR p{30, 0, 30};
    x->Start(p, source);
    // The DA stands at the explosion's own place, not at the point of impact.
    ASSERT_EQ(g_procMan.daObjs.count, 1);
    // The active list holds indices into the object array, so the first live DA is reached through
    // active[0] and not as objects[0].
    const QDAObj& da = g_procMan.daObjs.objects[g_procMan.daObjs.active[0]];
    EXPECT_EQ(da.vPos.x, 31.0f);
    EXPECT_EQ(da.vPos.z, 31.0f);
    EXPECT_EQ(da.def->id, kFire);
    // The voice at the point, then the damage: 10.5 x 100 / 10 and 10.5 x 20 / 10 at the centre.
    char hit[80];
    std::snprintf(hit, sizeof hit, "TakeDamage(%u, 105, 21, 1, 0, 0, 0x0)", victim->poolIndex);
    const std::vector<std::string> t = EffectsWorld::Traced({"SOUND3D", "TakeDamage"});
    ASSERT_GE(t.size(), 2u);
    // A find from the back limited to position 0 is a test for a prefix. The voice's first
    // arguments are left open, and the next check looks at the position alone.
    EXPECT_EQ(t[0].rfind("SOUND3D_StartVoice(", 0), 0u) << t[0];
    EXPECT_NE(t[0].find(", 30, 0, 30)"), std::string::npos) << t[0];
    EXPECT_EQ(t[1], hit);
    EXPECT_EQ(t.size(), 2u);  // the source is spared, no voice at the camera
    EXPECT_EQ(g_voices[0].position.x, 30.0f);
}

TEST(Explosion, WithoutADAOrADamageRadiusThoseStepsAreLeftOut) {
    ExplosionFields f = DefaultExplosion();
    f.daId = 0;
    f.damageRadius = 0;
    EffectsWorld w(WithType(f));
    // The victim stands exactly at the point of impact, so the missing damage is due to the zero
    // radius and not to distance.
    QGameObj* victim = EffectsWorld::Unit({30, 0, 30});
    ASSERT_NE(victim, nullptr);
    QExplosion* x = EffectsWorld::Explosion(kTest, {30, 0, 30});
    ASSERT_NE(x, nullptr);
    host::ClearTrace();
    x->Start({30, 0, 30}, nullptr);
    EXPECT_EQ(g_procMan.daObjs.count, 0);
    EXPECT_TRUE(EffectsWorld::Traced({"TakeDamage"}).empty());
}

TEST(Explosion, AListenerSoundPlaysAtTheCameraAfterTheDamageOnlyWhileInView) {
    ExplosionFields f = DefaultExplosion();
    f.xFlags = XF_LISTENER_SOUND;
    EffectsWorld w(WithType(f));
    EffectsWorld::Unit({30, 0, 30});
    // A camera place far from the explosion and with three different coordinates, so that a voice
    // at the camera cannot be mistaken for one at the point.
    g_cam.vPosition = {5, 6, 7};
    QExplosion* x = EffectsWorld::Explosion(kTest, {30, 0, 30});
    ASSERT_NE(x, nullptr);
    host::ClearTrace();
    x->Start({30, 0, 30}, nullptr);  // just created: in view
    const std::vector<std::string> t = EffectsWorld::Traced({"SOUND3D", "TakeDamage"});
    // One voice and one hit: with this flag the voice at the camera replaces the one at the point.
    // It also comes after the damage, where the ordinary voice comes before it.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].rfind("TakeDamage(", 0), 0u);
    EXPECT_NE(t[1].find(", 5, 6, 7)"), std::string::npos) << t[1];
    QExplosion* out = EffectsWorld::Explosion(kTest, {40, 0, 40});
    // A new explosion starts in view, so the flag has to be cleared by hand before Start. No sound
    // is then played at all, not even at the point.
    out->ClearInView();
    host::ClearTrace();
    out->Start({40, 0, 40}, nullptr);
    EXPECT_TRUE(EffectsWorld::Traced({"SOUND3D"}).empty());
}

TEST(Explosion, TheWavesThrowEachKindAtThePointThenScatteredWithinTheRadius) {
    EffectsWorld w;
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10, 1, 10});
    ASSERT_NE(x, nullptr);
    const D3DVECTOR p{12, 1.5f, 14};
    x->Start(p, nullptr);
    const std::vector<QParticleSystem*> b = EffectsWorld::Bursts();
    // A wave throws one burst of each kind, so the eight bursts are four waves: 0 to 3 are the
    // first two, at the point, and 4 to 7 the scattered two.
    ASSERT_EQ(b.size(), 8u);
    for (size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i]->kind, i % 2 == 0 ? kKindA : kKindB);
        EXPECT_EQ(b[i]->count, i % 2 == 0 ? 4u : 6u);  // the kinds' near counts
        // The height is the point's 1.5 and not the explosion's 1, and scattering leaves it alone.
        EXPECT_EQ(b[i]->origin.y, p.y);
        if (i < 4) {
            EXPECT_EQ(b[i]->origin.x, p.x);
            EXPECT_EQ(b[i]->origin.z, p.z);
        } else {
            // The limit holds for each axis by itself, so a burst may land anywhere in a square
            // around the point, its corners lying further away than the radius.
            EXPECT_LE(std::abs(b[i]->origin.x - p.x), kExplosionRadius);
            EXPECT_LE(std::abs(b[i]->origin.z - p.z), kExplosionRadius);
        }
    }
    // The limits above would also hold for a burst with no offset, so this check is what shows
    // that the later waves really scatter.
    EXPECT_TRUE(b[4]->origin.x != p.x || b[4]->origin.z != p.z);
}

TEST(Explosion, AFarExplosionThrowsHalfItsWaves) {
    struct Case {
        DWORD waves, kindB;
        bool far;
        size_t bursts;
    };
    // Halving rounds down: 5 waves become 2 and a single wave becomes none. A kind of 0 throws
    // nothing, so 3 far waves of two kinds give 1 x 2 = 2 bursts.
    for (Case c : {Case{5, 0, true, 2}, Case{1, 0, true, 0}, Case{5, 0, false, 5}, Case{3, kKindB, true, 2}}) {
        SCOPED_TRACE(c.waves);
        ExplosionFields f = DefaultExplosion();
        f.waves = c.waves;
        f.kindB = c.kindB;
        EffectsWorld w(WithType(f));
        QExplosion* x = EffectsWorld::Explosion(kTest, {10, 0, 10});
        ASSERT_NE(x, nullptr);
        // Set by hand after creation. No update runs before Start, so the view test has no chance
        // to change the flag.
        if (c.far) x->oFlags |= OF_FAR;
        x->Start({10, 0, 10}, nullptr);
        const std::vector<QParticleSystem*> b = EffectsWorld::Bursts();
        EXPECT_EQ(b.size(), c.bursts);
        // Each burst carries the explosion's oFlags: far, the kinds start with their far counts.
        for (QParticleSystem* p : b)
            EXPECT_EQ(p->count, p->kind == kKindA ? (c.far ? 2u : 4u) : (c.far ? 3u : 6u));
    }
}

TEST(Explosion, GroundBurstsStartOnTheGroundOrTheWaterWhereTheHeightIsFound) {
    ExplosionFields f = DefaultExplosion();
    f.xFlags = XF_GROUND_BURSTS;
    f.waves = 1;
    f.kindB = 0;
    EffectsWorld w(WithType(f));
    struct Case {
        D3DVECTOR at;
        float y;
    };
    // All three points have a height of 5, which is neither the ground's 0 nor the water's 2. The
    // last lies outside the terrain, where no height is found, and its burst keeps the 5.
    for (Case c : {Case{{10, 5, 10}, 0.0f}, Case{{24, 5, 24}, 2.0f}, Case{{-30, 5, 10}, 5.0f}}) {
        QExplosion* x = EffectsWorld::Explosion(kTest, c.at);
        ASSERT_NE(x, nullptr);
        x->Start(c.at, nullptr);
        ASSERT_FALSE(EffectsWorld::Bursts().empty());
        // The cases share one world, so bursts of earlier cases may still be alive. The last in
        // the list is the one this Start added.
        EXPECT_EQ(EffectsWorld::Bursts().back()->origin.y, c.y) << c.at.x;
    }
}

TEST(Explosion, ItLivesItsLifetimeInFramesAndTheNextUpdateRemovesIt) {
    EffectsWorld w;
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10, 0, 10});
    ASSERT_NE(x, nullptr);
    // A reference and not a copy, so the later checks read the counter as it stands at that
    // moment.
    const WORD& killed = pObjInfo[kExplosionType * kObjInfoCounters + kCounterKilled];
    // 1/64 is exact in binary, so 64 steps bring the lifetime of 1 to exactly 0 with no rounding
    // left over. The explosion is still in use at 0; it takes one more update to release it.
    for (int i = 0; i < 64; ++i)
        EffectsWorld::UpdatePool(g_procMan.explosions, 1.0f / 64);
    ASSERT_TRUE(x->inUse);
    EXPECT_EQ(x->lifetime, 0.0f);
    // The light grows by 8 a second, or 0.125 a step, from 2 to 10.
    EXPECT_EQ(x->lightRadius, 2.0f + 64 * (8.0f / 64));
    EXPECT_EQ(killed, 0u);
    EffectsWorld::UpdatePool(g_procMan.explosions, 1.0f / 64);
    EXPECT_FALSE(x->inUse);
    EXPECT_EQ(g_procMan.explosions.count, 0);
    EXPECT_EQ(killed, 1u);  // released as killed
}

TEST(Explosion, TheViewTestTakesTheRadiusOffTheSquaredDistance) {
    // With the explosion at the camera d is -16, which must still count as near and in view.
    struct Case {
        float dx, dz;  // from the camera
        bool inView, far;
    };
    // A view distance of 100 and a type radius of 4: d = dx^2 + dz^2 - 16.
    const Case cases[] = {
        {0, 0, true, false},
        {0, 50, true, false},    // d = 2484, below a quarter of 10000
        {4, 50, true, false},    // d = 2500 exactly: not beyond the quarter
        {0, 51, true, true},     // d = 2585
        {0, 100, true, true},    // d = 9984: still in view thanks to the radius
        {4, 100, false, false},  // d = 10000 exactly
        {0, 120, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
        EffectsWorld w;
        g_cam.vPosition = {10, 0, 0};
        QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10 + c.dx, 0, c.dz});
        ASSERT_NE(x, nullptr);
        // Starting from the opposite flags means that Update has to set or clear them itself; a
        // view test that did nothing would fail.
        x->oFlags = c.far ? 0 : OF_FAR;  // the opposite of what the test must find
        if (!c.inView) x->oFlags |= OF_IN_VIEW;
        x->Update();
        EXPECT_EQ((x->oFlags & OF_IN_VIEW) != 0, c.inView);
        // Out of view the far flag is not checked, so these cases say nothing about its value
        // there.
        if (c.inView) {
            EXPECT_EQ((x->oFlags & OF_FAR) != 0, c.far);
        }
    }
}

TEST(Explosion, WhileTheWorldIsPausedOnlyTheViewTestRuns) {
    EffectsWorld w;
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10, 0, 10});
    ASSERT_NE(x, nullptr);
    g_procMan.SetPaused(1);
    // Cleared so that the flag found set below can only come from the view test of a paused
    // update.
    x->ClearInView();
    // At 1/64 of a second a frame, 100 running updates would outlast the lifetime of 1 second and
    // remove the explosion.
    for (int i = 0; i < 100; ++i)
        x->Update();
    EXPECT_EQ(x->lifetime, 1.0f);
    EXPECT_EQ(x->lightRadius, 2.0f);
    EXPECT_TRUE(x->inUse);
    EXPECT_TRUE(x->oFlags & OF_IN_VIEW);
    g_procMan.SetPaused(0);
    x->Update();
    // One running frame adds 8 / 64 = 0.125 to the 2, so the growth resumes without catching up on
    // the paused frames.
    EXPECT_EQ(x->lightRadius, 2.125f);
}

TEST(Explosion, TheRawRecordIsTheGameObjectsAndTheLightRadius) {
    EffectsWorld w;
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10, 0, 10});
    ASSERT_NE(x, nullptr);
    // Both values differ from those a new explosion starts with, 2 and 1, and are exact as floats,
    // so they can be compared for equality after the round trip.
    x->lightRadius = 3.75f;
    x->lifetime = 0.5f;
    const std::string raw = RawOf(x);
    ASSERT_EQ(raw.size(), 392u);
    EXPECT_EQ(raw.size(), static_cast<size_t>(kExplosionRawSize));
    // The light radius takes the last 4 of the 392 bytes, right after the game object's 388.
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(raw.data() + 388)), 3.75f);
    QExplosion* y = EffectsWorld::Explosion(kExplosionType, {20, 0, 20});
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(LoadRawInto(y, raw), 1);
    EXPECT_EQ(y->lightRadius, 3.75f);
    EXPECT_EQ(y->lifetime, 0.5f);
    EXPECT_EQ(y->vPos.x, 10.0f);
    // 390 bytes hold the whole game object but just two bytes of the light radius, so it is the
    // explosion's own read that must report the failure.
    EXPECT_EQ(LoadRawInto(y, raw.substr(0, 390)), 0);
}

TEST(Explosion, TheNamedFieldsEndWithASectionOfTheLightRadius) {
    EffectsWorld w;
    host::profile::WriteString("General", "appPath", w.device.h.Dir().c_str());
    // Writing a file there creates the qsv folder, which the save below needs under the appPath.
    w.device.h.WriteFile("qsv/.keep", "");
    QExplosion* x = EffectsWorld::Explosion(kExplosionType, {10, 0, 10});
    ASSERT_NE(x, nullptr);
    x->lightRadius = 6.5f;
    {
        QSaveFile s;
        // The second argument is 1 to write and 0 to read. These calls return 0 on success, unlike
        // SaveRaw and LoadRaw, which return 1.
        ASSERT_EQ(s.Open("boom", 1), 0);
        ASSERT_EQ(x->SaveFields(&s), 0);
        ASSERT_EQ(s.Close(), 0);
    }
    // The last field record of the file: "lightRadius" and its four bytes, in a section after
    // the game object's.
    const std::string file = w.device.h.ReadFile("qsv/boom.QSV");
    // The terminating zero is part of the search, so a longer name that merely begins with these
    // letters does not match.
    const size_t at = file.rfind(std::string("lightRadius") + '\0');
    const size_t pos = file.find(std::string("vPos") + '\0');
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(pos, std::string::npos);
    const auto u32 = [&](size_t i) { return GetU32(reinterpret_cast<const BYTE*>(file.data() + i)); };
    EXPECT_EQ(u32(at - 12), 4u);  // the data size
    EXPECT_GT(u32(at - 8), u32(pos - 8));  // the section
    // The name takes 11 letters and its zero, so the data starts 12 bytes after the name does.
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(file.data() + at + 12)), 6.5f);
    EXPECT_EQ(file.find(std::string("lightRadius") + '\0', at + 1), std::string::npos);
    // Zeroed so that the 6.5 found after loading must have come from the file.
    x->lightRadius = 0;
    QSaveFile s;
    ASSERT_EQ(s.Open("boom", 0), 0);
    ASSERT_EQ(x->LoadFields(&s), 0);
    EXPECT_EQ(x->lightRadius, 6.5f);
    s.Close();
}
