// The owned object's life: its start from the type, its frame, its glow, its orders and the
// spells it holds.
#include "units/player_game_obj.h"

#include <algorithm>
#include <cmath>

#include "objects/float_int.h"
#include "objects/obj_handle.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "units/player_obj.h"
#include "units/spell.h"

namespace {

constexpr int kRefreshCooldown = 16;  // the command panel's code for a cast ready again
constexpr float kGlowPeriod = 0.5f;

float Distance3D(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The attack values are copied from the type, so that spells can later change this object's
// numbers without touching the type shared by others.
int QPlayerGameObj::InitFromType(QPlayerObj* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    poFlags = def->poFlags;
    for (int i = 0; i < 2; ++i) {
        attackDamage[i] = def->attackDamage[i];
        attackRange[i] = def->attackRange[i];
        attackVar[i] = def->attackVar[i];
    }
    picture = def->button;
    pSpellToCast = nullptr;
    toNextCastTime = toNextCastTimeMax = 0;
    return 1;
}

void QPlayerGameObj::ReleaseLinkedSpell() {
    QSpell* spell = pSpellToCast;
    // The link is cleared before anything else, so a call that comes back here during the
    // undocking or release finds no spell to release twice.
    pSpellToCast = nullptr;
    if (!spell) return;
    // Out of this object first, so that no dock or mount of it still names the spell.
    if (spell->owner == this) {
        const LONG dock = spell->DockIndexInOwner();
        if (dock != kNoDock)
            Undock(dock, 0);
        else if (mount.object == spell)
            Unmount();
        spell->owner = nullptr;
    }
    // A spell whose slot is no longer in use is only unlinked, not released again.
    if (spell->inUse) spell->Release(1);
}

void QPlayerGameObj::Release(int killed) {
    ReleaseLinkedSpell();
    QGameObj::Release(killed);
}

void QPlayerGameObj::Update() {
    if (toNextCastTimeMax != 0) {
        toNextCastTime += g_frameTime;
        // Both times go to 0 together: a maximum of 0 means no cooldown, so the panel is refreshed
        // once and the block is skipped from the next frame on.
        if (toNextCastTime >= toNextCastTimeMax) {
            toNextCastTime = toNextCastTimeMax = 0;
            uiMan.Refresh(this, kRefreshCooldown);
        }
    }
    // An attacker with exactly 0 hitpoints is still kept; only a value below 0 drops it.
    if (attacker && (attacker->hitpoints < 0 || !attacker->inUse || attacker->iPlayer == iPlayer)) attacker = nullptr;
    QGameObj::Update();
}

void QPlayerGameObj::Render() {
    if (oFlags & OF_GLOWING) {
        // The pulse comes from level files like every float of them: cut with the file cut.
        const float p = glowPhase;
        // A phase of 0.25 gives 128, so the colour is 0x80804000 and the scale 1.0625. A phase of
        // exactly 0.5 gives 256, which the mask turns into 0.
        const DWORD c = static_cast<DWORD>(TruncToInt(p * 512.0f)) & 0xFF;
        const DWORD colour = c << 24 | c << 16 | ((c & ~1u) >> 1) << 8;
        if (g_pD3DDevice) RenderElectricity(colour, 1.0f + 0.25f * p);
        glowPhase = p + g_frameTime;
        if (glowPhase > kGlowPeriod) glowPhase = 0;
    }
    QGameObj::Render();
}

void QPlayerGameObj::AddSpellPairs(const QSpell* spell, LONG sign) {
    const QSpellType* t = spell->type;
    if (!t) return;
    for (int i = 0; i < 2; ++i) {
        attackDamage[i] += sign * t->attackDamage[i];
        attackRange[i] += sign * t->attackRange[i];
        attackVar[i] += sign * t->attackVar[i];
    }
}

int QPlayerGameObj::ApplySpell(QSpell* spell) {
    const auto held = [&] { return std::count(spells, spells + kSpellSlots, spell); };
    // The slots are counted before and after the base call, because the values may be added only
    // if the spell really took a slot; a spell that was already held would fool a plain lookup
    // afterwards.
    const auto before = held();
    const int rc = QGameObj::ApplySpell(spell);
    if (spell && held() > before) AddSpellPairs(spell, 1);
    return rc;
}

int QPlayerGameObj::RemoveSpell(QSpell* spell) {
    const int rc = QGameObj::RemoveSpell(spell);
    // Subtracts what ApplySpell added: damage 10 with a spell of 5 goes to 15 and back to 10.
    // Doing it without a successful removal would push the values below the type's.
    if (rc == 1) AddSpellPairs(spell, -1);
    return rc;
}

int QPlayerGameObj::Attack(QGameObj* t, int, int) {
    poFlags |= PO_ATTACKING;
    target = t;
    // The distance runs from centre to centre less the target's radius: 10 apart with radius 3
    // gives 7, and it is negative inside the radius. Without a target the old distance stays.
    if (t) dtt = Distance3D(vCentre, t->vCentre) - (t->def ? t->def->radius : 0.0f);
    return 1;
}

int QPlayerGameObj::CastSpell(QSpell* spell, QGameObj* t, const D3DVECTOR& point) {
    poFlags |= PO_CASTING;
    target = t;
    vSpell = point;
    pSpellToCast = spell;
    if (spell) {
        // ReleaseLinkedSpell looks for the spell in this object's docks and mount only while the
        // owner is this object.
        spell->owner = this;
        spell->target = t;
        if (spell->iPlayer != iPlayer) spell->ChangePlayer(iPlayer);
        spell->vDest = point;
    }
    return 1;
}

int QPlayerGameObj::AttackGround(const D3DVECTOR&) {
    return 1;
}

void QPlayerGameObj::Stop() {
    target = nullptr;
    attacker = nullptr;
    // Both order flags fall with the target, whichever order was running.
    poFlags &= ~(PO_ATTACKING | PO_CASTING);
    ReleaseLinkedSpell();
}

QGameObj* PoolObjectByIndex(int kind, int index) {
    if (kind != KIND_UNIT && kind != KIND_BUILDING && kind != KIND_STATIC) return nullptr;
    // A wider index would wrap into the pool's range.
    if (index < 0 || index > 0xFFFF) return nullptr;
    ObjHandle h;
    h.index = static_cast<WORD>(index);
    h.kind = static_cast<DWORD>(kind);
    return dynamic_cast<QGameObj*>(g_procMan.HandleToObject(h));
}
