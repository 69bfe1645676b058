// QPlayerObj: the definition part shared by unit and building types, the templates that every
// new owned object copies.
//
// This form holds what the game object reads: the poFlags template and the attack values. The
// record's fields after the model join it later in this file.
#pragma once

#include "objects/model_type.h"

class QPlayerObj : public Q3DObject {
public:
    DWORD poFlags = 0;  // template of the owned object's poFlags
    LONG attackDamage[2] = {};
    LONG attackRange[2] = {};
    LONG attackVar[2] = {};
};
