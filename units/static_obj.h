// Statics: the placed objects of the scenery (trees, rocks, ruins, resources), made in the static
// pool of g_procMan from definitions of archive kind 14.
#pragma once

#include "objects/game_obj.h"
#include "objects/menu_def.h"

class QStatic : public QGameObj {
public:
    // Sets the object up from its static type (archive kind 14); 1, or 0 on failure.
    int InitFromType(QMenu* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
