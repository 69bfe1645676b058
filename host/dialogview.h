// The dialog view: Dear ImGui draws the open dialogs through the host's rasterizer, and a
// person's mouse and keys over the topmost one become the model's actions (host/dialogs.h),
// handed over after the ImGui frame has ended, so a handler that opens another dialog runs its
// own loop outside the frame.
//
// Layout (the host's own; the templates give dialog units, the font and the rectangles only):
// each control stands at its template rectangle; a dialog's picture is a caption bar of 20
// pixels showing the caption, then the client area, with no frame; a list box has a 1-pixel
// border and rows of 13 pixels from the border inward; the first 13 pixels of a check-list row
// are its check square (a click there toggles the check, elsewhere it selects the row); a click
// on a slider puts its position at the clicked point, rounded to the nearest step.
//
// Before the display is in the game's mode the picture is the topmost dialog's own (the dialogs
// beneath centred under it); in the game's mode the dialogs are drawn, centred, over the picture
// of the front surface, which is put back when the last of them ends.
#pragma once

#include <vector>

#include "host/dialogs.h"

namespace host::dialogview {

// The view can draw (its font was found); without it message boxes fall back to the driver's.
bool Available();
// An input message of a modal loop for the topmost dialog; true when it ends a frame (a button,
// a key or a character), so that the loop runs the frame now.
bool Feed(CDialog& top, const MSG& m);
// One frame over the open dialogs: drawn and presented, and the person's actions over `top`
// handed to the model.
void Frame(CDialog& top);
// Draws and presents the open dialogs without input.
void Present();

// The picture the view presents now, as 0xFFRRGGBB rows, and where the topmost dialog's picture
// (its caption bar's top left corner) stands in it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    POINT origin{0, 0};
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};
Picture Render();

// The last open dialog has ended: the picture beneath comes back.
void Closed();
// Forgets the view's state (tests): ImGui's context, textures and the saved screen.
void Reset();

}  // namespace host::dialogview
