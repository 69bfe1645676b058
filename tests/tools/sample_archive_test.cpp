// The sample game's archive "MRXDEMO", built from its sources in data/ as the build does, read
// with the game's own readers: every system resource that game initialisation loads is there
// with its kind and size.
#include <gtest/gtest.h>

#include <string>

#include "objects/archive.h"
#include "tests/tools/run_tool.h"
#include "tests/ui/interface_world.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/game_info.h"
#include "world/da.h"

namespace {

struct SampleArchive : ::testing::Test, InterfaceWorld {
    RenderDevice render;  // the DA effects' materials

    void SetUp() override {
        ToolResult r = RunTool({"kdf", std::string(MURROX_SAMPLE_DATA) + "/kdf/MRXDEMO.txt", h.Path("MRXDEMO")});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(g_kdf.Open("MRXDEMO"), 1);
    }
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
    for (QSound* s : g->sounds)
        EXPECT_EQ(s, nullptr);
}

TEST_F(SampleArchive, HoldsTheSystemBitmapsAndTheTenCursors) {
    struct Size {
        const char* name;
        LONG width, height;
    } const sizes[] = {{"BMPSysSpineBone", 16, 64}, {"BMPSysLoading", 256, 64}, {"BMPSysMouseBack", 64, 64}};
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
    for (const char* name : {"PRJSysGuts", "PRJSysIceGuts", "PRJSysHotMetal"})
        EXPECT_NE(g_kdf.FindId(name, KIND_PROJECTILE), 0) << name;
    EXPECT_NE(g_kdf.LoadObject(g_kdf.FindId("PRJSysHotMetal", KIND_PROJECTILE), 1), nullptr);
}
