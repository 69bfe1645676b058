/*
 * Runs a placed effect through its life: binding to a definition, playing its frames, and saving
 * and loading its state. InitFromType must come first, as it sets the definition and the first
 * frame that Update plays from and returns to. Pointers are not stored: the owner is saved as a
 * handle and looked up again, and the current frame is found from its index. Both loaders check
 * that index against the definition before they change the object's own fields.
 */
#include "world/da_obj.h"

#include <array>

#include "levels/save_file.h"
#include "objects/game_obj.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "world/da.h"

namespace {

// The save record after the QObject part.
constexpr int kRecordSize = kDAObjRawSize - kObjectRawSize;

// The named fields of a DA object as their bytes, filled from the object.
struct NamedFields {
    explicit NamedFields(const QDAObj& o) {
        ObjHandle h = QProcMan::ObjectToHandle(o.owner);
        PutU32(flags, o.daFlags);
        PutU32(frame, static_cast<DWORD>(o.frame));
        PutVec(pos, o.vPos);
        PutF32(time, o.deltaTime);
        PutMatrix(matrix, o.mtxXForm);
        PutU16(pid, h.index);  // 65535 without an owner
        PutU32(rot, h.kind);
    }

    // The entries point into this object's byte arrays, so the table must not outlive it.
    // ReadFields writes through the same pointers when loading.
    std::array<QSaveField, 7> Table() {
        return {{{"daFlags", flags, 4},
                 {"frame", frame, 4},
                 {"vPos", pos, 12},
                 {"deltaTime", time, 4},
                 {"mtxXForm", matrix, 64},
                 {"pidOwner", pid, 2},
                 {"rotOwner", rot, 4}}};
    }

    BYTE flags[4], frame[4], pos[12], time[4], matrix[64], pid[2], rot[4];
};

}  // namespace

int QDAObj::InitFromType(QDA* d) {
    QObject::Create(d);
    def = d;
    owner = nullptr;
    frame = 0;
    deltaTime = 0;
    daFlags = 0;
    mtxXForm = g_identityMatrix;
    // A definition without frames leaves both pointers null, and Update and BuildDraws then do
    // nothing.
    curFrame = firstFrame = d && d->frameCount ? &d->frames[0] : nullptr;
    angles[0] = angles[1] = angles[2] = 0;
    return 1;
}

// Writes the position twice to keep vPos and the matrix's translation equal; drawing takes it from
// vPos.
void QDAObj::PlaceAt(const D3DVECTOR& pos) {
    vPos = pos;
    mtxXForm._41 = pos.x;
    mtxXForm._42 = pos.y;
    mtxXForm._43 = pos.z;
}

void QDAObj::Release(int) {
    g_procMan.FreeDA(poolIndex);
}

void QDAObj::Update() {
    // A pause also stops the effect from following its owner.
    if (g_procMan.bPaused || !curFrame) return;
    if (owner) PlaceAt(owner->vPos);
    deltaTime += g_frameTime;
    // At most one frame is passed per update and the excess time is dropped: with a duration of
    // 0.1, a time of 0.12 restarts at 0, not at 0.02.
    if (!(deltaTime > curFrame->duration)) return;
    deltaTime = 0;
    frame += 1;
    if (frame < static_cast<LONG>(def->frameCount)) {
        curFrame = &def->frames[frame];
        return;
    }
    // After the last frame: from the start again while an owner carries the DA, else it ends.
    frame = 0;
    curFrame = firstFrame;
    // Must stay the last step, as the slot goes back to the pool here and the object is no longer
    // its own to touch.
    if (!owner) Release(0);
}

// The offsets follow the field sizes: 4 + 4 + 12 + 4 puts the matrix at 24, its 64 bytes put the
// angles at 88, and the handle takes the last 8 of the 108 bytes from 100.
int QDAObj::SaveRaw(host::FILE* f) {
    if (!QObject::SaveRaw(f)) return 0;
    BYTE b[kRecordSize];
    PutU32(b, daFlags);
    PutU32(b + 4, static_cast<DWORD>(frame));
    PutVec(b + 8, vPos);
    PutF32(b + 20, deltaTime);
    PutMatrix(b + 24, mtxXForm);
    PutF32(b + 88, angles[0]);
    PutF32(b + 92, angles[1]);
    PutF32(b + 96, angles[2]);
    PutObjHandle(b + 100, QProcMan::ObjectToHandle(owner));
    return host::fwrite(b, sizeof b, 1, f) == 1;
}

int QDAObj::LoadRaw(host::FILE* f) {
    if (!QObject::LoadRaw(f)) return 0;
    BYTE b[kRecordSize];
    if (host::fread(b, sizeof b, 1, f) != 1) return 0;
    // Checked before a member is changed: with 4 frames, 0 to 3 pass. A definition with no frames
    // refuses every record.
    LONG shown = static_cast<LONG>(GetU32(b + 4));
    // A frame the definition does not have would be read from outside its frames.
    if (def && (shown < 0 || shown >= static_cast<LONG>(def->frameCount))) return 0;
    daFlags = GetU32(b);
    frame = shown;
    vPos = GetVec(b + 8);
    deltaTime = GetF32(b + 20);
    mtxXForm = GetMatrix(b + 24);
    angles[0] = GetF32(b + 88);
    angles[1] = GetF32(b + 92);
    angles[2] = GetF32(b + 96);
    curFrame = def ? &def->frames[frame] : nullptr;
    // The cast gives null when the handle leads to an object that is not a game object, and the
    // effect then plays as one without an owner.
    owner = dynamic_cast<QGameObj*>(g_procMan.HandleToObject(GetObjHandle(b + 100)));
    return 1;
}

// Unlike the raw record, the named fields leave out the angles, so LoadFields keeps those the
// object already has.
int QDAObj::SaveFields(QSaveFile* save) {
    int rc = QObject::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    NamedFields fields(*this);
    const auto table = fields.Table();
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QDAObj::LoadFields(QSaveFile* save) {
    int rc = QObject::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    NamedFields fields(*this);  // a field that is missing leaves the value as it was
    const auto table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    if (rc != kSaveOk) return rc;
    LONG shown = static_cast<LONG>(GetU32(fields.frame));
    if (def && (shown < 0 || shown >= static_cast<LONG>(def->frameCount))) return kSaveCannotRead;
    daFlags = GetU32(fields.flags);
    frame = shown;
    vPos = GetVec(fields.pos);
    deltaTime = GetF32(fields.time);
    mtxXForm = GetMatrix(fields.matrix);
    ObjHandle h;
    h.index = GetU16(fields.pid);
    h.kind = GetU32(fields.rot);
    // The kind is tested before the lookup, so a handle of a kind that cannot own an effect gives
    // no owner.
    owner = IsOwnerKind(h.kind) ? dynamic_cast<QGameObj*>(g_procMan.HandleToObject(h)) : nullptr;
    curFrame = def ? &def->frames[frame] : nullptr;
    return kSaveOk;
}
