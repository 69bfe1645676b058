// The round trip: a game saved, loaded and saved again keeps every block but what the load sets
// on purpose (the vision map, the restarted animations, the reversed cities); a second round trip
// differs from the first only in the cities, and a third gives the first back whole.
#include <gtest/gtest.h>

#include <map>

#include "shell/frame.h"
#include "tests/levels/save_scene.h"
#include "tools/mrxdata/level_compare.h"

namespace {

struct Saved {
    std::string bytes;
    QLevelBlocks blocks;
};

struct RoundTrip : ::testing::Test {
    SaveWorld w;

    void SetUp() override { ASSERT_TRUE(w.loaded); }

    // Saves the running game under the name.
    Saved Save(const std::string& name) {
        EXPECT_EQ(SaveLevel(name.c_str(), 1, 0), 0) << name;
        return {w.Bytes(name), g_savedBlocks};
    }
    // Loads the file under the edit-load flag, as a load leaves the frame time, and saves it again.
    Saved Resave(const std::string& from, const std::string& to) {
        g_frameTime = 0;
        EXPECT_EQ(SaveWorld::LoadEdit(from), 0) << from;
        return Save(to);
    }
    // The blocks of the second file that are not "same", with their verdicts.
    static std::map<std::string, std::string> NotSame(const Saved& a, const Saved& b) {
        std::map<std::string, std::string> out;
        for (const BlockVerdict& v : CompareLevelFiles(a.bytes, a.blocks, b.bytes, b.blocks))
            if (v.result != BlockResult::kSame) out[v.name] = BlockResultWord(v.result);
        return out;
    }
    static std::string Block(const Saved& s, const std::string& name) {
        for (size_t i = 0; i < s.blocks.rows.size(); ++i)
            if (s.blocks.rows[i].name == name) return BlockBytes(s.bytes, s.blocks, i);
        return {};
    }
};

}  // namespace

TEST_F(RoundTrip, ASavedGameLoadsAndSavesBackWithOnlyTheLoadsResets) {
    w.RoundTrip();
    const std::array<LONG, 9> counts = SaveWorld::Counts();
    for (size_t k = 0; k < counts.size(); ++k)
        EXPECT_GT(counts[k], 0) << kObjectListNames[k];
    EXPECT_GT(cityMan.Count(), 0);
    const Saved a = Save("A");
    const Saved b = Resave("A", "B");
    EXPECT_EQ(SaveWorld::Counts(), counts);
    const auto reset = NotSame(a, b);
    for (const auto& [name, word] : reset)
        EXPECT_EQ(word, "reset") << name;
    EXPECT_EQ(reset.count("vision"), 1u);
    EXPECT_EQ(Block(b, "vision"), std::string(512 * 512, '\0'));
    EXPECT_EQ(reset.count("cities"), 1u);
    for (const char* list : {"units", "buildings", "weapons"})
        EXPECT_EQ(reset.count(list), 1u) << list;

    // Two reversals give the cities back; a third round trip the second file whole.
    const Saved c = Resave("B", "C");
    EXPECT_EQ(NotSame(b, c), (std::map<std::string, std::string>{{"cities", "reset"}}));
    EXPECT_TRUE(Block(c, "cities") == Block(a, "cities"));
    const Saved d = Resave("C", "D");
    EXPECT_TRUE(d.bytes == b.bytes);
}
