// Line of sight over the terrain, for the object pass and the units' sighting: walks in fixed
// steps from one point toward another, blocked where the ground reaches the walk's height.
//
// Every walk takes at most kMaxSightSteps steps and one that has not ended by then sees nothing:
// a distance that is not a number never ends, and one far off the map would cost millions of
// steps (once the single-precision sum of the steps stops growing, it never ends either). No two
// points of the map lie that far apart, so no walk between them changes.
#include <cmath>

#include "units/player_game_obj.h"
#include "world/terrain.h"

namespace {

constexpr float kSightStep = 2.0f;
constexpr float kPointStep = 1.0f;
constexpr int kMaxSightSteps = 1024;

// The terrain's height under the point, or false where it has none (or there is no terrain).
bool TerrainHeight(const D3DVECTOR& p, float* height) {
    return g_pTerrain && g_pTerrain->GetHeight(p, height, nullptr, 0, nullptr) == 1;
}

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The step of that length from `from` toward `to`, whose distance is given.
D3DVECTOR StepToward(const D3DVECTOR& from, const D3DVECTOR& to, float distance, float length) {
    const float k = distance > 0.0f ? length / distance : 0.0f;
    return {(to.x - from.x) * k, (to.y - from.y) * k, (to.z - from.z) * k};
}

// The walk from `from` toward `to`: after each step `blocked` looks at the new point, then the
// walked length grows by the step and `arrived` compares it with the distance. 1 when it
// arrives, 0 when blocked or when it never ends.
template <typename Blocked, typename Arrived>
int Walk(const D3DVECTOR& from, const D3DVECTOR& to, float stepLength, Blocked blocked, Arrived arrived) {
    const D3DVECTOR step = StepToward(from, to, Distance(from, to), stepLength);
    D3DVECTOR p = from;
    float walked = 0.0f;
    for (int i = 0; i < kMaxSightSteps; ++i) {
        p.x += step.x;
        p.y += step.y;
        p.z += step.z;
        if (blocked(p)) return 0;
        walked += stepLength;
        if (arrived(walked)) return 1;
    }
    return 0;
}

}  // namespace

bool CachedHeight(float x, float z, float* height) {
    if (!g_heightCache) return false;
    if (!(x >= 0.0f && x < kHeightCacheSize && z >= 0.0f && z < kHeightCacheSize)) return false;
    *height = g_heightCache[static_cast<int>(z) * kHeightCacheSize + static_cast<int>(x)];
    return true;
}

int LineOfSight(const D3DVECTOR& from, const D3DVECTOR& to) {
    if (!(from.x >= 0.0f && from.x < kHeightCacheSize && from.z >= 0.0f && from.z < kHeightCacheSize)) return 0;
    const float length = Distance(from, to) - kSightStep;
    if (length <= 0.0f) return 1;
    return Walk(
        from, to, kSightStep,
        [](const D3DVECTOR& p) {
            float h;
            return CachedHeight(p.x, p.z, &h) && h > p.y;
        },
        [length](float walked) { return walked >= length; });
}

int QPlayerGameObj::CanSee(QGameObj* other, int checkVision) {
    if (!other) return 0;
    const float d = Distance(vCentre, other->vCentre) - (def ? def->radius : 0.0f);
    if (checkVision && !(static_cast<float>(vision) >= d)) return 0;
    if (d < 0.0f) return 1;
    return Walk(
        vCentre, other->vCentre, kSightStep,
        [](const D3DVECTOR& p) {
            float h;
            return CachedHeight(p.x, p.z, &h) && h >= p.y;
        },
        [d](float walked) { return walked > d; });
}

int QPlayerGameObj::CanSeePoint(const D3DVECTOR& point) {
    const D3DVECTOR eye = {vCentre.x, vCentre.y + (def ? def->radius : 0.0f), vCentre.z};
    const float d = Distance(point, eye);
    return Walk(
        point, eye, kPointStep,
        [](const D3DVECTOR& p) {
            float h;
            return TerrainHeight(p, &h) && h >= p.y;
        },
        [d](float walked) { return walked > d; });
}
