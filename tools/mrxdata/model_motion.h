// The keys that a model description's "motion" line writes for one frame in one set, and the
// keys the builder fills in on a set's top-frame track so that its animation events run.
//
// The game steps a track one key at a time, ten keys a second, so a motion writes a key at
// every key number from 0 to its period. The looping motions (walk, bob, flap, swing, raise,
// recoil, spin) end on a key equal to their first, so a looping set does not jump; spin turns a
// whole number of times, its last key the first turned by the amplitude. The closing motions
// (topple, sink) end where they leave the frame: a fallen or sunk body stays so.
//
//     walk    a swing about x, AMPLITUDE degrees to either side (legs, arms)
//     bob     a lift along y of up to AMPLITUDE and back (a body's step)
//     flap    a swing about z, AMPLITUDE degrees to either side (wings)
//     swing   a blow about x: back by AMPLITUDE degrees, through to the other side, back to rest
//     raise   an arm lifted about x by AMPLITUDE degrees, held, and lowered (a cast)
//     recoil  a kick back along -z by AMPLITUDE and a slower return (a shot)
//     spin    a turn about x of AMPLITUDE degrees, a multiple of 360 (wheels)
//     topple  a fall about z to AMPLITUDE degrees, gathering speed (a death)
//     sink    a drop along y by AMPLITUDE (a burial, a collapse)
//
// PHASE (0 to below 1, default 0) starts a looping motion that fraction into its period, and
// holds a closing one at rest for that fraction of the period before it begins.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/ox_writer.h"

// The keys 0 to `period` of the motion, each the frame's rest key moved by the motion; false
// with the reason for an unknown motion or a spin that is no whole number of turns.
bool MotionKeys(const std::string& motion, float amplitude, int period, float phase, const OxKey& rest,
                std::vector<OxKey>* keys, std::string* why);

// The track with a key at every number from 0 to `last`: a number it has keeps its key, one
// between two of its keys takes their blend, one beyond its ends the nearest end's values.
std::vector<OxKey> DenseTrack(const std::vector<OxKey>& track, uint32_t last);
// The track, in the order of its numbers, with a key at each of the numbers it lacks, valued as
// DenseTrack values them.
std::vector<OxKey> WithKeysAt(const std::vector<OxKey>& track, const std::vector<uint32_t>& numbers);
