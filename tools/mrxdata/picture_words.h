// Pictures named in the data builder's text sources, the same way in model and DA descriptions:
//
//     checker W H RRGGBB RRGGBB [CELL]     squares of CELL pixels (8 when not given)
//     gradient W H RRGGBB RRGGBB [vertical]
//     noise W H RRGGBB RRGGBB [SEED]
//     glow W H RRGGBB [RADIUS]             a round glow fading to black (at RADIUS pixels from the centre)
//     ring W H RRGGBB                      a soft ring on black
//     picture FILE                         an image file (PNG, BMP, TGA, JPEG), from the source's folder,
//                                          or a picture description FILE.pic (tools/mrxdata/picture_desc.h)
//     portrait TYPE                        a 24 x 24 portrait of the archive's unit, building or
//                                          static type of that name, drawn by the game
//                                          (tools/mrxdata/portraits.h; in bitmaps of a manifest)
//     none                                 no pixels
//     disabled PICTURE...                  the picture desaturated and darkened: a button's
//                                          disabled state
//     lit PICTURE...                       the picture brightened with a light rim: a button's
//                                          highlighted state
//
// A picture is at most 2048 pixels a side (kMaxPictureSide, the largest texture of the 3D
// device), whatever its kind. Its words end the statement: a word after them is refused.
#pragma once

#include <string>
#include <vector>

#include "tools/writers/images.h"

// A colour RRGGBB; false with the reason.
bool ParseColour(const std::string& text, Rgb* c, std::string* why);
// The picture whose kind is the word at `at` of a statement and whose words end it; false with
// the reason (a missing word names the statement's first word and the words it needs in all).
bool ParsePictureWords(const std::vector<std::string>& w, size_t at, const std::string& folder, Picture* out,
                       std::string* why);
