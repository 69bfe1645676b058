// Statics: the placed objects of the scenery (trees, rocks, ruins, resources), made in the static
// pool of g_procMan from definitions of archive kind 14. A static plays its idle animation, gives
// up its resources to mining buildings, vanishes when a resource source is exhausted, and bursts
// into particles and debris when its hit points fall below 0.
#pragma once

#include "objects/game_obj.h"
#include "units/static_type.h"

class QStatic : public QGameObj {
public:
    // Sets the object up from its static type: the type's flags copied, the animation of action 0
    // running, the type's five costs as what is left to mine; 1, or 0 when the game object's Init
    // fails.
    int InitFromType(QStaticType* def);
    // Releases what the game object holds, then returns the slot to the pool (which unmarks the
    // occupancy and takes the static off the cell grid).
    void Release(int killed) override;
    // One frame: targetable or not, exhaustion, the animation, and the burst once destroyed. A
    // static released here is not touched again.
    void Update() override;
    // Poses the nodes and draws, marked spot-lit while a light spot reaches it.
    void Render() override;

    // The level file's record: the game object's, then the flags copy and the five amounts (24
    // bytes). Saving a level start first gives the amounts back their full values; loading marks
    // the footprint.
    int SaveRaw(host::FILE* f) override;
    int LoadRaw(host::FILE* f) override;
    // The game object's named fields and an empty section of the static's own.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    // 1 for a resource source of whose definition's resources nothing is left.
    int IsExhausted() const;
    // The amounts back at the definition's costs.
    void RefillAmounts();

    QStaticType* type = nullptr;
    LONG amounts[5] = {};  // the resources left in a resource source, in resource order
    DWORD staticFlags = 0;  // copy of the type's flags

private:
    // The particle pairs when in view, the debris, then the release.
    void Destroy();
};
