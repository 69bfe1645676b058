// The object-file reader (QFrame::LoadOX, declared with the frames): the steps at which a load
// can fail. The step that failed stays in g_oxLoadStep, which the model type puts into its
// failure message; it is 0 after a successful load.
//
// Object file (little-endian, strings zero-terminated):
//   "VOVOVO01.00"\0 (any case); a string; u32 header word; u16 texture count (at most 64);
//   optionally "HAS_TEX_PATHS" and one more byte (any case), after which every texture has a path;
//   per texture: [path\0 (at most 511 characters)], u16 width, u16 height, and unless the width
//   is 0, width x height x 3 bytes blue, green, red with rows from the top;
//   i32 frame count (at most 20); per frame: name\0 (at most 1023), 2 x u32, u32 frame number
//   (1 to 20, each once), u32 parent number (0: the top frame), 3 x f32 pivot, i32 base key
//   count (0 to 254) and that many keys, i32 mesh count and the meshes;
//   per mesh: name\0 (at most 63), 3 x f32 colour, u32, f32 alpha, u16 texture index (0xFFFF
//   none), u32 vertex count and 32-byte vertices {position, normal, u, v}, u32 face count and
//   faces of three u16 vertex indices;
//   i32 animation-set count; per set: name\0 (at most 31), then per frame in file order an i32
//   key count (1 to 255) and the keys;
//   a trailer: a string (at most 63), u32 count and that many strings (at most 63 each).
//   A key is 40 bytes: u32 key number, 3 x f32 translation, f32 rotation about y, about x and
//   about z (degrees), 3 x f32 scale.
#pragma once

#include "host/api.h"
#include "objects/anim_track.h"

extern LONG g_oxLoadStep;

// The limits of the format, which the data builder checks too. Names and paths are counted in
// bytes with their terminators.
constexpr WORD kOxMaxTextures = 64;
constexpr LONG kOxMaxFrames = 20;                   // frame numbers run from 1 to this
constexpr LONG kOxMaxBaseKeys = kMaxTrackKeys - 1;  // the reader adds one
constexpr LONG kOxMaxSetKeys = kMaxTrackKeys;
constexpr LONG kOxMaxSets = 254;  // with the base track, 255 track numbers
constexpr DWORD kOxPathSize = 512;
constexpr DWORD kOxFrameNameSize = 1024;
constexpr DWORD kOxMeshNameSize = 64;
constexpr DWORD kOxSetNameSize = kSetNameSize;
constexpr DWORD kOxTrailerStringSize = 64;

enum OxLoadStep : LONG {
    OX_MAGIC_READ = 1,
    OX_MAGIC = 2,
    OX_SECOND_STRING = 4,
    OX_HEADER_WORD = 5,
    OX_TEXTURE_COUNT = 6,
    OX_TEXTURE_WIDTH = 7,
    OX_TEXTURE_HEIGHT = 8,
    OX_LOAD_TEXTURE = 9,
    OX_FRAME_COUNT = 10,
    OX_FRAME_BLOCK = 11,
    OX_FRAME_NAME = 12,
    OX_FRAME_WORD1 = 13,
    OX_FRAME_WORD2 = 14,
    OX_FRAME_ID = 15,
    OX_PARENT_ID = 16,
    OX_PIVOT = 17,
    OX_BASE_TRACK = 18,
    OX_BASE_KEY_COUNT = 19,
    OX_BASE_KEYS_ALLOC = 20,
    OX_BASE_KEY = 21,
    OX_MESH_COUNT = 22,
    OX_MESH_RED = 23,
    OX_MESH_GREEN = 24,
    OX_MESH_BLUE = 25,
    OX_MESH_WORD = 26,
    OX_MESH_ALPHA = 27,
    OX_TEXTURE_INDEX = 28,
    OX_VERTEX_COUNT = 29,
    OX_VERTEX_ALLOC = 30,
    OX_VERTICES = 31,
    OX_FACE_COUNT = 32,
    OX_FACES = 33,
    OX_MESH_ALLOC = 34,
    OX_MESH_NAME_COPY = 36,
    OX_GEOMETRY = 37,
    OX_FACE_CENTRES = 38,
    OX_FACE_NORMALS = 39,
    OX_SET_COUNT = 40,
    OX_SET_NAME = 50,
    OX_SET_KEY_COUNT = 60,
    OX_SET_KEYS_ALLOC = 61,
    OX_SET_KEY = 62,
    OX_TRAILER_STRING = 63,
    OX_TRAILER_COUNT = 64,
    OX_TRAILER_STRINGS = 65,
    OX_TRACK_INDEX = 66,
    // The checks of the format's limits and the failures the steps above do not name.
    OX_TOO_MANY_TEXTURES = 70,   // more than 64 textures
    OX_PATH_MARKER = 71,         // the look-ahead for the path marker
    OX_TEXTURE_TABLES = 72,      // allocating the texture tables
    OX_TEXTURE_PATH = 73,        // a path unterminated or longer than 511 characters
    OX_SHARED_PIXELS = 74,       // the skipped pixels of a shared texture reach past the end
    OX_TEXTURE_ADD = 75,         // the texture manager could not take the texture
    OX_BAD_FRAME_COUNT = 76,     // a negative frame count or more than 20 frames
    OX_BAD_FRAME_ID = 77,        // a frame number outside 1 to 20
    OX_DUPLICATE_FRAME_ID = 78,  // a frame number given twice
    OX_BAD_BASE_KEY_COUNT = 79,  // a negative base key count or more than 254
    OX_BAD_MESH_COUNT = 80,      // a negative mesh count
    OX_MESH_NAME = 81,           // a mesh name unterminated or longer than 63 characters
    OX_BAD_TEXTURE_INDEX = 82,   // a texture index at or above the count (not 0xFFFF)
    OX_BAD_FACE_INDEX = 83,      // a face naming a vertex at or beyond the vertex count
    OX_BAD_SET_COUNT = 84,       // a negative set count or more than 254 sets
    OX_SET_TRACK = 86,           // allocating a set's track
    OX_BAD_SET_KEY_COUNT = 87,   // a set track of no keys or more than 255
    OX_NO_TOP_FRAME = 88,        // no frame with parent number 0
    OX_FACE_ALLOC = 89,          // allocating the face buffer
};
