// The unit's combat: the target it gives up, the weapons of its frame and the decision after an
// animation whether to attack or chase.
//
// These forms do nothing yet; combat joins them later here.
#include "units/unit.h"

void QUnit::DropInvalidTarget() {}

void QUnit::CombatStep() {}

void QUnit::AttackOrChase() {}
