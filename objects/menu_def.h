// QMenu: the definition part of everything that can be built, bought or placed: the flags with
// the per-player allowance, the command panel's button, the build time, two texts, the cost in
// the five resources and what collecting such an object yields.
//
// Record, after the name and the second string: u32 flags; u32 button id; f32 build time;
// u32 value 2; caption\0; text 2\0; i32 cost[5]; i32 yield[5]; u32 values 3, 4 and 5.
#pragma once

#include "objects/resource.h"

class QButtonDef;

// Flags of a definition.
constexpr DWORD MENU_UNLIMITED = 0x1;        // not counted: no counters and no stock kept
constexpr DWORD MENU_RESOURCE_SOURCE = 0x2;  // statics that slaves mine
constexpr DWORD MENU_ATTACKABLE = 0x4;       // a click with a selection aims an attack at it
constexpr DWORD MENU_SPELL_TARGET = 0x8;     // a click with an armed object spell casts on it
constexpr int MENU_YIELD_SHIFT = 4;          // bits 4..8: collecting gives resource 0..4
constexpr DWORD MENU_YIELDS = 0x1F0;         // any of them: a resource, which belongs to nobody
constexpr DWORD MENU_NOT_TARGET = 0x800000;
constexpr int MENU_PLAYER_SHIFT = 24;  // bits 24..28: allowed for player 0..4
constexpr DWORD MENU_BOUGHT_BY_COMPUTER = 0x2000000;

// The texts of a definition are read into buffers of this size.
constexpr DWORD kMenuTextSize = 256;

// The five resources, in the order of every cost vector.
inline constexpr const char* kResourceNames[5] = {"FOOD", "BIO", "METAL", "MAJIK", "LUMBER"};

class QMenu : public QResource {
public:
    void Release() override;
    int Init() override;
    ~QMenu() override;
    int Load(KdfRecord& rec) override;

    // 1 when each of the player's five amounts is at least the cost in that resource.
    int CanAfford(int player) const;
    // A projectile type's pack: what one purchase adds to the stock (the low 16 bits of value 2).
    LONG PackQuantity() const { return static_cast<LONG>(value2 & 0xFFFF); }

    DWORD flags = 0;
    QButtonDef* button = nullptr;
    float buildTime = 0;
    DWORD value2 = 0;
    char* caption = nullptr;
    char* text2 = nullptr;
    LONG cost[5] = {};
    LONG yield[5] = {};  // the third (METAL) is also the price on the item-buy screen
    DWORD value3 = 0;
    DWORD value4 = 0;
    DWORD value5 = 0;
};
