// The statistics sampler.
#pragma once

// Clears the statistics accumulators; 1.
int STATS_Init();
void STATS_Release();
// The per-frame sampling on the sampler's own timers.
void STATS_Sample();
