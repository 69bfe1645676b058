#include "host/raster/viewport.h"

namespace host::raster {

ScreenMapping MappingOf(const Viewport& vp) {
    ScreenMapping m;
    const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
    m.scaleX = w / vp.clipWidth;
    m.offsetX = static_cast<float>(vp.x) - vp.clipX * m.scaleX;
    m.scaleY = -h / vp.clipHeight;
    m.offsetY = static_cast<float>(vp.y) + vp.clipY * (h / vp.clipHeight);
    const float depth = vp.maxZ - vp.minZ;
    m.scaleZ = depth != 0.0f ? 1.0f / depth : 1.0f;
    m.offsetZ = -vp.minZ * m.scaleZ;
    return m;
}

}  // namespace host::raster
