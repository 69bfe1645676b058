// The vision reveal of the local player's units and buildings, shared by both updates.
#pragma once

#include "host/api.h"

class QGameObj;

// On each half-second tick a third of the local player's objects uncover the maps about their
// centre, by their pool index (on the fourth tick none do), in the radius given: not while the
// whole map is revealed, nor for a carried or inactive object.
void RevealOnTick(const QGameObj* obj, LONG radius);
