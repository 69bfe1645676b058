// The class roots: QResource, QMenu and the instance roots QObject and QMenuObj.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/save_file.h"
#include "objects/archive.h"
#include "objects/menu_def.h"
#include "objects/object.h"
#include "tests/objects/test_kind.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/interface_writer.h"
#include "ui/button_def.h"
#include "units/player.h"

using host::testkit::Harness;

namespace {

// The tests give QMenu records the explosion kind, and buttons their own kind.
struct MenuKinds : TestKinds {
    // The TestKinds part is constructed first, so these two registrations come on top of its own.
    MenuKinds() {
        RegisterKdfKind(KIND_EXPLOSION, []() -> QResource* { return new QMenu; });
        RegisterKdfKind(KIND_BUTTON, []() -> QResource* { return new QButtonDef; });
    }
};

// The numbers differ from field to field, so a skipped or swapped read shows up. The yields run
// from -6 to -10 and also check that the sign survives.
MenuFields SampleMenu() {
    MenuFields m;
    m.flags = 0x01000011;
    m.buttonId = 9;
    m.buildTime = 2.5f;
    m.value2 = 3;
    m.caption = "Build";
    m.text2 = "a hut";
    for (int i = 0; i < 5; ++i) {
        m.cost[i] = i + 1;
        m.yield[i] = -(i + 6);
    }
    m.value3 = 11;
    m.value4 = 12;
    m.value5 = 13;
    return m;
}

ByteWriter MenuRecord(const MenuFields& m) {
    // Just the menu's own fields: KdfWriter puts the kind code and the two names in front of them.
    ByteWriter w;
    WriteMenuPart(w, m);
    return w;
}

// As the cast is unchecked, the id must belong to a record of the explosion kind, which MenuKinds
// maps to QMenu.
QMenu* LoadMenu(LONG id) {
    return static_cast<QMenu*>(g_kdf.LoadObject(id, 1));
}

}  // namespace

TEST(Definitions, AMenuRecordLoadsEveryFieldInOrderAndResolvesItsButton) {
    Harness h;
    const MenuKinds kinds;
    KdfWriter w;
    w.Add(4, KIND_EXPLOSION, "Hut", "hut two", MenuRecord(SampleMenu()));
    // The menu names button 9 by id, so it does not matter that this record is added after it.
    w.Add(9, KIND_BUTTON, "HutButton", "", ButtonRecord({}));
    ASSERT_TRUE(OpenArchive(w));
    QMenu* m = LoadMenu(4);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "Hut");
    EXPECT_STREQ(m->name2, "hut two");
    EXPECT_EQ(m->flags, 0x01000011u);
    ASSERT_NE(m->button, nullptr);
    EXPECT_STREQ(m->button->name, "HutButton");
    EXPECT_EQ(m->buildTime, 2.5f);
    EXPECT_EQ(m->value2, 3u);
    EXPECT_STREQ(m->caption, "Build");
    EXPECT_STREQ(m->text2, "a hut");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->cost[i], i + 1);
        EXPECT_EQ(m->yield[i], -(i + 6));
    }
    EXPECT_EQ(m->value3, 11u);
    EXPECT_EQ(m->value4, 12u);
    EXPECT_EQ(m->value5, 13u);

    // Release keeps the cost and the yield; Init clears everything.
    m->Release();
    // Release empties the object but does not delete it, which is why m can still be read and
    // initialised again below.
    EXPECT_EQ(m->name, nullptr);
    EXPECT_EQ(m->caption, nullptr);
    EXPECT_EQ(m->button, nullptr);
    EXPECT_EQ(m->flags, 0u);
    EXPECT_EQ(m->value5, 0u);
    EXPECT_EQ(m->cost[4], 5);
    EXPECT_EQ(m->Init(), 1);
    EXPECT_EQ(m->cost[4], 0);
    EXPECT_EQ(m->yield[0], 0);
}

TEST(Definitions, AButtonThatNamesNothingLoadableLeavesTheButtonNull) {
    Harness h;
    const MenuKinds kinds;
    // Three ways to miss the button: no id, the id of a record of another kind, and an id the
    // archive does not have.
    MenuFields none = SampleMenu(), wrongKind = SampleMenu(), missing = SampleMenu();
    none.buttonId = 0;
    wrongKind.buttonId = 5;
    missing.buttonId = 1234;
    KdfWriter w;
    w.Add(1, KIND_EXPLOSION, "None", "", MenuRecord(none));
    w.Add(2, KIND_EXPLOSION, "WrongKind", "", MenuRecord(wrongKind));
    w.Add(3, KIND_EXPLOSION, "Missing", "", MenuRecord(missing));
    w.Add(5, KIND_DA, "NotAButton", "", TestFields(1));
    ASSERT_TRUE(OpenArchive(w));
    for (LONG id : {1, 2, 3}) {
        QMenu* m = LoadMenu(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(m->button, nullptr) << id;
        // The last field still reads 13, so an unresolved button neither fails the load nor shifts
        // the fields behind it.
        EXPECT_EQ(m->value5, 13u) << id;
    }
    // The record of the wrong kind is not left loaded in its slot.
    EXPECT_EQ(g_kdf.Slot(5).object, nullptr);
}

TEST(Definitions, TextsThatDoNotFitTheirBuffersFailTheLoad) {
    Harness h;
    const MenuKinds kinds;
    MenuFields fits = SampleMenu(), tooLong = SampleMenu();
    // Without a button to resolve, the text lengths alone decide whether a load succeeds.
    fits.buttonId = tooLong.buttonId = 0;
    // The terminating zero counts: 255 characters fill a buffer of 256 and 256 are too many. For
    // the record names below the limits are 2047 and 2048 in the same way.
    fits.caption = std::string(255, 'c');
    tooLong.text2 = std::string(256, 't');
    KdfWriter w;
    w.Add(1, KIND_EXPLOSION, "Fits", "", MenuRecord(fits));
    w.Add(2, KIND_EXPLOSION, "TooLong", "", MenuRecord(tooLong));
    w.Add(3, KIND_EXPLOSION, std::string(2047, 'n'), "", MenuRecord(fits));
    w.Add(4, KIND_EXPLOSION, std::string(2048, 'n'), "", MenuRecord(fits));
    ASSERT_TRUE(OpenArchive(w));
    EXPECT_NE(LoadMenu(1), nullptr);
    EXPECT_EQ(LoadMenu(2), nullptr);
    EXPECT_NE(LoadMenu(3), nullptr);
    EXPECT_EQ(LoadMenu(4), nullptr);
}

TEST(Definitions, CanAffordComparesEveryAmountAsASignedNumber) {
    Harness h;
    QMenu m;
    const LONG stock[5] = {5, 5, 5, 5, 5};
    for (int i = 0; i < 5; ++i)
        g_players[0].resAmount[i] = stock[i];
    // A negative stock tells signed from unsigned comparison: a cost of 0 is more than -1 and is
    // refused, whereas -1 read as unsigned would be huge and cover it.
    g_players[1].resAmount[3] = -1;
    struct Case {
        // Equal amounts are enough, as with 5 against 5 or -1 against -1, and a single short
        // resource refuses the purchase. Players 5 and -1 are out of range and get 0 even when the
        // cost is nothing.
        LONG cost[5];
        int player;
        int result;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 0, 1},   {{0, 0, 0, 0, 0}, 4, 1}, {{5, 5, 5, 5, 5}, 0, 1},
        {{0, 0, 6, 0, 0}, 0, 0},   {{0, 0, 0, 0, 6}, 0, 0}, {{0, 0, 0, 0, 0}, 1, 0},
        {{-3, 0, 0, -1, 0}, 1, 1}, {{0, 0, 0, 0, 0}, 5, 0}, {{0, 0, 0, 0, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i)
            m.cost[i] = c.cost[i];
        EXPECT_EQ(m.CanAfford(c.player), c.result) << "player " << c.player << " cost " << c.cost[2];
    }
}

TEST(Definitions, AnObjectTakesItsDefinitionsNameCutToFit) {
    Harness h;
    QMenu def;
    // 40 characters are more than the object's 33-byte name can hold, so 32 remain in front of the
    // terminating zero.
    def.name = QResource::CopyString(std::string(40, 'x').c_str());
    def.flags = 0x1000002;
    QMenuObj obj;
    EXPECT_EQ(obj.Bind(&def), 1);
    EXPECT_EQ(std::string(obj.name), std::string(32, 'x'));
    EXPECT_EQ(obj.definition, &def);
    EXPECT_EQ(obj.menu, &def);
    // The instance starts with a copy of the definition's flags.
    EXPECT_EQ(obj.instFlags, 0x1000002u);
    QObject plain;
    // Creating without a definition is allowed and leaves the name empty.
    EXPECT_EQ(plain.Create(nullptr), 1);
    EXPECT_STREQ(plain.name, "");
    def.Release();
}

TEST(Definitions, TheRawRecordOfAMenuObjectIsFortyThreeBytes) {
    Harness h;
    QMenuObj obj;
    std::snprintf(obj.name, sizeof obj.name, "Guard");
    // The two bytes differ so that their order in the file can be seen: 02 comes before 01.
    obj.poolIndex = 0x0102;
    obj.inUse = 1;
    obj.instFlags = 0x80020001u;
    host::FILE* f = host::fopen("raw.bin", "w+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(obj.SaveRaw(f), 1);
    // 33 bytes of name, 2 of pool index, 4 of inUse and 4 of instance flags make 43.
    EXPECT_EQ(host::ftell(f), 43);
    // A stream opened for both writing and reading has to be repositioned between the two.
    ASSERT_EQ(host::fseek(f, 0, SEEK_SET), 0);
    QMenuObj back;
    ASSERT_EQ(back.LoadRaw(f), 1);
    EXPECT_EQ(host::ftell(f), 43);
    EXPECT_EQ(back.LoadRaw(f), 0);  // nothing more to read
    ASSERT_EQ(host::fclose(f), 0);
    EXPECT_STREQ(back.name, "Guard");
    EXPECT_EQ(back.poolIndex, 0x0102);
    EXPECT_EQ(back.inUse, 1u);
    EXPECT_EQ(back.instFlags, 0x80020001u);
    // The 28 bytes behind Guard have to be zero, although snprintf wrote just one of them. The raw
    // record therefore relies on a new object starting with a cleared name.
    EXPECT_EQ(h.ReadFile("raw.bin"), std::string("Guard", 5) + std::string(28, '\0') +
                                         std::string("\x02\x01\x01\0\0\0\x01\0\x02\x80", 10));
}

TEST(Definitions, NamedFieldsGoThroughTheSaveContainerInSections) {
    Harness h;
    // The path entry and the qsv folder are put in place before the container is first opened.
    host::profile::WriteString("General", "appPath", h.Dir().c_str());
    h.WriteFile("qsv/.keep", "");
    QMenuObj a, b;
    std::snprintf(a.name, sizeof a.name, "First");
    std::snprintf(b.name, sizeof b.name, "Second");
    QSaveFile save;
    // The container calls return 0 for success, the reverse of SaveRaw and LoadRaw, which return
    // 1.
    ASSERT_EQ(save.Open("objects", 1), 0);
    ASSERT_EQ(a.SaveFields(&save), 0);
    ASSERT_EQ(b.SaveFields(&save), 0);
    ASSERT_EQ(save.Close(), 0);

    QSaveFile load;
    // Opened for reading under a name in other letter case, which finds the same save.
    ASSERT_EQ(load.Open("OBJECTS", 0), 0);
    // Two objects with two sections each make 4 entries.
    ASSERT_EQ(load.count, 4u);
    EXPECT_EQ(load.index[3].parent, 2u);  // the instance section is nested in the object's
    EXPECT_EQ(load.index[2].parent, 0u);
    char cut[32];
    // A buffer one byte too small is refused rather than filled with a shortened name.
    EXPECT_EQ(load.ReadField(0, "name", cut, sizeof cut), kSaveCannotRead);  // the field holds 33 bytes
    // LoadFields reads on from where the file stands, so after the probe above the file goes back
    // to the first section, just behind the header.
    ASSERT_EQ(host::fseek(load.file, kSaveHeaderSize, SEEK_SET), 0);
    QMenuObj a2, b2;
    EXPECT_EQ(a2.LoadFields(&load), 0);
    // No seek in between: the first load leaves the file at the second object's sections, so
    // objects must be loaded in the order they were saved.
    EXPECT_EQ(b2.LoadFields(&load), 0);
    EXPECT_STREQ(a2.name, "First");
    EXPECT_STREQ(b2.name, "Second");
    EXPECT_EQ(b2.LoadFields(&load), kSaveCannotSeek);  // no sections left
    EXPECT_EQ(load.Close(), 0);
}
