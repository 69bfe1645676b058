// The random tables of the particle kinds: start offsets (P), speeds (V) and directions (D).
#include <cmath>

#include "host/crt.h"
#include "objects/vec_math.h"
#include "world/particle_system.h"

// Fills g_particleTables with pseudo-random and constant values. FillParticleTables walks three
// rule lists for each quad index: Part triples become start offsets and directions, and each
// SpeedRule function yields a speed. The ring's entries and the single-quad values follow in steps
// of their own. All chance comes from host::rand, so the order of rules and loops decides which
// number lands where: for a given seed, adding or moving a random component shifts the values
// drawn after it.
ParticleTables g_particleTables;

namespace {

constexpr float kRandUnit = 0.000030518509f;  // 1 / 32767, in single precision
// The second factor is 1 / 180 in single precision.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
// 25 steps close the circle: 25 x 14.4 = 360.
constexpr float kRingStepDegrees = 14.4f;

// One component of a table's formula: k x r, or the constant k (which draws no number).
struct Part {
    float k;
    bool random;
};
constexpr Part r(float k) {
    return {k, true};
}
// c(0) and r(0) both give 0, but r(0) would still draw a number and so shift the later ones.
constexpr Part c(float k) {
    return {k, false};
}

float Value(const Part& p) {
    return p.random ? p.k * ParticleRandR() : p.k;
}

// A vector of three components, drawn in the order x, y, z.
D3DVECTOR VectorOf(const Part (&p)[3]) {
    D3DVECTOR v;
    v.x = Value(p[0]);
    v.y = Value(p[1]);
    v.z = Value(p[2]);
    return v;
}

// Normalising cancels a scale common to all three parts, so D15's r(0.0625) triple spreads just as
// r(1) would; only the ratio between the parts shapes the directions.
D3DVECTOR UnitOf(const Part (&p)[3]) {
    D3DVECTOR v = VectorOf(p);
    VecNormalize(&v);
    return v;
}

// The start tables P1 to P25: the scale of each component (a constant 0 where the offset is flat).
struct StartRule {
    // Used directly as the index, with no 1 taken off, so the array needs room for index 25.
    int table;
    Part parts[3];
};
const StartRule kStarts[] = {
    {1, {r(0.25f), r(0.25f), r(0.25f)}},      {2, {r(0.5f), r(0.5f), r(0.5f)}},
    {3, {r(0.125f), c(0), r(0.125f)}},        {4, {r(0.25f), r(0.125f), r(0.25f)}},
    {5, {r(0.125f), c(0), r(0.125f)}},        {6, {r(0.5f), r(0.5f), r(0.5f)}},
    {7, {r(0.125f), r(0.0625f), r(0.125f)}},  {8, {r(0.125f), r(0.125f), r(0.125f)}},
    {9, {r(1), r(1), r(1)}},                  {10, {r(0.25f), r(0.25f), r(0.25f)}},
    {11, {r(0.125f), r(0.0625f), r(0.125f)}}, {12, {r(0.125f), r(0.125f), r(0.125f)}},
    {13, {r(0.125f), r(0.125f), r(0.125f)}},  {14, {r(0.125f), r(0.125f), r(0.125f)}},
    {16, {r(0.125f), r(0.125f), r(0.125f)}},  {17, {r(0.125f), r(0.25f), r(0.125f)}},
    {18, {r(0.125f), r(0.125f), r(0.125f)}},  {19, {r(0.0625f), r(0.0625f), r(0.0625f)}},
    {20, {r(1), r(1), r(1)}},                 {21, {r(0.125f), r(0.125f), r(0.125f)}},
    {22, {r(4), c(0), r(4)}},                 {23, {r(2), c(0), r(2)}},
    {24, {r(20), c(0), r(20)}},               {25, {r(20), c(0), r(20)}},
};
// Kept out of kStarts because it is filled for kParticleRingQuads entries only, after the main
// loop.
constexpr StartRule kRingStart = {15, {r(0.125f), c(0), r(0.125f)}};

// The speed tables V1 to V20 (V13, kind 19's, is filled apart).
struct SpeedRule {
    int table;
    float (*value)();
};
// With ParticleRandU from 0 to 1, V17 runs from 25 to 50, V19 from 2 to 6 and V20 from 10 to 30.
// V15 is constant and draws no number.
const SpeedRule kSpeeds[] = {
    {1, [] { return 4.0f * ParticleRandU(); }},
    {2, [] { return 8.0f * ParticleRandU(); }},
    {3, [] { return 0.75f * ParticleRandU(); }},
    {4, [] { return 4.0f * ParticleRandU(); }},
    {5, [] { return 10.0f * ParticleRandU(); }},
    {6, [] { return 0.25f * ParticleRandU(); }},
    {7, [] { return 0.5f * ParticleRandU(); }},
    {8, [] { return ParticleRandU(); }},
    {9, [] { return 2.0f * ParticleRandU(); }},
    {10, [] { return 0.5f * ParticleRandU(); }},
    {11, [] { return 2.0f * ParticleRandU(); }},
    {12, [] { return 2.5f * ParticleRandU(); }},
    {14, [] { return 1.25f * ParticleRandU(); }},
    {15, [] { return 0.125f; }},
    {16, [] { return 4.0f * ParticleRandU(); }},
    {17, [] { return 25.0f * (ParticleRandU() + 1.0f); }},
    {18, [] { return 8.0f * ParticleRandU(); }},
    {19, [] { return 4.0f * ParticleRandU() + 2.0f; }},
    {20, [] { return 20.0f * ParticleRandU() + 10.0f; }},
};
constexpr float kRingSpeed = 20.0f;

// The direction tables D1 to D20, each normalised unless it is a constant unit vector.
struct DirRule {
    int table;
    Part parts[3];
    bool unit;
};
// A constant y beside small random x and z gives a cone: D1 strays at most about 19.5 degrees from
// straight down, where x and z both reach 0.25. D13 is missing here because the ring loop computes
// it.
const DirRule kDirs[] = {
    {1, {r(0.25f), c(-1), r(0.25f)}, true},     {2, {r(0.0625f), c(1), r(0.0625f)}, true},
    {3, {r(1), r(1), r(1)}, true},              {4, {r(0.25f), c(1), r(0.25f)}, true},
    {5, {r(1), r(1), r(1)}, true},              {6, {r(1), r(1), r(1)}, true},
    {7, {r(1), r(1), r(1)}, true},              {8, {r(0.25f), c(-1), r(0.25f)}, true},
    {9, {r(1), r(1), r(1)}, true},              {10, {r(1), r(1), r(1)}, true},
    {11, {r(1), r(1), r(1)}, true},             {12, {r(1), c(-1), r(1)}, true},
    {14, {r(0.125f), c(-1), r(0.125f)}, true},  {15, {r(0.0625f), r(0.0625f), r(0.0625f)}, true},
    {16, {r(1), r(1), r(1)}, true},             {17, {r(0.25f), c(1), r(0.5f)}, true},
    {18, {c(0), c(1), c(0)}, false},            {19, {c(0.25f), c(-1), c(0)}, true},
    {20, {c(0.5f), c(-1), c(0)}, true},
};

}  // namespace

// Both ends can occur: a rand() of 0 gives 0 and 32767 gives 1.
float ParticleRandU() {
    return static_cast<float>(host::rand()) * kRandUnit;
}

// Stretches 0 to 1 onto -1 to 1, so a draw of 0.25 becomes -0.5.
float ParticleRandR() {
    return 2.0f * ParticleRandU() - 1.0f;
}

void FillParticleTables() {
    ParticleTables& t = g_particleTables;
    // The quad loop is the outer one, so quad 0 takes its numbers for every listed table before
    // quad 1 draws any.
    for (int i = 0; i < kParticleQuads; ++i) {
        for (const StartRule& s : kStarts)
            t.start[s.table][i] = VectorOf(s.parts);
        for (const SpeedRule& s : kSpeeds)
            t.speed[s.table][i] = s.value();
        for (const DirRule& d : kDirs)
            t.dir[d.table][i] = d.unit ? UnitOf(d.parts) : VectorOf(d.parts);
    }
    const D3DVECTOR yAxis = {0, 1, 0};
    for (int i = 0; i < kParticleRingQuads; ++i)
        t.start[kRingStart.table][i] = VectorOf(kRingStart.parts);
    for (int i = 0; i < kParticleRingQuads; ++i) {
        t.speed[13][i] = kRingSpeed;
        // Each direction is turned afresh from the x axis, not from the previous one, so rounding
        // does not build up; i = 5 gives 72 degrees.
        D3DVECTOR d = {1, 0, 0};
        VecRotateAxis(&d, &yAxis, static_cast<float>(i) * kRingStepDegrees * kDegreesToRadians);
        t.dir[13][i] = d;
    }
    t.singleStart = {0, 0, 0};
    t.singleSpeed = 0;
    t.singleDir = {0, 0, 0};
}
