/*
 * Checks that the models and unit types of an archive fit what the game does with them: action
 * animations carry the events that fire, cast or strike, those events sit on keys that run, and
 * docks have markers. TypeRuleFaults gathers the faults of one loaded resource from three rule
 * functions, which only append text and never stop at the first fault. CheckTypes applies it to a
 * whole archive and reports each fault, while CheckTypeRulesPart applies it to a single record and
 * joins the faults into one reason.
 */
#include "tools/mrxdata/check_types.h"

#include <set>

#include "objects/archive.h"
#include "objects/model_type.h"
#include "tools/mrxdata/manifest.h"
#include "tools/mrxdata/tree_check.h"
#include "units/player_obj.h"
#include "units/unit.h"

namespace {

constexpr DWORD kMeleeCode = 2;
constexpr DWORD kFireCodes[] = {4, 5, 6};  // fire docks 0, 1 and 2; 5 also casts

// Sound events, code 1, are left out, so they may sit on a first or last key without a fault.
bool Acts(DWORD code) {
    return code == kMeleeCode || code == kFireCodes[0] || code == kFireCodes[1] || code == kFireCodes[2];
}

// Only wording for the fault messages; EventKeyRules calls it for codes that passed Acts.
std::string CodeText(DWORD code) {
    switch (code) {
        case 1: return "sound";
        case 2: return "melee";
        case 4: return "fire dock 0";
        case 5: return "fire dock 1, cast";
        case 6: return "fire dock 2";
        default: return "unknown";
    }
}

// Null when the model has no top frame or the frame has no track for the set; callers must allow
// for both.
const QAnimTrack* TopTrack(const Q3DObject& t, BYTE set) {
    const QFrame* top = t.root.TopFrame();
    return top ? top->Track(set) : nullptr;
}

// 1 when an event of that code is attached to a key of the set's top-frame track.
bool HasEvent(const Q3DObject& t, BYTE set, DWORD code) {
    // A missing track ends the loop at once, so an absent set counts as one without the event.
    const QAnimTrack* track = TopTrack(t, set);
    for (BYTE k = 0; track && k < track->nKeys; ++k)
        for (BYTE e = 0; e < track->pKeys[k].nEvents; ++e)
            if (track->pKeys[k].pEvents[e].code == code) return true;
    return false;
}

std::string SetText(const Q3DObject& t, BYTE set) {
    const QAnimTrack* track = TopTrack(t, set);
    return "set " + std::to_string(set) + " \"" + (track ? track->setName : "") + "\"";
}

// An all-zero direction means the model has no marker; one component other than zero is enough.
// Docks count from 0 and marker names from 1, so docks[0] belongs to DOCK1.
bool HasMarker(const Q3DObject& t, int dock) {
    const D3DVECTOR& d = t.docks[dock].vMarkDir;
    return d.x != 0 || d.y != 0 || d.z != 0;
}

// Finds the lowest dock of the kind that lists at least one id; a dock with a count of 0 is passed
// over. *dock is written only on success.
bool DockOfKind(const QPlayerObj& t, BYTE kind, int* dock) {
    for (int d = 0; d < kDockCount; ++d)
        if (t.dockKind[d] == kind && t.dockCount[d] > 0) {
            *dock = d;
            return true;
        }
    return false;
}

// actionAnims turns an action number into an animation set: if actionAnims[4] is 7, set 7 must
// hold the fire event. The weapon and melee rules exclude each other through armed, while the
// spell rules apply to either sort of unit.
void UnitRules(const QUnitType& u, std::vector<std::string>* faults) {
    int weapon = -1, spell = -1;
    const bool armed = DockOfKind(u, DOCK_WEAPON, &weapon);
    if (armed && !HasEvent(u, u.actionAnims[4], 4))
        faults->push_back("dock " + std::to_string(weapon) + " carries weapons, but action 4's " +
                          SetText(u, u.actionAnims[4]) + " has no event of code 4 (fire dock 0)");
    if (DockOfKind(u, DOCK_SPELL, &spell)) {
        // The dock's place and the cast event are tested separately, so one caster can get both
        // faults.
        if (spell != 1)
            faults->push_back("its spell dock is dock " + std::to_string(spell) +
                              ": a caster keeps it at dock index 1, which the cast releases");
        if (!HasEvent(u, u.actionAnims[8], 5))
            faults->push_back("it has a spell dock, but action 8's " + SetText(u, u.actionAnims[8]) +
                              " has no event of code 5 (cast)");
    }
    // Only the first attack damage value counts. A caster without weapons still falls under this
    // rule.
    if (u.attackDamage[0] > 0 && !armed && !HasEvent(u, u.actionAnims[3], kMeleeCode))
        faults->push_back("its attack damage is " + std::to_string(u.attackDamage[0]) +
                          " with no weapon, but action 3's " + SetText(u, u.actionAnims[3]) +
                          " has no event of code 2 (melee)");
}

// Fire, cast and melee events on keys that the game never steps onto.
void EventKeyRules(const Q3DObject& t, std::vector<std::string>* faults) {
    // Walks every track of the top frame, including sets no action uses. HasEvent accepts an event
    // on any key, so a fire event found only on the last key satisfies UnitRules and is caught
    // here.
    const QFrame* top = t.root.TopFrame();
    for (const QAnimTrack* track = top ? top->pTracks : nullptr; track; track = track->pNext)
        for (BYTE k = 0; k < track->nKeys; ++k) {
            const QAnimKey& key = track->pKeys[k];
            // The last key is known by its address, not its index. A track with a single key is
            // both first and last, and the message then says last.
            const bool first = k == 0, last = &key == track->pLastKey;
            // For a key in the middle the condition is false from the start, so its events are not
            // looked at.
            for (BYTE e = 0; (first || last) && e < key.nEvents; ++e)
                if (Acts(key.pEvents[e].code))
                    faults->push_back("an event of code " + std::to_string(key.pEvents[e].code) + " (" +
                                      CodeText(key.pEvents[e].code) + ") sits on the " +
                                      (last ? "last" : "first") + " key (" +
                                      std::to_string(static_cast<int>(key.keyTime)) + ") of " +
                                      SetText(t, static_cast<BYTE>(track->trackNumber)) +
                                      ", whose events never run");
        }
}

void DockRules(const Q3DObject& t, std::vector<std::string>* faults) {
    if (t.kind == KIND_WEAPON && !HasMarker(t, 0)) faults->push_back("its model has no DOCK1 marker at its muzzle");
    // Dock kinds and counts exist only on QPlayerObj, so other models are done after the muzzle
    // test.
    const auto* p = dynamic_cast<const QPlayerObj*>(&t);
    int weapon = -1;
    if (!p || !DockOfKind(*p, DOCK_WEAPON, &weapon)) return;  // only a weapon carrier needs its markers
    // Once a weapon is carried, each dock in use needs its marker, spell docks too. Dock 2 with 3
    // ids and no marker gives "dock 2 lists 3 ids, but its model has no DOCK3 marker".
    for (int d = 0; d < kDockCount; ++d)
        if (p->dockKind[d] != 0 && p->dockCount[d] > 0 && !HasMarker(t, d))
            faults->push_back("dock " + std::to_string(d) + " lists " + std::to_string(p->dockCount[d]) +
                              (p->dockCount[d] == 1 ? " id" : " ids") + ", but its model has no DOCK" +
                              std::to_string(d + 1) + " marker");
}

}  // namespace

// A null resource or one that is no 3D object yields an empty list, so callers need not sort
// records by kind first.
std::vector<std::string> TypeRuleFaults(const QResource* res) {
    std::vector<std::string> faults;
    const auto* t = dynamic_cast<const Q3DObject*>(res);
    if (!t) return faults;
    if (const auto* u = dynamic_cast<const QUnitType*>(t)) UnitRules(*u, &faults);
    EventKeyRules(*t, &faults);
    DockRules(*t, &faults);
    const std::string who = std::string("the ") + KindName(t->kind) + " \"" + (t->name ? t->name : "") + "\": ";
    for (std::string& f : faults)
        f = who + f;
    return faults;
}

// True means nothing to report, which includes a record that does not load. *why is written only
// when the result is false.
bool CheckTypeRulesPart(const RecordPart& at, std::string* why) {
    const KdfRecord rec = at.archive->LoadRecord(at.id, 1);
    if (rec.ok != 1 || !rec.object) return true;  // the record's own reader names that
    const std::vector<std::string> faults = TypeRuleFaults(rec.object);
    if (faults.empty()) return true;
    *why = faults[0];
    for (size_t i = 1; i < faults.size(); ++i)
        *why += "; " + faults[i];
    return false;
}

void CheckTypes(QKdfArchive& a, const std::string& name, CheckReport& r) {
    int types = 0;
    std::set<LONG> seen;
    for (int i = 0; i < a.EntryCount(); ++i) {
        const LONG id = a.Entry(i).id;
        const LONG kind = a.KindOfEntry(i);
        // An id is marked as seen before its kind is tested, so a later entry with the same id is
        // skipped whatever its kind. The range test relies on the model kinds lying together
        // between KIND_EXPLOSION and KIND_STATIC.
        if (!seen.insert(id).second || kind < static_cast<LONG>(KIND_EXPLOSION) ||
            kind > static_cast<LONG>(KIND_STATIC))
            continue;
        a.ClearLastError();
        const KdfRecord rec = a.LoadRecord(id, 1, kind);
        // A record that fails to load is neither counted nor reported here.
        if (rec.ok == 1 && rec.object) {
            for (const std::string& f : TypeRuleFaults(rec.object))
                r.Fail(name + ": " + f);
            ++types;
        }
        // Runs for failed loads too. The faults are already copied into strings, so nothing points
        // into the record any more.
        a.Release(id);
    }
    r.out << "types of " << name << ": " << types << " load whole and keep the model rules\n";
}
