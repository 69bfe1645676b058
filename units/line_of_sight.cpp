// Line of sight over the height cache, for the object pass and the units' sighting.
#include <cmath>

#include "units/player_game_obj.h"
#include "world/terrain.h"

namespace {

constexpr float kSightStep = 2.0f;
// No two points of the map lie this many steps apart; a walk toward a point far outside it (or
// a distance that is not a number) ends there as clear.
constexpr int kMaxSightSteps = 4096;

// The cached ground height under (x, z), or false for a point outside the table (which the
// walks count as clear).
bool CachedHeight(float x, float z, float* height) {
    if (!g_heightCache) return false;
    if (!(x >= 0.0f && x < kHeightCacheSize && z >= 0.0f && z < kHeightCacheSize)) return false;
    *height = g_heightCache[static_cast<int>(z) * kHeightCacheSize + static_cast<int>(x)];
    return true;
}

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The unit step from `from` toward `to`, two units long.
D3DVECTOR SightStep(const D3DVECTOR& from, const D3DVECTOR& to, float distance) {
    const float k = distance > 0.0f ? kSightStep / distance : 0.0f;
    return {(to.x - from.x) * k, (to.y - from.y) * k, (to.z - from.z) * k};
}

// Walks from `from` toward `to` in steps of two units until the walked length reaches `length`
// (exceeds it when `strict`); 0 at the first step where `blocks`(ground height, line height)
// says the ground is in the way, else 1.
template <typename F>
int Walk(const D3DVECTOR& from, const D3DVECTOR& to, float distance, float length, bool strict, F&& blocks) {
    const D3DVECTOR step = SightStep(from, to, distance);
    D3DVECTOR p = from;
    float walked = 0.0f;
    for (int i = 0; i < kMaxSightSteps; ++i) {
        p.x += step.x;
        p.y += step.y;
        p.z += step.z;
        float h;
        if (CachedHeight(p.x, p.z, &h) && blocks(h, p.y)) return 0;
        walked += kSightStep;
        if (strict ? walked > length : walked >= length) return 1;
    }
    return 1;
}

}  // namespace

int LineOfSight(const D3DVECTOR& from, const D3DVECTOR& to) {
    if (!(from.x >= 0.0f && from.x < kHeightCacheSize && from.z >= 0.0f && from.z < kHeightCacheSize)) return 0;
    const float distance = Distance(from, to);
    const float length = distance - kSightStep;
    if (length <= 0.0f) return 1;
    return Walk(from, to, distance, length, false, [](float h, float y) { return h > y; });
}

int QPlayerGameObj::CanSee(QGameObj* other, int checkVision) {
    if (!other) return 0;
    const float radius = def ? def->radius : 0.0f;
    const float d = Distance(vCentre, other->vCentre) - radius;
    if (checkVision && !(static_cast<float>(vision) >= d)) return 0;
    if (d < 0.0f) return 1;
    return Walk(vCentre, other->vCentre, d + radius, d, true, [](float h, float y) { return h >= y; });
}
