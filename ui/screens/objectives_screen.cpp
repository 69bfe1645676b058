// The objectives briefing before a campaign level: the titles, the story and both objective texts
// drawn over the campaign map while the spoken briefing plays.
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "platform/play_wav.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/splash.h"

namespace {

constexpr COLORREF kPartColour = 0xC8FFFF;
constexpr COLORREF kLevelColour = 0xA0C8C8;
constexpr COLORREF kStoryColour = 0xC8C8C8;
constexpr COLORREF kHeadingColour = 0x64C8C8;

const ScreenDesc& ObjectivesDesc() {
    static const ScreenDesc desc = [] {
        ScreenDesc d;
        d.exitMessage = "OBJS_EXIT";
        d.background = "BMPSysCampMap";
        d.exitKeys = {27, 32};
        return d;
    }();
    return desc;
}

class ObjectivesScreen : public ModalScreen {
public:
    ObjectivesScreen() : ModalScreen(ObjectivesDesc()) {}
    ~ObjectivesScreen() override { ReleaseOwn(); }

protected:
    bool Loop(int* quitCode) override {
        FadeOutScreen(2000);
        if (voiceFile[0]) speaking_ = PlayWavFile(voiceFile) == 1;
        SplitObjectiveText();
        return ModalScreen::Loop(quitCode);
    }
    void ReleaseOwn() override {
        // PlaySound of no sound stops the one playing.
        if (speaking_) PlaySound(nullptr, nullptr, 0);
        speaking_ = false;
    }
    void DrawOwnText(HDC dc) override {
        if (partTitle[0]) DrawScreenText(dc, fonts[0], 20, 20, partTitle, kPartColour);
        int y = static_cast<int>(scale * 20.0f + 20.0f);
        if (levelTitle[0]) DrawScreenText(dc, fonts[0], 20, y, levelTitle, kLevelColour);
        y = Down(y, scale * 20.0f);
        SelectObject(dc, *fonts[2]);
        if (story[0]) y = Lines(dc, y, g_splitStory, kSplitStorySize, g_nStoryLines);
        y = Block(dc, y, g_primObjectives, "Primary Objectives", g_splitPrimObjectives, g_nPrimObjectiveLines);
        Block(dc, y, g_secObjectives, "Secondary Objectives", g_splitSecObjectives, g_nSecObjectiveLines);
    }

private:
    static int Down(int y, float by) { return static_cast<int>(static_cast<float>(y) + by); }
    // The lines of a split text from y on; the y after the last.
    int Lines(HDC dc, int y, const char* split, int size, int count) const {
        ForEachSplitLine(split, size, count, [&](const char* line) {
            DrawScreenText(dc, nullptr, 20, y, line, kStoryColour);
            y = Down(y, scale * 10.0f);
        });
        return y;
    }
    // An objective text under its heading, when it is not empty.
    int Block(HDC dc, int y, const char* text, const char* heading, const char* split, int count) const {
        if (!text[0]) return y;
        y = Down(y, scale * 15.0f);
        DrawScreenText(dc, nullptr, 20, y, heading, kHeadingColour);
        y = Down(y, scale * 10.0f);
        return Lines(dc, y, split, kSplitObjectiveSize, count);
    }

    bool speaking_ = false;
};

}  // namespace

int RunObjectivesScreen() {
    Trace("RunObjectivesScreen()");
    if (Fault("RunObjectivesScreen")) return 0;
    ObjectivesScreen screen;
    return screen.Run();
}
