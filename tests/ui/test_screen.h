// A screen built with the framework for the tests: over the background "BMPTestBack", a title
// text of its own, a text label, two toggle buttons, a held button that repeats (mode 1, command
// 7, inside a panel that records what it is sent), and a scroll list of 12 toggle items with its
// two scroll buttons, beside the root's exit button. The test gives its exit message and keys.
#pragma once

#include <string>
#include <vector>

#include "objects/archive.h"
#include "ui/screens/modal_screen.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/scroll_list.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_button.h"

// The places the tests point at.
namespace test_screen {
inline constexpr POINT kMusic = {40, 100};      // toggle "Music", box (0, 0, 160, 16)
inline constexpr POINT kEffects = {40, 130};    // toggle "Sound effects"
inline constexpr POINT kRepeat = {40, 200};     // the held button, 24 x 24
inline constexpr POINT kList = {300, 80};       // the list, box (0, 0, 240, 200), 10 rows of 20
inline constexpr POINT kExit = {640 - 64, 480 - 32};  // the exit button, 32 x 16
inline constexpr POINT kFree = {200, 400};      // a point of the root that no widget covers
inline constexpr COLORREF kToggleColour = 0x40C0F0;
inline constexpr COLORREF kTitleColour = 0x60E0FF;
}  // namespace test_screen

struct TestScreen : ModalScreen {
    // The panel around the held button: the commands it is sent.
    struct Recorder : QWidget {
        std::vector<DWORD> codes;
        int Notify(DWORD code) override {
            codes.push_back(code);
            return 1;
        }
    };

    static ScreenDesc Desc(std::vector<WPARAM> exitKeys = {27, 32, 1}, const char* background = "BMPTestBack") {
        ScreenDesc d;
        d.exitMessage = "TEST_SCREEN_EXIT";
        d.background = background;
        d.exitKeys = std::move(exitKeys);
        return d;
    }

    explicit TestScreen(const ScreenDesc& desc = Desc()) : ModalScreen(desc) {}
    ~TestScreen() override { list.Release(); }

    std::vector<std::string> log;  // the toggles' callbacks
    QTextLabel label;
    QToggleButton music, effects;
    Recorder panel;
    QButton repeat;
    QScrollList list;
    QButton up, down;
    bool built = false;

protected:
    int BuildOwn() override {
        using namespace test_screen;
        QBitmap* boxes[4];
        const char* names[4] = {"BMPSysCheckBox", "BMPSysCheckBoxChecked", "BMPSysCheckBoxG", "BMPSysCheckBoxCheckedG"};
        for (int i = 0; i < 4; ++i)
            if (!(boxes[i] = LoadSystemResource<QBitmap>(names[i]))) return 0;
        QBitmap* upBmp = LoadSystemResource<QBitmap>("BMPSysScrollUp");
        QBitmap* downBmp = LoadSystemResource<QBitmap>("BMPSysScrollDown");
        QBitmap* repeatBmp = LoadSystemResource<QBitmap>("BMPTestRepeat");
        if (!upBmp || !downBmp || !repeatBmp) return 0;
        label.Create({40, 60}, {0, 0, 200, 16}, "Sound and music", 0xE0E0E0);
        music.Create("Music", kToggleColour, kMusic, {0, 0, 160, 16}, boxes[0], boxes[1], boxes[2], boxes[3]);
        effects.Create("Sound effects", kToggleColour, kEffects, {0, 0, 160, 16}, boxes[0], boxes[1], boxes[2], boxes[3]);
        for (QToggleButton* t : {&music, &effects}) {
            t->SetUserData(this);
            t->SetOnCallback(OnToggle);
            t->SetOffCallback(OffToggle);
        }
        panel.Init(kRepeat, {0, 0, 24, 24});
        repeat.Create(kRepeat, {0, 0, 24, 24}, 7, repeatBmp, 1);
        panel.AddChild(&repeat);
        list.Create(kList, {0, 0, 240, 200}, &up, &down, 10, 20);
        up.Create({kList.x + 248, kList.y}, {0, 0, 16, 16}, 3, upBmp, 1);
        down.Create({kList.x + 248, kList.y + 184}, {0, 0, 16, 16}, 4, downBmp, 1);
        list.AddChild(&up);
        list.AddChild(&down);
        for (int i = 0; i < 12; ++i) {
            auto* item = new QToggleButton;
            const std::string text = "Item " + std::to_string(i + 1);
            item->Create(text.c_str(), 0xB0B0B0, {kList.x + 4, 0}, {0, 0, 200, 16}, boxes[0], boxes[1], boxes[2],
                         boxes[3]);
            list.AddItem(item);
        }
        list.ScrollUp();  // places the items
        for (QWidget* w : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&music),
                           static_cast<QWidget*>(&effects), static_cast<QWidget*>(&panel),
                           static_cast<QWidget*>(&list)})
            root.AddChild(w);
        built = true;
        return 1;
    }
    void DrawOwnText(HDC dc) override { DrawScreenText(dc, fonts[0], 40, 10, "Options", test_screen::kTitleColour); }

private:
    static void OnToggle(void* data, QToggleButton* t) {
        static_cast<TestScreen*>(data)->log.push_back(std::string("on ") + t->text);
    }
    static void OffToggle(void* data, QToggleButton* t) {
        static_cast<TestScreen*>(data)->log.push_back(std::string("off ") + t->text);
    }
};
