// The owned objects' tests' world.
//
// PlayerSetup: the five players as game initialisation sets them up (types 1, 2, 2, 2, 3, index 0
// to 4, local player 0 and g_pCurPlayer at its record), g_pLevel at g_level with both side-rules
// records initialised, a flat height cache of 0 and the counter table; all released and freed
// again when it goes.
//
// OwnedWorld: PlayerSetup with an archive of unit, building, weapon, projectile, spell, TI and
// static types opened in g_kdf and the pools initialised on it. Every type's menu flags are 0 (no
// player may use it) and its object flags carry no side bit, so each test grants what it needs.
//
//     Harness h;                                  // first: the working folder
//     OwnedWorld w;                               // or OwnedWorld w(archive) with records added
//     QUnit* u = w.Unit(owned::kMurrox, {10, 0, 10}, 0);
#pragma once

#include "tests/fixtures/record_io.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "tests/fixtures/unit_actions.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"
#include "units/building.h"
#include "units/unit.h"

class QSpell;
class QStatic;
class QWeapon;

namespace owned {

constexpr LONG kChrome = 1;  // "DASysChrome", without frames
// A unit type: radius 1, centre height 1, vision 20, 100 hit points; its model "Body" with DOCK1
// to DOCK3 (docks 0 to 2) and the fixture's action sets. Dock 0 holds the weapon types GunA and GunB, dock 1 the spells Berserk
// and Glow, dock 2 the TI Gadget; it builds Mill; poFlags template 0x28, attack damage (2, 5),
// range (3, 6), variance (4, 7).
constexpr LONG kMurrox = 10;
// A building type: radius 3, its model with DOCK1 and DOCK2 (docks 0 and 1, no lists); it clones
// Murrox.
constexpr LONG kMill = 11;
// A unit type without docks (a model without markers, with the fixture's action sets): melee
// damage 1, radius 1, vision 20.
constexpr LONG kDemonDog = 12;
// Projectile types.
constexpr LONG kRedFireball = 20;
constexpr LONG kShell = 21;
constexpr LONG kSlug = 22;
// Spell types.
constexpr LONG kBerserk = 30;
constexpr LONG kGlow = 31;
// Weapon types of the fixture's weapon model (tests/fixtures/fixture_arms.h), whose dock holds
// the shell: GunA loads Shell, GunB Red Fireball and Slug (the lists of their records).
constexpr LONG kGunA = 40;
constexpr LONG kGunB = 41;
constexpr LONG kGadget = 50;  // a TI type
constexpr LONG kRock = 60;    // a static type

// The record of a model type of the kind: the menu part with the menu flags, the numbers, no
// model or the object file, for units and buildings the player-object part, for buildings an
// empty building part, and for units the unit part (by default naming the fixture's action sets, tests/fixtures/unit_actions.h).
ByteWriter TypeRecord(DWORD kind, const ModelTypeFields& t, const std::string& model = "",
                      const PlayerObjFields& p = {}, DWORD menuFlags = 0,
                      const UnitTypeFields& u = fixture::ActionNames());
// A building type's record: the menu part (its flags and the other fields given), the numbers,
// the model, the player-object part and the building part.
ByteWriter BuildingRecord(const ModelTypeFields& t, const std::string& model = "", const PlayerObjFields& p = {},
                          const BuildingTypeFields& b = {}, DWORD menuFlags = 0, const MenuFields& menu = {});
// The numbers of the world's units: radius 1, centre height 1, half extents (0.5, 1, 0.5),
// 100 hit points, vision 20, land speed 4.
ModelTypeFields UnitNumbers();
// An object file of one frame "Body" with a box and dock markers for docks 1 to `docks`; with
// `actions` the fixture's action sets too.
std::string BodyModel(int docks, bool actions = false);

// The texts of the log file's lines (without their date and time), and of the boxes the harness
// has shown.
std::vector<std::string> LogTexts(host::testkit::Harness& h);
std::vector<std::string> BoxTexts(host::testkit::Harness& h);

// The record helpers of the fixtures (tests/fixtures/record_io.h).
using ::F32At;
using ::ReadRecord;
using ::RecordBytes;
using ::U32At;
using ::U32Bytes;

}  // namespace owned

class PlayerSetup {
public:
    PlayerSetup();
    ~PlayerSetup();
    PlayerSetup(const PlayerSetup&) = delete;
    PlayerSetup& operator=(const PlayerSetup&) = delete;

    // Releases both side-rules records (once; before the archive's types go).
    void ReleaseRules();
    // A counter of pObjInfo.
    static WORD& Counter(LONG defId, int index);

    std::vector<float> heights;
    std::vector<WORD> counters;

private:
    bool rulesReleased_ = false;
};

class OwnedWorld : public PlayerSetup {
public:
    explicit OwnedWorld(const KdfWriter& archive = Archive());
    ~OwnedWorld();

    static KdfWriter Archive();

    // A new unit or building of the type for the player at the point, placed in the cell grid;
    // a unit with fromSave 1 as the level file makes it (no default dock items).
    QUnit* Unit(LONG defId, const D3DVECTOR& at, int player, DWORD fromSave = 0);
    QBuilding* Building(LONG defId, const D3DVECTOR& at, int player);
    // A static of the type for the nobody player at the point, in the cell grid.
    QStatic* Static(LONG defId, const D3DVECTOR& at);
    QSpell* Spell(LONG defId, int player);
    QWeapon* Weapon(LONG defId, int player);
    // The type of an id, loaded.
    template <typename T>
    static T* Def(LONG id) {
        return dynamic_cast<T*>(g_kdf.LoadObject(id, 1));
    }
    // Gives the weapon type another projectile list.
    static void SetProjectiles(LONG weaponId, std::initializer_list<DWORD> ids);

    bool ok = false;
};
