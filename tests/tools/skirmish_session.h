// The in-process session on the sample's skirmish: the game on the built tree under the null host
// at 640 x 480, its orders read through the session's recorder, and input fed to the host's queue
// in stages, each computed from what the game shows (the panel's button table, the sorted draw
// list, ground points through the game's own view). Each stage's text is kept so that a person
// can replay the session with MURROX_INPUT.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "platform/surface_util.h"
#include "shell/draw_lists.h"
#include "shell/selection.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"
#include "tests/world/screen_point.h"
#include "ui/button_def.h"
#include "ui/command_panel.h"
#include "ui/screens/splash.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/unit_type.h"
#include "world/terrain_view.h"

namespace session {

using host::testkit::Harness;

constexpr int kH = 480;
// The scan codes of the camera's default keys: forward (S), back (X), turn left (Z), turn right
// (C) and up (W); and F12, the screenshot.
constexpr int kForward = 0x1F, kBackward = 0x2D, kTurnLeft = 0x2C, kTurnRight = 0x2E, kUp = 0x11, kF12 = 0x58;

inline std::vector<std::vector<BYTE>> g_orders;
inline void Record(const BYTE* message, DWORD size) {
    g_orders.emplace_back(message, message + size);
}

// The recorded orders of that kind from the nth on.
inline std::vector<QOrderMsg> OrdersOfKind(BYTE kind, size_t from = 0) {
    std::vector<QOrderMsg> out;
    for (size_t i = from; i < g_orders.size(); ++i)
        if (g_orders[i].size() > 2 && g_orders[i][2] == kind)
            out.push_back(QOrderMsg::Of(g_orders[i].data(), static_cast<DWORD>(g_orders[i].size())));
    return out;
}

inline double NowMs() {
    return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency;
}

// Where the object was drawn in the last frame's sorted draw list; (-1, -1) when it was not.
inline POINT OnScreen(const QGameObj* o) {
    for (int i = 0; i < g_nDraw; ++i)
        if (g_drawObjs[i] == o)
            return {static_cast<LONG>(g_drawScreen[i].sx), static_cast<LONG>(g_drawScreen[i].sy)};
    return {-1, -1};
}

// A ground point through the game's view: (-1, -1) behind the camera.
inline POINT GroundOnScreen(const D3DVECTOR& p) {
    const scene::ScreenPoint s = scene::Project(p);
    if (s.w <= 0) return {-1, -1};
    return {static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
}

// Inside the 3D view, clear of the panel's strip and the minimap.
inline bool InView(POINT p) {
    return p.x >= 40 && p.x <= 600 && p.y >= 60 && p.y <= 330;
}

inline QBuilding* BuildingOf(int player, const char* name) {
    for (LONG i = 0; i < g_procMan.buildings.count; ++i) {
        QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
        if (b.iPlayer == player && b.def && std::strcmp(b.def->name, name) == 0) return &b;
    }
    return nullptr;
}

inline std::vector<QUnit*> UnitsOf(int player, const char* type) {
    std::vector<QUnit*> out;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.iPlayer == player && u.UnitType() && std::strcmp(u.UnitType()->name, type) == 0 &&
            !(u.oFlags & OF_INACTIVE))
            out.push_back(&u);
    }
    return out;
}

inline const QUIButton* ButtonOf(DWORD command) {
    for (int i = 0; i < uiMan.nButtons; ++i)
        if (uiMan.buttons[i].command == command) return &uiMan.buttons[i];
    return nullptr;
}

// The listed entry of that kind whose definition has that name.
inline const QUIButton* EntryNamed(BYTE kind, const char* name) {
    for (int i = 0; i < uiMan.nButtons; ++i) {
        const auto* def = static_cast<const Q3DObject*>(uiMan.buttons[i].object);
        if (uiMan.buttons[i].kind == kind && def && std::strcmp(def->name, name) == 0)
            return &uiMan.buttons[i];
    }
    return nullptr;
}

inline POINT Centre(const QUIButton& b) {
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// The turn of the camera's flat forward axis toward the point, in radians (the right turn key
// makes it smaller).
inline float BearingTo(const D3DVECTOR& p) {
    const float dx = p.x - g_cam.vPosition.x, dz = p.z - g_cam.vPosition.z;
    const float fx = g_cam.vDir.x, fz = g_cam.vDir.z;
    return std::atan2(fz * dx - fx * dz, fx * dx + fz * dz);
}

inline float FlatDistance(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// How far ahead, over the ground, the camera's look meets the ground near the view's middle.
constexpr float kViewAhead = 50.0f;

// The share of the text's pixels, drawn by hand with the panel's font at its place and in its
// colour on the cleared back buffer, that the picture shows in the same colour. The back buffer
// is drawn anew by the next frame.
inline double TextShown(const colours::Image& shot, int x, int y, COLORREF colour, const std::string& text) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    HDC dc = nullptr;
    if (g_pBackSurf->GetDC(&dc) != DD_OK) return 0.0;
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, *uiMan.font);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    g_pBackSurf->ReleaseDC(dc);
    long lit = 0, same = 0;
    for (int py = y; py < std::min(y + 16, kH); ++py)
        for (int px = x; px < std::min<int>(x + 10 * static_cast<int>(text.size()), 640); ++px) {
            const DWORD p = SurfGetPixelRGB(g_pBackSurf, px, py) & 0xFFFFFF;
            if (!p) continue;
            ++lit;
            same += colours::Near(
                shot.At(px, py),
                {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)}, 8);
        }
    return lit ? static_cast<double>(same) / static_cast<double>(lit) : 0.0;
}

// The share of the bitmap's drawn (not black) pixels that the picture shows at (x, y).
inline double BitmapShown(const colours::Image& shot, QBitmap* bitmap, int x, int y) {
    if (!bitmap || !bitmap->surface) return 0.0;
    long drawn = 0, same = 0;
    for (int py = 0; py < bitmap->height; ++py)
        for (int px = 0; px < bitmap->width; ++px) {
            const DWORD p = SurfGetPixelRGB(bitmap->surface, px, py) & 0xFFFFFF;
            if (!p || x + px >= shot.width || y + py >= shot.height) continue;
            ++drawn;
            same += colours::Near(
                shot.At(x + px, y + py),
                {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)}, 8);
        }
    return drawn ? static_cast<double>(same) / static_cast<double>(drawn) : 0.0;
}

// The share for a button of the table in its normal picture at its place.
inline double ButtonShown(const colours::Image& shot, const QUIButton* b) {
    return b && b->def ? BitmapShown(shot, b->def->normal, b->left, b->top) : 0.0;
}

class SkirmishSessionWorld : public ::testing::Test {
protected:
    void SetUp() override {
        g_screenShotCount = 0;
        world_ = std::make_unique<AttractWorld>(h_, MURROX_INSTALL_TREE, 640, 480, "SKIRMISH");
        ASSERT_TRUE(world_->Running());
        g_orders.clear();
        netMan.recorder = Record;
        // Own units are drawn, and so clicked, from the first refresh of the vision on.
        Frames(2500);
    }
    void TearDown() override {
        netMan.recorder = nullptr;
        h_.WriteFile("session.txt", all_);
        std::filesystem::create_directories(MURROX_TEST_PICTURES);
        std::filesystem::copy_file(h_.Path("session.txt"),
                                   std::string(MURROX_TEST_PICTURES) + "/skirmish_session.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        world_.reset();
        g_screenShotCount = 0;
    }

    // Frames for that many milliseconds of the fake clock.
    static void Frames(double ms) {
        const double end = NowMs() + ms;
        while (NowMs() < end)
            ASSERT_TRUE(AttractWorld::Frame());
    }
    // Frames until the condition holds, for at most that many milliseconds; whether it held.
    // Nothing is typed or clicked meanwhile, so the frames run at 16 a second: the session's
    // long waits (a clone, a walk, a construction) at a quarter of the host's default frames.
    bool Until(double ms, const std::function<bool()>& done) {
        h_.Null().SetFrameStep(host::clock::kFakeFrequency / 16);
        const double end = NowMs() + ms;
        bool held = true;
        while (!done()) {
            if (NowMs() >= end || !AttractWorld::Frame()) {
                held = false;
                break;
            }
        }
        h_.Null().SetFrameStep(host::clock::kFakeFrequency / 64);
        return held;
    }
    // A stage: its lines timed from now, run with the frames up to 100 ms after the last; its
    // text, in the clock's own times, is kept with the others.
    void Stage(const std::string& name, const std::vector<std::pair<int, std::string>>& lines) {
        const long long start = static_cast<long long>(NowMs());
        std::string text = "# " + name + "\n";
        int last = 0;
        for (const auto& [ms, event] : lines) {
            text += std::to_string(start + ms) + " " + event + "\n";
            last = std::max(last, ms);
        }
        std::string error;
        ASSERT_TRUE(h_.Null().LoadScript(text, &error)) << error;
        all_ += text;
        Frames(last + 100);
    }
    void Click(const std::string& name, POINT p) {
        Stage(name, {{0, Move(p)}, {50, "down L"}, {100, "up L"}, {150, "move 320 200"}});
    }
    void ClickButton(DWORD command) {
        const QUIButton* b = ButtonOf(command);
        ASSERT_NE(b, nullptr) << "no button of command " << command << " in mode " << uiMan.mode;
        Click("button " + std::to_string(command), Centre(*b));
    }
    // A box dragged from one corner to the other.
    void Drag(const std::string& name, POINT from, POINT to) {
        const POINT mid = {(from.x + to.x) / 2, (from.y + to.y) / 2};
        Stage(name, {{0, Move(from)},
                     {100, "down L"},
                     {200, Move(mid)},
                     {300, Move(to)},
                     {400, "up L"},
                     {500, "move 320 200"}});
    }
    static std::string Move(POINT p) { return "move " + std::to_string(p.x) + " " + std::to_string(p.y); }
    void Hold(int key, int ms) {
        Stage("key " + std::to_string(key),
              {{0, "keydown " + std::to_string(key)}, {ms, "keyup " + std::to_string(key)}});
    }
    // F12 held 100 ms, and the picture the game wrote read back from its MRXnn.TGA.
    colours::Image Screenshot() {
        const int n = g_screenShotCount;
        Stage("screenshot", {{0, "keydown " + std::to_string(kF12)}, {100, "keyup " + std::to_string(kF12)}});
        EXPECT_EQ(g_screenShotCount, n + 1);
        const std::string name = std::string(n < 10 ? "MRX0" : "MRX") + std::to_string(n) + ".TGA";
        return colours::FromPng(h_.Path(name));
    }
    // Turns and drives the camera with its keys until `where` (a point on the screen, or
    // (-1, -1)) lies inside the 3D view's middle; the camera looks down on the ground ahead of
    // it, so it stops about kViewAhead short of `at`. False when it never does.
    bool BringIntoView(const D3DVECTOR& at, const std::function<POINT()>& where) {
        // The way to turn is kept from the first look: a point straight behind would otherwise
        // swing the camera to and fro.
        const int turn = BearingTo(at) > 0 ? kTurnRight : kTurnLeft;
        for (int step = 0; step < 120; ++step) {
            const POINT p = where();
            if (p.x >= 120 && p.x <= 520 && p.y >= 80 && p.y <= 320) return true;
            const float bearing = std::fabs(BearingTo(at));
            const float off = FlatDistance(at, g_cam.vPosition) - kViewAhead;
            if (bearing > 0.2f)
                Hold(turn, bearing > 1.0f ? 400 : 100);
            else
                Hold(off > 0 ? kForward : kBackward,
                     std::clamp(static_cast<int>(std::fabs(off) * 10), 100, 1000));
        }
        return false;
    }
    bool BringIntoView(const QGameObj* o) {
        return BringIntoView(o->vPos, [o] { return OnScreen(o); });
    }

    Harness h_;
    std::unique_ptr<AttractWorld> world_;
    std::string all_;
};

}  // namespace session
