// Statics and TIs are made only when the game object's set-up succeeds.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "objects/menu_def.h"
#include "tests/objects/pool_world.h"
#include "tools/writers/definition_writer.h"
#include "units/static_obj.h"
#include "units/ti.h"

namespace {

// 0x1F is five one-bits, so the mask sets five neighbouring player bits from MENU_PLAYER_SHIFT
// upward.
constexpr DWORD kEveryPlayer = 0x1Fu << MENU_PLAYER_SHIFT;

}  // namespace

TEST(StaticAndTIPools, AFailingGameObjectInitMakesNoStaticAndNoTI) {
    host::testkit::Harness h;
    KdfWriter bare;
    ByteWriter stat, ti;
    MenuFields menu;
    menu.flags = kEveryPlayer;
    WriteMenuPart(stat, menu);
    WriteModelTypePart(stat, ModelTypeFields(), "");
    WriteDefaultKindPart(stat, KIND_STATIC);
    WriteMenuPart(ti, menu);
    WriteModelTypePart(ti, ModelTypeFields(), "");
    WriteDefaultKindPart(ti, KIND_TI);
    bare.Add(kStaticId, KIND_STATIC, "Lone", "", stat);
    bare.Add(kTIId, KIND_TI, "LoneTI", "", ti);
    PoolWorld w(bare);  // no "DASysChrome"
    // The world itself must come up even without the chrome record, so that the null results below
    // come from the two creation calls and not from a failed set-up.
    ASSERT_TRUE(w.ok);
    SpawnInfo s;
    s.defId = kStaticId;
    EXPECT_EQ(g_procMan.CreateStatic(s), nullptr);
    s.defId = kTIId;
    EXPECT_EQ(g_procMan.CreateTI(s), nullptr);
    // A null result alone could hide a slot that stayed taken, so the count and the first slot's
    // mark are checked in both pools.
    EXPECT_EQ(g_procMan.statics.count, 0);
    EXPECT_EQ(g_procMan.tis.count, 0);
    EXPECT_EQ(g_procMan.statics.objects[0].inUse, 0u);
    EXPECT_EQ(g_procMan.tis.objects[0].inUse, 0u);
}

