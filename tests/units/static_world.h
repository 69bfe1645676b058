// The statics' and TIs' tests' world: an initialised game (tests/shell/game_world.h) on the
// fixture's level ground, whose cells carry flags, so that footprints mark them; frames of 0.1 s
// unless a test sets its own. Statics are placed as the editor's placement places them.
//
//     StaticWorld w;
//     QStatic* ore = w.Placed(fixture::kStaticOreSmall, {100, 0, 100});
#pragma once

#include <vector>

#include "objects/proc_man.h"
#include "shell/frame.h"
#include "tests/shell/game_world.h"
#include "units/occupancy.h"
#include "units/static_obj.h"
#include "units/ti.h"
#include "units/unit.h"
#include "world/terrain.h"

struct StaticWorld : GameWorld {
    StaticWorld() {
        if (!ok) return;
        ok = LoadLevelInSight() != nullptr;
        g_frameTime = 0.1f;
    }
    ~StaticWorld() {
        g_procMan.bPaused = 0;
        g_frameTime = 0;
    }

    // A static of the type at the point with its square marked, as the placement leaves it.
    static QStatic* Placed(LONG defId, const D3DVECTOR& at) {
        QStatic* s = Static(defId, at);
        if (!s) return nullptr;
        s->instFlags |= OBJ_OCCUPANCY_MARKED;
        MarkOccupancy(at.x, at.y, at.z, s->def->occupancyRadius);
        return s;
    }
    // The flags of the cells of the square of radius r (the ring with it) about the point.
    static std::vector<WORD> Square(const D3DVECTOR& at, LONG r) {
        std::vector<WORD> out;
        for (LONG z = -r - 1; z <= r + 1; ++z)
            for (LONG x = -r - 1; x <= r + 1; ++x)
                out.push_back(g_pTerrain->cellFlags[(static_cast<LONG>(at.z) + z) * 512 + static_cast<LONG>(at.x) + x]);
        return out;
    }
    static WORD CellAt(const D3DVECTOR& p) {
        return g_pTerrain->cellFlags[static_cast<LONG>(p.z) * 512 + static_cast<LONG>(p.x)];
    }
    // 1 when the object is in its cell of the grid.
    static bool InGrid(const QGameObj* o) { return o->bInGrid != 0; }
};
