// The DA description: a text file that gives a DA effect, its numbers and its frames, one
// statement a line; # and ; begin comment lines; words holding blanks go in double quotes.
//
//     flags N                  4 turns about the camera's up axis, 8 in the view plane, 0x10 mirrored
//                              on water (default 0)
//     rates RATE0 YAW ROLL     the turns in degrees per second (RATE0 is stored, without effect)
//     alpha N                  the alpha mode of the textures: 0 none, -1 the dark ramp, 255 inverse
//                              brightness, any other value a constant alpha (default 0)
//     frame DURATION SIZE PICTURE...
//                              a frame: the seconds it is shown, its edge length and its picture
//                              (tools/mrxdata/picture_words.h: at most 2048 pixels a side, and
//                              no word after it; "none" is refused)
//     extras E0 E1             the two numbers without effect of the last frame
//
// Frames keep the order of their lines. The manifest names a description with "da=PATH"; the
// built record is read back with the game's DA reader before the archive is reported.
#pragma once

#include <string>

#include "tools/writers/da_writer.h"

// Reads a description's text; pictures are read from `folder`. False with the line and the reason.
bool ParseDADescription(const std::string& text, const std::string& folder, DASource* out,
                        std::string* error);
// Reads a description file; false with the reason.
bool ReadDADescription(const std::string& path, DASource* out, std::string* error);
