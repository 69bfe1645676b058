// Q3DObject: the definition of everything that stands in the world with a 3D model (explosion,
// projectile, weapon, spell, TI, static, unit and building types derive it). It adds to QMenu the
// numbers each game object copies at its start, the model with its frame tree, the four dock
// markers found in the model, the action table with its random variants, and the animation
// events that the model's keys carry.
//
// Record, after the QMenu part: u32 flags; i32 armour; u32 value B; i32 hit points; f32
// lifetime; f32 sink time; f32 radius; f32 centre height; f32 air, land and liquid speed; u32
// value C; i32 vision; u32 value A; 3 x f32 light colour; f32 flying height; 3 x f32 half
// extents; i32 airAttack, airDefend, grndAttack, importance; 3 x u32 fire kinds; 3 x f32 fire
// intervals (124 bytes); u32 n and n event arrays {u32 count, count x {f32 key number, u32 code,
// u32 parameter}}; then "NULLOX" and one more byte (any case: no model) or an object file.
#pragma once

#include "host/api.h"
#include "objects/anim_track.h"
#include "objects/frame.h"
#include "objects/menu_def.h"

class QGameObj;
class QGameObjNode;

// A dock point of a model: the marker found in the model's DOCKn mesh. A definition's records
// keep node and object null; game objects fill them in their own copies.
struct DockRecord {
    QGameObjNode* node;
    D3DVECTOR vMarkPos;
    D3DVECTOR vMarkDir;
    D3DVECTOR vMarkUp;
    QGameObj* object;
};

constexpr int kDockCount = 4;
constexpr int kActionCount = 10;
constexpr int kEventArrayCount = 10;   // event arrays of animation sets 0 to 9
constexpr DWORD kEventsAttached = 10;  // the records of an array that can attach to keys
constexpr int kVariantCount = 10;
constexpr int kModelFieldsSize = 124;  // fields 1 to 20 of the record
// Object flags of a type: allowed for the human side, for the computer side.
constexpr DWORD OBJ_HUMAN_ALLOWED = 0x40000000;
constexpr DWORD OBJ_COMPUTER_ALLOWED = 0x80000000;

class Q3DObject : public QMenu {
public:
    // Clears the numbers and the action table, frees the event arrays and the model, then the
    // QMenu part.
    void Release() override;
    // The QMenu part, the root frame, then every number, table and list cleared; 1.
    int Init() override;
    ~Q3DObject() override;
    // Reads the record from the QMenu part to the model: 1, or 0 (with "QMenu Load FAILED" or
    // "%s: OX LOAD FAILED (%d, %d, %x)" in the error box for those two failures).
    int Load(KdfRecord& rec) override;

    // Binds the action to the first track of the top frame whose set name matches without regard
    // to case; nothing when none does or there is no model.
    void BindActionAnim(const char* setName, int action);
    // The player's live objects of this type (for projectile types the stock): the definition's
    // counter in pObjInfo; 0 for a number that names no player.
    int CountOwned(int player) const;
    // Sets the counter, or adds to it, kept within 0 to 65535; nothing for a number that names no
    // player or without the table.
    void SetOwnedCount(int player, LONG count);
    void AddOwned(int player, LONG count);
    // Adds to an entry of the definition's counter record (a projectile type's usage counters
    // 5 + player and 10 + player), kept within 0 to 65535; nothing for a number that names no
    // player or an entry outside the record.
    void AddToCounter(int player, int entry, LONG count);

    DWORD objFlags = 0;
    LONG hitPoints = 0;
    LONG armour = 0;
    DWORD valueA = 0;
    LONG vision = 0;
    float speedAir = 0;
    float speedLiquid = 0;
    float speedLand = 0;
    DWORD valueB = 0;
    DWORD valueC = 0;
    float radius = 0;
    float centreHeight = 0;
    float lifetime = 0;
    float sinkTime = 0;  // seconds a dead unit takes to sink
    QFrame root;  // its first child is the model's top frame
    DockRecord docks[kDockCount] = {};
    D3DVECTOR vLightColor = {0, 0, 0};  // 0 to 255
    float flyHeight = 0;
    D3DVECTOR vHalfExtents = {0, 0, 0};
    LONG airAttack = 0;
    LONG airDefend = 0;
    LONG grndAttack = 0;
    LONG importance = 0;
    DWORD fireKinds[3] = {};
    float fireIntervals[3] = {};
    float radiusSq = 0;
    float maxHalfExtent = 0;  // the largest half extent, 1.0 when that is 0
    LONG occupancyRadius = 0;
    BYTE actionAnims[kActionCount] = {};
    AnimEventRecord* eventArrays[kEventArrayCount] = {};  // owned (new[])
    DWORD eventCounts[kEventArrayCount] = {};
    BYTE variantSets[kActionCount][kVariantCount] = {};
    BYTE variantCounts[kActionCount] = {};

private:
    int ReadFields(QFile& f);
    void DeriveValues();
    int ReadEventArrays(QFile& f);
    void FreeEventArrays();
    void ClearNumbers();
    void AttachEvents();
    void FindDockMarkers(const QFrame* first);
    void SetMarker(int dock, const QMesh& mesh);
    DWORD eventArraysRead_ = 0;  // the arrays of the record that are kept (at most 10)
};
