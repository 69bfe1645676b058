// TIs: the TI type (archive kind 10) and the TI, made in the TI pool of g_procMan.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QTIType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_TI;
};

class QTI : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QTIType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
