// The title splash, screenshots and fades.
#pragma once

// Darkens the screen to black over that many milliseconds.
void FadeOutScreen(int milliseconds);
// The maker's title splash in its own modal loop.
void TitleScreen_Run();
// Writes the front buffer to the next numbered screenshot file.
void SaveScreenShot();
