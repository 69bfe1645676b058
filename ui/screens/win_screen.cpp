// The campaign's closing screen after the statistics of its last level: five lines of thanks over
// the sunrise, with the closing music.
#include "ui/screens/end_screens.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/splash.h"

namespace {

constexpr const char* kClosingLines[5] = {"The valley is yours, Commander.",
                                          "The keep has fallen and the river runs free.",
                                          "Your campaign is complete.", " ", "--Thanks!"};
constexpr COLORREF kClosingColour = 0xF0FFFF;

const ScreenDesc& WinDesc() {
    static const ScreenDesc desc = [] {
        ScreenDesc d;
        d.exitMessage = "WINSCREEN_EXIT";
        d.background = "BMPWinBack";
        d.cdTrack = 8;
        d.exitKeys = {27, 32};
        return d;
    }();
    return desc;
}

class WinScreen : public ModalScreen {
public:
    WinScreen() : ModalScreen(WinDesc()) {}

protected:
    bool Loop(int* quitCode) override {
        Frame();
        const bool quit = ModalScreen::Loop(quitCode);
        FadeOutScreen(2000);
        return quit;
    }
    void ReleaseOwn() override {
        // The root lives on to the program's end; its font is made again by the next run.
        delete root.font;
        root.font = nullptr;
    }
    void DrawOwnText(HDC dc) override {
        for (int i = 0; i < 5; ++i)
            DrawScreenText(dc, fonts[2], 4, 4 + 14 * i, kClosingLines[i], kClosingColour);
    }
};

// Built at program start and destroyed at its end, as the campaign's other lasting screens are.
WinScreen g_winScreen;

}  // namespace

int RunWinScreen() {
    Trace("RunWinScreen()");
    return g_winScreen.Run();
}
