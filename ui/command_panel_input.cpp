// The command panel's input: hit test, hover, press and release, the keys and the auto-repeat.
// What each released button does is in ui/command_panel_orders.cpp.
#include "objects/game_obj.h"
#include "platform/sound.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/button_def.h"
#include "ui/command_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/unit.h"
#include "units/unit_type.h"

namespace {

constexpr DWORD kScanLeft = 203;
constexpr DWORD kScanRight = 205;
constexpr int kStripWidth = 320;  // the click strip at the bottom left
constexpr int kStripHeight = 52;

// Left and top belong to the box, right and bottom do not, so boxes that touch never both claim a
// point.
bool InBox(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

bool IsListMode(int mode) {
    return mode == MODE_PRODUCTION || mode == MODE_RES_PROJ || mode == MODE_RES_SPELL;
}

void DropHover() {
    if (g_pHover) g_pHover->oFlags &= ~OF_HIGHLIGHTED;
    g_pHover = nullptr;
}

}  // namespace

int QUIMan::HitTest(int x, int y) {
    const LONG h = g_screenH;
    if (panelPicture && x < panelPicture->width && y >= h - panelPicture->height) return 1;
    // While a button is held or its command waits for a target, the panel claims the mouse
    // wherever it is.
    if (pressed) return 1;
    if (g_nSelected > 0 && IsListMode(mode)) {
        const auto* b = dynamic_cast<const QBuilding*>(g_selection[0]);
        // The extra strip above the picture belongs to the list pages; a slave market leaves it
        // out.
        if (b && !(b->bFlags & BF_SLAVE_MARKET) && InBox(x, y, 128, h - 94, 328, h - 62)) return 1;
    }
    if (mode >= MODE_CONFIG_FIRST && mode <= MODE_RANKS && InBox(x, y, 132, h - 94, 268, h - 62)) return 1;
    return 0;
}

int QUIMan::OnMouseMove(int x, int y) {
    Trace("QUIMan::OnMouseMove(%d, %d)", x, y);
    if (g_nSelected == 0) return 0;
    hovered = nullptr;
    for (int i = 0; i < nButtons; ++i) {
        QUIButton& b = buttons[i];
        if (!b.Contains(x, y)) {
            // The pressed button keeps its state when the mouse leaves it, so an armed command
            // still looks pressed while the target is sought.
            if (&b != pressed) b.state = 0;
            continue;
        }
        b.state = &b == pressed ? 1 : 2;
        hovered = &b;
    }
    return pressed || hovered ? 1 : 0;
}

void QUIMan::Unpress() {
    if (pressed) pressed->state = 0;
    pressed = nullptr;
    armedClicks = 0;
}

// Returns 1 so that click handlers can end with it and report the click as taken. It closes
// successful orders as well as failed ones.
int QUIMan::Abort() {
    g_dragState = 0;
    SetMode(MODE_NONE);
    return 1;
}

int QUIMan::OnLButtonDown(int x, int y) {
    Trace("QUIMan::OnLButtonDown(%d, %d)", x, y);
    mouseHeld = 1;
    repeatTime = 0;
    if (g_nSelected == 0) return 0;
    for (int i = 0; i < nButtons; ++i) {
        QUIButton& b = buttons[i];
        if (!b.Contains(x, y)) continue;
        Unpress();
        const bool listEntry = b.kind == BTN_DOCK_WEAPON || b.kind == BTN_DOCK_TI || b.kind == BTN_TI_TYPE ||
                               b.kind == BTN_PROJ_TYPE;
        // Outside edit mode, with no page open, dock and type entries take the click without being
        // pressed, so nothing follows on release.
        if (!g_bEditPlace && mode == MODE_NONE && listEntry) return 1;
        pressed = &b;
        b.state = 1;
        armedClicks = 0;
        if (clickSound) clickSound->Play(0, 0);
        DropHover();
        g_dragState = 0;
        return 1;
    }
    // Reaching here with a pressed button means its command is armed and this click is its target.
    // The swallow flag is set before the call because SpellClick may clear it again.
    if (pressed) {
        g_swallowLUp = 1;
        return TakeArmedClick(x, y);
    }
    return x < kStripWidth && y >= g_screenH - kStripHeight ? 1 : 0;
}

int QUIMan::OnLButtonUp(int x, int y) {
    Trace("QUIMan::OnLButtonUp(%d, %d)", x, y);
    mouseHeld = 0;
    if (g_nSelected == 0 || !pressed) return 0;
    QUIButton& b = *pressed;
    // Letting go outside the button cancels a plain press. An armed command skips this, as its
    // target clicks land elsewhere.
    if (armedClicks == 0 && !b.Contains(x, y)) {
        Unpress();
        return 1;
    }
    if (g_pPreviewUnit && b.command >= CMD_RANK_FIRST && b.command <= CMD_RANK_LAST) {
        const QUnitType* t = g_pPreviewUnit->UnitType();
        const DWORD bit = 0x100u << (b.command - CMD_RANK_FIRST);
        if (!t || !(t->u2FlagsTemplate & bit)) return 1;
    }
    if (b.command >= CMD_TAB_DOCK && b.command <= CMD_TAB_RANK) {
        g_dragState = 0;
        g_panelFrameRect = RECT{b.left, b.top, b.right, b.bottom};
        g_bPanelFrame = 1;
        // The mode is the command less 997, so the tab commands and the page modes must keep the
        // same order and distance.
        SetMode(static_cast<int>(b.command) - 997);
        return 1;
    }
    // The kind decides first; the command is consulted only for kinds that method leaves alone.
    if (ReleaseByKind(b)) return 1;
    return ReleaseByCommand(b);
}

int QUIMan::OnRButtonUp(int, int) {
    return g_nSelected > 0 ? 1 : 0;
}

int QUIMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QUIMan::OnKeyDown(0x%X, %u)", scan, flags);
    if (g_nSelected == 0 || mode != MODE_PRODUCTION) return 0;
    const auto* b = dynamic_cast<const QBuilding*>(g_selection[0]);
    const QBuildingType* t = b ? b->BuildingType() : nullptr;
    if (!t || t->nProdList <= 0) return 0;
    if (scan == kScanLeft) {
        g_listSel = -1;
        if (g_listScroll > 0) --g_listScroll;
    } else if (scan == kScanRight) {
        g_listSel = -1;
        // Scrolls while seven or more entries remain from the scroll position: of 10 entries,
        // position 3 still moves to 4, where six remain and it stops.
        if (g_listCount - g_listScroll >= 7) ++g_listScroll;
    } else {
        return 0;
    }
    SetMode(MODE_PRODUCTION);
    return 1;
}

void QUIMan::Update() {
    Trace("QUIMan::Update()");
    if (g_nSelected == 0 || !mouseHeld || !pressed) return;
    repeatTime += g_frameTime;
    if (repeatTime < kRepeatDelay) return;
    // Starting again from 0.5 instead of 0 makes later steps wait only kRepeatDelay less 0.5, so
    // holding the button speeds up after the first step.
    repeatTime = 0.5f;
    switch (pressed->command) {
        case CMD_BUY_SLAVE: BuyStep(); break;
        case CMD_SELL_SLAVE: SellStep(); break;
        // The steps depend on the mode to know which list they change, so they run only on the
        // three list pages.
        case CMD_QUEUE_MINUS: if (IsListMode(mode)) MinusStep(); break;
        case CMD_QUEUE_PLUS: if (IsListMode(mode)) PlusStep(); break;
        default: break;
    }
}
