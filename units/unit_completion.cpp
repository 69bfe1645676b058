// The work that ends a unit's order once it has arrived: entering, capturing, collecting and
// rescuing, the building site, the spell cast and the teleport.
//
// These forms let the update go on (0); the teleport, entering and capturing, which the movement
// step reaches on a ring or contour cell, trace their calls. The work joins them later here.
#include "objects/obj_handle.h"
#include "units/building.h"
#include "units/unit.h"

int QUnit::StepEnter() {
    return 0;
}

int QUnit::StepCapture() {
    return 0;
}

int QUnit::StepCollect() {
    return 0;
}

int QUnit::StepRescue() {
    return 0;
}

int QUnit::StepSite() {
    return 0;
}

int QUnit::StepCast() {
    return 0;
}

int QUnit::StepTeleport(float trigger) {
    Trace("StepTeleport(%u, %g)", poolIndex, trigger);
    return 0;
}

int QUnit::EnterBuilding(QBuilding* b) {
    Trace("EnterBuilding(%u, %u)", poolIndex, b ? b->poolIndex : kNoPoolIndex);
    return 0;
}

int QUnit::CaptureBuilding(QBuilding* b) {
    Trace("CaptureBuilding(%u, %u)", poolIndex, b ? b->poolIndex : kNoPoolIndex);
    return 0;
}
