// QGameObj: the object that stands in the 3D world. Every unit, building, static, projectile,
// weapon, spell, TI and explosion is one, made in a pool of g_procMan. It holds what they all
// share: the definition, the placement (position, axes, world matrix, centre), an instance copy
// of the definition's numbers, the animated node tree of its model, four docks that carry other
// game objects and one mount, a target and an attacker, five held spells, its footprint in the
// cell grid, the per-definition counters it keeps, and the state word oFlags.
//
// Raw record in the level file, after the QMenuObj part (43 bytes), 345 bytes (388 in all),
// byte-packed, little-endian, written and read one field at a time: u32 oFlags; u8 iPlayer;
// u8 colour; vPos, vR, vF, vU (3 x f32 each); mWorld (16 x f32); u32 spare word; u32 bAnimDone;
// i32 hitpoints, maxHitPoints, armor, maxArmor, weight, vision, endurance, strength; f32
// lifetime, speed, speedAir, speedLiquid, speedLand; u32 shade; u8 iCurrentAnim; u8 iAction;
// u8 spare; u32 animWord; f32 animTime, dtt, glowPhase; i32 damageReduction; vCentre; i32
// airAttack, airDefend, grndAttack, importance and 3 spare words; 2 spare vectors; i32
// recentDamage; f32 recentDamageTime; the owner's ObjHandle; i32 dock index in the owner (-1
// none); the target's and the attacker's ObjHandles; the five spells' ObjHandles.
#pragma once

#include <cstring>

#include "host/api.h"
#include "objects/cell_grid.h"
#include "objects/game_obj_node.h"
#include "objects/model_type.h"
#include "objects/object.h"

class QDA;
class QSpell;
struct MapDefEntry;

// oFlags. The low bits come from the definition (properties of the type), the high bits are
// states of the running game.
constexpr DWORD OF_NOT_OBSTACLE = 0x1;   // the area queries pass over the object
constexpr DWORD OF_FLYING_TYPE = 0x2;    // a type that flies: its objects start flying
constexpr DWORD OF_WALKS = 0x4;          // read by unit movement
constexpr DWORD OF_SWIMMER = 0x8;        // over liquid only its height follows the ground
constexpr DWORD OF_INVULNERABLE = 0x10;  // takes no damage
constexpr DWORD OF_LIGHT_SPOT = 0x20;    // projectiles and explosions light the ground
constexpr DWORD OF_VARIANTS = 0x40;      // actions play one of their random variants
constexpr DWORD OF_ALWAYS_VISIBLE = 0x100;
constexpr DWORD OF_TINT = 0x200;        // projectiles tinted by their colour
constexpr DWORD OF_CONTROLLER = 0x400;  // set by the unit controller, cleared by the events
constexpr DWORD OF_SPELL_TARGET = OF_CONTROLLER;  // a computer caster's spell is on its way to it
constexpr DWORD OF_NO_TARGET = 0x800;   // left out of strength sums and target searches
constexpr DWORD OF_DEAD = 0x10000;
constexpr DWORD OF_FLYING = 0x20000;
constexpr DWORD OF_IN_LIQUID = 0x40000;  // standing on water, river-bottom or lava
constexpr DWORD OF_SELECTED = 0x80000;
constexpr DWORD OF_HIGHLIGHTED = 0x100000;
constexpr DWORD OF_TARGETABLE = 0x200000;  // may be targeted this frame
constexpr DWORD OF_SPOT_LIT = 0x800000;    // lit by a light spot this frame
constexpr DWORD OF_FLICKER = 0x1000000;
constexpr DWORD OF_DYING = 0x2000000;
constexpr DWORD OF_GLOWING = 0x4000000;  // holds a glowing spell
constexpr DWORD OF_FAR = 0x8000000;
constexpr DWORD OF_IN_VIEW = 0x10000000;   // in view this frame
constexpr DWORD OF_INACTIVE = 0x20000000;  // not yet in play

constexpr int kGameObjRawSize = 345;  // after the QMenuObj part
constexpr int kSpellSlots = 5;
constexpr LONG kNoDock = -1;
// The per-definition counters in pObjInfo (42 per definition id): the live objects of player p
// at p, the killed ones at 5 + p and 10 + p, and every SetPlayer of p at 26 + p.
constexpr int kCounterKilled = 5;
constexpr int kCounterKilled2 = 10;
constexpr int kCounterSetPlayer = 26;
// The two per-second rates of a counter record, one f32 per player: the kills of the last sample
// period at u16 index 16 (bytes 32 to 51) and the arrivals at index 32 (bytes 64 to 83). The
// record is an array of u16, so the floats are copied in and out, never read in place.
constexpr int kCounterRate = 16;
constexpr int kCounterAddedRate = 32;
inline float CounterRate(const WORD* record, int field, int player) {
    float v;
    std::memcpy(&v, record + field + 2 * player, sizeof v);
    return v;
}
inline void SetCounterRate(WORD* record, int field, int player, float v) {
    std::memcpy(record + field + 2 * player, &v, sizeof v);
}
// The cell record of the strength grid that AddStrength adds into.
struct GridCellRecord;

class QGameObj : public QMenuObj {
public:
    QGameObj() = default;
    // Clears g_daSysChrome (the next Init loads it again) and frees the footprint.
    ~QGameObj() override;

    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    // Reads the raw record and restores the links: owner (re-docked, shown and updated once when
    // it names a dock), target, attacker and spells from their handles (a handle that names no
    // game object gives null), the position in the cell grid, the animation of the action whose
    // base set is iCurrentAnim (action 0 when none), and clears the selected and highlighted
    // bits. 1, or 0 at the first short read (what was read stays, nothing is restored).
    int LoadRaw(host::FILE* f) override;
    // Releases every docked object as killed, then corrects the counters; the kind classes also
    // free the pool slot.
    void Release(int killed) override;

    // Sets the object up from its definition: the chrome effect (loaded by the first Init), the
    // footprint of units, buildings and statics, the node tree, the axes, the definition's
    // numbers and the docks. 1, or 0 when the binding fails, "DASysChrome" cannot be loaded or
    // the footprint cannot be allocated.
    virtual int Init(Q3DObject* def);
    // One frame: the animation step, the docked objects, the damage window and the clocks.
    virtual void Update();
    // Draws the object through its kind's renderer (objects/obj_render.cpp); nothing without
    // nodes. Inside the frame's scene.
    virtual void Render();
    virtual void OnAnimationEnd();
    // Takes a spell: 1 when taken or when it replaced the object, 0 when refused.
    virtual int ApplySpell(QSpell* spell);
    // Gives a held spell back: 1, or 0 when it is not held.
    virtual int RemoveSpell(QSpell* spell);

    // --- Animation (node tree)
    // The node of the frame and, depth first, of all its descendants (not its siblings). A frame
    // whose id is outside 1 to 20 or names a node already built is left out with its subtree.
    void BuildNodeTree(QFrame* frame);
    // Fills nodeOrder from the node downwards, every parent before its children.
    void OrderNodes(QGameObjNode* node, int notRoot);
    // Starts the action's animation (one of its variants with oFlags 0x40) on every node; with
    // loop 0 the shared tracks stop looping for every object of the definition.
    void SetAnimation(int action, int loop);
    // The interpolated pose and the matrices of every node, then of every docked object.
    void UpdatePose();
    void UpdateNodeMatrices();
    // The matrices of the object, its docked objects and everything along its mount chain.
    void UpdateChainMatrices();
    // Runs the events of one key: sounds, melee hits, weapon fire and the cast of a docked spell.
    void HandleAnimEvents(QAnimKey* key);

    // --- Placement
    void SetPosition(const D3DVECTOR& pos, int updateGrid);
    void SetBasis(const D3DVECTOR& forward, const D3DVECTOR& up);
    // Puts the object on the ground under it; always 0.0.
    float DropToTerrain(int updateGrid);
    void MoveForward(float dist, int snap);
    void Yaw(float angle);
    void Pitch(float angle);
    void Roll(float angle);
    void FaceObject(QGameObj* other);
    void LevelForward();
    void GetMatrixPosition(D3DVECTOR* out) const;

    // --- Damage
    void TakeDamage(int damage, int spread, int kill, int armourMode, int pierce, DWORD damageFlags);

    // --- Docks and mount
    void SetupDocks();
    void Mount(QGameObj* other);
    void Unmount();
    void Undock(int i, int release);
    // Puts obj into dock i (after taking it out of any dock or mount it was in); 1, or 0 for a
    // dock out of range, no object, or an object that would end up carrying itself.
    int AttachDocked(int i, QGameObj* obj);
    // Fills dock i from a definition id: a projectile type loads this weapon, a weapon or TI
    // type makes a new object in the dock. 1 or 0.
    int CreateDocked(int i, DWORD defId);
    // The dock of this object in its owner's docks, or kNoDock.
    LONG DockIndexInOwner() const;

    // --- Counters and flags
    void ReleaseCounters(int killed);
    void SetPlayer(int player);
    void ChangePlayer(int player);
    void SetColor(BYTE c);
    void SetFlags(DWORD mask);
    void ClearFlags(DWORD mask);
    void SetInView();
    void ClearInView();
    // In view at that squared distance from the camera: far (OF_FAR, fewer particles in its
    // bursts) beyond half the view distance.
    void SetInViewAt(float distSq);
    int IsInVision() const;
    void AddStrength(GridCellRecord* cell);
    // The ARGB tint of the drawing, first match first: the shade of a unit or building whose
    // poFlags have 0x4000000, red while highlighted, green for a slowed unit; else white, by
    // player with oFlags 0x10, 0x8000C8C8 dying, darkened at random while flickering.
    DWORD GetTintColor() const;
    // 1 when the centre is within the definition radius of the first queued light spot with a
    // radius above 0 (its flags are not looked at).
    int IsInSpotLight() const;
    int CanReceiveSpell(const QSpell* spell) const;
    int LacksSpell(LONG typeId) const;

    // 1 when obj is not null, its hit points are not negative and it is in use.
    static int IsObjectActive(const QGameObj* obj);

    // The kind code of the definition (0 without one).
    DWORD Kind() const { return definition ? definition->kind : 0; }
    // vCentre from the translation row and the up row.
    void RebuildCentre();
    // The rotation rows from vU and vF, the centre, the dirty mark: the end of every turn.
    void FinishTurn();

    // First, close to the in-use flag at the object's start: the area queries read both for every
    // object they meet, and a stamp far into the object cost them a second cache line each time.
    DWORD queryStamp = 0;
    Q3DObject* def = nullptr;
    QGameObj* owner = nullptr;  // the carrier; non-null means carried
    D3DVECTOR vR = {1, 0, 0};
    D3DVECTOR vF = {0, 0, 1};
    D3DVECTOR vU = {0, 1, 0};
    D3DVECTOR vVelocity = {};
    float velocityW = 1.0f;
    float moveSpeed = 0;
    D3DMATRIX mWorld = {};  // rows right, up, forward, translation
    DWORD bMatrixDirty = 0;
    DWORD spareWord1 = 0;
    DWORD spareWord2 = 0;  // kept in the raw record
    LONG spareWord3 = -1;
    DWORD bAnimDone = 0;
    DWORD oFlags = 0;
    LONG hitpoints = 0;
    LONG maxHitPoints = 0;
    LONG armor = 0;
    LONG weight = 0;
    LONG vision = 0;
    LONG endurance = 0;
    LONG strength = 0;
    float lifetime = 0;
    float speed = 0;
    float speedAir = 0;
    float speedLiquid = 0;
    float speedLand = 0;
    D3DVECTOR vPos = {};
    BYTE iPlayer = 0;
    LONG maxArmor = 0;
    BYTE colour = 0;
    QGameObjNode nodes[kMaxNodes];
    LONG nNodes = 0;
    DWORD nodeOrder[kMaxNodes] = {};
    BYTE iCurrentAnim = 0;
    BYTE iAction = 0;
    BYTE spareByte = 0;
    DWORD animWord = 0;  // cleared by SetAnimation
    float animTime = 0;
    LONG nDocks = 0;
    DockRecord docks[kDockCount] = {};
    DockRecord mount = {};
    QGameObj* target = nullptr;
    float dtt = 0;
    QGameObj* attacker = nullptr;
    DWORD shade = 0xFF000000;
    float glowPhase = 0;
    LONG damageReduction = 0;
    D3DVECTOR vCentre = {};  // translation plus the up row times the centre height
    LONG airAttack = 0;
    LONG airDefend = 0;
    LONG grndAttack = 0;
    LONG importance = 0;
    LONG spareRatings[3] = {};
    QSpell* spells[kSpellSlots] = {};
    FootprintNode* footprint = nullptr;  // 4 x halfCellsX x halfCellsZ nodes (units, buildings, statics)
    DWORD bInGrid = 0;
    DWORD halfCellsX = 0;
    DWORD halfCellsZ = 0;
    D3DVECTOR spareVector1 = {};
    float fireTime[3] = {};
    float shrink = 1.0f;
    D3DVECTOR spareVector2 = {};
    LONG recentDamage = 0;  // twice the damage of the current quarter second
    float recentDamageTime = 0;

protected:
    // The electricity overlay of an object that holds a glowing spell (inside the scene, with a
    // device); the colour and the size are not used.
    void RenderElectricity(DWORD colour, float size);

private:
    // The definition counts its objects (not a projectile, menu flag bit 0 clear) and the
    // player has counters: the definition's counter record, else null.
    WORD* Counters() const;
    // The steps after a record was read, shared by both readers.
    void RestoreLinks(QGameObj* newOwner, LONG dock, QGameObj* newTarget, QGameObj* newAttacker,
                      QSpell* const newSpells[kSpellSlots]);
    // The node of the model's top frame, or null.
    QGameObjNode* TopNode();
    // Every node whose frame's parent id names another node becomes that node's child (put in
    // front of its children).
    void LinkNodeParents();
    // nodeOrder from the top node (node 0 for a model whose top frame has id 1), then any node
    // the walk did not reach, so that it always names nNodes built nodes.
    void OrderNodeTree();
    // The drawing every kind shares: the nodes' meshes, the carried objects, the electricity.
    void RenderGameObj();
    // RenderGameObj with the kind's overlays: a unit's status bars; a building's beacon,
    // selection box and edit circle; a static's edit circle.
    void RenderUnit();
    void RenderBuilding();
    void RenderStatic();
    // The cast of the spell held in dock 1 (animation event 5).
    void CastDockedSpell(QSpell* spell);
};

// 1 when a touches b (their spheres, then b's turned box).
int ObjectsCollide(QGameObj* a, QGameObj* b, float margin);
// The nearest unit or building (units first) within 40 of from's centre that the chain has not
// hit yet, or null.
QGameObj* FindChainTarget(QGameObj* from);
// Fires a chain of projectiles from object to object while the hit list holds fewer than 15 and
// the depth is below the limit.
void SpawnChainProjectile(QGameObj* from, int depth, DWORD projDefId);
// obj's shade from the averaged vertex colours of one terrain triangle.
void SetShadeFromTerrain(const MapDefEntry& triRef, QGameObj* obj);
// A random heading of a newly placed object: a whole number of degrees below 360 drawn from the
// seeded generator, in radians.
float RandomHeading();

// The shared chrome effect of every game object, loaded by the first Init.
extern QDA* g_daSysChrome;
// The chain of the current chain spell: the objects hit so far and the depth limit. The spell
// sets the count to 0 and the limit before the first SpawnChainProjectile.
constexpr int kChainHits = 15;
extern QGameObj* g_chainHits[kChainHits];
extern int g_chainHitCount;
extern int g_chainDepthLimit;
