// The statistics sampler: thirteen slots, each with its own period, turn the counters that the
// game raises as it runs into the per-second rates that the computer players read: the players'
// spending and gaining of each resource, their idle slaves, and the kills and arrivals of every
// allowed definition.
#pragma once

// The number of sampler slots and the period of each in seconds.
constexpr int kStatsSlots = 13;
extern const float kStatsPeriods[kStatsSlots];
// The seconds each slot has gathered since it last ran.
extern float g_statsTimers[kStatsSlots];

// Clears the slots' timers; 1.
int STATS_Init();
// Nothing to free.
void STATS_Release();
// Once a frame: adds the frame time (g_frameTime) to every slot's timer and runs each slot whose
// timer has passed its period, which then starts again from 0.
void STATS_Sample();
