// The sample's types as "mrxdata type" reads them back from the built tree, and copies of the
// sample's sources, each damaged in one place, that the build refuses at the line and with the
// rule they break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "objects/archive.h"
#include "objects/model_type.h"
#include "tests/tools/run_tool.h"
#include "tests/tools/sample_tree.h"
#include "tools/mrxdata/reader_checks.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

// The tests in this file read this archive and leave it as it is; the damage goes into copies of
// the sources instead.
const std::string kArchive = std::string(MURROX_INSTALL_TREE) + "/kdf/MRXDEMO";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The key number of the last key of the set that the unit type binds to the action.
int LastKeyOfAction(const char* type, int action) {
    // The result is -1 when the archive does not open, the object is not a QUnitType, or the
    // frame, the track or its last key is missing. Both callers notice this value: one requires a
    // result above 0, the other a result above an event's key that is itself checked to be above
    // 0.
    ReaderDevices devices;
    QKdfArchive a;
    if (!a.Open(kArchive.c_str())) return -1;
    const KdfRecord r = a.LoadRecord(a.FindId(type, KIND_UNIT), 1, KIND_UNIT);
    // The cast gives null both for a missing object and for one of another class, and the two
    // lines below pass that null on instead of following it.
    const auto* u = dynamic_cast<const QUnitType*>(r.object);
    const QFrame* top = u ? u->root.TopFrame() : nullptr;
    const QAnimTrack* track = top ? top->Track(u->actionAnims[action]) : nullptr;
    // The number is copied out before Reset, so no pointer into the loaded type is followed after
    // it.
    const int last = track && track->pLastKey ? static_cast<int>(track->pLastKey->keyTime) : -1;
    a.Reset();
    return last;
}

// The number of the manifest's line that begins with the text.
int LineOf(const std::string& manifest, const std::string& start) {
    std::string text;
    ReadWholeFile(manifest, &text);
    // The leading line break ties the match to the start of a line, so the same words further
    // along a line do not count. The text's very first line has no break before it and is
    // therefore not found.
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return -1;
    return 2 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

}  // namespace

TEST(SampleTypes, TheShooterTheCasterAndTheBruteCarryTheirEventsBeforeTheirSetsLastKey) {
    const ToolResult mutant = RunTool({"type", kArchive, "Mutant"});
    ASSERT_EQ(mutant.status, 0) << mutant.err;
    EXPECT_TRUE(Has(mutant.out, "action 4: set 5 \"Fire\"\n")) << mutant.out;
    const size_t fire = mutant.out.find("action 4 Fire: ");
    ASSERT_NE(fire, std::string::npos) << mutant.out;
    int key = -1;
    ASSERT_EQ(std::sscanf(mutant.out.c_str() + fire, "action 4 Fire: key %d code 4 (fire dock 0)", &key), 1)
        << mutant.out.substr(fire);
    // Key 0 is refused as well as the last key, so the event has to lie strictly inside the set.
    EXPECT_GT(key, 0);
    EXPECT_LT(key, LastKeyOfAction("Mutant", 4));

    const ToolResult wizard = RunTool({"type", kArchive, "Wizard"});
    ASSERT_EQ(wizard.status, 0) << wizard.err;
    EXPECT_TRUE(Has(wizard.out, "dock 1: kind 2, 3 ids: 691, 1093, 1160\n")) << wizard.out;
    // A caster: the command panel offers its spells.
    EXPECT_TRUE(Has(wizard.out, "uFlagsTemplate 0x00000006")) << wizard.out;
    const size_t cast = wizard.out.find("action 8 Cast: ");
    ASSERT_NE(cast, std::string::npos) << wizard.out;
    // The search is cut to the one line that starts at the match, so a code 5 printed for another
    // action cannot satisfy it. If no line break follows, substr takes the rest of the text.
    EXPECT_TRUE(Has(wizard.out.substr(cast, wizard.out.find('\n', cast) - cast), " code 5 (fire dock 1, cast)"))
        << wizard.out;
    EXPECT_TRUE(Has(wizard.out, "action 8: set 9 \"Cast\"\n")) << wizard.out;
    for (const char* spell : {"Protection", "Freeze", "Brimstone"}) {
        const ToolResult s = RunTool({"type", kArchive, spell});
        EXPECT_TRUE(Has(s.out, "spell \"" + std::string(spell) + "\" (id ")) << s.out << s.err;
    }

    const ToolResult murrox = RunTool({"type", kArchive, "Murrox"});
    ASSERT_EQ(murrox.status, 0) << murrox.err;
    const size_t melee = murrox.out.find("action 3 Melee: ");
    ASSERT_NE(melee, std::string::npos) << murrox.out;
    EXPECT_TRUE(Has(murrox.out.substr(melee, murrox.out.find('\n', melee) - melee), " code 2 (melee)")) << murrox.out;
}

TEST(SampleTypes, EachDamagedCopyOfTheSourcesIsRefusedByTheBuildWithItsLineAndRule) {
    // The last key is read from the built tree, so the case that moves the Fire event onto it
    // follows the model if its length changes. A result of -1 would write a meaningless key into
    // that case, so the test stops first.
    const int lastFire = LastKeyOfAction("Mutant", 4);
    ASSERT_GT(lastFire, 0);
    struct Case {
        const char* what;
        const char* file;  // under data/kdf
        // The text to replace must occur in the file, and only its first occurrence is changed.
        std::string from, to;
        // Damage in a model file is also reported at a manifest line, that of the unit or weapon
        // which uses the model.
        const char* lineOf;  // the manifest line the refusal names, by its start
        // Matched as the beginning of the message after the line number, so it may stop before the
        // message ends.
        std::string rule;
    } cases[] = {
        {"a weapon carrier without event 4", "models/mutant.model", "event Fire 3 4\n", "", "unit Mutant ",
         "the unit \"Mutant\": dock 0 carries weapons, but action 4's set 5 \"Fire\" has no event of code 4"},
        {"a caster whose spell dock is at index 0", "MRXDEMO.txt",
         "u8=1 u32=1 id=Staff u8=2 u32=3 id=Protection id=Freeze id=Brimstone",
         "u8=2 u32=3 id=Protection id=Freeze id=Brimstone u8=1 u32=1 id=Staff", "unit Wizard ",
         "the unit \"Wizard\": its spell dock is dock 0: a caster keeps it at dock index 1"},
        {"a melee type without event 2", "models/murrox.model", "event Melee 4 2\n", "", "unit Murrox ",
         "the unit \"Murrox\": its attack damage is 12 with no weapon, but action 3's set 4 \"Melee\" has no event "
         "of code 2"},
        {"a fire event on a set's last key", "models/mutant.model", "event Fire 3 4\n",
         "event Fire " + std::to_string(lastFire) + " 4\n", "unit Mutant ",
         "the unit \"Mutant\": an event of code 4 (fire dock 0) sits on the last key (" + std::to_string(lastFire) +
             ") of set 5 \"Fire\""},
        {"a weapon model without DOCK1", "models/rifle.model", "dock 1 Gun ", "# dock 1 Gun ", "weapon Rifle ",
         "the weapon \"Rifle\": its model has no DOCK1 marker at its muzzle"},
        {"a free name on id 463", "MRXDEMO.txt", "unit Mutant \"\" 463 ", "unit Grunt \"\" 463 ", "unit Grunt ",
         "the id 463 is reserved for the unit \"Mutant\" (the title battle): \"Grunt\" takes an id of its own"},
        {"id 668 given to a unit type", "MRXDEMO.txt", "unit Mutant \"\" 463 ", "unit Mutant \"\" 668 ",
         "unit Mutant ", "the id 668 is reserved for the building \"Cloning Plant\" (the computer's base reserve), "
                         "not a unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const std::string data = sample::CopyData(h);
        // A text that is no longer in the sources ends the whole test here, since an undamaged
        // copy would prove nothing about the rule.
        ASSERT_TRUE(sample::Edit(data + "/kdf/" + c.file, c.from, c.to));
        const ToolResult built = sample::Build(data, h.Path("tree"));
        EXPECT_NE(built.status, 0);
        // Looked up after the edit, because a case may rename the entry: "unit Grunt " exists only
        // in the damaged manifest.
        const int line = LineOf(data + "/kdf/MRXDEMO.txt", c.lineOf);
        ASSERT_GT(line, 0);
        EXPECT_TRUE(Has(built.err, "MRXDEMO.txt: line " + std::to_string(line) + ": " + c.rule)) << built.err;
    }
}
