// What the skirmish runner writes and watches: the end-state dump of a run (every object in use
// of the nine pools with a definition, in pool order, the five players' resources and slaves,
// the game messages and the frame count) and the watch kept after every frame (the peak count
// of each pool, the units and buildings each player made and lost, the assault units, the
// spells cast, the hit points lost, and the checks that must hold at every frame).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/api.h"

namespace skirmish {

// A registered game message the runner took from the queue instead of acting on it.
struct GameMessage {
    long frame = 0;
    std::string name;
};

// The dump's text: deterministic (no pointers, no clocks), floats as their bits.
std::string DumpText(long frames, const std::vector<GameMessage>& messages);

constexpr int kWatchedPools = 12;

// The pools by name with their in-use counts and capacities, in the proc man's order.
struct PoolCount {
    const char* name;
    long count;
    long capacity;
};
std::array<PoolCount, kWatchedPools> PoolCounts();

// What one player did over the run, as seen from one frame to the next.
struct PlayerWatch {
    long unitsMade = 0, unitsLost = 0, buildingsMade = 0, buildingsLost = 0;
    long assaultUnits = 0;  // units seen with the assault flag (each slot's life once)
    long spells = 0;        // spell objects of the player that came into play
    long hitPointsLost = 0;  // the drops of the hit points of its units and buildings
    std::vector<DWORD> unitIds, buildingIds;  // the definitions of what it made, each once
};

class Watch {
public:
    // Takes the state as it stands as the start (after the level's load, or a load of a game).
    void Start();
    // After every frame: the peaks, what came and went, and the checks; false when a check
    // failed (the reason in Faults()).
    bool AfterFrame(long frame);
    const std::array<long, kWatchedPools>& Peaks() const { return peaks_; }
    const PlayerWatch& Player(int p) const { return players_[p]; }
    const std::vector<std::string>& Faults() const { return faults_; }
    long GridChecks() const { return gridChecks_; }

private:
    struct Slot {
        bool inUse = false;
        BYTE owner = 0;
        DWORD defId = 0;
        LONG hitpoints = 0;
        bool assault = false;
    };
    void Take(std::vector<Slot>* units, std::vector<Slot>* buildings, std::vector<Slot>* spells) const;
    void Compare(const std::vector<Slot>& before, const std::vector<Slot>& now, bool units);

    std::array<long, kWatchedPools> peaks_{};
    std::array<PlayerWatch, 5> players_{};
    std::vector<Slot> units_, buildings_, spells_;
    std::vector<std::string> faults_;
    long gridChecks_ = 0;
};

// The report's lines after the run: the report line of the counts alive, the peaks and the
// players' records.
void PrintReport(std::FILE* out, long frames, double seconds, const Watch& watch);

}  // namespace skirmish
