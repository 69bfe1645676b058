// Dialog templates and bitmaps: resources of the program, registered by the game at start (the
// host knows no template of its own). A template is data: the caption, the font, the size in
// dialog units and the controls, each with its id, kind, text, rectangle and styles.
//
// Dialog units become pixels with the base units 6 x 13 of the dialogs' font: x = du * 6 / 4 and
// y = du * 13 / 8, each edge rounded to the nearest pixel, halves up. A dialog's picture is a
// caption bar of kCaptionHeight pixels over the client area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core.h"

namespace host {

using DWORD_PTR = uintptr_t;

namespace dialogs {

enum class Kind {
    Static,     // a text
    GroupBox,   // a frame with its text at the top
    Picture,    // a bitmap resource
    CheckBox,   // a box with its text, checked or not
    Button,     // a push button
    Edit,       // one line, or several with kMultiLine
    ListBox,    // rows of text, one selected at most
    CheckList,  // a list box whose rows carry check squares
    Combo,      // a drop-down list
    Slider,     // a trackbar
};

// Styles of a control.
constexpr DWORD kSorted = 0x01;     // lists and combos: rows sorted by text without regard to case
constexpr DWORD kMultiLine = 0x02;  // edits: several lines; Enter inserts a line break
constexpr DWORD kWantKeys = 0x04;   // lists: keys go to the dialog as key-to-item
constexpr DWORD kDefault = 0x08;    // buttons: the one Enter presses

struct ControlTemplate {
    int id = -1;  // -1: a label nothing refers to
    Kind kind = Kind::Static;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD styles = 0;
    std::vector<std::string> items;  // a combo's initial items
    UINT bitmap = 0;                 // a picture's bitmap resource
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    std::string font = "MS Sans Serif";
    int pointSize = 8;
    int cx = 0, cy = 0;  // dialog units
    std::vector<ControlTemplate> controls;
};

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB rows from the top
};

void AddDialogResource(const DialogTemplate& dialog);
const DialogTemplate* FindDialogResource(UINT id);
void AddBitmapResource(UINT id, const Bitmap& bitmap);
const Bitmap* FindBitmapResource(UINT id);
// Forgets every template and bitmap (tests).
void ResetResources();

constexpr int kCaptionHeight = 20;
int DuToPixelsX(int du);
int DuToPixelsY(int du);
// A rectangle in dialog units as client pixels (right and bottom exclusive).
RECT PixelRect(int x, int y, int cx, int cy);

}  // namespace dialogs
}  // namespace host
