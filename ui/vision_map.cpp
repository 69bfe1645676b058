#include "ui/vision_map.h"

BYTE* g_visionCopy = nullptr;
