// "mrxdata type": a unit or building type of an archive, loaded with the game's own reader, with
// its player-object part and its resolved clone and build lists; a unit type also with its two
// templates, the set each action was bound to, the random variants and the events attached to
// each action's set (read back from the loaded model); a building type with its
// flags, what it mines, its production and research lists, the set of each of its four actions
// and how many of its smoke points lie off the origin; a static type with its flags, whether it
// is a resource source, its five costs, its radii and the set each of its actions was bound to;
// a TI type with its flags and every field, marking the three that act. A spell type is shown
// with its flags and every field of its part in record order, each id with the name of its record.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "objects/archive.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/named_lookup.h"
#include "tools/mrxdata/reader_checks.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_type.h"
#include "units/ti.h"
#include "units/unit.h"

namespace {

// The count is printed even when the pointer is null, which only leaves out the values: the ids 4
// and 7 give "2 ids: 4, 7", and an empty list gives "0 ids".
std::string Ids(LONG n, const DWORD* ids) {
    std::ostringstream s;
    s << n << (n == 1 ? " id" : " ids");
    for (LONG i = 0; ids && i < n; ++i)
        s << (i ? ", " : ": ") << ids[i];
    return s.str();
}

// The same form as Ids, for lists of resolved types. An entry that is null or has no name shows as
// an empty pair of quotes, so the positions still match the count.
template <typename T>
std::string Types(LONG n, T* const* types) {
    std::ostringstream s;
    s << n << (n == 1 ? " type" : " types");
    for (LONG i = 0; types && i < n; ++i)
        s << (i ? ", " : ": ") << '"' << (types[i] && types[i]->name ? types[i]->name : "") << '"';
    return s.str();
}

// The part that units and buildings share, printed before the part of the concrete type. Every
// kind but KIND_UNIT is labelled a building here, so a further player-object kind would need its
// own label.
void ShowType(const QPlayerObj& t, std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "%s \"%s\" (id %d)", t.kind == KIND_UNIT ? "unit" : "building",
                  t.name ? t.name : "", static_cast<int>(t.id));
    out << line << "\n";
    std::snprintf(line, sizeof line, "poFlags 0x%08X", static_cast<unsigned>(t.poFlags));
    out << line << "\n";
    out << "attackDamage " << t.attackDamage[0] << " " << t.attackDamage[1] << "\n";
    out << "attackRange " << t.attackRange[0] << " " << t.attackRange[1] << "\n";
    out << "attackVar " << t.attackVar[0] << " " << t.attackVar[1] << "\n";
    for (int d = 0; d < kDockCount; ++d)
        out << "dock " << d << ": kind " << static_cast<int>(t.dockKind[d]) << ", "
            << Ids(t.dockCount[d], t.dockIds[d]) << "\n";
    out << "list A: " << Ids(t.nListA, t.listA) << "\n";
    out << "build ids: " << Ids(t.nBuildIds, t.buildIds) << "\n";
    out << "clone ids: " << Ids(t.nCloneIds, t.cloneIds) << "\n";
    out << "list D: " << Ids(t.nListD, t.listD) << "\n";
    out << "clone list: " << Types(t.nCloneList, t.cloneList) << "\n";
    out << "build list: " << Types(t.nBuildList, t.buildList) << "\n";
}

// The name of the model's animation set of that id ("" when the model has none).
std::string SetName(const Q3DObject& t, BYTE id) {
    // The sets are the tracks of the top frame, searched in list order, and the first with this
    // number wins. A model without a top frame gives the same empty name as an unknown id.
    const QFrame* top = t.root.TopFrame();
    for (const QAnimTrack* s = top ? top->pTracks : nullptr; s; s = s->pNext)
        if (s->trackNumber == id) return s->setName;
    return "";
}

// Number and name together, such as set 3 "walk". Empty quotes mean that SetName found no track of
// that number, or one without a name.
std::string Set(const Q3DObject& t, BYTE id) {
    return "set " + std::to_string(id) + " \"" + SetName(t, id) + "\"";
}

// What an animation event does, as the game's event handler reads its code.
std::string EventText(const AnimEventRecord& e) {
    // Only code 1 uses the parameter, as the sound's number. Code 3 has no case and reads "no
    // action" like any other unlisted code.
    switch (e.code) {
        case 1: return "sound " + std::to_string(e.param);
        case 2: return "melee";
        case 4: return "fire dock 0";
        case 5: return "fire dock 1, cast";
        case 6: return "fire dock 2";
        default: return "no action";
    }
}

// The events attached to the keys of the set's top-frame track, as the loaded model holds them.
std::string SetEvents(const Q3DObject& t, BYTE id) {
    const QFrame* top = t.root.TopFrame();
    const QAnimTrack* track = top ? top->Track(id) : nullptr;
    std::ostringstream s;
    // Runs over the keys and then over the events of each key, so the text keeps the track's key
    // order. A missing top frame or track skips the loop and ends as "no events".
    for (BYTE k = 0; track && k < track->nKeys; ++k)
        for (BYTE e = 0; e < track->pKeys[k].nEvents; ++e) {
            const AnimEventRecord& ev = track->pKeys[k].pEvents[e];
            // tellp is 0 until something is written, so the first event gets no comma whichever
            // key it belongs to. The loop counters could not tell that, since the early keys may
            // have no events.
            s << (s.tellp() > 0 ? ", " : "") << "key " << static_cast<int>(track->pKeys[k].keyTime) << " code "
              << ev.code << " (" << EventText(ev) << ")";
        }
    return s.tellp() > 0 ? s.str() : "no events";
}

void ShowUnitPart(const QUnitType& t, std::ostream& out) {
    char line[64];
    std::snprintf(line, sizeof line, "uFlagsTemplate 0x%08X", static_cast<unsigned>(t.uFlagsTemplate));
    out << line << "\n";
    std::snprintf(line, sizeof line, "u2FlagsTemplate 0x%08X", static_cast<unsigned>(t.u2FlagsTemplate));
    out << line << "\n";
    for (int a = 0; a < kUnitActions; ++a)
        out << "action " << a << ": " << Set(t, t.actionAnims[a]) << "\n";
    for (int a = 0; a < kUnitActions; ++a) {
        // At most kVariantCount entries of variantSets are read, so a larger count in the type is
        // cut here. The number printed is the cut one, not the stored one.
        const int n = t.variantCounts[a] < kVariantCount ? t.variantCounts[a] : kVariantCount;
        out << "variants of action " << a << ": " << n;
        for (int i = 0; i < n; ++i)
            out << (i ? ", " : ": ") << Set(t, t.variantSets[a][i]);
        out << "\n";
    }
    for (int a = 0; a < kUnitActions; ++a)
        out << "action " << a << " " << SetName(t, t.actionAnims[a]) << ": " << SetEvents(t, t.actionAnims[a]) << "\n";
}

void ShowBuildingPart(const QBuildingType& t, std::ostream& out) {
    char line[64];
    std::snprintf(line, sizeof line, "bFlags 0x%08X", static_cast<unsigned>(t.bFlags));
    out << line << "\n";
    out << "gatherRange " << t.gatherRange << "\n";
    std::snprintf(line, sizeof line, "mineTime %g", static_cast<double>(t.mineTime));
    out << line << "\n";
    out << "mineAmount";
    for (LONG a : t.mineAmount)
        out << " " << a;
    out << "\n";
    out << "minedRes " << t.nMinedRes;
    // At most five entries are named, even if the stored count printed just before is larger. Each
    // entry is an index into kResourceNames.
    for (LONG i = 0; i < t.nMinedRes && i < 5; ++i)
        out << (i ? ", " : ": ") << kResourceNames[t.minedRes[i]];
    out << "\n";
    out << "production ids: " << Ids(t.nProdIds, t.prodIds) << "\n";
    out << "production list: " << Types(t.nProdList, t.prodList) << "\n";
    out << "research projectile ids: " << Ids(t.nResProjIds, t.resProjIds) << "\n";
    out << "research projectile list: " << Types(t.nResProjList, t.resProjList) << "\n";
    out << "research spell ids: " << Ids(t.nResSpellIds, t.resSpellIds) << "\n";
    out << "research spell list: " << Types(t.nResSpellList, t.resSpellList) << "\n";
    for (int a = 0; a < kBuildingActions; ++a)
        out << "action " << a << ": " << Set(t, t.actionAnims[a]) << "\n";
    // A point counts as soon as one coordinate differs from zero: (0, 0, 2) counts and (0, 0, 0)
    // does not. The comparison is exact, without a tolerance.
    const auto offOrigin = std::count_if(std::begin(t.smokePoints), std::end(t.smokePoints), [](const D3DVECTOR& p) {
        return p.x != 0.0f || p.y != 0.0f || p.z != 0.0f;
    });
    out << "smoke points off the origin: " << offOrigin << "\n";
}

// Takes the archive as well as the type, because the spell holds bare ids and NamedId looks them
// up there. The archive must therefore still be open when this runs.
void ShowSpellType(QKdfArchive& archive, const QSpellType& t, std::ostream& out) {
    char line[64];
    out << "spell \"" << (t.name ? t.name : "") << "\" (id " << t.id << ")\n";
    std::snprintf(line, sizeof line, "spellFlags 0x%08X", static_cast<unsigned>(t.spellFlags));
    out << line << "\n";
    // Two line printers keep ids apart from plain values: an id goes through NamedId, while a
    // value is written as it is.
    const auto id = [&](const char* field, DWORD v) { out << field << " " << NamedId(archive, v) << "\n"; };
    const auto num = [&](const char* field, auto v) { out << field << " " << v << "\n"; };
    id("carrierId", t.carrierId);
    num("aimHeight", t.aimHeight);
    num("splSpeedAir", t.splSpeedAir);
    num("splSpeedLand", t.splSpeedLand);
    num("splSpeedLiquid", t.splSpeedLiquid);
    num("splArmour", t.splArmour);
    out << "attackRange " << t.attackRange[0] << " " << t.attackRange[1] << "\n";
    out << "attackDamage " << t.attackDamage[0] << " " << t.attackDamage[1] << "\n";
    out << "attackVar " << t.attackVar[0] << " " << t.attackVar[1] << "\n";
    num("splEndurance", t.splEndurance);
    num("splHitPoints", t.splHitPoints);
    num("splLifetime", t.splLifetime);
    num("splStrength", t.splStrength);
    num("splVision", t.splVision);
    num("splWeight", t.splWeight);
    num("range", t.range);
    num("castingTime", t.castingTime);
    num("cooldown", t.cooldown);
    num("nSummons", t.nSummons);
    // The field name is repeated on a line of its own for each summon, so with nSummons at 2 two
    // summonIds lines follow the count.
    for (DWORD i = 0; i < t.nSummons; ++i) id("summonIds", t.summonIds[i]);
    num("summonsPerId", t.summonsPerId);
    id("spareId", t.spareId);
    id("castEffectId", t.castEffectId);
    id("castSoundId", t.castSoundId);
    id("explosionId", t.explosionId);
    id("applyEffectId", t.applyEffectId);
    id("applySoundId", t.applySoundId);
    id("transformUnit", t.transformUnit);
    id("secondProjectileId", t.secondProjectileId);
    num("spreadX", t.spreadX);
    num("reserved", t.reserved);
    num("spreadZ", t.spreadZ);
    num("period", t.period);
}

void ShowStaticType(const QStaticType& t, std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "static \"%s\" (id %d)", t.name ? t.name : "", static_cast<int>(t.id));
    out << line << "\n";
    std::snprintf(line, sizeof line, "staticFlags 0x%08X", static_cast<unsigned>(t.staticFlags));
    out << line << "\n";
    // This bit sits in the type's general flags, not in the staticFlags printed above.
    out << "resource source: " << ((t.flags & MENU_RESOURCE_SOURCE) ? "yes" : "no") << "\n";
    out << "costs:";
    for (int r = 0; r < 5; ++r)
        out << (r ? ", " : " ") << kResourceNames[r] << " " << t.cost[r];
    out << "\n";
    out << "radius " << t.radius << "\n";
    out << "occupancy radius " << t.occupancyRadius << "\n";
    for (int a = 0; a < 3; ++a) {
        // SetName gives an empty text when the model has no such set, and the action then shows as
        // "none". A set whose own name is empty reads the same.
        const std::string set = SetName(t, t.actionAnims[a]);
        out << "action " << a << ": " << (set.empty() ? std::string("none") : Set(t, t.actionAnims[a])) << "\n";
    }
}

// The remarks beginning with "acts" are fixed text, not derived from the record, so they have to
// be kept in step with the code that applies those fields.
void ShowTIType(const QTIType& t, std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "ti \"%s\" (id %d)", t.name ? t.name : "", static_cast<int>(t.id));
    out << line << "\n";
    std::snprintf(line, sizeof line, "tiFlags 0x%08X", static_cast<unsigned>(t.tiFlags));
    out << line << "\n";
    out << "tiSpeedAir " << t.tiSpeedAir << "\n";
    out << "tiSpeedLand " << t.tiSpeedLand << "\n";
    out << "tiSpeedLiquid " << t.tiSpeedLiquid << "\n";
    out << "tiArmour " << t.tiArmour << "\n";
    out << "tiAttackRange " << t.tiAttackRange[0] << " " << t.tiAttackRange[1] << "\n";
    out << "tiAttackDamage " << t.tiAttackDamage[0] << " " << t.tiAttackDamage[1] << "\n";
    out << "tiAttackVar " << t.tiAttackVar[0] << " " << t.tiAttackVar[1] << "\n";
    out << "tiEndurance " << t.tiEndurance << "\n";
    out << "tiHitPoints " << t.tiHitPoints << " (acts: added to the host's hit points every period)\n";
    out << "tiLifetime " << t.tiLifetime << "\n";
    out << "tiStrength " << t.tiStrength << "\n";
    out << "tiVision " << t.tiVision << " (acts: added to the host's vision every period)\n";
    out << "tiWeight " << t.tiWeight << "\n";
    out << "tiReserved " << t.tiReserved << "\n";
    out << "tiPeriod " << t.tiPeriod << " (acts: seconds between ticks)\n";
}

}  // namespace

int RunTypeCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    // Declared before the archive and so destroyed after it: the devices still stand while the
    // archive is torn down.
    ReaderDevices devices;  // the types' models load their textures
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata type: " << archive->LastError() << "\n";
        return 1;
    }
    // The kinds are tried in a fixed order, units first, and the first hit wins: a name that both
    // a unit and a static carry shows the unit.
    DWORD kind = KIND_UNIT;
    LONG id = archive->FindId(name.c_str(), kind);
    // The assignment inside the call keeps kind equal to the kind last tried, and a found id stops
    // further tries, so LoadRecord gets the kind that matched. Id 0 means not found.
    for (DWORD other : {KIND_BUILDING, KIND_SPELL, KIND_STATIC, KIND_TI})
        if (!id) id = archive->FindId(name.c_str(), kind = other);
    if (!id) {
        err << "mrxdata type: " << base << ": no unit, building, spell, static or TI type \"" << name << "\"\n";
        archive->Reset();
        return 1;
    }
    // Cleared first so that a step left by an earlier load cannot show up in this one's error. It
    // is an empty text rather than null because the error path reads its first character.
    g_tiLoadStep = "";
    const KdfRecord r = archive->LoadRecord(id, 1, static_cast<LONG>(kind));
    if (r.ok != 1 || !r.object) {
        err << "mrxdata type: " << base << ": the type \"" << name << "\" does not load";
        if (kind == KIND_TI && *g_tiLoadStep) err << " (the TI reader stops at the " << g_tiLoadStep << ")";
        err << "\n";
        g_tiLoadStep = "";
        archive->Reset();
        return 1;
    }
    // The casts pick by the object's real class. All printing is done before Reset, and r.object
    // is not used after it.
    if (const auto* spell = dynamic_cast<const QSpellType*>(r.object)) ShowSpellType(*archive, *spell, out);
    if (const auto* st = dynamic_cast<const QStaticType*>(r.object)) ShowStaticType(*st, out);
    if (const auto* ti = dynamic_cast<const QTIType*>(r.object)) ShowTIType(*ti, out);
    const auto* type = dynamic_cast<const QPlayerObj*>(r.object);
    // What has no player-object part has been printed in full by now, so it ends here with
    // success.
    if (!type) {
        archive->Reset();
        return 0;
    }
    ShowType(*type, out);
    if (const auto* unit = dynamic_cast<const QUnitType*>(type)) ShowUnitPart(*unit, out);
    if (const auto* building = dynamic_cast<const QBuildingType*>(type)) ShowBuildingPart(*building, out);
    archive->Reset();
    return 0;
}
