// A session on the sample's skirmish in the test's process, on the built tree under the null host
// at 640 x 480: the camera brought over player 0's Cloning Plant with the game's camera keys, the
// plant clicked, its slave market used, the Wizard picked from its clone list and created, and the
// clone growing under the panel's progress bar. The input goes through the host's queue in
// stages, each computed from what the game shows (the panel's button table, the sorted draw
// list); each stage's text is kept so that a person can replay the session with MURROX_INPUT.
// The orders that go out are read through the session's recorder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/proc_man.h"
#include "shell/draw_lists.h"
#include "shell/selection.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/program_shots.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "units/unit_type.h"

using host::testkit::Harness;

namespace {

constexpr int kH = 480;
// The scan codes of the camera's default keys: forward (S), back (X), turn left (Z) and turn
// right (C).
constexpr int kForward = 0x1F, kBackward = 0x2D, kTurnLeft = 0x2C, kTurnRight = 0x2E, kUp = 0x11;

std::vector<std::vector<BYTE>> g_orders;
void Record(const BYTE* message, DWORD size) { g_orders.emplace_back(message, message + size); }

long OrdersOfKind(BYTE kind) {
    long n = 0;
    for (const auto& m : g_orders) n += m.size() > 2 && m[2] == kind;
    return n;
}

double NowMs() { return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency; }

POINT OnScreen(const QGameObj* o) {
    for (int i = 0; i < g_nDraw; ++i)
        if (g_drawObjs[i] == o) return {static_cast<LONG>(g_drawScreen[i].sx), static_cast<LONG>(g_drawScreen[i].sy)};
    return {-1, -1};
}

QBuilding* BuildingOf(int player, const char* name) {
    for (LONG i = 0; i < g_procMan.buildings.count; ++i) {
        QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
        if (b.iPlayer == player && b.def && std::strcmp(b.def->name, name) == 0) return &b;
    }
    return nullptr;
}

const QUIButton* ButtonOf(DWORD command) {
    for (int i = 0; i < uiMan.nButtons; ++i)
        if (uiMan.buttons[i].command == command) return &uiMan.buttons[i];
    return nullptr;
}

// The listed entry of that kind whose definition has that name.
const QUIButton* EntryNamed(BYTE kind, const char* name) {
    for (int i = 0; i < uiMan.nButtons; ++i) {
        const auto* def = static_cast<const Q3DObject*>(uiMan.buttons[i].object);
        if (uiMan.buttons[i].kind == kind && def && std::strcmp(def->name, name) == 0) return &uiMan.buttons[i];
    }
    return nullptr;
}

POINT Centre(const QUIButton& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }

// The turn of the camera's flat forward axis toward the point, in radians (the right turn key
// makes it smaller).
float BearingTo(const D3DVECTOR& p) {
    const float dx = p.x - g_cam.vPosition.x, dz = p.z - g_cam.vPosition.z;
    const float fx = g_cam.vDir.x, fz = g_cam.vDir.z;
    return std::atan2(fz * dx - fx * dz, fx * dx + fz * dz);
}

// How far ahead, over the ground, the camera's look meets the ground near the view's middle.
constexpr float kViewAhead = 50.0f;

float FlatDistance(const D3DVECTOR& p) {
    return std::hypot(p.x - g_cam.vPosition.x, p.z - g_cam.vPosition.z);
}

class SkirmishSession : public ::testing::Test {
protected:
    void SetUp() override {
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
        std::filesystem::copy_file(h_.Path("session.txt"), std::string(MURROX_TEST_PICTURES) + "/skirmish_session.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        world_.reset();
    }

    // Frames for that many milliseconds of the fake clock.
    static void Frames(double ms) {
        const double end = NowMs() + ms;
        while (NowMs() < end) ASSERT_TRUE(AttractWorld::Frame());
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
    static std::string Move(POINT p) { return "move " + std::to_string(p.x) + " " + std::to_string(p.y); }
    void Hold(int key, int ms) {
        Stage("key " + std::to_string(key), {{0, "keydown " + std::to_string(key)}, {ms, "keyup " + std::to_string(key)}});
    }
    // Turns and drives the camera with its keys until the object is drawn inside the 3D view's
    // middle (the camera looks down on the ground ahead of it); false when it never is.
    bool BringIntoView(const QGameObj* o) {
        // The way to turn is kept from the first look: an object straight behind would otherwise
        // swing the camera to and fro.
        const int turn = BearingTo(o->vPos) > 0 ? kTurnRight : kTurnLeft;
        // Raised first: at the start camera's height the plant is not drawn from the place ahead
        // of it where the camera stops.
        Hold(kUp, 1000);
        for (int step = 0; step < 120; ++step) {
            const POINT p = OnScreen(o);
            if (p.x >= 120 && p.x <= 520 && p.y >= 80 && p.y <= 320) return true;
            const float bearing = std::fabs(BearingTo(o->vPos));
            if (bearing > 0.2f) Hold(turn, bearing > 1.0f ? 400 : 100);
            else Hold(FlatDistance(o->vPos) > kViewAhead ? kForward : kBackward, 100);
        }
        return false;
    }

    Harness h_;
    std::unique_ptr<AttractWorld> world_;
    std::string all_;
};

}  // namespace

TEST_F(SkirmishSession, TheCloningPlantsPanelSellsSlavesAndClonesTheWizardUnderAGrowingBar) {
    QBuilding* plant = BuildingOf(0, "Cloning Plant");
    ASSERT_NE(plant, nullptr);
    ASSERT_TRUE(BringIntoView(plant)) << "the plant is not drawn after the camera's moves: the camera at ("
                                      << g_cam.vPosition.x << ", " << g_cam.vPosition.y << ", " << g_cam.vPosition.z << "), the plant at ("
                                      << plant->vPos.x << ", " << plant->vPos.z << "), " << BearingTo(plant->vPos)
                                      << " off its way, drawn at " << OnScreen(plant).x << ", " << OnScreen(plant).y;

    // The plant: cancel, its icon with a full bar, and clone, production and sell.
    Click("the plant", OnScreen(plant));
    ASSERT_EQ(g_nSelected, 1);
    ASSERT_EQ(g_selection[0], plant);
    EXPECT_EQ(uiMan.mode, MODE_NONE);
    const QUIButton* cancel = ButtonOf(CMD_CANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->left, 296);
    EXPECT_EQ(cancel->top, 452);
    const QUIButton* icon = ButtonOf(CMD_ICON_BUILDING);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->left, 1);
    EXPECT_EQ(icon->top, 406);
    EXPECT_EQ(plant->hitpoints, plant->maxHitPoints);
    for (DWORD command : {CMD_CLONE, CMD_PRODUCTION, CMD_SELL}) EXPECT_NE(ButtonOf(command), nullptr) << command;
    EXPECT_EQ(ButtonOf(CMD_DUMP) != nullptr, plant->nPassengers > 0);

    // The slave market: buy takes 100 METAL and adds a slave; back returns to mode 0.
    ClickButton(CMD_PRODUCTION);
    ASSERT_EQ(uiMan.mode, MODE_PRODUCTION);
    const LONG metal = g_players[0].resAmount[kSlaveResource], slaves = g_players[0].nSlavesTotal;
    ClickButton(CMD_BUY_SLAVE);
    EXPECT_EQ(g_players[0].resAmount[kSlaveResource], metal - kSlaveBuyPrice);
    EXPECT_EQ(g_players[0].nSlavesTotal, slaves + 1);
    ClickButton(CMD_CANCEL);
    EXPECT_EQ(uiMan.mode, MODE_NONE);

    // The clone list: the Wizard among its icons; hovering it shows its cost.
    ClickButton(CMD_CLONE);
    ASSERT_EQ(uiMan.mode, MODE_CLONE_LIST);
    const QUIButton* wizard = EntryNamed(BTN_UNIT_TYPE, "Wizard");
    ASSERT_NE(wizard, nullptr);
    Stage("hover the Wizard", {{0, Move(Centre(*wizard))}, {200, Move(Centre(*wizard))}});
    EXPECT_EQ(uiMan.hovered, wizard);
    Click("the Wizard", Centre(*wizard));
    ASSERT_EQ(uiMan.mode, MODE_CONFIG_FIRST);
    for (DWORD command : {CMD_TAB_DOCK, CMD_TAB_RANK, CMD_CREATE, CMD_CREATE_SIX})
        EXPECT_NE(ButtonOf(command), nullptr) << command;

    // Create: one clone order, the plant cloning, the Wizard's cost paid exactly.
    LONG before[kResourceCount];
    std::copy(g_players[0].resAmount, g_players[0].resAmount + kResourceCount, before);
    ClickButton(CMD_CREATE);
    EXPECT_EQ(OrdersOfKind(ORDER_CLONE), 1);
    ASSERT_NE(plant->pUnitToClone, nullptr);
    const QUnitType* type = plant->pUnitToClone->UnitType();
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->name, "Wizard");
    for (int r = 0; r < kResourceCount; ++r) EXPECT_EQ(g_players[0].resAmount[r], before[r] - type->cost[r]) << r;
    EXPECT_EQ(uiMan.mode, MODE_NONE);
    EXPECT_NE(ButtonOf(CMD_CANCEL), nullptr);
    EXPECT_NE(ButtonOf(CMD_ICON_BUILDING), nullptr);
    EXPECT_EQ(ButtonOf(CMD_CLONE), nullptr);

    // The bar at (147, H - 27) grows between two pictures a second apart.
    Frames(300);
    const colours::Image first = colours::Shown();
    const float share = plant->cloneTime;
    Frames(1000);
    const colours::Image second = colours::Shown();
    ASSERT_NE(plant->pUnitToClone, nullptr) << "the clone was done within a second";
    EXPECT_NE(plant->cloneTime, share);
    shots::KeepPicture(second, "skirmish_session_plant.png");
    const auto back = shots::ReadPicture("btn_cancel.pic");
    EXPECT_GE(shots::PictureShown(second, back, 296, 452), 0.9);
    int changed = 0;
    for (int x = 147; x < 147 + 150; ++x) changed += !colours::Near(first.At(x, kH - 26), second.At(x, kH - 26), 8);
    EXPECT_GE(changed, 1) << "the progress bar did not grow";
}
