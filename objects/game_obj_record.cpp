// The records of a game object in the level file: the raw record (one field after the other)
// and the named fields, and the links that reading them restores.
#include <cstdio>
#include <vector>

#include "levels/save_file.h"
#include "objects/game_obj.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "units/spell.h"

namespace {

// The links of a record as they are stored: handles and the dock index.
struct RawLinks {
    ObjHandle owner, target, attacker;
    LONG dock = kNoDock;
    ObjHandle spells[kSpellSlots];
};

// The raw record's fields in their order, for either direction.
template <typename IO>
bool RawFields(QGameObj& o, RawLinks& l, IO& io) {
    // The order of this chain is the file format, and SaveRaw and LoadRaw share it, so a field
    // added or moved here changes both directions together and makes existing raw records
    // unreadable. The && stops at the first failed call; on a failed read the fields before it
    // have already been overwritten.
    bool ok = io.U32(o.oFlags) && io.U8(o.iPlayer) && io.U8(o.colour) && io.Vec(o.vPos) && io.Vec(o.vR) &&
              io.Vec(o.vF) && io.Vec(o.vU) && io.Mat(o.mWorld) && io.U32(o.spareWord2) &&
              io.U32(o.bAnimDone) && io.I32(o.hitpoints) && io.I32(o.maxHitPoints) && io.I32(o.armor) &&
              io.I32(o.maxArmor) && io.I32(o.weight) && io.I32(o.vision) && io.I32(o.endurance) &&
              io.I32(o.strength) && io.F32(o.lifetime) && io.F32(o.speed) && io.F32(o.speedAir) &&
              io.F32(o.speedLiquid) && io.F32(o.speedLand) && io.U32(o.shade) && io.U8(o.iCurrentAnim) &&
              io.U8(o.iAction) && io.U8(o.spareByte) && io.U32(o.animWord) && io.F32(o.animTime) &&
              io.F32(o.dtt) && io.F32(o.glowPhase) && io.I32(o.damageReduction) && io.Vec(o.vCentre) &&
              io.I32(o.airAttack) && io.I32(o.airDefend) && io.I32(o.grndAttack) && io.I32(o.importance) &&
              io.I32(o.spareRatings[0]) && io.I32(o.spareRatings[1]) && io.I32(o.spareRatings[2]) &&
              io.Vec(o.spareVector1) && io.Vec(o.spareVector2) && io.I32(o.recentDamage) &&
              io.F32(o.recentDamageTime) && io.Handle(l.owner) && io.I32(l.dock) && io.Handle(l.target) &&
              io.Handle(l.attacker);
    // The spell handles end the record. Once ok is false, no further handle is read or written.
    for (ObjHandle& h : l.spells)
        ok = ok && io.Handle(h);
    return ok;
}

QGameObj* GameObjectOf(const ObjHandle& h) {
    // The cast turns a handle that names something other than a game object into null, so callers
    // treat it as no link.
    return dynamic_cast<QGameObj*>(g_procMan.HandleToObject(h));
}

bool IsTargetKind(DWORD kind) {
    // LoadFields uses this test for the target and the attacker; the owner has its own test,
    // IsOwnerKind.
    return kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC;
}

// The named fields' bytes, filled from the object for writing and read into for loading.
struct NamedFields {
    explicit NamedFields(const QGameObj& o) {
        // Each buffer gets a value here, for loading too, because LoadFields copies the buffers
        // back whether or not their key was found.
        PutU32(flags, o.oFlags);
        player[0] = o.iPlayer;
        PutVec(pos, o.vPos);
        PutVec(r, o.vR);
        PutVec(f, o.vF);
        PutVec(u, o.vU);
        PutMatrix(world, o.mWorld);
        // The order must match the numbers[] entries in Table and the pointer list in LoadFields.
        // Weight, for example, is index 3 in all three places.
        const LONG ints[] = {o.hitpoints, o.maxHitPoints, o.armor,   o.weight,
                             o.vision,    o.endurance,    o.strength};
        for (int i = 0; i < 7; ++i)
            PutU32(numbers[i], static_cast<DWORD>(ints[i]));
        PutF32(life, o.lifetime);
        PutF32(spd, o.speed);
        PutU32(shade, o.shade);
        anim[0] = o.iCurrentAnim;
        // A missing owner, target or attacker is written as kind 0 and index 0; when loading,
        // Resolve goes by the kind and not by the index.
        Link(o.owner, rotOwner, pidOwner, 0);
        // An object held as a mount has an owner but sits in none of its docks, so kNoDock is
        // stored for it.
        PutU32(dock, static_cast<DWORD>(o.DockIndexInOwner()));
        Link(o.target, rotTarget, pidTarget, 0);
        PutF32(dtt, o.dtt);
        Link(o.attacker, rotAttacker, pidAttacker, 0);
        // Spells are stored without a kind, so an empty slot needs an index of its own,
        // kNoPoolIndex, to tell it from a spell at index 0.
        for (int i = 0; i < kSpellSlots; ++i)
            PutU16(pidSpell[i], o.spells[i] ? o.spells[i]->poolIndex : kNoPoolIndex);
    }

    // The kind code and pool index of a link; `none` as the index without one.
    static void Link(const QGameObj* o, BYTE* rot, BYTE* pid, WORD none) {
        PutU32(rot, o && o->definition ? o->definition->kind : 0);
        PutU16(pid, o ? o->poolIndex : none);
    }

    // The object a stored kind and index name when the kind is one of those allowed.
    static QGameObj* Resolve(const BYTE* rot, const BYTE* pid, bool (*allowed)(DWORD)) {
        ObjHandle h;
        h.kind = GetU32(rot);
        h.index = GetU16(pid);
        // The kind is tested before the lookup, so a stored kind that is not allowed gives null
        // without asking g_procMan.
        return allowed(h.kind) ? GameObjectOf(h) : nullptr;
    }

    // The keys in their order; `reading` names maxHitPoints as the reader asks for it.
    std::vector<QSaveField> Table(bool reading) {
        // The entries point into this object's own buffers, so the NamedFields must stay in place
        // and outlive the table. Each length must equal the size of its buffer.
        std::vector<QSaveField> t = {{"oFlags", flags, 4},
                                     {"iPlayer", player, 1},
                                     {"vPos", pos, 12},
                                     {"vR", r, 12},
                                     {"vF", f, 12},
                                     {"vU", u, 12},
                                     {"mWorld", world, 64},
                                     {"hitpoints", numbers[0], 4},
                                     {reading ? "maxHitpoints" : "maxHitPoints", numbers[1], 4},
                                     {"armor", numbers[2], 4},
                                     {"weight", numbers[3], 4},
                                     {"vision", numbers[4], 4},
                                     {"endurance", numbers[5], 4},
                                     {"strength", numbers[6], 4},
                                     {"lifetime", life, 4},
                                     {"speed", spd, 4},
                                     {"shade", shade, 4},
                                     {"iCurrentAnim", anim, 1},
                                     {"rotOwner", rotOwner, 4},
                                     {"pidOwner", pidOwner, 2},
                                     {"dock", dock, 4},
                                     {"rotTarget", rotTarget, 4},
                                     {"pidTarget", pidTarget, 2},
                                     {"dtt", dtt, 4},
                                     {"rotAttacker", rotAttacker, 4},
                                     {"pidAttacker", pidAttacker, 2}};
        for (int i = 0; i < kSpellSlots; ++i) {
            // The key names are built in a member array, so they last as long as the buffers they
            // go with. The 16 bytes hold the 8 letters, up to 7 digits and the terminator.
            std::snprintf(spellNames[i], sizeof spellNames[i], "pidSpell%d", i);
            t.push_back({spellNames[i], pidSpell[i], 2});
        }
        return t;
    }

    BYTE flags[4], player[1], pos[12], r[12], f[12], u[12], world[64], numbers[7][4], life[4], spd[4],
        shade[4];
    BYTE anim[1], rotOwner[4], pidOwner[2], dock[4], rotTarget[4], pidTarget[2], dtt[4], rotAttacker[4];
    BYTE pidAttacker[2], pidSpell[kSpellSlots][2];
    char spellNames[kSpellSlots][16];
};

}  // namespace

int QGameObj::SaveRaw(host::FILE* f) {
    // The base class record comes first in the file, and LoadRaw reads it back in the same order.
    if (!QMenuObj::SaveRaw(f)) return 0;
    RawLinks l;
    // Pointers mean nothing in a later run, so each link is turned into a handle before anything
    // of this class is written.
    l.owner = QProcMan::ObjectToHandle(owner);
    l.dock = DockIndexInOwner();
    l.target = QProcMan::ObjectToHandle(target);
    l.attacker = QProcMan::ObjectToHandle(attacker);
    for (int i = 0; i < kSpellSlots; ++i)
        l.spells[i] = QProcMan::ObjectToHandle(spells[i]);
    RawWriter w(f);
    return RawFields(*this, l, w) ? 1 : 0;
}

int QGameObj::LoadRaw(host::FILE* f) {
    if (!QMenuObj::LoadRaw(f)) return 0;
    RawLinks l;
    RawReader r(f);
    // The links are resolved only after the whole record has been read, so a short record leaves
    // the old links in place, though plain fields may already have changed.
    if (!RawFields(*this, l, r)) return 0;
    QSpell* held[kSpellSlots];
    for (int i = 0; i < kSpellSlots; ++i)
        held[i] = dynamic_cast<QSpell*>(g_procMan.HandleToObject(l.spells[i]));
    RestoreLinks(GameObjectOf(l.owner), l.dock, GameObjectOf(l.target), GameObjectOf(l.attacker), held);
    return 1;
}

int QGameObj::SaveFields(QSaveFile* save) {
    int rc = QMenuObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    NamedFields fields(*this);
    const std::vector<QSaveField> table = fields.Table(false);
    // The table is built even after an error, but it is written only if the base class and the new
    // section both succeeded.
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QGameObj::LoadFields(QSaveFile* save) {
    int rc = QMenuObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    NamedFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table(true);
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    // Up to here only the buffers have changed, so an error leaves the fields of this class as
    // they were; the base class part may already be loaded.
    if (rc != kSaveOk) return rc;
    oFlags = GetU32(fields.flags);
    iPlayer = fields.player[0];
    vPos = GetVec(fields.pos);
    vR = GetVec(fields.r);
    vF = GetVec(fields.f);
    vU = GetVec(fields.u);
    mWorld = GetMatrix(fields.world);
    // Same order as the list in the NamedFields constructor.
    LONG* ints[] = {&hitpoints, &maxHitPoints, &armor, &weight, &vision, &endurance, &strength};
    for (int i = 0; i < 7; ++i)
        *ints[i] = static_cast<LONG>(GetU32(fields.numbers[i]));
    lifetime = GetF32(fields.life);
    speed = GetF32(fields.spd);
    shade = GetU32(fields.shade);
    iCurrentAnim = fields.anim[0];
    dtt = GetF32(fields.dtt);
    QSpell* held[kSpellSlots] = {};
    for (int i = 0; i < kSpellSlots; ++i) {
        ObjHandle h;
        h.index = GetU16(fields.pidSpell[i]);
        // The record holds only the index, so the kind is supplied here.
        h.kind = KIND_SPELL;
        held[i] = h.index != kNoPoolIndex ? dynamic_cast<QSpell*>(g_procMan.HandleToObject(h)) : nullptr;
    }
    RestoreLinks(NamedFields::Resolve(fields.rotOwner, fields.pidOwner, IsOwnerKind),
                 static_cast<LONG>(GetU32(fields.dock)),
                 NamedFields::Resolve(fields.rotTarget, fields.pidTarget, IsTargetKind),
                 NamedFields::Resolve(fields.rotAttacker, fields.pidAttacker, IsTargetKind), held);
    return kSaveOk;
}

void QGameObj::RestoreLinks(QGameObj* newOwner, LONG dock, QGameObj* newTarget, QGameObj* newAttacker,
                            QSpell* const held[kSpellSlots]) {
    owner = newOwner != this ? newOwner : nullptr;  // a damaged record cannot make it carry itself
    if (owner && dock != kNoDock) {
        // The owner is already set, so AttachDocked first clears any dock of that owner still
        // holding this object. If dock 2 held it already, the record is emptied, Undock finds
        // nothing to release, and the dock is filled again. Any other object in the dock is
        // released. The object also takes over its owner's player, replacing the loaded iPlayer.
        owner->AttachDocked(dock, this);
        SetInView();
        Update();
    }
    target = newTarget;
    attacker = newAttacker;
    for (int i = 0; i < kSpellSlots; ++i)
        spells[i] = held[i];
    SetPosition(vPos, 1);
    int action = 0;
    // The record stores an animation number, but SetAnimation takes an action, so the first action
    // that uses the animation is looked up. With actionAnims beginning 2, 5, 5 and iCurrentAnim 5,
    // action 1 is chosen; if no action matches, action 0 is used.
    for (int a = 0; a < kActionCount; ++a)
        if (def && def->actionAnims[a] == iCurrentAnim) {
            action = a;
            break;
        }
    if (def) SetAnimation(action, 1);
    // The flags came from the record as they were when saved; the selection and highlight bits are
    // dropped so that a loaded object starts without either.
    oFlags &= ~(OF_SELECTED | OF_HIGHLIGHTED);
}
