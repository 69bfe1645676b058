// QUnit: a unit in the world, made in the unit pool of g_procMan from its unit type. It adds to
// the owned object its order and movement state: the flag words of what it does, the searched
// path, the building site it works on, the building it walks into, the teleporter it uses, its
// group, its computer controller and the movement mask of the cells it may stand on.
//
// Every frame its Update runs the unit's steps in a fixed order: a bound unit whose target is
// gone, a falling flyer, death, lifetime and expiry, revival, the work that ends an order,
// particles, the owned object's update, the controller, the targetable flag, sinking, the
// minimap reveal, its speed, a lost teleporter, combat, the teleport, movement and the liquid
// transitions of swimmers.
//
// Raw record in the level file, after the owned object's (448 bytes), 552 bytes and the
// controller's 8 (1008 in all): u32 uFlags, u2Flags; i32 nPathPoints, iPathPoint; f32
// distTraveled, distToTravel; vPrevPos, vPrevDelta; vPathPoints (32 vectors); i32 nMoveTries;
// vMoveDest; f32 moveWaitTime; i32 nMoveRecalcs, bMoveRight; f32 arrivalRadius; vBuild; f32
// buildTime, maxBuildTime; u32 reserved1; i32 groupID; u32 reserved2, reserved3, fstr; f32
// steerLimit; vStartPos; the ObjHandles of pSite, pEnterBuilding, pReserved and pPortal; the
// controller's f32 elapsed and period.
#pragma once

#include "units/player_game_obj.h"
#include "units/unit_type.h"

class QBuilding;
class QSpell;
class QUnitAI;

// uFlags bits.
constexpr DWORD UF_AI_IGNORE = 0x1;  // from the definition: the computer's controllers leave it alone
constexpr DWORD UF_MAY_ENTER = 0x2;  // may enter its owner's buildings
constexpr DWORD UF_CASTER = 0x4;     // the command panel offers it its spells
constexpr DWORD UF_KEEP_SLOPE = 0x10;      // its up axis follows the ground; not levelled when it stops
constexpr DWORD UF_CROSS_SPECIAL = 0x20;   // may cross the terrain class 0x2000
constexpr DWORD UF_SUBMERGED = 0x40;       // travels below the surface of liquids
constexpr DWORD UF_PARTICLES = 0x80;       // gives off particles
constexpr DWORD UF_AICLEARED = 0x2000;     // its attack cell has been cleared
constexpr DWORD UF_SACRIFICE = 0x20000;    // walks to a building to be sacrificed
constexpr DWORD UF_TELEPORT_TRIP = 0x40000;  // on its way to a teleporter (pPortal)
constexpr DWORD UF_BOUND = 0x80000;        // released when its target is gone
constexpr DWORD UF_WALKING = 0x100000;     // walking on a move order
constexpr DWORD UF_HOLD = 0x200000;        // holds its position
constexpr DWORD UF_COLLECTING = 0x400000;
constexpr DWORD UF_RESCUING = 0x800000;
constexpr DWORD UF_CAPTURING = 0x1000000;
constexpr DWORD UF_SLOWED = 0x2000000;          // half speed
constexpr DWORD UF_NOAIATTACK = 0x4000000;      // its controllers send it to no attack
constexpr DWORD UF_AIRETURNTOSTART = 0x8000000;  // returns to vStartPos when its target is gone
constexpr DWORD UF_STOP_CLEARS = 0x20000000;    // cleared by Stop
constexpr DWORD UF_AIFREE = 0x40000000;         // free for garrison duty
constexpr DWORD UF_AIASSAULT = 0x80000000;      // committed to attacks
constexpr DWORD UF_NO_STRIKE_BACK_LOCAL = 0x160000;  // a melee victim of the local player
constexpr DWORD UF_NO_STRIKE_BACK = 0x60000;         // a melee victim of another player
// u2Flags bits.
constexpr DWORD U2_RANKS = 0xFFF00;            // the ranks: only set while the game runs
constexpr DWORD U2_RECON = 0x100;
constexpr DWORD U2_MAGE = 0x200;               // casts with three quarters of the cooldown
constexpr DWORD U2_ELITE = 0x400;
constexpr DWORD U2_ENGINEER = 0x800;           // builds for kEngineerShare of cost and time
constexpr DWORD U2_WARRIOR = 0x1000;
constexpr DWORD U2_UNDEVELOPED = 0x2000;
constexpr DWORD U2_GLADIATOR = 0x4000;
constexpr DWORD U2_BERSERKER = 0x8000;
constexpr DWORD U2_CONJURER = 0x10000;         // casts for half the cost, with 0.9 of the cooldown
constexpr DWORD U2_RABID = 0x20000;
constexpr DWORD U2_ATTACK_MOVE = 0x100000;     // fights what it meets on its way
constexpr DWORD U2_FOLLOWED_PATH = 0x200000;   // has followed a searched path
constexpr DWORD U2_SEEK_BUILDINGS = 0x10000000;  // the target search takes buildings
constexpr DWORD U2_SEEK_UNITS = 0x20000000;      // the target search takes units
// fstr, the movement drive bits.
constexpr DWORD FSTR_WALK = 0x1;      // straight to vMoveDest
constexpr DWORD FSTR_TARGET = 0x4;    // toward the target
constexpr DWORD FSTR_PATH = 0x100;    // along the searched path
constexpr DWORD FSTR_ESCAPE = 0x400;  // to the escape point vPathPoints[0]

constexpr float kEngineerShare = 0.75f;  // of a site's costs and build time

constexpr int kMaxPathPoints = 32;
constexpr int kUnitRawSize = 552;  // after the owned object's, the controller's record not counted

class QUnit : public QPlayerGameObj {
public:
    // A new controller for the unit (none when it cannot be allocated).
    QUnit();
    // Deletes the controller.
    ~QUnit() override;
    QUnit(const QUnit&) = delete;
    QUnit& operator=(const QUnit&) = delete;

    using QGameObj::Init;
    // Binds the unit to its type: the templates, the standing animation, the default dock items
    // (not with fromSave 1), the controller and the movement mask. 1, or 0 when the owned
    // object's part fails.
    int Init(QUnitType* def, DWORD fromSave);
    // The unit's steps of this frame (units/unit_update.cpp).
    void Update() override;
    // Nothing while inactive; else the pose and the owned object's drawing, spot-lit in a light
    // spot.
    void Render() override;
    // A dying or expiring unit is released once it has sunk; the end of a cast stops the unit;
    // the idle and close-combat variants start again.
    void OnAnimationEnd() override;
    // Releases the site and leaves the group, then the owned object's release; the slot goes back
    // to the pool.
    void Release(int killed) override;
    // Gives up every order and movement (units/unit_orders.cpp).
    void Stop() override;
    // The orders (units/unit_orders.cpp). A unit that is not alive (active and not of a type
    // that takes no orders) is not moved. Each order that stops the unit first ends there when
    // the stop released it (a builder goes with its site). MoveTo stops the unit and walks it to
    // the point; AttackMoveTo does so fighting what it meets on the way, and answers 1, or 0 when
    // the unit is not alive.
    void MoveTo(const D3DVECTOR& point);
    int AttackMoveTo(const D3DVECTOR& point);
    // Stops, leaves the group and guards its position (returns there when its target is gone),
    // gives that up, or holds the position (no chase).
    void Defend();
    void Undefend();
    void HoldPosition();
    // Takes the site (inactive and carried by the unit until construction starts) and walks to
    // the point, where the work begins on arrival. A current site is cancelled first; a point
    // where no building may stand cancels instead.
    void Build(QBuilding* site, const D3DVECTOR& point);
    // A new building of the type for the owner, built as Build does (released again when Build
    // does not take it).
    void BuildNew(DWORD defId, const D3DVECTOR& point);
    // Gives the site up: the city plan's slot before construction started, half the costs back
    // after; its passengers are set down and the site released. 0 when the unit is not active,
    // else 1.
    int CancelBuild();
    // Walk to the building to take it, to the object to collect it, to the neutral unit to
    // bring it over, or into the building.
    void Capture(QBuilding* building);
    void Collect(QGameObj* object);
    void Rescue(QUnit* unit);
    void Enter(QBuilding* building);
    // Attacks the object at the pool index of the unit (12), building (13) or static (14) pool:
    // Attack's result, or 1 for another kind or an index beyond the pool.
    int AttackByIndex(int kind, int index, int forced);
    // Active and of a type that takes orders.
    int IsAlive() const;

    // The records (units/unit_record.cpp). LoadRaw refuses path counts outside 0 to 32 and a
    // path index beyond them; the site, the building to enter and the teleporter come only from
    // the building pool.
    int SaveRaw(host::FILE* f) override;
    int LoadRaw(host::FILE* f) override;
    // A nested section after the owned object's: "uFlags", "nPathPoints", "iPathPoint",
    // "distTraveled", "distToTravel", "vPrevPos", "vPrevDelta", "vPathPoints", "nMoveTries",
    // "vMoveDest", "nMoveRecalcs", "bMoveRight", "moveWaitTime", "pidUBI" (65535), "pidBTB" (the
    // site's pool index, 65535 none), "vBuild", "buildTime", "maxBuildTime", "u2Flags",
    // "pidPortal", "groupID". The container's first error code.
    int SaveFields(QSaveFile* save) override;
    int LoadFields(QSaveFile* save) override;

    // --- Animation
    // 1 when the unit's current animation is the action's set.
    int IsCurrentAction(int action) const;
    // Ends the movement: no drive, not walking, speed 0, no path, no velocity. 0.
    int ClearMovement();
    // The flying, swimming or walking animation, unless it plays already.
    void PlayMoveAnimation();
    // The standing animation (swimming for a swimmer in liquid), unless it plays already.
    void PlayIdleAnimation();

    // --- Cells (units/unit_cells.cpp)
    // 1 when the cell under the point has flags that are not 0, share a bit with moveMask and
    // lack the occupied bit; 0 off the grid or without a terrain.
    int IsCellPassable(const D3DVECTOR& point);
    int IsCellPassableAt(LONG x, LONG z);
    // 1 when the unit may stand on the terrain triangle (mesh index << 16 | triangle index).
    int CanStandOn(DWORD triangle);
    // The contour bits of the unit's own classes, and of the classes it may not cross.
    DWORD OwnContours() const;
    DWORD ForeignContours() const;

    // --- Movement (units/unit_move.cpp, units/path_search.cpp)
    // Starts a straight walk to the point (or the free cell before it), or an escape to the
    // nearest cell of its own when the unit stands where it may not.
    void SetMoveDest(const D3DVECTOR& point);
    // Searches a path to the goal along contours, rings and the straight line: 1 with the path
    // points (or an escape point) set, 0 when none exists.
    int FindPath(const D3DVECTOR& goal, int unused);
    // The movement step of this frame.
    void Move();
    // The units (and for a flyer the buildings and statics) within the range whose direction lies
    // within the cone about the unit's forward axis: each with its gap (at least 0.001), its
    // direction and its distance. At most min(maximum, 32).
    void GatherNeighbours(QUnit* unit, float angle, float range, QGameObj** objects, LONG* count, float* gaps,
                          D3DVECTOR* directions, LONG maximum, float* distances);
    // The sideways part of the nearest gathered neighbour's direction ahead of the unit, negated
    // and normalised; zero without one.
    D3DVECTOR SidestepDirection(QGameObj* const* objects, LONG count, const float* gaps,
                                const D3DVECTOR* directions) const;
    // Writes the path points to "PATH<n>.TXT" and counts n up.
    void DumpPath();
    void ClearDrive() { fstr = 0; }
    void SetDriveWalk() { fstr |= FSTR_WALK; }
    void SetDriveTarget() { fstr |= FSTR_TARGET; }

    // --- Combat (units/unit_combat.cpp)
    // Takes the target (or keeps a nearer one unless forced) and walks toward it; a holding unit
    // beyond its attackRange[0] only takes it. 0 when the chosen target is not active, else 1.
    int Attack(QGameObj* target, int forced, int fromAI) override;
    // Stops, leaves the group and takes the spell, then walks to the target or the point (not
    // to itself). A unit that cannot take it releases a spell not yet its own. 1.
    int CastSpell(QSpell* spell, QGameObj* target, const D3DVECTOR& point) override;
    // Shows "ATTACK GROUND" in the error box when active. 1.
    int AttackGround(const D3DVECTOR& point) override;
    // 1 when a docked weapon holds a round and has recharged.
    static int WeaponReady(const QUnit* unit);
    // Gives up a target that is no longer fit to be one (or a target gone while attacking): the
    // unit stands, then returns to its post, takes its group's next target or goes on with its
    // attack-move.
    void DropInvalidTarget();
    // The target's distance, the holding range and the weapons of this frame.
    void CombatStep();
    // After an animation: attack the target in range, or chase it.
    void AttackOrChase();

    // --- The work that ends an order (units/unit_completion.cpp): each answers 1 when the
    // update ends there. Entering and capturing happen within 1.4 x the building's footprint
    // radius, or where the walk toward the building ended beside its ring; collecting and
    // rescuing within the two radii + 0.5.
    int StepEnter();
    int StepCapture();
    int StepCollect();
    int StepRescue();
    // The site: the check for other buildings every 4 s while walking, the start of construction
    // within 2.0 of vBuild (payment, the site put in play and marked), its growth and the builder
    // set down beside the finished building.
    int StepSite();
    // The cast once the spell's goal lies within its range: payment, the effect, the cooldown.
    int StepCast();
    // The teleporter sets the unit down once it is within the trigger distance of vMoveDest.
    int StepTeleport(float trigger);
    // The unit goes into the building (a full or inactive one stops it), or takes it for its
    // owner; the movement step's capture also cancels the building's clone in progress.
    int EnterBuilding(QBuilding* building);
    int CaptureBuilding(QBuilding* building, int cancelClone);

    // The unit's type (the owned object's type as a unit type), or null.
    QUnitType* UnitType() const;
    // Flying (oFlags 0x20000), standing in liquid (0x40000), submerged (uFlags 0x40).
    bool Flying() const;
    bool InLiquid() const;
    bool Submerged() const;

    DWORD fstr = 0;
    DWORD uFlags = 0;
    DWORD u2Flags = 0;
    LONG nPathPoints = 0;
    LONG iPathPoint = 0;
    float distTraveled = 0;
    float distToTravel = 0;
    D3DVECTOR vStartPos = {};  // where the unit returns to with UF_AIRETURNTOSTART
    D3DVECTOR vPrevPos = {};   // the position before the last movement step
    D3DVECTOR vPrevDelta = {};
    D3DVECTOR vPathPoints[kMaxPathPoints] = {};
    LONG nMoveTries = 0;
    D3DVECTOR vMoveDest = {};
    float moveWaitTime = 0;  // seconds spent near the destination without arriving
    LONG nMoveRecalcs = 0;
    LONG bMoveRight = 0;
    float arrivalRadius = 0;
    QBuilding* pSite = nullptr;  // the building site the unit builds, or none
    QBuilding* pEnterBuilding = nullptr;
    QGameObj* pReserved = nullptr;
    QBuilding* pPortal = nullptr;  // the teleporter that sets the unit down
    D3DVECTOR vBuild = {};         // the site's point; also where an attack-move goes on to
    float buildTime = 0;
    float maxBuildTime = 0;
    DWORD reserved1 = 0;
    float siteCheckTime = 0;
    DWORD groupID = 0;  // a local unit's group 1 to 9, a computer unit's AI cell tag; 0 none
    DWORD reserved2 = 0;
    DWORD reserved3 = 0;
    QUnitAI* pAI = nullptr;  // owned
    float steerLimit = 0;    // the largest change of velocity in one movement step
    DWORD moveMask = 0;      // the cell classes the unit may stand on

private:
    // Leaves the unit's group, when it has one.
    void LeaveGroup();
    // The start of most orders: Stop, then out of the group. 0 when the stop released the unit.
    int StopForOrder();
    // Collect and Rescue: the target followed with the order's bit.
    void Follow(QGameObj* object, DWORD orderBit);
    // The order's panel refresh.
    void Refresh();
    // The site step's start of construction: 1 when it was cancelled.
    int StartConstruction(QBuilding* site);
    // The site step's end: the builder set down beside the finished building (or released).
    void CompleteConstruction(QBuilding* site);
    // The cast spell becomes an effect (and is released), or is held in the first spell dock.
    void DischargeSpell(QSpell* spell);
    // The update's steps that have more than a line (units/unit_update.cpp).
    int Fall();
    void BeginDeath();
    int ExpireStep();
    void EmitParticles();
    void Sink();
    void RevealStep();
    void SpeedStep();
    int PortalGoneStep();
    void LiquidTransition(DWORD liquidBefore);
    // Levels the unit unless it keeps the slope of the ground.
    void LevelUnlessSloped();
    // The travel height of the type, or 0.
    float TravelHeight() const;
    // The escape to the nearest cell (spiral order) that has one of the bits: its centre on the
    // ground becomes the single point of an escape walk. False when there is none.
    bool EscapeToCell(DWORD cellBits);
    // What a path point lies above the ground: the travel height for a flyer, below it for a
    // submerged unit.
    float PathPointLift() const;
    // The movement step's parts (units/unit_move.cpp).
    int Replan();
    int CloseCombat();
    void Steer(const D3DVECTOR* dirs, QGameObj* const* objs, const float* gaps, LONG count);
    void StandOnGround(D3DVECTOR p);
    void Arrive();
};

// The free cell nearest to the point on the way toward the unit: steps of 1.0 from the point,
// at most as many as the point lies away from the unit (and 1024). `out` is the cell's centre
// with found 1, else the point with found 0; the result is `out`.
D3DVECTOR* FindFreeCell(D3DVECTOR* out, int* found, QUnit* unit, const D3DVECTOR& point);
// The footprint radius of a building or static in cells (its definition's occupancyRadius), 0
// without a definition.
float FootprintRadius(const QGameObj* obj);
// The unit among the objects with the smallest gap below 10000.0, that gap in `gap`; null when
// none is a unit.
QUnit* NearestUnitInList(QGameObj* const* objects, LONG count, const float* gaps, float* gap);

// The spare unit object the game keeps beside the pool's 512, built before start-up.
extern QUnit g_spareUnit;
// The path files written so far, the number of the next "PATH<n>.TXT".
extern LONG g_pathDumpCount;
// The entries the last path search took from its open list.
extern DWORD g_pathSearchTaken;
