// The loading log: up to ten progress lines drawn in orange over the title picture, one under
// the other, the oldest pushed out at the top.
#include <cstring>

#include "shell/game_init.h"
#include "shell/startup.h"
#include "platform/flip.h"
#include "ui/widgets/bitmap.h"
#include "units/game_info.h"

DWORD g_bLoadingText = 1;
char g_loadingLines[kLoadingLines][kLoadingLineSize];
int g_nLoadingLines;

namespace {

constexpr COLORREF kShadow = RGB(0, 0, 0);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr int kLineX = 2;
constexpr int kLineY = 95;
constexpr int kLineStep = 11;

// The loading picture centred on the front surface.
void ShowLoadingPicture() {
    if (!g_pLoadingBmp || !g_pFrontSurf) return;
    const LONG x = g_screenW / 2 - g_pLoadingBmp->width / 2;
    const LONG y = g_screenH / 2 - g_pLoadingBmp->height / 2;
    g_pLoadingBmp->BltFast(x, y, g_pFrontSurf, 0);
}

void KeepLine(const char* text) {
    if (g_nLoadingLines == kLoadingLines) {
        std::memmove(g_loadingLines[0], g_loadingLines[1], sizeof g_loadingLines[0] * (kLoadingLines - 1));
        g_nLoadingLines = kLoadingLines - 1;
    }
    char* line = g_loadingLines[g_nLoadingLines++];
    line[0] = '>';
    line[1] = ' ';
    std::strncpy(line + 2, text ? text : "", kLoadingLineSize - 3);
    line[kLoadingLineSize - 1] = '\0';
}

void DrawLines(HDC dc) {
    HGDIOBJ oldFont = g_fontSmall ? SelectObject(dc, *g_fontSmall) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < g_nLoadingLines; ++i) {
        const int n = static_cast<int>(std::strlen(g_loadingLines[i]));
        SetTextColor(dc, kShadow);
        TextOutA(dc, kLineX + 1, kLineY + 1 + kLineStep * i, g_loadingLines[i], n);
        SetTextColor(dc, kOrange);
        TextOutA(dc, kLineX, kLineY + kLineStep * i, g_loadingLines[i], n);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace

void LoadingLog(const char* text, float start) {
    Trace("LoadingLog(%s)", text ? text : "");
    if (!g_bLoadingText) {
        ShowLoadingPicture();
        return;
    }
    if (start == 0.0f) g_nLoadingLines = 0;
    // Loaders also run without a display (the tools, the plain load tests): the line is kept.
    if (!g_pBackSurf) {
        KeepLine(text);
        return;
    }
    QBitmap* title = g_pGameInfo ? g_pGameInfo->loadingBmp : nullptr;
    if (title && title->surface) g_pBackSurf->Blt(nullptr, title->surface, nullptr, DDBLT_WAIT, nullptr);
    HDC dc = nullptr;
    if (FAILED(g_pBackSurf->GetDC(&dc))) {
        FlipScreen();
        return;
    }
    KeepLine(text);
    DrawLines(dc);
    g_pBackSurf->ReleaseDC(dc);
    FlipScreen();
}
