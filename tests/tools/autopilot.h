// The autopilot: the local player 0 played by a small driver, since the game's computer players
// play only against the local player. It sends only the order messages that a player's clicks
// send: a clone at its Cloning Plant whenever it can pay and has fewer than 60 units, an
// attack-move for its idle fighters in groups of 8 toward the enemy's nearest building, and a
// Constructor sent to raise a new Mine where its lost Mine stood. Its choices come from a
// generator of its own, so the game's sequence of random numbers is the one the game draws.
#pragma once

#include <cstdint>

#include "host/api.h"

class QBuilding;
class QUnit;

class Autopilot {
public:
    static constexpr uint32_t kSeed = 12345;
    explicit Autopilot(uint32_t seed = kSeed) : state_(seed) {}
    // Starts its generator again, as every run that goes on from a loaded game does.
    void Reseed(uint32_t seed = kSeed) { state_ = seed; }
    // Called before every frame; it acts every half second of game time.
    void Step(long frame);

private:
    uint32_t Draw(uint32_t below);
    void Clone();
    void SendIdleFighters();
    void ReplaceMine();
    bool minePlaced_ = false;  // where its first Mine stood is known
    D3DVECTOR minePos_ = {};
    uint32_t state_;
};
