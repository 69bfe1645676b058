/*
 * Keeps the table of archive ids that are spoken for and judges whether a resource may take one.
 * MakeTable fills it once, on the first lookup; FindReservedId searches it by id, and
 * CheckReservedId compares the row with the kind and name asked for and words the refusal. A row
 * with a null name holds its id empty: no resource passes, whatever its kind or name.
 */
#include "tools/mrxdata/manifest_reserved.h"

#include <vector>

#include "objects/resource.h"
#include "tools/mrxdata/manifest.h"

namespace {

// The rows point to these texts as their role, and CheckReservedId prints the role in brackets
// after the reservation.
const char* const kTitle = "the title battle";
const char* const kClone = "the computer's clone table";
const char* const kBase = "the computer's base reserve";
const char* const kWorker = "the worker's build list";
const char* const kPeriod = "the unit controllers' periods";
const char* const kFriendly = "the casters' friendly spells";
const char* const kHostile = "the casters' hostile spells";
const char* const kArea = "the casters' area spells";
const char* const kStats = "the statistics screen";

// An id should stand in a single row, since the search stops at the first match and a second row
// would have no effect.
std::vector<ReservedId> MakeTable() {
    std::vector<ReservedId> t = {
        {505, KIND_UNIT, "Constructor", kBase},
        {463, KIND_UNIT, "Mutant", kTitle},
        {633, KIND_UNIT, "Murrox", kClone},
        {605, KIND_UNIT, "Demon Dog", kTitle},
        {693, KIND_UNIT, "War Hawg", kTitle},
        {454, KIND_UNIT, "Drakkan Bat", kTitle},
        {689, KIND_UNIT, "Wizard", kClone},
        {690, KIND_UNIT, "Warlock", kClone},
        {1078, KIND_UNIT, "Mutant Veteran", kTitle},
        {731, KIND_UNIT, "Dire Dog", kTitle},
        {1095, KIND_UNIT, "Siege Hawg", kTitle},
        {668, KIND_BUILDING, "Cloning Plant", kBase},
        {667, KIND_BUILDING, "Mine", kBase},
        {669, KIND_BUILDING, "Sawmill", kBase},
        {1349, KIND_BUILDING, "Packing Plant", kBase},
        {671, KIND_BUILDING, "Mill", kWorker},
        {510, KIND_BUILDING, "Satcom", kWorker},
        {504, KIND_BUILDING, "Weapons Factory", kWorker},
        {499, KIND_BUILDING, "Guard Tower", kWorker},
        {1000, KIND_BUILDING, "Laser Factory", kWorker},
        {691, KIND_SPELL, "Protection", kFriendly},
        {1093, KIND_SPELL, "Freeze", kHostile},
        {1160, KIND_SPELL, "Brimstone", kArea},
        {1362, KIND_BUILDING, nullptr, kClone},
        {1183, KIND_UNIT, nullptr, kClone},
    };
    for (int32_t id : {1554, 1563, 1354, 1363, 815})
        t.push_back({id, KIND_UNIT, nullptr, kClone});
    for (int32_t id : {1082, 1243})
        t.push_back({id, KIND_UNIT, nullptr, kPeriod});
    for (int32_t id : {1233, 1235, 617, 687, 1182, 1231, 1181, 1290})
        t.push_back({id, KIND_SPELL, nullptr, kFriendly});
    for (int32_t id : {1232, 1184, 1357, 1646})
        t.push_back({id, KIND_SPELL, nullptr, kHostile});
    for (int32_t id : {707, 1237, 1234, 717})
        t.push_back({id, KIND_SPELL, nullptr, kArea});
    for (int32_t id : {1153, 1454, 1241, 1460, 716, 1455, 1295, 1456, 1459})
        t.push_back({id, KIND_UNIT, nullptr, kStats});
    for (int32_t id : {1257, 833, 1099, 999, 1289, 1260, 1202, 968, 1355, 1296, 1353, 1001, 1352, 670, 1017,
                       730, 674, 722, 840, 842, 844, 843, 841, 845, 498, 1002, 1351, 682, 723, 998, 994, 680, 677})
        t.push_back({id, KIND_BUILDING, nullptr, kStats});
    return t;
}

}  // namespace

const ReservedId* FindReservedId(int32_t id) {
    // Built on the first call and then left unchanged to the program's end, so the row pointers
    // handed out stay valid.
    static const std::vector<ReservedId> table = MakeTable();
    for (const ReservedId& r : table)
        if (r.id == id) return &r;
    return nullptr;
}

bool CheckReservedId(uint32_t kind, const std::string& name, int32_t id, std::string* why) {
    const ReservedId* r = FindReservedId(id);
    // The null test comes before the comparison because a std::string cannot be compared with a
    // null pointer. Letter case counts: id 463 goes to the unit "Mutant" but not to "mutant".
    if (!r || (r->kind == kind && r->name && name == r->name)) return true;
    const std::string of = std::string(KindName(r->kind)) + (r->name ? " \"" + std::string(r->name) + "\"" : "");
    const std::string held = "the id " + std::to_string(id) + " is reserved for " +
                             (r->name ? "the " + of : "a " + of + " that the sample leaves absent") + " (" +
                             r->role + ")";
    // A wrong kind is told first, because another name would not help then. A unit "Ogre" asking
    // for 463 reaches the other branch and is told to take an id of its own.
    if (r->kind != kind) *why = held + ", not a " + KindName(kind);
    else *why = held + ": \"" + name + "\" takes an id of its own";
    return false;
}
