// The docks of a game object (the points of its model that carry weapons, TIs, rounds and
// spells) and its mount.
#include "objects/archive.h"
#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "units/spell.h"
#include "units/ti.h"
#include "units/weapon.h"

namespace {

constexpr int kMaxCarrierChain = 64;

// 1 when the menu flags allow the definition for the player (bit 24 + player).
bool AllowedFor(const QMenu* def, int player) {
    return player >= 0 && player < 5 && (def->flags & (1u << (MENU_PLAYER_SHIFT + player)));
}

}  // namespace

void QGameObj::SetupDocks() {
    nDocks = 0;
    for (DockRecord& d : docks)
        d = {};
    mount = {};
    for (QGameObjNode& n : nodes) {
        if (!n.frame) continue;
        for (QMesh* m = n.frame->pMeshes; m; m = m->pNext) {
            const int d = MeshDock(m->meshFlags);
            if (d < 0) continue;
            docks[d] = def->docks[d];
            docks[d].node = &n;
            docks[d].object = nullptr;
            n.dock = &docks[d];
            // The walks visit docks 0 to nDocks - 1, however the model numbers its docks.
            if (nDocks < kDockCount) nDocks += 1;
        }
    }
}

void QGameObj::Mount(QGameObj* other) {
    Unmount();
    other->owner = this;
    mount.object = other;
}

void QGameObj::Unmount() {
    if (mount.object) mount.object->owner = nullptr;
    mount.object = nullptr;
}

void QGameObj::Undock(int i, int release) {
    if (i < 0 || i >= nDocks || !docks[i].object) return;
    QGameObj* o = docks[i].object;
    o->owner = nullptr;
    docks[i].object = nullptr;
    if (release) o->Release(1);
}

LONG QGameObj::DockIndexInOwner() const {
    if (!owner) return kNoDock;
    for (LONG i = 0; i < owner->nDocks; ++i)
        if (owner->docks[i].object == this) return i;
    return kNoDock;
}

int QGameObj::AttachDocked(int i, QGameObj* obj) {
    if (i < 0 || i >= nDocks || !obj) return 0;
    // An object cannot carry itself or one of its own carriers: its updates would never end. A
    // chain of carriers longer than any the game builds is taken for one that closes on itself.
    int links = 0;
    for (const QGameObj* c = this; c; c = c->owner)
        if (c == obj || ++links > kMaxCarrierChain) return 0;
    // Taken out of the dock or mount it was in, so that no two records hold it (it would be
    // released twice).
    if (QGameObj* old = obj->owner) {
        for (LONG j = 0; j < old->nDocks; ++j)
            if (old->docks[j].object == obj) old->docks[j].object = nullptr;
        if (old->mount.object == obj) old->mount.object = nullptr;
        obj->owner = nullptr;
    }
    Undock(i, 1);
    obj->owner = this;
    obj->iPlayer = iPlayer;
    docks[i].object = obj;
    return 1;
}

int QGameObj::CreateDocked(int i, DWORD defId) {
    if (i < 0 || i >= nDocks) return 0;
    Undock(i, 1);
    KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(defId), 1);
    auto* d = r.ok == 1 ? dynamic_cast<Q3DObject*>(r.object) : nullptr;
    if (!d) return 0;
    SpawnInfo spawn;
    spawn.defId = defId;
    spawn.player = iPlayer;
    switch (d->kind) {
        case KIND_PROJECTILE: {
            // Rounds are loaded into a weapon; any other carrier has nothing to load them into.
            auto* weapon = Kind() == KIND_WEAPON ? dynamic_cast<QWeapon*>(this) : nullptr;
            if (!weapon || !AllowedFor(d, iPlayer)) return 0;
            weapon->SetProjectile(defId);
            return 1;
        }
        case KIND_WEAPON: {
            QWeapon* w = g_procMan.CreateWeapon(spawn);
            if (!w) return 0;
            w->owner = this;
            docks[i].object = w;
            auto* type = dynamic_cast<QWeaponType*>(d);
            DWORD round = type ? type->idDefaultProj : 0;
            KdfRecord p = g_kdf.LoadRecord(static_cast<LONG>(round), 1, KIND_PROJECTILE);
            auto* roundType = p.ok == 1 ? dynamic_cast<QMenu*>(p.object) : nullptr;
            if (roundType && AllowedFor(roundType, iPlayer)) w->SetProjectile(round);
            return 1;
        }
        case KIND_TI: {
            if (!AllowedFor(d, iPlayer)) return 0;
            QTI* t = g_procMan.CreateTI(spawn);
            if (!t) return 0;
            t->owner = this;
            docks[i].object = t;
            return 1;
        }
        default:
            return 0;
    }
}
