// Statics: the placed objects of the scenery (trees, rocks, ruins, resources), made in the static
// pool of g_procMan from definitions of archive kind 14.
#pragma once

#include "objects/game_obj.h"
#include "units/static_type.h"

class QStatic : public QGameObj {
public:
    // Sets the object up from its static type, holding the type's five costs as what is left to
    // mine; 1, or 0 on failure.
    int InitFromType(QStaticType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
    // Poses the nodes and draws, marked spot-lit while a light spot reaches it.
    void Render() override;

    LONG amounts[5] = {};  // the resources left in a resource source, in resource order
};
