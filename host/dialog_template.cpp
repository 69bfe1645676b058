/*
 * Keeps dialog templates and bitmaps in two maps by id and converts dialog units to pixels. Adding
 * an id again overwrites its entry in place, so a pointer from a find call holds until
 * ResetResources.
 */
#include "host/dialog_template.h"

#include <map>

namespace host::dialogs {

namespace {

struct Resources {
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, Bitmap> bitmaps;
};

Resources& R() {
    static Resources& r = *new Resources;  // never destroyed
    return r;
}

// n / d rounded to the nearest whole number, halves away from zero.
int RoundedDiv(int n, int d) {
    // Doubling keeps the half exact: 30 / 4 gives 64 / 8 = 8, and -30 / 4 gives -8.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

}  // namespace

void AddDialogResource(const DialogTemplate& dialog) {
    R().dialogs[dialog.id] = dialog;
}

const DialogTemplate* FindDialogResource(UINT id) {
    auto it = R().dialogs.find(id);
    return it == R().dialogs.end() ? nullptr : &it->second;
}

void AddBitmapResource(UINT id, const Bitmap& bitmap) {
    R().bitmaps[id] = bitmap;
}

const Bitmap* FindBitmapResource(UINT id) {
    auto it = R().bitmaps.find(id);
    return it == R().bitmaps.end() ? nullptr : &it->second;
}

void ResetResources() {
    R() = Resources{};
}

int DuToPixelsX(int du) {
    return RoundedDiv(du * 6, 4);
}

int DuToPixelsY(int du) {
    return RoundedDiv(du * 13, 8);
}

RECT PixelRect(int x, int y, int cx, int cy) {
    // Edges are rounded, not sizes, so controls that touch in dialog units also touch in pixels.
    return {DuToPixelsX(x), DuToPixelsY(y), DuToPixelsX(x + cx), DuToPixelsY(y + cy)};
}

}  // namespace host::dialogs
