// A loaded game depends on its file alone: the round-trip scene's first file and its third (two
// saves and loads later), each loaded and run for 300 frames, go on alike object by object and
// frame by frame, whatever the first run left behind. The test sets only what the file does not
// carry: the frame time before the load, and after it the host's generator, the half-second
// clock and count, the upkeep clock and the frame clock's base.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/null/null_driver.h"
#include "levels/player_ai.h"
#include "shell/frame.h"
#include "ui/event_man.h"
#include "tests/levels/save_scene.h"

namespace {

constexpr int kFrames = 300;
constexpr unsigned kSeed = 77;

// One frame's bytes, and where each part of them begins (for the report of a difference).
struct Snap {
    std::string bytes;
    std::vector<std::pair<std::string, long>> parts;

    // The part that holds the byte, with the byte's place in it.
    std::string Where(size_t at) const {
        std::string name = "?";
        long from = 0;
        for (const auto& [n, start] : parts)
            if (static_cast<size_t>(start) <= at) {
                name = n;
                from = start;
            }
        return name + " at byte " + std::to_string(static_cast<long>(at) - from);
    }
};

// Every object of the nine pools by pool index (its in-use flag and, in use, its record), the
// five players, the groups, the cities and the clock: the bytes of one frame.
Snap Snapshot(const std::string& path) {
    Snap snap;
    host::FILE* f = host::fopen(path.c_str(), "wb");
    if (!f) return {};
    const auto part = [&](const std::string& name) { snap.parts.emplace_back(name, host::ftell(f)); };
    int list = 0;
    const auto pool = [&](auto& p) {
        for (int i = 0; i < p.kCapacity; ++i) {
            const BYTE used = p.objects[i].inUse ? 1 : 0;
            part(std::string(kObjectListNames[list]) + "[" + std::to_string(i) + "]");
            host::fwrite(&used, 1, 1, f);
            if (used) {
                p.objects[i].SaveRaw(f);
            }
        }
        ++list;
    };
    QProcMan& m = g_procMan;
    pool(m.statics);
    pool(m.units);
    pool(m.buildings);
    pool(m.daObjs);
    pool(m.weapons);
    pool(m.tis);
    pool(m.projectiles);
    pool(m.explosions);
    pool(m.spells);
    for (QPlayer& p : g_players) {
        part("player " + std::to_string(&p - g_players));
        p.SaveRaw(f);
    }
    part("groups");
    batchMan.SaveRaw(f);
    part("cities");
    cityMan.Save(f);
    part("clock");
    host::fwrite(&g_gameClock, sizeof g_gameClock, 1, f);
    host::fclose(f);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    snap.bytes = s.str();
    return snap;
}

struct Resume : ::testing::Test {
    SaveWorld w;

    void SetUp() override { ASSERT_TRUE(w.loaded); }

    // Loads the file as the game would go on from it and runs the frames: each frame's bytes.
    std::vector<Snap> Run(const std::string& name) {
        g_frameTime = 0;
        EXPECT_EQ(SaveWorld::LoadEdit(name), 0) << name;
        host::srand(kSeed);
        g_halfSecondClock = 0;
        g_halfSecondCount = 0;
        g_upkeepClock = 0;  // the units' upkeep: game initialisation alone sets it back
        // The computer players' think timers: not in the file, and set only by game initialisation.
        for (QPlayerAI& ai : g_aiCtl)
            for (float& t : ai.timers) t = 0.0f;
        // The event strip's events and blink are neither in the file nor cleared by the load.
        eventMan.count = eventMan.shown = 0;
        eventMan.blinkTime = 0;
        eventMan.blinkOn = 0;
        GameWorld::StartClock();
        std::vector<Snap> frames;
        for (int n = 0; n < kFrames; ++n) {
            GameWorld::Frame(1.0 / 30);
            frames.push_back(Snapshot(w.h.Path("frame.bin")));
        }
        return frames;
    }
    std::vector<uint8_t> LastPicture() {
        const host::PixelView* v = w.h.Null().LastFrame();
        if (!v) return {};
        std::vector<uint8_t> px;
        for (int y = 0; y < v->height; ++y)
            for (int x = 0; x < v->width; ++x) {
                const uint32_t c = host::ReadPixel(*v, x, y);
                px.insert(px.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
            }
        return px;
    }
};

}  // namespace

TEST_F(Resume, TheFirstAndTheThirdFileOfAGameGoOnAlike) {
    w.RoundTrip();
    ASSERT_EQ(SaveLevel("A", 1, 0), 0);
    // C: two more saves and loads, made before the first run.
    for (const auto& [from, to] : {std::pair{"A", "B"}, std::pair{"B", "C"}}) {
        g_frameTime = 0;
        ASSERT_EQ(SaveWorld::LoadEdit(from), 0);
        ASSERT_EQ(SaveLevel(to, 1, 0), 0);
    }
    const std::vector<Snap> first = Run("A");
    const std::vector<uint8_t> firstPicture = LastPicture();
    const std::vector<Snap> second = Run("C");
    ASSERT_EQ(first.size(), second.size());
    for (size_t n = 0; n < first.size(); ++n)
        if (first[n].bytes != second[n].bytes) {
            const std::string& a = first[n].bytes;
            const std::string& b = second[n].bytes;
            size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            FAIL() << "frame " << n << ": the bytes differ from " << at << " on, in " << first[n].Where(at);
        }
    EXPECT_FALSE(firstPicture.empty());
    const std::vector<uint8_t> secondPicture = LastPicture();
    EXPECT_TRUE(secondPicture == firstPicture);
}
