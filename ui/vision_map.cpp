/*
 * Defines the three shared map pointers, which start out null.
 */
#include "ui/vision_map.h"

BYTE* g_visionMap = nullptr;
BYTE* g_visionCopy = nullptr;
BYTE* g_exploredMap = nullptr;
