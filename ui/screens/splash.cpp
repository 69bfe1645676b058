#include "ui/screens/splash.h"

#include "host/api.h"

void FadeOutScreen(int milliseconds) {
    Trace("FadeOutScreen(%d)", milliseconds);
}

void TitleScreen_Run() {
    Trace("TitleScreen_Run()");
}

void SaveScreenShot() {
    Trace("SaveScreenShot()");
}
