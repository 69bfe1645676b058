// Levels that decide themselves in the running frame: three scenes on "TERRFlat" with frames of
// exactly 1/64 s, so that the checks fall in frames 64, 128, 192 and so on.
#include "tests/levels/objective_world.h"

#include <cstdio>
#include <functional>
#include <map>

#include "shell/edit_place.h"
#include "units/unit.h"

namespace {

// The step is a power of two, so frame times add up without rounding: 64 frames are exactly 1 s
// and 384 frames exactly 6 s. That is why the scenes can compare the clock for equality and name
// single frames.
constexpr double kFrame = 1.0 / 64.0;

// What happened in one frame: the event sounds played and the outcome posted.
struct Happened {
    // Completion sounds come first, in the order of the trace, then at most one entry for the
    // reinforcement sound.
    std::vector<std::string> sounds;
    ObjectiveWorld::Ids outcome;
};

struct ObjectivesInTheFrame : ObjectiveWorld {
    // Frees every unit and building, so that each scene starts with the pools empty.
    static void EmptyPools() {
        // Takes the first active entry again and again instead of walking an index, because a
        // release changes the list being walked. The loop ends because releases bring the count
        // down to zero.
        while (g_procMan.units.count > 0)
            g_procMan.units.objects[g_procMan.units.active[0]].Release(0);
        while (g_procMan.buildings.count > 0)
            g_procMan.buildings.objects[g_procMan.buildings.active[0]].Release(0);
    }
    static int CountNamed(const char* name) {
        int n = 0;
        const auto& pool = g_procMan.units;
        for (LONG i = 0; i < pool.count; ++i)
            n += std::strcmp(pool.objects[pool.active[i]].name, name) == 0;
        return n;
    }
    static int CountOfType(LONG defId) {
        int n = 0;
        const auto& pool = g_procMan.units;
        for (LONG i = 0; i < pool.count; ++i)
            n += pool.objects[pool.active[i]].definition->id == defId;
        return n;
    }
    // Runs frames 1 to `last`, calling `during` before each; the frames in which something
    // happened.
    static std::map<int, Happened> Run(int last, const std::function<void(int)>& during) {
        // Only frames with a sound or an outcome get an entry, so a scene has to check
        // count(frame) before it calls at(frame), which throws on a missing key.
        std::map<int, Happened> events;
        for (int frame = 1; frame <= last; ++frame) {
            // The callback sees the world as the previous frame left it. A change first seen
            // before frame 161 therefore happened in frame 160, which is why the scenes note
            // `frame - 1`.
            during(frame);
            // Without this, sounds of earlier frames would be counted again in this one.
            host::ClearTrace();
            GameWorld::Frame(kFrame);
            EXPECT_EQ(g_frameTime, 0.015625f);
            Happened h;
            // rfind from position 0 matches only at the start of the line. The second test keeps
            // the primary and secondary completion sounds and drops other event sounds.
            for (const std::string& t : host::TraceLines())
                if (t.rfind("EVSOUND_Play(SNDEv", 0) == 0 && t.find("Complete") != std::string::npos) h.sounds.push_back(t);
            // This name has no "Complete" in it, so the loop above passes it over.
            if (Traced("EVSOUND_Play(SNDEvRForce)")) h.sounds.push_back("EVSOUND_Play(SNDEvRForce)");
            h.outcome = Messages();
            if (!h.sounds.empty() || !h.outcome.empty()) events[frame] = h;
        }
        return events;
    }
    // Has to run before a scene places its objects, since emptying the pools would release those
    // as well.
    void Start() {
        // An empty look into the queue moves the null host's clock by a frame: here only the
        // frames move it.
        w.h.Null().SetFrameStep(0);
        GameWorld::StartClock();
        EmptyPools();
        g_procMan.SetPaused(0);
        g_bEditPlace = 0;
        // Starting from zero makes the final reading the length of the run.
        g_gameClock = 0.0f;
        g_bShowClock = 0;
    }
};

// Gives one text line per sound in ascending frame order, so a single comparison checks the
// frames, the names and the absence of further sounds.
std::string Sounds(const std::map<int, Happened>& events) {
    std::string s;
    for (const auto& [frame, h] : events)
        for (const std::string& sound : h.sounds)
            s += std::to_string(frame) + " " + sound + "\n";
    return s;
}

// The failure text of an objective, or "(none)".
std::string FailText(const QObjective& o) {
    char text[64];
    return OBJECTIVES_FailText(&o, text, sizeof text) ? text : "(none)";
}

// The frames that posted an outcome.
std::vector<int> OutcomeFrames(const std::map<int, Happened>& events) {
    std::vector<int> frames;
    for (const auto& [frame, h] : events)
        if (!h.outcome.empty()) frames.push_back(frame);
    return frames;
}

}  // namespace

TEST_F(ObjectivesInTheFrame, SceneWIsWonWithTheRescueTheReliefAndTheKills) {
    Start();
    QUnit* hero = Placed(fixture::kUnitHero, 0, {8, 0, 8}, "Hero");
    // Two units from the prisoner, so the rescue ordered in frame 1 needs no long walk.
    QUnit* rescuer = Placed(fixture::kUnitHero, 0, {10, 0, 12});
    QUnit* prisoner = Placed(fixture::kUnitHero, 3, {12, 0, 12}, "Prisoner");
    QUnit* grunts[2] = {Placed(fixture::kUnitGrunt, 1, {60, 0, 6}), Placed(fixture::kUnitGrunt, 1, {60, 0, 10})};
    ASSERT_TRUE(hero && rescuer && prisoner && grunts[0] && grunts[1]);
    ASSERT_EQ(prisoner->colour, 3);
    Parse(fixture::kSceneWScript);
    ASSERT_EQ(Faults(), Lines{});
    ASSERT_EQ(g_nObjectives, 4u);
    // Zero doubles as "not seen yet"; the first sighting is kept and later frames leave it alone.
    int reliefAt = 0;
    const auto events = Run(384, [&](int frame) {
        // The rescuer, beside the prisoner, brings it over to its side in the first frame; the
        // prisoner keeps its colour.
        if (frame == 1) rescuer->Rescue(prisoner);
        // The grunts die after 200 frames, at 3.125 s. That lies between the checks in frames 192
        // and 256, so frame 256 is the first check that can see them gone.
        if (frame == 201)
            for (QUnit* g : grunts)
                g->hitpoints = -1;
        if (!reliefAt && CountNamed("Relief") > 0) reliefAt = frame - 1;
    });
    EXPECT_EQ(Sounds(events), "128 EVSOUND_Play(SNDEvPrimaryComplete)\n160 EVSOUND_Play(SNDEvRForce)\n"
                              "256 EVSOUND_Play(SNDEvSecondaryComplete)\n320 EVSOUND_Play(SNDEvPrimaryComplete)\n");
    EXPECT_EQ(OutcomeFrames(events), std::vector<int>{384});
    ASSERT_EQ(events.count(384), 1u);
    EXPECT_EQ(events.at(384).outcome, Won());
    EXPECT_EQ(reliefAt, 160);
    EXPECT_EQ(CountNamed("Relief"), 3);
    EXPECT_EQ(g_rforce[0].state, RFORCE_SPENT);
    EXPECT_EQ(g_gameClock, 6.0f);
    EXPECT_EQ(prisoner->iPlayer, 0);
    EXPECT_EQ(prisoner->colour, 3);
    std::printf("objectives scene W: won at %.3f s, reinforcements at %.3f s\n", g_gameClock, reliefAt * kFrame);
}

TEST_F(ObjectivesInTheFrame, SceneLIsLostWhenTheCaptureRunsOutOfTime) {
    Start();
    ASSERT_NE(PlacedBuilding(fixture::kBuildingDepot, 1, {54, 0, 54}, "Depot"), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {60, 0, 40}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {8, 0, 56}), nullptr);
    Parse(fixture::kSceneLScript);
    ASSERT_EQ(Faults(), Lines{});
    EXPECT_EQ(g_bShowClock, 1u);
    std::vector<int> raids;
    const auto events = Run(384, [&](int frame) {
        // Works because a raid adds one unit: the count exceeds the list by one, and noting the
        // frame evens them again. With two units at once, the following frame would be noted too.
        if (CountNamed("Raider") > static_cast<int>(raids.size())) raids.push_back(frame - 1);
        // These two probes pin the change to frame 320, at 5 s: before frame 320 the objective is
        // still open, before frame 321 it is met with `win` at 0. The outcome follows 64 frames
        // later.
        if (frame == 321) {
            EXPECT_EQ(g_objectives[0].met, 1u);
            EXPECT_EQ(g_objectives[0].win, 0u);
        }
        if (frame == 320) {
            EXPECT_EQ(g_objectives[0].met, 0u);
        }
    });
    // No callback runs after the last frame, so a raid that arrives in frame 384 has to be picked
    // up here.
    if (CountNamed("Raider") > static_cast<int>(raids.size())) raids.push_back(384);
    EXPECT_EQ(raids, (std::vector<int>{128, 256, 384}));
    const auto& pool = g_procMan.units;
    for (LONG i = 0; i < pool.count; ++i) {
        const QUnit& u = pool.objects[pool.active[i]];
        if (std::strcmp(u.name, "Raider") != 0) continue;
        EXPECT_EQ(u.iPlayer, 1);
        EXPECT_EQ(u.colour, 1);
        EXPECT_EQ(u.hitpoints, 50);
        EXPECT_EQ(u.maxHitPoints, 50);
        EXPECT_EQ(u.speedLand, 7.0f);
    }
    EXPECT_EQ(Sounds(events), "");
    EXPECT_EQ(OutcomeFrames(events), std::vector<int>{384});
    ASSERT_EQ(events.count(384), 1u);
    EXPECT_EQ(events.at(384).outcome, Lost());
    EXPECT_EQ(FailText(g_objectives[0]), "Time Ran Out For Capture Operation");
    EXPECT_EQ(FailText(g_objectives[1]), "Failed To Kill All Enemy Units");
    std::printf("objectives scene L: lost at %.3f s, reinforcements at %.3f, %.3f and %.3f s\n", g_gameClock,
                raids[0] * kFrame, raids[1] * kFrame, raids[2] * kFrame);
}

TEST_F(ObjectivesInTheFrame, SceneKIsLostWhenTheHeroDies) {
    Start();
    QUnit* hero = Placed(fixture::kUnitHero, 0, {8, 0, 8}, "Hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Placed(fixture::kUnitHero, 0, {8, 0, 20}), nullptr);
    ASSERT_NE(Placed(fixture::kUnitGrunt, 1, {60, 0, 60}), nullptr);
    Parse(fixture::kSceneKScript);
    ASSERT_EQ(Faults(), Lines{});
    int metAt = 0;
    const auto events = Run(256, [&](int frame) {
        // The hero dies after 70 frames, shortly past the check in frame 64. The scene expects the
        // objective to be met in frame 192 and the loss to be posted in frame 256.
        if (frame == 71) hero->hitpoints = -1;
        if (!metAt && g_objectives[0].met) metAt = frame - 1;
        // The block tries again in every frame from the first second on and adds nothing.
        EXPECT_EQ(g_rforce[0].state, frame > 64 ? RFORCE_RETRY : 0u) << frame;
        // Counted by type and not by name, so a trooper would be noticed whatever it was called.
        EXPECT_EQ(CountOfType(fixture::kUnitTrooper), 0) << frame;
    });
    EXPECT_EQ(metAt, 192);
    EXPECT_EQ(Sounds(events), "");
    EXPECT_EQ(OutcomeFrames(events), std::vector<int>{256});
    ASSERT_EQ(events.count(256), 1u);
    EXPECT_EQ(events.at(256).outcome, Lost());
    EXPECT_EQ(FailText(g_objectives[0]), "Failed To Protect Hero");
    std::printf("objectives scene K: lost at %.3f s, reinforcements never (tried in every frame from %.3f s)\n",
                g_gameClock, 64 * kFrame);
}
