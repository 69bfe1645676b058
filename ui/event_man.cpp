/*
 * Keeps the pending events packed in a fixed array, with index 0 the newest and count the number
 * in use. Add shifts the list down and fills the front, Update ages the entries by g_frameTime and
 * drops the expired ones through Remove, and a left click moves shown or removes the entry it
 * points at. Remove keeps shown inside the list, which lets the click code index events[shown]
 * once it has checked that count is not 0.
 */
#include "ui/event_man.h"

#include <algorithm>
#include <cstring>

#include "objects/archive.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "ui/button_def.h"
#include "ui/camera_jump.h"

QEventMan eventMan;

namespace {

constexpr float kLifetime = 30.0f;
constexpr float kTextShown = 1.0f;
constexpr float kTextHidden = 0.25f;
// A COLORREF holds blue, green and red from its third byte down, so this is red 255, green 128,
// blue 0.
constexpr COLORREF kPenColour = 0x0080FF;
constexpr int kStripHalfWidth = 80;
constexpr int kStripTop = 40;
constexpr int kStripHeight = 20;
constexpr int kArrowSide = 16;
constexpr DWORD kLeftShift = 0x2A;
constexpr DWORD kRightShift = 0x36;

// The event sounds (their index in g_evSounds) by kind; the sound follows the kind, whatever
// the text says.
struct KindSound {
    DWORD kind;
    int sound;
};
// Kinds 3 to 7 are kEventLowResource plus an index of 0 to 4. A kind without a row is still
// listed, but silently.
constexpr KindSound kKindSounds[] = {{1, 9}, {3, 10}, {4, 11}, {5, 12}, {6, 13}, {7, 14}, {12, 2}, {13, 3}};

void PlayKindSound(DWORD kind) {
    for (const KindSound& k : kKindSounds)
        if (k.kind == kind) EVSOUND_Play(g_evSounds[k.sound]);
}

bool ShiftHeld() {
    return KeyDown(kLeftShift) || KeyDown(kRightShift);
}

template <typename T>
void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

int QEventMan::Init() {
    Trace("QEventMan::Init()");
    QResource::Init();
    enabled = 1;
    blinkTime = 0;
    std::fill(std::begin(events), std::end(events), QEvent{});
    shown = count = 0;
    cleared = 0;
    DeleteAndClear(pen);  // a second Init without Release leaks neither pen nor font
    DeleteAndClear(font);
    pen = new CPen;
    if (!pen->CreatePen(PS_SOLID, 1, kPenColour)) return 0;
    textX = static_cast<int>(g_screenW / 2);
    textY = kStripTop;
    stripLeft = textX - kStripHalfWidth;
    stripTop = kStripTop;
    stripRight = textX + kStripHalfWidth;
    stripBottom = kStripTop + kStripHeight;
    font = new CFont;
    if (!font->CreatePointFont(80, "Arial Bold")) return 0;
    leftArrow = LoadSystemResource<QButtonDef>("ArrowLeft");
    rightArrow = LoadSystemResource<QButtonDef>("ArrowRight");
    if (!leftArrow || !rightArrow) return 0;
    blinkOn = 1;
    return 1;
}

void QEventMan::Release() {
    Trace("QEventMan::Release()");
    DeleteAndClear(pen);
    DeleteAndClear(font);
    ReturnUse(leftArrow);
    ReturnUse(rightArrow);
    leftArrow = rightArrow = nullptr;
    QResource::Release();
}

void QEventMan::Add(const QEvent& event) {
    if (count >= kMaxEvents || g_bTitleMode) return;
    // A repeat is dropped whole: no sound, and the listed event keeps its age, so it still expires
    // 30 seconds after it was first added.
    for (int i = 0; i < count; ++i)
        if (events[i].kind == event.kind) return;
    const QEvent in = event;  // the caller's event may be one of the list's own
    // The ranges overlap, so the copy runs from the back; a forward one would overwrite entries
    // not yet moved. count is at most 9 here, so the last write lands on events[9] at the
    // furthest.
    std::copy_backward(events, events + count, events + count + 1);
    PlayKindSound(in.kind);
    count += 1;
    QEvent& e = events[0];
    // At most 63 characters are taken, which leaves the last of the 64 zeroed bytes as the
    // terminator.
    const size_t length = strnlen(in.text, sizeof e.text - 1);
    std::memset(e.text, 0, sizeof e.text);
    std::memcpy(e.text, in.text, length);
    e.pos = in.pos;
    e.age = 0;
    e.kind = in.kind;
}

void QEventMan::Update() {
    if (!enabled || count == 0) return;
    for (int i = 0; i < count; ++i)
        events[i].age += g_frameTime;
    // Runs from the back because Remove moves later entries up; those have already been checked,
    // so none is skipped.
    for (int i = count - 1; i >= 0; --i)
        if (events[i].age > kLifetime) Remove(i);
    blinkTime += g_frameTime;
    if (blinkTime > (blinkOn ? kTextShown : kTextHidden)) {
        blinkTime = 0;
        blinkOn = blinkOn ? 0 : 1;
    }
}

void QEventMan::Remove(int index) {
    if (index < 0 || index >= count) return;
    std::copy(events + index + 1, events + count, events + index);
    count -= 1;
    // The inner max keeps the upper bound at 0 for an emptied list, since clamp needs its low
    // bound not above its high one. With 3 events and shown 2, removing index 2 leaves shown at 1.
    shown = std::clamp(shown, 0, std::max(count - 1, 0));
}

int QEventMan::OnLButtonDown(int x, int y) {
    Trace("QEventMan::OnLButtonDown(%d, %d)", x, y);
    if (!enabled || count == 0 || !ShiftHeld()) return 0;
    if (y < stripTop || y >= stripTop + kArrowSide) return 0;
    // On a screen 640 wide the strip spans x 240 to 399: the left arrow takes 240 to 255, the text
    // 256 to 383 and the right arrow 384 to 399.
    if (x >= stripLeft && x < stripLeft + kArrowSide) {
        shown = std::max(shown - 1, 0);
    } else if (x >= stripRight - kArrowSide && x < stripRight) {
        shown = std::min(shown + 1, count - 1);
    } else if (x >= stripLeft + kArrowSide && x < stripRight - kArrowSide) {
        // p refers into the list, so the jump must come before Remove, which may move another
        // event into this slot.
        const D3DVECTOR& p = events[shown].pos;
        if (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f) JumpCameraTo(p);
        Remove(shown);
    } else {
        return 0;
    }
    return 1;
}

int QEventMan::OnRButtonDown(int x, int y) {
    Trace("QEventMan::OnRButtonDown(%d, %d)", x, y);
    return 0;
}
