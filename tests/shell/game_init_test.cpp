#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "tests/shell/game_display.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// The log lines of the run, without their date and time.
V LogLines() {
    V out;
    for (const std::string& t : host::TraceLines())
        if (t.rfind("Log(", 0) == 0) out.push_back(t.substr(4, t.size() - 5));
    return out;
}

const V kInitLog = {"textureMan.Init()",
                    "alloc obj info",
                    "alloc 3D viewing structs",
                    "alloc vis map",
                    "create font arial 8",
                    "create font courier new 10",
                    "init cam",
                    "open kdf",
                    "MRXDEMO",
                    "init cursors",
                    "show game title",
                    "create yellow pen",
                    "init console",
                    "create viewport",
                    "Intro",
                    "set render states...",
                    "set render states...OK",
                    "set tex render mode...",
                    "set tex render mode...OK",
                    "set tex filters...",
                    "set tex filters...OK",
                    "set default render states",
                    "set pixel fog",
                    "init proj lights",
                    "init explosion lights",
                    "EVSOUND_Init()",
                    "LIGHTNING_Init",
                    "PROJ_Init",
                    "GUTS_Init",
                    "PARTICLESYSTEM_Init",
                    "SOUND3D_Init",
                    "miniMapMan.Init",
                    "projMan.Init",
                    "uiMan.Init",
                    "mapMan.Init",
                    "netMan.Init",
                    "procMan.Init",
                    "batchMan.Init",
                    "batchMapMan.Init",
                    "eventMan.Init",
                    "cityMan.Init",
                    "menuMan.Init",
                    "loading level...OK",
                    "grid man initial update...",
                    "grid man initial update...OK",
                    "IN GAME"};

// The log without the texture loader's alpha lines.
V PlainLog() {
    V out;
    for (const std::string& l : LogLines())
        if (l.empty() || l[0] != '(') out.push_back(l);
    return out;
}

}  // namespace

TEST(GameInit, RunsItsStepsInOrderAndQuitsCleanly) {
    Harness h;
    GameDisplay d(h);
    ASSERT_TRUE(d.ok);
    host::ClearTrace();
    const int rc = GameInit();
    EXPECT_EQ(PlainLog(), kInitLog);
    ASSERT_EQ(rc, 1);
    host::ClearTrace();
    GameQuit();
    V quit = PlainLog();
    ASSERT_FALSE(quit.empty());
    EXPECT_EQ(quit.front(), "Release QTextureMan");
    EXPECT_EQ(quit.back(), "QUIT GAME");
}
