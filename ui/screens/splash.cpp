// The maker's title splash: a modal screen without exit keys, exit button or cursor that ends on
// time. The first frame shows the picture, a quarter of a second later the drone starts, and
// from 2500 ms every frame darkens the background bitmap itself, so the darkening compounds from
// frame to frame until the picture is black.
#include "objects/archive.h"
#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/splash.h"
#include "ui/widgets/bitmap.h"

namespace {

constexpr DWORD kSplashMs = 5000;
constexpr DWORD kDarkenFromMs = 2500;
constexpr DWORD kSoundDelayMs = 250;

const ScreenDesc& SplashDesc() {
    static const ScreenDesc desc = [] {
        ScreenDesc d;
        d.exitMessage = "DARIVIRORAR_IRIV";
        d.background = "BMPSysKELDOBack";
        d.addExitButton = false;
        d.drawCursor = false;
        return d;
    }();
    return desc;
}

class TitleSplash : public ModalScreen {
public:
    TitleSplash() : ModalScreen(SplashDesc()) {}

protected:
    bool Loop(int* quitCode) override {
        Frame();
        Sleep(kSoundDelayMs);
        if (g_pDS) {
            // Loaded by name and left with the archive, as the game's other sounds are.
            if (QSound* drone = LoadOptionalResource<QSound>("SNDDeepPresence")) drone->Play(0, 0);
        }
        const DWORD start = timeGetTime();
        for (elapsed_ = 0; elapsed_ < kSplashMs; elapsed_ = timeGetTime() - start) {
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                Frame();
                continue;
            }
            if (!Take(&msg, quitCode)) return true;
            Handle(msg);
        }
        return false;
    }

    void AfterDraw() override {
        if (elapsed_ < kDarkenFromMs || !background) return;
        const float f = 1.0f - static_cast<float>(elapsed_ - kDarkenFromMs) * 0.0004f;
        DarkenSurface(background->surface, f < 0.0f ? 0.0f : f);
    }

private:
    DWORD elapsed_ = 0;  // milliseconds since the start, as measured after the last turn
};

}  // namespace

int TitleScreen_Run() {
    Trace("TitleScreen_Run()");
    TitleSplash splash;
    return splash.Run();
}
