// A terrain's land drawn as a shaded relief map, the art of a campaign chart: the ground tinted
// by its height in the inks of an old map, lit from the north-west, with contour lines, and the
// water below the terrain's water plane in blue.
#pragma once

#include <vector>

#include "tools/mrxdata/terrain_desc.h"
#include "tools/writers/images.h"

// Lays the relief over `pixels`, `width` x `height` colours row by row that hold what lies under
// it: the terrain's whole extent is stretched over them, row 0 at z = 0.
void DrawRelief(const TerrainHeights& land, int width, int height, std::vector<Rgb>* pixels);
