#include "world/water_mirror.h"

int WaterMirrorHeight(const D3DVECTOR&, float*) {
    return 0;
}
