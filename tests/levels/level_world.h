// The level loader's tests' world: a game brought up by game initialisation on the fixture
// install (which loads no level itself), level files from the level writer written into its qsv
// folder, and the loader's lines read from the trace.
//
//     struct MyTest : LevelWorld {};
//     TEST_F(MyTest, X) {
//         LevelSource l = FixtureLevel();
//         EXPECT_EQ(Load(l), 0);                 // written as "LEVEL" and loaded
//         EXPECT_EQ(LoadBytes(cut), 201);
//     }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/level_load.h"
#include "shell/game_init.h"
#include "tests/fixtures/fixture_level.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/game_display.h"

// The fixture with the pictures of the screens that a campaign level's start shows.
inline FixtureOptions LevelFixtureOptions() {
    FixtureOptions o;
    o.campaignScreens = true;
    return o;
}

struct LevelWorld : ::testing::Test {
    host::testkit::Harness h;
    GameDisplay display{h, LevelFixtureOptions()};

    void SetUp() override {
        ASSERT_TRUE(display.ok);
        ASSERT_EQ(GameInit(), 1);
        host::ClearTrace();
    }
    void TearDown() override { GameQuit(); }

    // Writes the level (or the bytes) as "<name>.QSV" and loads it.
    int Load(const LevelSource& level, const std::string& name = "LEVEL") {
        return LoadBytes(LevelFile(level).Bytes(), name);
    }
    int LoadBytes(const std::string& bytes, const std::string& name = "LEVEL") {
        EXPECT_TRUE(WriteLevelBytes(display.Install(), name, bytes));
        return LoadLevel(name.c_str());
    }

    // The boxes shown since the harness began.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& b : h.Null().Boxes())
            out.push_back(b.text);
        return out;
    }
    // The log lines from `first` on.
    static traced::Lines LogFrom(const std::string& first) {
        const traced::Lines log = traced::LogLines();
        return traced::Lines(std::find(log.begin(), log.end(), first), log.end());
    }
};
