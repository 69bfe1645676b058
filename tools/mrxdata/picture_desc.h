// The picture description: a text file (ending ".pic") that draws a picture in order on a
// canvas, one statement a line; # and ; begin comment lines; words holding blanks go in double
// quotes. Wherever picture words are taken, "picture FILE.pic" names one.
//
//     canvas W H RRGGBB [key]        the first statement: the size and the background; with "key"
//                                    the background is the picture's colour key (it must be
//                                    000000), and every drawn pixel darker than (8, 8, 8) is
//                                    lifted to it, since a 16-bit surface would store such a pixel
//                                    as the key and so show it transparent
//     at X Y PICTURE...              picture words (tools/mrxdata/picture_words.h) placed with
//                                    their top left at (X, Y)
//     fill X0 Y0 X1 Y1 RRGGBB        a filled rectangle, X1 and Y1 not included
//     frame X0 Y0 X1 Y1 RRGGBB [W]   its outline, W pixels wide (1)
//     line X0 Y0 X1 Y1 RRGGBB [W]    a line, W pixels wide (1)
//     circle X Y R RRGGBB [fill]     a circle of radius R around (X, Y), filled or its outline
//     poly RRGGBB X Y X Y X Y ...    a filled polygon of three or more corners (the pixels whose
//                                    centres lie inside it)
//     bevel X0 Y0 X1 Y1 LIGHT DARK [W]
//                                    a raised edge W pixels deep (1): LIGHT along the top and
//                                    left, DARK along the bottom and right
//     shade X0 Y0 X1 Y1 RRGGBB ALPHA
//                                    the colour blended over what the rectangle holds, ALPHA of
//                                    255 (0 leaves it, 255 covers it): dark bands behind text
//     relief TERRAIN X Y W H         the land of a terrain description (a ".terrain" file) as a
//                                    shaded relief map, its whole extent stretched over the W x H
//                                    rectangle at (X, Y), row 0 at z = 0: tinted by height, lit from
//                                    the north-west, with contour lines every 4 units of height and
//                                    its first water plane's water in blue, laid over what is drawn
//     flip X0 Y0 X1 Y1               turns the rectangle's rows upside down (X1 and Y1 not
//                                    included): art for textures whose quads read it bottom up
//     text X Y POINTS RRGGBB FACE "TEXT" [bold] [centre]
//                                    text drawn by the game's own GDI (FreeType, with the faces
//                                    mapped to the Liberation fonts: "Arial", "Times New Roman",
//                                    "Courier New"), its cell's top left at (X, Y), or its top
//                                    centre with "centre"
//
// Everything is clipped to the canvas. A picture is at most 2048 pixels a side.
#pragma once

#include <string>

#include "tools/writers/images.h"

// Draws the description's text; files are read from `folder`. False with the line and the
// reason.
bool ParsePictureDescription(const std::string& text, const std::string& folder, Picture* out, std::string* error);
// Reads and draws a description file; false with the file, the line and the reason.
bool ReadPictureDescription(const std::string& path, Picture* out, std::string* error);
