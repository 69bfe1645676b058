// The orders of a left release in the world: a building placed, or a click by the cursor action.
#pragma once

// The building being placed goes to the ground under (x, y) when it may stand there.
void PlaceBuildingAt(int x, int y);
// A click of the cursor action: a move to the ground under (x, y) in formation, or an attack,
// collect, rescue or enter order on the hover target, one message per selected object. With any
// other action, or without a selection or a target, nothing: the frame then selects.
void ClickOrder(int x, int y);
