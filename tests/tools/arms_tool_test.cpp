// "mrxdata projectile" and "mrxdata weapon" on archives built by "mrxdata kdf" from manifests.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"

using host::testkit::Harness;

namespace {

// The menu part and a model part without a model, as typed words.
const std::string kHead =
    "u32=0,0 f32=0 u32=0 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0 "
    "u32=0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 u32=0 str=NULLOX ";

// The beam "Arc": flags 0x8, the DA "DAZap" attached, damage 5, bolt count 9, then the words that
// follow the bolt count; `cut` leaves the last words out.
std::string Arc(int id, bool cut) {
    std::string words = "u32=0x8 id=DAZap u32=0,0,0,0 i32=5,0,0,40,0 f32=1,0,0.5,0 u32=0 f32=0,0 i32=9";
    if (!cut) words += " f32=0.5,0,0 u32=0,0,0 i32=0 u32=0 i32=0 f32=0,0 u32=0,0 f32=0";
    return "projectile Arc \"\" " + std::to_string(id) + " " + kHead + words + "\n";
}

}  // namespace

TEST(ArmsTool, ProjectileAndWeaponShowWhatTheGamesReadersLoad) {
    Harness h;
    h.WriteFile("src/zap.da", "frame 0.1 2 glow 8 8 80A0FF\n");
    h.WriteFile("src/m.txt", "da DAZap \"\" 1 da=zap.da\n" + Arc(5, false) + "weapon Zapper \"\" 6 " + kHead +
                                 "u32=0 u32=2 id=Arc u32=777 id=Arc\n");
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("A")});
    ASSERT_EQ(built.status, 0) << built.err;

    ToolResult arc = RunTool({"projectile", h.Path("A"), "arc"});
    ASSERT_EQ(arc.status, 0) << arc.err;
    for (const char* part : {"projectile \"Arc\" (id 5): flags 0x8, routine PROJ_MoveBeam (beam)",
                             "attached DA 1 \"DAZap\", hit explosion none", "damage 5,", "range 0 to 40",
                             "recharge 1 s, reload 0.5 s", "bolts 6, jitter 0.5"})
        EXPECT_NE(arc.out.find(part), std::string::npos) << part << "\n" << arc.out;

    ToolResult zapper = RunTool({"weapon", h.Path("A"), "Zapper"});
    ASSERT_EQ(zapper.status, 0) << zapper.err;
    EXPECT_EQ(zapper.out,
              "weapon \"Zapper\" (id 6): wFlags 0x0\n"
              "2 projectiles: 5 \"Arc\", 777 (missing)\n"
              "default projectile 5 \"Arc\"\n");

    ToolResult none = RunTool({"projectile", h.Path("A"), "Zapper"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "mrxdata projectile: " + h.Path("A") + ": no projectile \"Zapper\"\n");
    ToolResult closed = RunTool({"weapon", h.Path("Nothing"), "Zapper"});
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err.rfind("mrxdata weapon: ", 0), 0u) << closed.err;
}

TEST(ArmsTool, AProjectileCutInsideItsWordsDoesNotLoad) {
    Harness h;
    h.WriteFile("src/zap.da", "frame 0.1 2 glow 8 8 80A0FF\n");
    // The cut record is the data file's last, so that nothing follows it to be read instead.
    h.WriteFile("src/m.txt", "da DAZap \"\" 1 da=zap.da\n" + Arc(5, true));
    ToolResult built = RunTool({"kdf", h.Path("src/m.txt"), h.Path("C")});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult cut = RunTool({"projectile", h.Path("C"), "Arc"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "mrxdata projectile: " + h.Path("C") + ": the projectile \"Arc\" does not load\n");
}
