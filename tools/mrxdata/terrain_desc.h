// The terrain description: a text file that gives a terrain entry (archive kind 15), one
// statement a line; # and ; begin comment lines; words holding blanks go in double quotes.
//
// The head:
//     size W D                 the world's extent (default 512 512), at least 32 a side: the
//                              camera keeps 16 units inside each edge
//     base R G B               0 to 1 (default 0 0 0); gives the fog colours
//     groundda NAME|ID         the ground texture's DA (0 or absent: none)
//     mapbitmap NAME|ID        the tactical map's bitmap
//     resourcea NAME|ID        a resource of any kind
//     string TEXT              the entry's string
//     marker TEXT              default "TERX01.00"
//     reserved A B C           the three reserved words (default 0 0 0)
//     grid none|FILE           none (default), or a ".FTW" file of 524,288 bytes stored as the
//                              entry's cell-flag grid
// Names are resource names of the manifest (checked: a DA, a bitmap, any kind); ids as they are.
//
// One height map:
//     heightmap step S         then one of:
//     picture FILE LOW HIGH    a picture read as grey: the pixel of column c and row r is the
//                              vertex (c x S, LOW + grey x (HIGH - LOW), r x S); row 0 at z = 0
//     procedural NX NZ SEED    NX x NZ vertices at (c x S, 0, r x S), shaped by the lines after it,
//                              in their order:
//     level Y                  every height Y
//     noise AMPLITUDE WAVELENGTH OCTAVES
//                              adds value noise (lattice values in -1..1 from the game's generator
//                              seeded with SEED); each octave halves wavelength and amplitude
//     plateau X Z RADIUS Y     Y within RADIUS of (X, Z), blending back over RADIUS / 2
//     channel X0 Z0 X1 Z1 WIDTH DEPTH
//                              DEPTH lower within WIDTH / 2 of the segment, less out to WIDTH
// Vertex normals come from the heights by central differences.
//
// Textures, before the first surface, in the order of the texture records:
//     texture NAME PICTURE...  tools/mrxdata/picture_words.h ("none" writes a record of width 0)
//
// Surfaces, in mesh order, each opened by
//     surface NAME             the name gives the mesh flags ("WATER", "SKY", "LAVA", ...)
// with one geometry:
//     from heightmap [tiles N] [below Y | above Y] [steeper A | flatter A]
//                              the height map, in N x N meshes NAME_i_j (i along x); below Y keeps
//                              the squares whose four corners lie below Y, above Y the others;
//                              steeper A the triangles more than A degrees from level, flatter A
//                              the others
//     plane Y X0 Z0 X1 Z1 STEP [where below]
//                              flat at height Y; with "where below" only the squares at one of
//                              whose corners the height map lies below Y
//     quad X Y Z SIZE toward DX DZ
//                              an upright square centred at (X, Y, Z), seen from (DX, DZ)
//     sphere X Y Z RADIUS RINGS SEGMENTS
//                              a closed sphere seen from inside (its stored face normals point
//                              outward); u runs around it, v from top to bottom: a sky around the
//                              camera's path, whose far side must stay within the view distance
// and its attributes:
//     seen from above|below    (default above; not for a quad)
//     class C                  the movement class byte (0x01, 0x02, 0x04 and 0x08 give the cell
//                              bits 0x100, 0x200, 0x400 and 0x800; default 0)
//     colour R G B             default 1 1 1
//     alpha A                  default 0, opaque; WATER and FOGLAYER surfaces need one above 0
//     texture NAME|none        one of the textures defined (default none)
//     uv SCALE                 u = x / SCALE, v = z / SCALE (default 32; a quad spans 0 to 1)
//     bump NAME|ID             a DA (default 0)
//     extra A B                the two extra words (default 0 0)
//
// What the game's view makes of a terrain:
// - It collects at most 5,000 triangles of a mesh within the terrain distance (a disc of radius
//   about 141 around the camera at the start field of view of 45) and draws at most 16 batches,
//   shared in mesh order by every mesh but SKY and MOON. Keep ground tiles few (2 x 2 tiles at
//   step 8 hold 2,048 triangles each) and put the water, lava, river-bottom and fog surfaces
//   before the ground tiles, or a full batch list leaves them undrawn.
// - A WATER or FOGLAYER surface without alpha is drawn in the first pass as opaque grey ground.
// - A FOGLAYER that is not also WATER counts a neighbouring triangle only when it faces up, so one
//   seen from above is all rim (drawn as nothing): make fog layers "seen from below", or WATER as
//   well. A layer seen from below shows only while the camera is below it: a cloud layer above
//   the camera's path.
// - The sky and the moons are drawn with the scene's projection, so they show only within the view
//   distance of the camera (100 units at the field of view 45). They come first, without the
//   depth test, and the ground covers them wherever it lies: a sky seen from below may sit just
//   above the camera's path. A MOON shows its colour (vertex alpha 255 unless "alpha" is given).
//
// The tool refuses more than 256 meshes (tiles count one each), a mesh of more than 65,536
// vertices or triangles, a surface that keeps no triangle, names longer than 2,047 characters and
// names it cannot resolve or of the wrong kind. "mrxdata terrain" writes the entry; the manifest
// names a description as a terrain's payload with "terrain=PATH".
#pragma once

#include <string>

#include "tools/mrxdata/manifest.h"
#include "tools/writers/terrain_writer.h"

// Reads a description's text; files are read from `folder`, names resolved with `names`. False
// with the line and the reason.
bool ParseTerrainDescription(const std::string& text, const std::string& folder, const ResourceNames& names,
                             TerrainSource* out, std::string* error);
// Reads a description file; false with the reason.
bool ReadTerrainDescription(const std::string& path, const ResourceNames& names, TerrainSource* out,
                            std::string* error);

// The land of a description without its textures and surfaces: the height map, the world's
// extent and the height of its first water plane. Art drawn from a terrain (a relief map) reads
// it with no manifest at hand, so names are not resolved.
struct TerrainHeights {
    HeightGrid grid;
    float width = 512.0f, depth = 512.0f;
    bool hasWater = false;
    float waterLevel = 0;
};
// Reads a description file's land; false with the reason.
bool ReadTerrainHeights(const std::string& path, TerrainHeights* out, std::string* error);
