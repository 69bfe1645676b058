/*
 * Fills the archive's table of kind codes with one maker function for each definition class.
 * Registration hands over only the address of a Make instance; the object is built when that maker
 * is called, and comes back as a QResource pointer whatever its class. A new kind needs its class
 * header and a line in RegisterGameKinds.
 */
#include "objects/kinds.h"

#include <new>

#include "levels/level.h"
#include "objects/archive.h"
#include "platform/sound.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_type.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da.h"
#include "world/explosion.h"
#include "world/terrain.h"

namespace {

template <typename T>
QResource* Make() {
    // When memory runs out this gives null instead of throwing, so whoever calls a maker must
    // expect null.
    return new (std::nothrow) T;
}

}  // namespace

// Each definition class enters its kind here as it joins the game; until then records of the
// kind load as "no resource".
void RegisterGameKinds() {
    RegisterKdfKind(KIND_BITMAP, Make<QBitmap>);
    RegisterKdfKind(KIND_SOUND, Make<QSound>);
    RegisterKdfKind(KIND_CURSOR, Make<QCursor>);
    RegisterKdfKind(KIND_DA, Make<QDA>);
    RegisterKdfKind(KIND_EXPLOSION, Make<QExplosionType>);
    RegisterKdfKind(KIND_PROJECTILE, Make<QProjectileType>);
    RegisterKdfKind(KIND_WEAPON, Make<QWeaponType>);
    RegisterKdfKind(KIND_SPELL, Make<QSpellType>);
    RegisterKdfKind(KIND_TI, Make<QTIType>);
    RegisterKdfKind(KIND_UNIT, Make<QUnitType>);
    RegisterKdfKind(KIND_BUILDING, Make<QBuildingType>);
    RegisterKdfKind(KIND_STATIC, Make<QStaticType>);
    RegisterKdfKind(KIND_TERRAIN, Make<QTerrain>);
    RegisterKdfKind(KIND_LEVEL, Make<QLevel>);
    RegisterKdfKind(KIND_GAMEINFO, Make<QGameInfo>);
    RegisterKdfKind(KIND_BUTTON, Make<QButtonDef>);
}
