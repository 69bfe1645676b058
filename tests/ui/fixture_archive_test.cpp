// The tests' fixture archive: every resource loads by name with its kind, the types carry the
// meshes they promise, the variants leave out exactly what they name, and the install and camera
// path helpers write what the game reads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "objects/mesh.h"
#include "objects/model_type.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/panel_resources.h"
#include "tests/ui/interface_world.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/game_info.h"
#include "world/da.h"

namespace {

// Nothing is open at the start: each test opens the archive variant it needs, and some open
// several in turn.
struct Fixture : ::testing::Test, InterfaceWorld {
    RenderDevice render;  // the DA effects' materials

    // Hides the base's Open and builds the archive from the options; with none given it is the
    // complete plain variant.
    bool Open(const FixtureOptions& o = {}) { return InterfaceWorld::Open(FixtureArchive(o)); }
    // Gives null both for a name that is absent under that kind and for an entry that fails to
    // load. Tests that must tell the two apart also ask FindId, where 0 means absent.
    static QResource* Find(const char* name, DWORD kind) {
        const LONG id = g_kdf.FindId(name, kind);
        return id ? g_kdf.LoadObject(id, 1) : nullptr;
    }
    // The flags of the top frame's meshes by name.
    static std::map<std::string, DWORD> MeshFlags(LONG typeId) {
        // The map stays empty if the type does not load or has no top frame. Callers read it with
        // [], where a missing mesh has flags 0, so a test for a set flag then fails. Meshes
        // without a name share the key "".
        std::map<std::string, DWORD> flags;
        auto* t = Load<Q3DObject>(typeId);
        if (!t || !t->root.TopFrame()) return flags;
        for (QMesh* m = t->root.TopFrame()->pMeshes; m; m = m->pNext)
            flags[m->name ? m->name : ""] = m->meshFlags;
        return flags;
    }
};

struct NamedKind {
    const char* name;
    DWORD kind;
};

const NamedKind kSystemResources[] = {
    {"GAME_INFO", KIND_GAMEINFO},       {"BMPTitle", KIND_BITMAP},        {"BMPRequired", KIND_BITMAP},
    {"BMPPanel", KIND_BITMAP},          {"BMPSysProjList", KIND_BITMAP},  {"BMPSysSpineBone", KIND_BITMAP},
    {"BMPSysLoading", KIND_BITMAP},     {"BMPSysMouseBack", KIND_BITMAP}, {"BMPKeyed", KIND_BITMAP},
    {"CurTwoFrames", KIND_CURSOR},      {"DASysUnitElectricity", KIND_DA}, {"DASysTransMenu", KIND_DA},
    {"DASysParticles", KIND_DA},        {"DASysChrome", KIND_DA},         {"DASysElectricityTex", KIND_DA},
    {"DASysSpotLight", KIND_DA},        {"DASysBloodPool", KIND_DA},      {"PRJSysGuts", KIND_PROJECTILE},
    {"PRJSysIceGuts", KIND_PROJECTILE}, {"PRJSysHotMetal", KIND_PROJECTILE},
};

}  // namespace

TEST_F(Fixture, EverySystemResourceLoadsByNameWithItsKind) {
    ASSERT_TRUE(Open());
    // The kind is checked twice: it is part of the lookup, and the loaded object must report it
    // too.
    for (const NamedKind& n : kSystemResources) {
        QResource* r = Find(n.name, n.kind);
        ASSERT_NE(r, nullptr) << n.name;
        EXPECT_EQ(r->kind, n.kind) << n.name;
    }
    // The ordinary cursors share one shape: a single frame 32 wide with its hot spot at (5, 7).
    // The one with two frames is checked separately below.
    for (const char* name : fixture::kCursorNames) {
        auto* c = dynamic_cast<QCursor*>(Find(name, KIND_CURSOR));
        ASSERT_NE(c, nullptr) << name;
        ASSERT_EQ(c->count, 1) << name;
        EXPECT_EQ(c->frames[0]->width, 32);
        EXPECT_EQ(c->frames[0]->hotX, 5);
        EXPECT_EQ(c->frames[0]->hotY, 7);
    }
    EXPECT_EQ(Load<QCursor>(fixture::kTwoFrameCursor)->count, 2);
    EXPECT_EQ(Load<QDA>(fixture::kParticles)->frameCount, 26u);
    EXPECT_EQ(Load<QDA>(fixture::kUnitElectricity)->frameCount, 2u);
    auto* loading = Load<QBitmap>(fixture::kLoading);
    EXPECT_EQ(loading->width, 101);
    EXPECT_EQ(loading->height, 51);
    // The centre of a 101 x 51 picture: columns 0 to 100 and rows 0 to 50 meet in the middle at
    // (50, 25).
    EXPECT_EQ(Pixel(loading->surface, 50, 25), 0x60C030u);
    EXPECT_EQ(Load<QBitmap>(fixture::kMouseBack)->width, 64);
    EXPECT_TRUE(Load<QBitmap>(fixture::kKeyed)->surface->HasColorKey());
}

TEST_F(Fixture, TheGameInformationNamesItsPicturesCursorSoundsAndResourceNames) {
    ASSERT_TRUE(Open());
    auto* g = Load<QGameInfo>(fixture::kGameInfo);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->loadingBmp->name, "BMPTitle");
    EXPECT_EQ(Pixel(g->loadingBmp->surface, 0, 0), 0x2040A0u);
    EXPECT_STREQ(g->requiredRes->name, "BMPRequired");
    EXPECT_STREQ(g->panelBmp->name, "BMPPanel");
    EXPECT_STREQ(g->cursorRes->name, "CurSysMenu");
    // A resource's name and its bar picture share an index, so the two arrays must stay in step.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(g->resNames[i], fixture::kInfoNames[i]);
        ASSERT_NE(g->resBarBmp[i], nullptr);
    }
    // The plain variant leaves the extra picture, the buttons and the panel resources empty; the
    // test of the filled variant checks the same fields when set.
    EXPECT_EQ(g->extraBmp, nullptr);
    for (QButtonDef* b : g->buttonImages)
        EXPECT_EQ(b, nullptr);
    for (QResource* r : g->panelRes)
        EXPECT_EQ(r, nullptr);
    // The sounds' ids are there; without sound they are not loaded.
    EXPECT_NE(g_kdf.FindId("SNDInfo4", KIND_SOUND), 0);
}

TEST_F(Fixture, TheFilledVariantNamesButtonsAndPanelResources) {
    FixtureOptions o;
    o.fillPanel = true;
    ASSERT_TRUE(Open(o));
    auto* g = Load<QGameInfo>(fixture::kGameInfo);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->extraBmp, nullptr);
    // A button's command equals its index, and its lit picture is named after it: button 4 has
    // command 4 and "BMPButton4Lit".
    for (int i = 0; i < 18; ++i) {
        ASSERT_NE(g->buttonImages[i], nullptr) << i;
        EXPECT_EQ(g->buttonImages[i]->command, static_cast<DWORD>(i));
        EXPECT_EQ(g->buttonImages[i]->highlighted->name, "BMPButton" + std::to_string(i) + "Lit");
    }
    // Slots 0 to 8 are filled and slot 9 stays null even in this variant.
    for (int i = 0; i < 9; ++i) ASSERT_NE(g->panelRes[i], nullptr) << i;
    EXPECT_EQ(g->panelRes[9], nullptr);
    // These slots must hold button definitions, since the cast result is used directly. Slots 2
    // and 3 are checked by name instead, and slot 0 only for being a button definition.
    for (int i : {1, 4, 5, 6, 7, 8})
        EXPECT_EQ(dynamic_cast<QButtonDef*>(g->panelRes[i])->command, fixture::kPanelResCommands[i]) << i;
    EXPECT_STREQ(g->panelRes[2]->name, "BMPSliderKnob");
    EXPECT_STREQ(g->panelRes[3]->name, "BMPPause");
    EXPECT_NE(dynamic_cast<QButtonDef*>(g->panelRes[0]), nullptr);
}

TEST_F(Fixture, AVariantLeavesOutExactlyTheResourcesItNames) {
    FixtureOptions o;
    o.leaveOut = {"CurSysRepair", "DASysSpotLight"};
    KdfWriter whole = FixtureArchive(), less = FixtureArchive(o);
    // Compares the two archives before any is opened. A difference of exactly 2 shows that no
    // third entry went missing along with the named ones.
    EXPECT_EQ(less.EntryCount(), whole.EntryCount() - 2);
    ASSERT_TRUE(Open(o));
    EXPECT_EQ(g_kdf.FindId("CurSysRepair", KIND_CURSOR), 0);
    EXPECT_EQ(g_kdf.FindId("DASysSpotLight", KIND_DA), 0);
    // Another cursor and GAME_INFO still load, so the gap does not spread to resources that do not
    // need the missing ones.
    EXPECT_NE(Find("CurSysCapture", KIND_CURSOR), nullptr);
    EXPECT_NE(Find("GAME_INFO", KIND_GAMEINFO), nullptr);
    // Closes this archive before the loop opens others in its place.
    g_kdf.Reset();
    // Leaving out what GAME_INFO requires leaves a GAME_INFO that does not load.
    for (const char* required : {"BMPTitle", "BMPRequired", "BMPPanel", "CurSysMenu", "BMPCurAction0"}) {
        SCOPED_TRACE(required);
        // Replaces the whole list, so each round lacks one resource only and a failure can be put
        // down to that name.
        o.leaveOut = {required};
        ASSERT_TRUE(Open(o));
        // The entry itself is present, so the null below comes from loading it and not from a
        // failed lookup.
        EXPECT_NE(g_kdf.FindId("GAME_INFO", KIND_GAMEINFO), 0);
        EXPECT_EQ(Find("GAME_INFO", KIND_GAMEINFO), nullptr);
        g_kdf.Reset();
    }
}

TEST_F(Fixture, TheTypesCarryTheirMeshesAndNumbers) {
    ASSERT_TRUE(Open());
    auto unit = MeshFlags(fixture::kUnitBox);
    EXPECT_TRUE(unit["PLAYER"] & MESH_PLAYER);
    EXPECT_TRUE(unit["DOCK1"] & MESH_DOCK1);
    EXPECT_TRUE(MeshFlags(fixture::kBuildingAnt)["ANT"] & MESH_ANT);
    EXPECT_TRUE(MeshFlags(fixture::kWeaponDock)["DOCK1"] & MESH_DOCK1);
    for (LONG id : {fixture::kUnitEffects, fixture::kStaticEffects}) {
        SCOPED_TRACE(id);
        auto fx = MeshFlags(id);
        // Both alpha bits are masked together so that each mesh is checked for the one it lacks as
        // well: BOX has neither, GLASS only MESH_OWN_ALPHA, DECAL only MESH_HIGH_ALPHA.
        EXPECT_EQ(fx["BOX"] & (MESH_OWN_ALPHA | MESH_HIGH_ALPHA), 0u);
        EXPECT_TRUE(fx["CHROME"] & MESH_CHROME);
        EXPECT_TRUE(fx["FIRE1"] & MESH_FIRE1);
        EXPECT_EQ(fx["GLASS"] & (MESH_OWN_ALPHA | MESH_HIGH_ALPHA), MESH_OWN_ALPHA);
        EXPECT_EQ(fx["DECAL"] & (MESH_OWN_ALPHA | MESH_HIGH_ALPHA), MESH_HIGH_ALPHA);
        EXPECT_TRUE(fx["GLOW"] & MESH_ALPHA_TEXTURE);
        auto* t = Load<Q3DObject>(id);
        // The kind and the interval at the same index belong to one fire, here the first.
        EXPECT_EQ(t->fireKinds[0], fixture::kFireKind);
        EXPECT_EQ(t->fireIntervals[0], fixture::kFireInterval);
    }
    auto* light = Load<Q3DObject>(fixture::kProjectileLight);
    EXPECT_EQ(light->radius, 0.5f);
    // The light's colour channels run up to 255, not to 1.0.
    EXPECT_EQ(light->vLightColor.x, 255.0f);
    EXPECT_EQ(light->vLightColor.y, 128.0f);
    auto* unitType = Load<Q3DObject>(fixture::kUnitBox);
    EXPECT_EQ(unitType->hitPoints, 100);
    EXPECT_EQ(unitType->armour, 50);
    EXPECT_EQ(unitType->docks[0].vMarkDir.z, 1.0f);
    EXPECT_EQ(Load<Q3DObject>(fixture::kStaticBox)->vHalfExtents.y, 1.0f);
    // Checks only that each battle unit loads and is of the unit kind; their numbers are not
    // compared here.
    for (LONG id : fixture::kBattleUnits) {
        auto* b = Load<Q3DObject>(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->kind, KIND_UNIT);
    }
    // The computer's building controller's definitions, each under its own id.
    for (LONG id : std::initializer_list<LONG>{505, 1183, 1354, 667, 668, 669, 1349, 1362, fixture::kBuildingBarracks}) {
        auto* t = Load<Q3DObject>(id);
        ASSERT_NE(t, nullptr) << id;
        // Of the ids listed, 505, 1183 and 1354 must be units and all the others buildings. The id
        // is printed on failure, since the loop covers them in one test.
        EXPECT_EQ(t->kind, id == 505 || id == 1183 || id == 1354 ? KIND_UNIT : KIND_BUILDING) << id;
    }
}

TEST_F(Fixture, TheInstallHoldsTheCatalogueAndTheArchiveAndTheCameraPathIsText) {
    // An empty path means the install could not be written, and the checks below would then have
    // nothing to read.
    const std::string install = InstallFixture(h);
    ASSERT_FALSE(install.empty());
    // The catalogue is compared byte for byte, so its CR LF line ends count as well.
    EXPECT_EQ(h.ReadFile("install/qlc/init.qlc"), "KDF MRXDEMO\r\nINTRO MRXDEMO * * ~Intro\r\n");
    EXPECT_TRUE(h.FileExists("install/kdf/MRXDEMO.DIX"));
    EXPECT_TRUE(h.FileExists("install/kdf/MRXDEMO.KDF"));
    // Takes the folder and the lines; the file name CAM.TXT is added by the helper. CamLine writes
    // its twelve numbers in their shortest form, 10.5f as "10.5" and 10 as "10", with one space
    // between. The short line "1 2" goes in as given, which lets a test write a line without the
    // twelve numbers.
    ASSERT_TRUE(WriteCamFile(install + "/wav", {CamLine({10, 10.5f, -3, 0, 0, 1, 0, 1, 0, 1, 0, 0}), "1 2"}));
    EXPECT_EQ(h.ReadFile("install/wav/CAM.TXT"), "10 10.5 -3 0 0 1 0 1 0 1 0 0\r\n1 2\r\n");
}
