// The model description: a text file that gives a model from primitives, with its textures,
// frames, keys, animation sets, docks, and the numbers and animation events of its model type.
// One statement a line; # and ; begin comment lines; words holding blanks go in double quotes.
//
//     paths on|off                 texture entries carry their names as paths (default on)
//     second TEXT                  the object file's second string
//     texture NAME checker W H RRGGBB RRGGBB [CELL]
//     texture NAME gradient W H RRGGBB RRGGBB [vertical]
//     texture NAME noise W H RRGGBB RRGGBB [SEED]
//     texture NAME picture FILE    an image file (PNG, BMP, TGA, JPEG), from the description's folder
//     texture NAME none            an entry without pixels
//     frame NAME NUMBER PARENT [pivot=X,Y,Z]      PARENT is a frame number, 0 for the top frame;
//                                  the game moves the pivot to the origin before the key's
//                                  rotation and does not move it back, so the keys' pos puts
//                                  a pivoted frame back in its place
//     mesh FRAME NAME SHAPE SIZES [at=X,Y,Z] [color=R,G,B] [alpha=A] [texture=NAME]
//         box SX,SY,SZ | cylinder RADIUS HEIGHT SEGMENTS | sphere RADIUS RINGS SEGMENTS |
//         quad WIDTH DEPTH | triangle X,Y,Z X,Y,Z X,Y,Z | cone RADIUS HEIGHT SEGMENTS |
//         wedge SX,SY,SZ | capsule RADIUS LENGTH SEGMENTS | lathe SEGMENTS R,Y R,Y ...
//         (colour components 0 to 1; tools/writers/primitives.h tells each shape)
//     dock N FRAME X,Y,Z DX,DY,DZ UX,UY,UZ                dock N (1 to 4): point, direction, up
//                                                         (at right angles)
//     key FRAME NUMBER [pos=X,Y,Z] [rot=X,Y,Z] [scale=X,Y,Z]
//         a key of the frame's base track, or after a "set" line of that set's track (rot in
//         degrees; numbers are key numbers, ten a second)
//     set NAME                     an animation set; a frame without keys in it keeps its first
//                                  base key (or the identity) as its only key
//     type FIELD=VALUE ...         the model type's numbers: flags armour valueB hitPoints lifetime
//                                  sinkTime radius centreHeight airSpeed landSpeed liquidSpeed valueC
//                                  vision valueA light=R,G,B flyHeight halfExtents=X,Y,Z airAttack
//                                  airDefend grndAttack importance fireKinds=A,B,C
//                                  fireIntervals=A,B,C
//     event SET KEY CODE [PARAM]   an animation event: SET is AS_BASE, a set's name or its number;
//                                  the set's top-frame track gets the key the event attaches to
//                                  (one at every number to the set's last when it has none)
//     motion SET FRAME KIND AMPLITUDE PERIOD [PHASE]
//                                  the frame's keys 0 to PERIOD in the set, from a motion
//                                  generator (tools/mrxdata/model_motion.h tells the kinds)
//     include FILE                 the statements of another description (shared rigs and
//                                  motion), its names taken from its own folder
//
// Frames keep the order of their "frame" lines, meshes and keys the order of theirs.
//
// The description is refused at the line that passes a bound of the game's object-file reader
// (tools/mrxdata/reader_limits.h): at most 64 textures, 20 frames numbered 1 to 20 (each number
// once), 254 base keys and 255 keys in a set a frame, and 254 sets; names of at most 511
// characters for textures (their paths in the file), 1023 for frames, 63 for meshes and 31 for
// sets; pictures of at most 2048 pixels a side (tools/mrxdata/picture_words.h). One frame must
// have parent 0. A statement takes no words beyond its own. The built object file is read back
// with the game's reader before it is reported.
#pragma once

#include <string>

#include "tools/writers/definition_writer.h"
#include "tools/writers/ox_writer.h"

struct ModelDescription {
    OxModel model;
    ModelTypeFields type;
};

// Reads a description's text; files are read from `folder`. False with the line and the reason.
bool ParseModelDescription(const std::string& text, const std::string& folder, ModelDescription* out,
                           std::string* error);
// Reads a description file; false with the reason.
bool ReadModelDescription(const std::string& path, ModelDescription* out, std::string* error);
