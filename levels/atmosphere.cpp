#include "levels/atmosphere.h"

#include <cstring>

DWORD g_atmosphere[kAtmosphereWords];

float AtmosphereFloat(int word) {
    float v;
    std::memcpy(&v, &g_atmosphere[word], sizeof v);
    return v;
}
