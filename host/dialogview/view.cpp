/*
 * Gathers input between frames, draws the open dialogs into one picture and then carries out what
 * the input meant. Feed puts mouse and text into ImGui's IO or queues a key; Frame draws through
 * DrawAll, presents, and applies the queued keys and the widgets' actions. Compose picks the
 * target and keeps a copy of the front surface, which Closed writes back. This state sits in one
 * View, and Feed's hit test and text editing rest on what the last DrawAll left there.
 */
#include "host/dialogview.h"

#include <algorithm>
#include <cstring>

#include "host/clock.h"
#include "host/ddraw.h"
#include "host/dialogview/imgui_host.h"
#include "host/dialogview/widgets.h"
#include "host/driver.h"

namespace host::dialogview {

using detail::Action;

namespace {

struct View {
    detail::InputState input;
    CDialog* inputOwner = nullptr;
    std::vector<Action> keys;  // key actions fed since the last frame
    std::vector<uint32_t> own;  // the picture before the game's mode
    int ownWidth = 0, ownHeight = 0;
    // In the game's mode: the front surface's picture beneath the dialogs.
    IDirectDrawSurface4* savedFor = nullptr;
    std::vector<BYTE> saved;
    LONGLONG lastFrame = 0;
    bool started = false;
    RECT topRect{};  // the topmost dialog's picture in the last frame
};

View& V() {
    static View& v = *new View;  // never destroyed: an exit from anywhere finds it whole
    return v;
}

SIZE PictureSize(const CDialog& d) {
    SIZE s = d.ClientSize();
    return {s.cx, s.cy + dialogs::kCaptionHeight};
}

// Where the dialogs are drawn: the front surface in the game's mode, else a picture of the
// view's own as large as the largest open dialog.
struct Target {
    PixelView pixels{};
    IDirectDrawSurface4* primary = nullptr;
};

// The returned pixels point into the surface or View::own, so they hold only until the next call.
Target Compose() {
    View& v = V();
    Target t;
    if (IDirectDrawSurface4* primary = ddraw::PrimaryInMode()) {
        PixelView px = primary->Pixels();
        const size_t bytes = static_cast<size_t>(px.pitch) * static_cast<size_t>(px.height);
        // The first frame on a surface copies it; later frames write the copy back first, so
        // dialogs drawn before leave no trace and blending does not build up. A different surface
        // or size is copied anew.
        if (v.savedFor != primary || v.saved.size() != bytes) {
            v.saved.assign(static_cast<const BYTE*>(px.bits), static_cast<const BYTE*>(px.bits) + bytes);
            v.savedFor = primary;
        } else {
            std::memcpy(px.bits, v.saved.data(), bytes);
        }
        t.pixels = px;
        t.primary = primary;
        return t;
    }
    int w = 1, h = 1;
    for (CDialog* d : dialogs::OpenDialogs()) {
        SIZE s = PictureSize(*d);
        w = std::max<int>(w, s.cx);
        h = std::max<int>(h, s.cy);
    }
    v.ownWidth = w;
    v.ownHeight = h;
    v.own.assign(static_cast<size_t>(w) * h, 0);
    t.pixels = {v.own.data(), w * 4, w, h, kFormat888};
    return t;
}

// A 200-pixel dialog in a 640-pixel target starts at 220; one larger than the target starts at 0,
// so its top left corner stays visible.
POINT OriginOf(const CDialog& d, const Target& t) {
    SIZE s = PictureSize(d);
    return {std::max<LONG>(0, (t.pixels.width - s.cx) / 2), std::max<LONG>(0, (t.pixels.height - s.cy) / 2)};
}

void PresentTarget(const Target& t) {
    if (t.primary)
        t.primary->PresentIfPrimary();
    else if (HasDriver())
        CurrentDriver().PresentFrame({t.pixels, nullptr});
}

// One ImGui frame over the open dialogs; `top` (may be null) takes the input.
Target DrawAll(CDialog* top, std::vector<Action>& actions) {
    View& v = V();
    Target t = Compose();
    if (!detail::Ready()) return t;
    // State from another dialog, such as the control being edited, must not carry over to this
    // one.
    if (v.inputOwner != top) {
        v.input = detail::InputState{};
        v.inputOwner = top;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(t.pixels.width), static_cast<float>(t.pixels.height));
    const LONGLONG now = clock::Now();
    const double dt = v.started ? static_cast<double>(now - v.lastFrame) / static_cast<double>(clock::Frequency()) : 0.0;
    // ImGui needs a positive time step; the floor covers the first frame and two frames on the
    // same clock tick.
    io.DeltaTime = static_cast<float>(std::max(dt, 1e-4));
    v.lastFrame = now;
    v.started = true;
    io.KeyShift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    io.KeyCtrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    ImGui::NewFrame();
    // One window over the whole picture; the dialogs are drawn into it in the order they opened.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialogs", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    for (CDialog* d : dialogs::OpenDialogs()) {
        POINT o = OriginOf(*d, t);
        if (d == dialogs::Topmost()) {
            const SIZE s = PictureSize(*d);
            v.topRect = {o.x, o.y, o.x + s.cx, o.y + s.cy};
        }
        detail::DrawDialog(*d, ImVec2(static_cast<float>(o.x), static_cast<float>(o.y)), d == dialogs::Topmost(),
                           d == top ? &v.input : nullptr, actions);
    }
    ImGui::End();
    // Feed adds wheel steps up, so steps already used must be cleared here.
    io.MouseWheel = 0;
    ImGui::Render();
    detail::RenderDrawData(ImGui::GetDrawData(), t.pixels);
    return t;
}

void Apply(CDialog& d, const Action& a) {
    switch (a.kind) {
        case Action::Select:
            dialogs::Select(d, a.id, a.row);
            break;
        case Action::DoubleClick:
            dialogs::DoubleClick(d, a.id, a.row);
            break;
        case Action::Check:
            dialogs::Check(d, a.id, a.row, a.value);
            break;
        case Action::Type:
            dialogs::Type(d, a.id, a.text);
            break;
        case Action::Slider:
            dialogs::MoveSlider(d, a.id, a.value);
            break;
        case Action::Focus:
            dialogs::FocusOn(d, a.id);
            break;
        case Action::Key:
            dialogs::PressKey(d, a.value);
            break;
        case Action::Tab:
            dialogs::SwitchTab(d, a.row);
            break;
        case Action::Press:
            dialogs::Press(d, a.id);
            break;
    }
}

// False until DrawAll has run for `top`, since only that sets inputOwner; having the focus alone
// is not enough.
bool EditingTextOf(CDialog& top) {
    const dialogs::Control* c = top.Find(top.Focus());
    return c && c->kind == dialogs::Kind::Edit && V().inputOwner == &top && V().input.editing == c->id;
}

}  // namespace

bool Available() {
    return detail::Ready();
}

bool Feed(CDialog& top, const MSG& m) {
    if (!detail::Ready()) return false;
    ImGuiIO& io = ImGui::GetIO();
    // The signed cast keeps positions left of or above the window negative: 0xFFFF is -1, not
    // 65535.
    auto x = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(m.lParam)));
    auto y = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(m.lParam)));
    switch (m.message) {
        case WM_MOUSEMOVE:
            // The next frame picks the position up, so a move alone does not end one. Before the
            // first frame topRect is empty and no cursor message is sent.
            io.MousePos = ImVec2(x, y);
            // The dialog chooses the cursor while the mouse is over it.
            if (top.m_hWnd && x >= V().topRect.left && x < V().topRect.right && y >= V().topRect.top &&
                y < V().topRect.bottom)
                SendMessageA(top.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(top.m_hWnd), 1);
            return false;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            io.MousePos = ImVec2(x, y);
            // Relies on the order of the message numbers, left below right below middle:
            // WM_RBUTTONUP fails the first test, passes the second and gives 1.
            const int b = m.message <= WM_LBUTTONUP ? 0 : m.message <= WM_RBUTTONUP ? 1 : 2;
            // MouseDown holds only the present state, so a press and its release need a frame each
            // to be seen as a click; hence the true result.
            io.MouseDown[b] = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
            return true;
        }
        case WM_MOUSEWHEEL:
            // One notch is 120, so a high word of -240 adds -2.
            io.MouseWheel += static_cast<float>(static_cast<SHORT>(HIWORD(m.wParam))) / WHEEL_DELTA;
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const int vk = static_cast<int>(m.wParam);
            const dialogs::Control* c = top.Find(top.Focus());
            const bool multi = c && (c->styles & dialogs::kMultiLine);
            // While text is edited, keys go to ImGui, except Escape, and Enter in a single-line
            // field, which are queued for the model like keys elsewhere.
            if (EditingTextOf(top) && vk != VK_ESCAPE && (vk != VK_RETURN || multi)) {
                if (vk >= 0 && vk < 512) io.KeysDown[vk] = true;
                return true;
            }
            V().keys.push_back({Action::Key, 0, -1, vk, {}});
            return true;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Cleared whatever has the focus now, so a key pressed in a text field does not stay
            // down after the focus moves.
            if (m.wParam < 512) io.KeysDown[m.wParam] = false;
            return false;
        case WM_CHAR:
            // Control characters such as Backspace (8) and Enter (13) already arrive as key
            // messages and must not be inserted as text.
            if (!EditingTextOf(top) || m.wParam < 32) return false;
            io.AddInputCharacter(static_cast<unsigned>(m.wParam));
            return true;
        default:
            return false;
    }
}

void Frame(CDialog& top) {
    std::vector<Action> actions;
    Target t = DrawAll(&top, actions);
    PresentTarget(t);
    // The actions run after the frame, so a handler may start a loop of its own.
    std::vector<Action> all = std::move(V().keys);
    // A moved-from vector has no promised content, and a handler's own loop may queue keys here.
    V().keys.clear();
    all.insert(all.end(), actions.begin(), actions.end());
    for (const Action& a : all) {
        // An action may close the dialog; the rest are then dropped. `top` must stay alive until
        // the loop ends.
        if (!top.IsOpen()) break;
        Apply(top, a);
    }
}

void Present() {
    std::vector<Action> none;
    PresentTarget(DrawAll(nullptr, none));
}

// Draws as Present does but presents nothing; in the game's mode it still writes to the front
// surface's pixels.
Picture Render() {
    std::vector<Action> none;
    Target t = DrawAll(nullptr, none);
    Picture p;
    p.width = t.pixels.width;
    p.height = t.pixels.height;
    FrameView f{t.pixels, nullptr};
    p.argb = FrameToArgb(f);
    if (CDialog* top = dialogs::Topmost()) p.origin = OriginOf(*top, t);
    return p;
}

void Closed() {
    View& v = V();
    // The dialogs still open need the saved copy for their next frame.
    if (!dialogs::OpenDialogs().empty()) return;
    v.keys.clear();
    // A later dialog may get the same address; with null here it still starts with a fresh input
    // state.
    v.inputOwner = nullptr;
    // The picture beneath the dialogs comes back.
    if (v.savedFor && v.savedFor == ddraw::PrimaryInMode()) {
        PixelView px = v.savedFor->Pixels();
        // A surface whose size has changed no longer fits the copy, which is then dropped unused.
        if (v.saved.size() == static_cast<size_t>(px.pitch) * static_cast<size_t>(px.height)) {
            std::memcpy(px.bits, v.saved.data(), v.saved.size());
            v.savedFor->PresentIfPrimary();
        }
    }
    // Makes Compose copy the surface anew for the next dialog, instead of drawing over an old
    // picture.
    v.savedFor = nullptr;
    v.saved.clear();
}

void Reset() {
    detail::Reset();
    V() = View{};
}

}  // namespace host::dialogview
