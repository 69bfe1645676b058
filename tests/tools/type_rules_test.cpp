// The rules a built type's model keeps so that the game fires, casts and strikes with it, the
// ids the game looks up by number, and the manifest's flag words by name. Each damaged copy of a
// small set of sources is refused by the build at its line, naming the type and the rule.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/check_types.h"
#include "tools/mrxdata/model_desc.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"

using host::testkit::Harness;

namespace {

const char* kMenu = "u32=0x1F000000,0 f32=2 u32=5 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0";
// The names fill a unit's nine actions in this order, counting from 0, so Melee is action 3, Fire
// action 4 and Cast action 8. The rig declares its sets in the same order after the base set 0, so
// action 4 plays set 5 in the messages below.
const char* kSets = " str=Stand1 str=Die str=Expire str=Melee str=Fire str=Walk str=Fly str=Swim str=Cast";
const char* kSpellPart = " u32=0,0 f32=0,0,0,0 i32=0,0,0,0,0,0,0,0,0 f32=0 i32=0,0,0 f32=0,0,0 u32=0"
                         " i32=0 u32=0,0,0,0,0,0,0,0 f32=0 u32=0 f32=0,0";

// A soldier's rig: the nine sets, an arm that recoils over 8 keys, a muzzle and a spell hand.
const char* kRig = "frame Body 1 0\nframe Arm 2 1 pivot=0,1.5,0\n"
                   "mesh Body torso capsule 0.4 1.8 8 at=0,0.9,0\nmesh Arm arm box 0.2,0.2,0.8 at=0.4,1.4,0.4\n"
                   "dock 1 Arm 0.4,1.4,0.8 0,0,1 0,1,0\ndock 2 Body -0.4,1.4,0.3 0,0,1 0,1,0\n"
                   "set Stand1\nset Die\nset Expire\nset Melee\nset Fire\nset Walk\nset Fly\nset Swim\nset Cast\n"
                   "motion Fire Arm recoil 0.2 8\nmotion Melee Arm swing 60 8\nmotion Cast Arm raise 80 8\n"
                   "type radius=0.5 centreHeight=1 halfExtents=0.4,0.9,0.4 hitPoints=100 vision=12\n";

struct Sources {
    std::string gun = "frame Barrel 1 0\nmesh Barrel tube cylinder 0.1 1 6\ndock 1 Barrel 0,0,0.5 0,0,1 0,1,0\n";
    // An event line names the set, the key and the code: here code 4 at key 3 of Fire, which a
    // unit with a weapon dock must have.
    std::string trooper = "include rig.txt\nevent Fire 3 4\n";
    std::string mage = "include rig.txt\nevent Fire 3 4\nevent Cast 4 5\n";
    std::string brute = "include rig.txt\nevent Melee 4 2\n";
    // The docks of the mage: the weapon at 0, the spell at 1.
    std::string mageDocks = "u8=1 u32=1 id=Rifle u8=2 u32=1 id=Shield";
    std::string extra;  // a last manifest line

    // A unit's i32 words begin with two for attack damage and two for attack range. Brute has
    // damage 12, range 2 and four empty docks, and that makes it a melee type. A dock is a kind, a
    // count and that many ids, so mageDocks has to hold exactly two docks or the words after it
    // shift.
    std::string Manifest() const {
        return std::string("weapon Rifle \"\" 11 ") + kMenu + " model=gun.txt u32=0,0,0\n" +  // line 1
               "spell Shield \"\" 12 " + kMenu + " model=gun.txt" + kSpellPart + "\n" +          // line 2
               "unit Trooper \"\" 21 " + kMenu + " model=trooper.txt u32=0 i32=0,0,20,0,0,0" +   // line 3
               " u8=1 u32=1 id=Rifle u8=0 u32=0 u8=0 u32=0 u8=0 u32=0 u32=0,0,0,0 u32=0,0" + kSets + "\n" +
               "unit Mage \"\" 22 " + kMenu + " model=mage.txt u32=0 i32=0,0,20,0,0,0 " + mageDocks +  // line 4
               " u8=0 u32=0 u8=0 u32=0 u32=0,0,0,0 u32=0,0" + kSets + "\n" +
               "unit Brute \"\" 23 " + kMenu + " model=brute.txt u32=0 i32=12,0,2,0,0,0" +  // line 5
               " u8=0 u32=0 u8=0 u32=0 u8=0 u32=0 u8=0 u32=0 u32=0,0,0,0 u32=0,0" + kSets + "\n" + extra;
    }
};

// Writes the whole set on each call and hands back the tool's result unchecked, because most
// callers' sources are meant to be refused. The archive's path is given without an extension.
ToolResult Build(Harness& h, const Sources& s) {
    h.WriteFile("src/rig.txt", kRig);
    h.WriteFile("src/gun.txt", s.gun);
    h.WriteFile("src/trooper.txt", s.trooper);
    h.WriteFile("src/mage.txt", s.mage);
    h.WriteFile("src/brute.txt", s.brute);
    h.WriteFile("src/types.txt", s.Manifest());
    return RunTool({"kdf", h.Path("src/types.txt"), h.Path("TYPES")});
}

}  // namespace

TEST(TypeRules, TheUndamagedSourcesBuildAndShowEachActionsEvents) {
    Harness h;
    // The control for the damaged copies: since these sources build, a refusal in the next test
    // comes from the one thing its case changed.
    ToolResult built = Build(h, Sources());
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult mage = RunTool({"type", h.Path("TYPES"), "Mage"});
    ASSERT_EQ(mage.status, 0) << mage.err;
    // "event Fire 3 4" in the mage's model comes back as key 3, code 4, under action 4 because
    // Fire is the fifth name of kSets.
    EXPECT_NE(mage.out.find("action 4 Fire: key 3 code 4 (fire dock 0)\n"), std::string::npos) << mage.out;
    EXPECT_NE(mage.out.find("action 8 Cast: key 4 code 5 (fire dock 1, cast)\n"), std::string::npos) << mage.out;
    // The manifest says id=Shield; the build has turned the name into that spell's number, 12.
    EXPECT_NE(mage.out.find("dock 1: kind 2, 1 id: 12\n"), std::string::npos) << mage.out;
    ToolResult brute = RunTool({"type", h.Path("TYPES"), "Brute"});
    EXPECT_NE(brute.out.find("action 3 Melee: key 4 code 2 (melee)\n"), std::string::npos) << brute.out;
    EXPECT_NE(brute.out.find("action 0 Stand1: no events\n"), std::string::npos) << brute.out;
}

// Each case spoils one rule and expects the line, the type and the rule in the message. The near
// misses matter most: Brute keeps an event on Melee, but of code 1 instead of 2, and Trooper keeps
// its code 4 but on key 8, the last of an 8-key motion, where it would never run.
TEST(TypeRules, EachDamagedCopyIsRefusedAtItsLineWithItsRule) {
    struct Case {
        const char* what;
        // A lambda without captures converts to this plain function pointer, so a case can change
        // nothing but the Sources passed to it.
        void (*damage)(Sources&);
        const char* error;
    } cases[] = {
        {"a weapon carrier without event 4", [](Sources& s) { s.trooper = "include rig.txt\n"; },
         "line 3: the unit \"Trooper\": dock 0 carries weapons, but action 4's set 5 \"Fire\" has no event of "
         "code 4 (fire dock 0)"},
        {"a caster whose spell dock is at index 0",
         [](Sources& s) { s.mageDocks = "u8=2 u32=1 id=Shield u8=1 u32=1 id=Rifle"; },
         "line 4: the unit \"Mage\": its spell dock is dock 0: a caster keeps it at dock index 1, which the cast "
         "releases"},
        {"a caster without event 5", [](Sources& s) { s.mage = "include rig.txt\nevent Fire 3 4\n"; },
         "line 4: the unit \"Mage\": it has a spell dock, but action 8's set 9 \"Cast\" has no event of code 5"},
        {"a melee type without event 2", [](Sources& s) { s.brute = "include rig.txt\nevent Melee 4 1 7\n"; },
         "line 5: the unit \"Brute\": its attack damage is 12 with no weapon, but action 3's set 4 \"Melee\" has "
         "no event of code 2 (melee)"},
        {"a fire event on a set's last key", [](Sources& s) { s.trooper = "include rig.txt\nevent Fire 8 4\n"; },
         "line 3: the unit \"Trooper\": an event of code 4 (fire dock 0) sits on the last key (8) of set 5 "
         "\"Fire\", whose events never run"},
        {"a weapon model without DOCK1", [](Sources& s) { s.gun = "frame Barrel 1 0\nmesh Barrel tube cylinder 0.1 1 6\n"; },
         "line 1: the weapon \"Rifle\": its model has no DOCK1 marker at its muzzle"},
        {"a free name on id 463",
         [](Sources& s) { s.extra = std::string("unit Grunt \"\" 463 ") + kMenu + " model=brute.txt\n"; },
         "line 6: the id 463 is reserved for the unit \"Mutant\" (the title battle): \"Grunt\" takes an id of its "
         "own"},
        {"id 668 given to a unit type",
         [](Sources& s) { s.extra = std::string("unit \"Cloning Plant\" \"\" 668 ") + kMenu + " model=brute.txt\n"; },
         "line 6: the id 668 is reserved for the building \"Cloning Plant\" (the computer's base reserve), not a "
         "unit"},
        {"an absent id of the spell tables", [](Sources& s) { s.extra = "spell Curse \"\" 1233 u32=0\n"; },
         "line 6: the id 1233 is reserved for a spell that the sample leaves absent (the casters' friendly "
         "spells): \"Curse\" takes an id of its own"},
        {"a flag name of another word", [](Sources& s) { s.extra = "projectile Shot \"\" 30 prjFlags=INSTANT|SLAVE_MARKET\n"; },
         "line 6: \"SLAVE_MARKET\" is not a flag of prjFlags"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and new sources for every case, so neither an earlier archive nor an
        // earlier damage can affect the result.
        Harness h;
        Sources s;
        c.damage(s);
        ToolResult built = Build(h, s);
        EXPECT_NE(built.status, 0);
        // Searched for as a part of the output, since the tool may print more around the message.
        EXPECT_NE(built.err.find(c.error), std::string::npos) << built.err;
    }
}

TEST(TypeRules, AFlagWordByNameWritesTheBitsOfItsNumber) {
    Harness h;
    // Names may be joined with "|", written in lower case and mixed with numbers:
    // slave_market|0x100 must give 0x110, so the name stands for 0x10.
    h.WriteFile("src/a.txt", "bitmap A \"\" 1 poFlags=FIRES_FROM_UPDATE bFlags=slave_market|0x100 "
                             "prjFlags=INSTANT|BEAM|BOUNCE menuFlags=UNLIMITED|ALL_PLAYERS\n");
    // The same four words as plain numbers, in the same order. Name and id must match those of
    // a.txt too, because the archives' data is compared byte for byte.
    h.WriteFile("src/b.txt", "bitmap A \"\" 1 u32=0x400,0x110,0x10009,0x1F000001\n");
    ASSERT_EQ(RunTool({"kdf", h.Path("src/a.txt"), h.Path("A")}).status, 0);
    ASSERT_EQ(RunTool({"kdf", h.Path("src/b.txt"), h.Path("B")}).status, 0);
    EXPECT_EQ(h.ReadFile("A.KDF"), h.ReadFile("B.KDF"));
}

// An archive written past the builder (here by the writers alone) is held to the same rules by
// the check of a tree.
TEST(TypeRules, TheCheckOfAnArchiveNamesEachTypeThatBreaksARule) {
    Harness h;
    ModelDescription rig;
    std::string error;
    ASSERT_TRUE(ParseModelDescription(kRig, "", &rig, &error)) << error;
    const std::string object = WriteOx(rig.model);
    // Builds a unit's record by hand in the order its reader expects: menu, model type, player
    // object, then the unit part. Both units share the rig's model and differ only in id, name and
    // player-object fields.
    auto unit = [&](LONG id, const char* name, const PlayerObjFields& p) {
        ByteWriter w;
        MenuFields menu;
        WriteMenuPart(w, menu);
        WriteModelTypePart(w, rig.type, object);
        WritePlayerObjPart(w, p);
        UnitTypeFields u;
        // The place in this array is the action's number, so "Fire" has to stay at index 4 for the
        // refusal to name action 4.
        const char* sets[9] = {"Stand1", "Die", "Expire", "Melee", "Fire", "Walk", "Fly", "Swim", "Cast"};
        for (int a = 0; a < 9; ++a)
            u.actionNames[a] = sets[a];
        WriteUnitTypePart(w, u);
        return std::make_tuple(id, name, w);
    };
    // idle keeps the defaults, with no dock ids and no attack damage, so no rule asks it for a
    // fire, melee or cast event.
    PlayerObjFields gunner, idle;
    gunner.docks[0] = {1, {7}};  // a weapon dock, and no fire event in the rig
    KdfWriter a;
    for (const auto& [id, name, w] : {unit(5, "Gunner", gunner), unit(6, "Idler", idle)})
        a.Add(id, KIND_UNIT, name, "", w);
    ASSERT_TRUE(a.Write(h.Path("HAND")));
    // Declared before the archive, so it is destroyed after it.
    ReaderDevices devices;
    QKdfArchive archive;
    ASSERT_TRUE(archive.Open(h.Path("HAND").c_str()));
    std::ostringstream out;
    // The summary line goes to the stream, while each broken rule is added to failures; the two
    // are compared separately below.
    CheckReport r{out, {}, {}};
    CheckTypes(archive, "HAND", r);
    archive.Reset();
    EXPECT_EQ(out.str(), "types of HAND: 2 load whole and keep the model rules\n");
    // Comparing the whole list also proves that Idler is not named. No record has id 7, yet the
    // rule still applies, as it goes by the dock and not by the weapon's record.
    EXPECT_EQ(r.failures, std::vector<std::string>{"HAND: the unit \"Gunner\": dock 0 carries weapons, but action 4's "
                                                   "set 5 \"Fire\" has no event of code 4 (fire dock 0)"});
}
