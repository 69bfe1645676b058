/*
 * Checks the host's DirectInput keyboard against a simulated host. Tests press keys and move the
 * focus through input:: calls or a script, then compare the results and the 256-byte state that
 * the device hands back. The fixture leaves the device configured but not acquired, so a test must
 * call Acquire before a read can succeed. The last two tests build their own objects to cover
 * cooperative levels, versions and injected faults.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/dinput.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace host;

namespace {

HWND MainWindow() {
    WNDCLASSA wc{0, DefWindowProcA, "Main"};
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Main", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, nullptr);
}

// The keyboard as the game sets it up: exclusive, in the foreground of the main window.
class Keyboard : public ::testing::Test {
protected:
    // The device is left unacquired. A failed ASSERT here skips the test body, but TearDown still
    // runs, with whatever pointers were set by then.
    void SetUp() override {
        ASSERT_EQ(DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
        ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
        ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(kb->SetCooperativeLevel(MainWindow(), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    }
    void TearDown() override {
        // Guarded because SetUp may have stopped before CreateDevice succeeded. The device goes
        // before the object that made it.
        if (kb) kb->Unacquire();
        SafeRelease(kb);
        SafeRelease(di);
    }

    // Passes the full 256 bytes, the size the device expects; 255 is refused.
    HRESULT Read() { return kb->GetDeviceState(sizeof state, state); }

    // As a member it is built before SetUp and destroyed after TearDown, so the host is there for
    // both.
    Harness h;
    IDirectInput* di = nullptr;
    IDirectInputDevice* kb = nullptr;
    BYTE state[256] = {};
};

}  // namespace

TEST_F(Keyboard, TheStateIsTheLiveKeyStateByScanCode) {
    EXPECT_EQ(Read(), DIERR_NOTACQUIRED);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(kb->Acquire(), DI_NOEFFECT);
    // A has a low scan code, while right Alt and the up arrow lie above 0x7F, so both halves of
    // the table are exercised.
    input::Key(DIK_A, true);
    input::Key(DIK_RMENU, true);
    input::Key(DIK_UP, true);
    ASSERT_EQ(Read(), DI_OK);
    for (int sc = 0; sc < 256; ++sc) {
        bool down = sc == DIK_A || sc == DIK_RMENU || sc == DIK_UP;
        // The whole byte is compared, so a pressed key must read exactly 0x80 with no stray low
        // bits.
        EXPECT_EQ(state[sc], down ? 0x80 : 0) << sc;
    }
    input::Key(DIK_A, false);
    ASSERT_EQ(Read(), DI_OK);
    EXPECT_EQ(state[DIK_A], 0);
    // Asked while still acquired, so the refusal comes from the size and not from a missing
    // Acquire.
    EXPECT_EQ(kb->GetDeviceState(255, state), DIERR_INVALIDPARAM);
    EXPECT_EQ(kb->Unacquire(), DI_OK);
    EXPECT_EQ(kb->Unacquire(), DI_NOEFFECT);
    EXPECT_EQ(Read(), DIERR_NOTACQUIRED);
}

TEST_F(Keyboard, LosingTheFocusLosesTheDeviceUntilItIsAcquiredAgain) {
    ASSERT_EQ(kb->Acquire(), DI_OK);
    input::Key(DIK_SPACE, true);
    ASSERT_EQ(Read(), DI_OK);
    input::Focus(false);
    // 0x11 is neither 0 nor 0x80, so a read that wrote to the buffer would show.
    std::memset(state, 0x11, sizeof state);
    EXPECT_EQ(Read(), DIERR_INPUTLOST);
    EXPECT_EQ(state[0], 0x11);  // the failed read leaves the buffer alone
    // A foreground device cannot be had while another window is in front; it stays lost.
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(Read(), DIERR_INPUTLOST);
    input::Focus(true);
    // Getting the focus back does not restore the device; it takes a new Acquire.
    EXPECT_EQ(Read(), DIERR_INPUTLOST);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    ASSERT_EQ(Read(), DI_OK);
    EXPECT_EQ(state[DIK_SPACE], 0);  // the keys were let go when the focus went
    // A loss and a return between two reads is still a loss.
    input::Focus(false);
    input::Focus(true);
    EXPECT_EQ(Read(), DIERR_INPUTLOST);
    EXPECT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(Read(), DI_OK);
    EXPECT_STREQ(ResultName(DIERR_INPUTLOST), "DIERR_INPUTLOST");
}

TEST_F(Keyboard, TheNullHostsScriptDrivesKeysAndFocus) {
    ASSERT_EQ(kb->Acquire(), DI_OK);
    ASSERT_TRUE(h.Null().LoadScript("0 keydown 0x1E\n10 focus 0\n20 focus 1\n"));
    // At time 0 only the keydown line is due; 0x1E is DIK_A. Had the focus lines run too, the read
    // below would report a loss.
    h.Null().PumpEvents();
    ASSERT_EQ(Read(), DI_OK);
    EXPECT_EQ(state[DIK_A], 0x80);
    // 25 ms passes both focus lines, at 10 and 20, so one pump delivers the loss and the return
    // together.
    clock::AdvanceSeconds(0.025);
    h.Null().PumpEvents();
    EXPECT_EQ(Read(), DIERR_INPUTLOST);
}

TEST(DirectInput, CooperativeLevelsAndFormats) {
    Harness h;
    HWND w = MainWindow();
    IDirectInput* di = nullptr;
    IDirectInputDevice* kb = nullptr;
    ASSERT_EQ(DirectInputCreateA(nullptr, 0x0500, &di, nullptr), DI_OK);
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    struct Case {
        DWORD flags;
        HWND hwnd;
        HRESULT expected;
    };
    // One of exclusive or nonexclusive and one of foreground or background must be given, and a
    // foreground level needs a window. Exclusive with background is well formed but has its own
    // error, DIERR_UNSUPPORTED.
    const Case cases[] = {
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND, w, DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY, w, DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, w, DI_OK},
        {DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, nullptr, DI_OK},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, w, DIERR_UNSUPPORTED},
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND, nullptr, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, w, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE, w, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kb->SetCooperativeLevel(c.hwnd, c.flags), c.expected) << c.flags;
    // No format yet: nothing to acquire.
    EXPECT_EQ(kb->Acquire(), DIERR_INVALIDPARAM);
    // Differs from the keyboard format in its data size alone, so the refusal rests on that field.
    DIDATAFORMAT mouse = c_dfDIKeyboard;
    mouse.dwDataSize = 16;
    EXPECT_EQ(kb->SetDataFormat(&mouse), DIERR_INVALIDPARAM);
    ASSERT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // A background device keeps working without the focus.
    ASSERT_EQ(kb->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    // The focus is dropped before Acquire; a foreground device would answer DIERR_OTHERAPPHASPRIO
    // here.
    input::Focus(false);
    ASSERT_EQ(kb->Acquire(), DI_OK);
    BYTE state[256];
    EXPECT_EQ(kb->GetDeviceState(256, state), DI_OK);
    // Format and level are fixed while the device is acquired; changing them takes an Unacquire
    // first.
    EXPECT_EQ(kb->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(kb->SetCooperativeLevel(w, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
    kb->Unacquire();
    GUID mouseGuid = GUID_SysKeyboard;
    mouseGuid.Data1 += 1;
    IDirectInputDevice* other = nullptr;
    EXPECT_EQ(di->CreateDevice(mouseGuid, &other, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(kb->Release(), 0u);
    EXPECT_EQ(di->Release(), 0u);
}

TEST(DirectInput, VersionsAndFaultPoints) {
    Harness h;
    IDirectInput* di = nullptr;
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0200, &di, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInputCreateA(nullptr, 0x0700, &di, nullptr), DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(di, nullptr);
    HWND w = MainWindow();
    // Listed in the order of the steps below, so one index names both the fault and the step it
    // must break.
    const char* points[] = {"DirectInputCreateA",
                            "IDirectInput::CreateDevice",
                            "IDirectInputDevice::SetDataFormat",
                            "IDirectInputDevice::SetCooperativeLevel",
                            "IDirectInputDevice::Acquire",
                            "IDirectInputDevice::GetDeviceState"};
    for (int armed = 0; armed < 6; ++armed) {
        const char* point = points[armed];
        DisarmFaults();
        ArmFault(point);
        IDirectInputDevice* kb = nullptr;
        BYTE state[256];
        // Zero is DI_OK, so a step skipped after a failure still reads as success. With
        // CreateDevice armed, steps[1] fails and steps 2 to 5 stay 0.
        HRESULT steps[6] = {};
        steps[0] = DirectInputCreateA(nullptr, DIRECTINPUT_VERSION, &di, nullptr);
        if (di) steps[1] = di->CreateDevice(GUID_SysKeyboard, &kb, nullptr);
        if (kb) {
            steps[2] = kb->SetDataFormat(&c_dfDIKeyboard);
            steps[3] = kb->SetCooperativeLevel(w, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
            steps[4] = kb->Acquire();
            steps[5] = kb->GetDeviceState(256, state);
        }
        // The armed step is the first that fails.
        for (int i = 0; i < armed; ++i)
            EXPECT_EQ(steps[i], DI_OK) << point << " " << i;
        EXPECT_TRUE(FAILED(steps[armed])) << point;
        // Shows that the armed point was really reached.
        EXPECT_GT(FaultCalls(point), 0) << point;
        SafeRelease(kb);
        SafeRelease(di);
    }
}
