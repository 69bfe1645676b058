// The drawing of the scene's objects: the depth-sorted draw list of buildings, statics and units
// with their light spots, the bounded effect lists, the projectiles and debris, the ghost of a
// building being placed, the explosions and the blended effects.
#pragma once

#include "host/api.h"

// The side colour (selection circles, tinted projectiles and explosions) and the glow colour of
// an owner or colour index; an index above 5 takes entry 5.
D3DVECTOR SideColour(int index);
D3DVECTOR GlowColour(int index);

// Empties and refills the draw list and the effect lists, queueing the light spots.
void BuildDrawLists();
// Transforms the draw list and sorts it by depth into g_drawObjs and g_drawScreen; nothing when
// the list is empty.
void SortDrawList();
// Draws the sorted list farthest first, then the spells; nothing when the list is empty.
void DrawSortedObjects();
// The listed projectiles, then the listed debris.
void DrawProjectilesAndDebris();
// The building being placed, at the ground under the cursor, tinted by whether it may stand
// there.
void DrawPlacementGhost(int x, int y);
// The listed explosions.
void DrawExplosions();
// The DA objects (farthest first), the particle systems and the emitters, between the blending
// states and their restoration.
void DrawBlendedEffects();
