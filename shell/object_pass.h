// The object pass of the frame: which statics, units and buildings the camera can see, the
// update of every object in play, the removal of what left the playing field, the units' food
// upkeep and regeneration, and which units each side can see.
#pragma once

#include "host/api.h"

// The playing field: objects whose x or z lies outside it are removed.
constexpr float kFieldMin = 5.0f;
constexpr float kFieldMax = 507.0f;
// The upkeep clock's period.
constexpr float kUpkeepPeriod = 5.0f;

// One step of the pass: a culling or an update walk over one pool, or the upkeep clock's reset.
struct ObjectPassStep {
    const char* name;
    void (*run)();
};
// The steps in the order the pass runs them: statics, units, buildings, spells, projectiles, DA
// objects, explosions, debris, emitters, particle systems.
constexpr int kObjectPassStepCount = 16;
extern const ObjectPassStep kObjectPassSteps[kObjectPassStepCount];

// The whole pass over the pools: every step of kObjectPassSteps in its order.
void ObjectPass();
