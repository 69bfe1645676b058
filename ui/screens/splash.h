// The title splash, screenshots and fades.
#pragma once

// Darkens the screen to black over that many milliseconds.
void FadeOutScreen(int milliseconds);
