// QGameObj: the object that stands in the 3D world. Every unit, building, static, projectile,
// weapon, spell, TI and explosion is one, made in a pool of g_procMan.
//
// This form holds what the pools, the cell grid and the effects use: the definition, the owner,
// the axes and the world matrix, the state word oFlags, the hit points, the speed, the position
// and centre, the player, and the footprint in the cell grid. The rest of the game object
// (animation, docks, spells, the records in the level file) joins it later in this file.
#pragma once

#include "host/api.h"
#include "objects/cell_grid.h"
#include "objects/model_type.h"
#include "objects/object.h"

class QDA;

// oFlags bits used so far.
constexpr DWORD OF_NOT_OBSTACLE = 0x1;  // the area queries pass over the object
constexpr DWORD OF_FLYING_TYPE = 0x2;   // a type that flies: its objects start flying
constexpr DWORD OF_FLYING = 0x20000;
constexpr DWORD OF_TARGETABLE = 0x200000;  // may be targeted this frame
constexpr DWORD OF_IN_VIEW = 0x10000000;   // in view this frame

class QGameObj : public QMenuObj {
public:
    QGameObj() = default;
    ~QGameObj() override;

    // Binds the object to its definition and sets it up: axes, matrix, position (0, 0, 0), no
    // owner, the definition's flags and hit points, and for units, buildings and statics a new
    // footprint sized by the definition's radius. Loads "DASysChrome" on the first call. 1, or 0 when the
    // binding fails, the chrome effect is missing or the footprint cannot be allocated.
    virtual int Init(Q3DObject* def);

    // The owning player, which the player tint follows.
    void SetPlayer(int player);
    // Marks the object in view this frame.
    void SetInView();
    // Places the object at pos (a building 0.25 higher); with updateGrid 1 its footprint moves
    // in the cell grid.
    void SetPosition(const D3DVECTOR& pos, int updateGrid);
    // One hit of damage, weighed against the armour.
    void TakeDamage(int damage, int spread, int kill, int armourMode, int pierce, DWORD damageFlags);

    // The kind code of the definition (0 without one).
    DWORD Kind() const { return definition ? definition->kind : 0; }

    Q3DObject* def = nullptr;
    QGameObj* owner = nullptr;  // the carrier; non-null means carried
    D3DVECTOR vR = {1, 0, 0};
    D3DVECTOR vF = {0, 0, 1};
    D3DVECTOR vU = {0, 1, 0};
    D3DMATRIX mWorld = {};  // rows right, up, forward, translation
    DWORD bMatrixDirty = 0;
    DWORD oFlags = 0;
    LONG hitpoints = 0;
    float speed = 0;
    D3DVECTOR vPos = {};
    BYTE iPlayer = 0;
    BYTE colour = 0;
    D3DVECTOR vCentre = {};              // vPos plus the up row times the centre height
    FootprintNode* footprint = nullptr;  // 4 x halfCellsX x halfCellsZ nodes (units, buildings, statics)
    DWORD bInGrid = 0;
    DWORD halfCellsX = 0;
    DWORD halfCellsZ = 0;
    DWORD queryStamp = 0;
};

// The shared chrome effect of every game object, loaded by the first Init.
extern QDA* g_daSysChrome;
