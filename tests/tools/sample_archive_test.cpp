// The sample game's archive "MRXDEMO", built from its sources in data/ as the build does, read
// with the game's own readers: every system resource that game initialisation loads is there
// with its kind and size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "objects/archive.h"
#include "platform/sound.h"
#include "tests/platform/sound_world.h"
#include "tools/mrxdata/sound_device.h"
#include "tests/ui/interface_world.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/game_info.h"
#include "shell/lightning.h"
#include "world/da.h"
#include "world/explosion.h"

namespace {

// Checks the built archive through the game's own loading path. SetUp opens the archive in the
// global g_kdf before each test; the tests then look resources up by name and kind with Find, or
// let the game's own init functions load them, and compare the loaded fields with fixed values.
// The two tests that load sounds create a SoundDevice first and end with g_kdf.Reset(), so that
// the archive is reset while the device still exists.
struct SampleArchive : ::testing::Test, InterfaceWorld {
    RenderDevice render;  // the DA effects' materials

    // The built tree's archive: the builder, which draws the panel's portraits with a display
    // of its own, is not run inside this world's display.
    void SetUp() override { ASSERT_EQ(g_kdf.Open((std::string(MURROX_INSTALL_TREE) + "/kdf/MRXDEMO").c_str()), 1); }
    // The kind searched for comes from T itself, so the lookup and the type of the returned
    // pointer cannot disagree. An id of 0 means no such name of that kind and gives null without a
    // load, so callers assert on the pointer before reading it.
    template <typename T>
    static T* Find(const char* name) {
        const LONG id = g_kdf.FindId(name, T::kKind);
        return id ? Load<T>(id) : nullptr;
    }
};

}  // namespace

TEST_F(SampleArchive, HoldsTheGameInformationAndItsPictures) {
    auto* g = Find<QGameInfo>("GAME_INFO");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->loadingBmp, nullptr);
    EXPECT_STREQ(g->loadingBmp->name, "BMPTitle");
    EXPECT_EQ(g->loadingBmp->width, 640);
    EXPECT_EQ(g->loadingBmp->height, 480);
    EXPECT_STREQ(g->requiredRes->name, "BMPSysLoading");
    EXPECT_STREQ(g->panelBmp->name, "BMPPanel");
    EXPECT_STREQ(g->cursorRes->name, "CurSysMenu");
    const char* names[5] = {"Food", "Bio", "Metal", "Majik", "Lumber"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(g->resNames[i], names[i]);
    // The sample's game information names no sounds, so each slot has to load as null.
    for (QSound* s : g->sounds)
        EXPECT_EQ(s, nullptr);
}

TEST_F(SampleArchive, HoldsTheSystemBitmapsAndTheTenCursors) {
    struct Size {
        const char* name;
        LONG width, height;
    } const sizes[] = {{"BMPSysSpineBone", 16, 64}, {"BMPSysLoading", 256, 64}, {"BMPSysMouseBack", 64, 64}};
    // Checked for presence only; the bitmaps in the table above are held to their sizes too.
    ASSERT_NE(Find<QBitmap>("BMPSysProjList"), nullptr);
    for (const Size& s : sizes) {
        auto* b = Find<QBitmap>(s.name);
        ASSERT_NE(b, nullptr) << s.name;
        EXPECT_EQ(b->width, s.width) << s.name;
        EXPECT_EQ(b->height, s.height) << s.name;
    }
    for (const char* name : {"CurSysMenu", "CurSysAttack", "CurSysMove", "CurSysCastSpellObj",
                             "CurSysCastSpellGround", "CurSysRepair", "CurSysCapture", "CurSysGRS", "CurSysRescue",
                             "CurSysLinkFF"}) {
        auto* c = Find<QCursor>(name);
        ASSERT_NE(c, nullptr) << name;
        // An assertion rather than an expectation, because frames[0] is read next.
        ASSERT_EQ(c->count, 1) << name;
        EXPECT_EQ(c->frames[0]->width, 32) << name;
        EXPECT_EQ(c->frames[0]->height, 32) << name;
        EXPECT_TRUE(c->frames[0]->surface->HasColorKey()) << name;
    }
}

TEST_F(SampleArchive, HoldsTheSystemEffectsAndTheGutsProjectiles) {
    struct Frames {
        const char* name;
        DWORD count;
    } const effects[] = {{"DASysUnitElectricity", 2}, {"DASysTransMenu", 2}, {"DASysParticles", 26},
                         {"DASysChrome", 1},          {"DASysElectricityTex", 1}, {"DASysSpotLight", 2},
                         {"DASysBloodPool", 1}};
    for (const Frames& e : effects) {
        auto* da = Find<QDA>(e.name);
        ASSERT_NE(da, nullptr) << e.name;
        EXPECT_EQ(da->frameCount, e.count) << e.name;
    }
    // The guts projectiles are only looked up by id here; the hot metal one is also loaded below,
    // which its table entry alone would not prove possible.
    for (const char* name : {"PRJSysGuts", "PRJSysIceGuts", "PRJSysHotMetal"})
        EXPECT_NE(g_kdf.FindId(name, KIND_PROJECTILE), 0) << name;
    EXPECT_NE(g_kdf.LoadObject(g_kdf.FindId("PRJSysHotMetal", KIND_PROJECTILE), 1), nullptr);
}

TEST_F(SampleArchive, HoldsTheEventSoundsAndTheThunderEachOfItsOwn) {
    SoundDevice sound;
    ASSERT_NE(g_pDS, nullptr);
    ASSERT_EQ(EVSOUND_Init(), 1);
    std::vector<std::string> images;
    for (int i = 0; i < kEventSoundCount; ++i) {
        SCOPED_TRACE(kEventSoundNames[i]);
        ASSERT_NE(g_evSounds[i], nullptr);
        ASSERT_NE(g_evSounds[i]->buffer, nullptr);
        // Starts as 1, the playing bit, so a GetStatus that wrote nothing would fail the zero
        // check. Zero means the buffer is neither playing nor looping after the load.
        DWORD status = 1;
        EXPECT_EQ(g_evSounds[i]->buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, 0u);
        images.push_back(SoundWorld::Contents(g_evSounds[i]->buffer));
        EXPECT_GT(images.back().size(), 22050u / 4);  // at least an eighth of a second of 16-bit mono
    }
    // Sorting puts equal contents side by side, so adjacent_find catches a duplicate between any
    // two events, not just neighbouring ones.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(std::adjacent_find(images.begin(), images.end()), images.end());  // no two alike
    auto* thunder = Find<QSound>("SNDSysThunder");
    ASSERT_NE(thunder, nullptr);
    EXPECT_GT(SoundWorld::Contents(thunder->buffer).size(), 22050u * 2);  // more than a second
    g_kdf.Reset();
    // The table is global and outlives this test, so its entries are cleared by hand once the
    // archive is reset.
    for (QSound*& s : g_evSounds)
        s = nullptr;
}

namespace {

// The bolt's texture, which every bolt segment reads u across and v along: one row repeated
// down it, a core near white-blue in its middle columns falling to pure black within a few
// texels either side, drawn by its brightness (alpha mode 255) so that the black adds nothing.
void ExpectBoltStreak(const QDA& bolt) {
    EXPECT_EQ(bolt.texFormat, 255u);
    ASSERT_NE(bolt.frames[0].surface, nullptr);
    host::IDirectDrawSurface4* surface = bolt.frames[0].surface;
    DDSURFACEDESC2 d{};
    // DirectDraw requires the structure's size to be filled in before Lock.
    d.dwSize = sizeof d;
    // From here to the Unlock only expectations are used: a failing assertion would return at once
    // and leave the surface locked.
    ASSERT_EQ(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // The channel masks come from the locked surface, so the colours are unpacked by its actual
    // pixel format.
    const DDPIXELFORMAT& f = d.ddpfPixelFormat;
    const host::PixelView view{d.lpSurface, d.lPitch, static_cast<int>(d.dwWidth), static_cast<int>(d.dwHeight),
                               {f.dwRGBBitCount, f.dwRBitMask, f.dwGBitMask, f.dwBBitMask, f.dwRGBAlphaBitMask}};
    const auto rgb = [&](int x, int y) {
        BYTE r, g, b, a;
        host::UnpackPixel(view.format, host::ReadPixel(view, x, y), r, g, b, a);
        return std::array<int, 3>{r, g, b};
    };
    const int w = view.width, h = view.height;
    // Gathered into one flag, so that a bad texture reports once and not for each texel.
    bool rowsAlike = true;
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < w; ++x) rowsAlike = rowsAlike && rgb(x, y) == rgb(x, 0);
    EXPECT_TRUE(rowsAlike) << "the streak is the same along v";
    // The two middle columns, 31 and 32 for a width of 64.
    for (const int x : {w / 2 - 1, w / 2}) {
        const auto c = rgb(x, 0);
        EXPECT_GE(std::min({c[0], c[1], c[2]}), 224) << "core column " << x;
        EXPECT_GE(c[2], c[0]) << "core column " << x;
    }
    for (int x = 0; x < w; ++x) {
        const auto c = rgb(x, 0);
        const bool black = c[0] == 0 && c[1] == 0 && c[2] == 0;
        // Tests both directions: for a width of 64, columns 28 to 35 must hold some light and all
        // the others must be pure black.
        EXPECT_EQ(black, x < w / 2 - 4 || x >= w / 2 + 4) << "column " << x;
    }
    surface->Unlock(nullptr);
}

}  // namespace

TEST_F(SampleArchive, HoldsTheLightningTheForceFieldTheSkullAndAnExplosionWithItsFireballAndSound) {
    SoundDevice sound;
    // Fills g_daLBolt and g_sndThunder, which are checked below.
    EXPECT_EQ(LIGHTNING_Init(), 1);
    ASSERT_NE(g_daLBolt, nullptr);
    EXPECT_EQ(g_daLBolt->frameCount, 1u);
    ExpectBoltStreak(*g_daLBolt);
    ASSERT_NE(g_sndThunder, nullptr);
    auto* ff = Find<QDA>("DASysFF");
    ASSERT_NE(ff, nullptr);
    EXPECT_EQ(ff->frameCount, 2u);  // the wall's two phases
    ASSERT_NE(Find<QDA>("DASysIODSkull"), nullptr);
    auto* x = Find<QExplosionType>("XPFireball");
    ASSERT_NE(x, nullptr);
    EXPECT_GT(x->lifetime, 0.0f);
    EXPECT_GT(x->radius, 0.0f);
    EXPECT_GT(x->waves, 0u);
    ASSERT_NE(x->sound, nullptr);
    EXPECT_NE(x->sound->buffer, nullptr);
    // The explosion keeps its effect as an id, not a pointer, so it is resolved through the
    // archive; the cast gives null if that id belongs to another kind of object.
    auto* fireball = dynamic_cast<QDA*>(g_kdf.LoadObject(static_cast<LONG>(x->daId), 1));
    ASSERT_NE(fireball, nullptr);
    EXPECT_STREQ(fireball->name, "DAFireball");
    g_kdf.Reset();
}
