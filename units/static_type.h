// QStaticType: the definition of the statics, archive kind 14: trees, rocks, ruins and the
// resource sources that buildings mine. Its cost vector is what a resource source holds.
//
// Record, after the model-type part: u32 flags; the names of the animation sets of actions 0, 1
// and 2.
#pragma once

#include "objects/model_type.h"

class QStaticType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_STATIC;

    // Logs "Release STATIC : <name>", then releases the model-type part.
    void Release() override;
    int Init() override;
    int Load(KdfRecord& rec) override;

    DWORD staticFlags = 0;  // copied into each static
};
