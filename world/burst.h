// The bursts of destroyed buildings and statics: particle systems at points scattered about an
// object's centre.
#pragma once

#include "host/api.h"

// The point moved on every axis by a random share of the spread: (2 x rand() / 32767 - 1) x
// spread, drawn for x, then y, then z.
D3DVECTOR ScatteredPoint(const D3DVECTOR& at, float spread);
// One particle system of the kind at the point, of that scale and object flags (its other spawn
// fields 0).
void SpawnParticles(const D3DVECTOR& at, DWORD kind, float scale, DWORD objFlags);
