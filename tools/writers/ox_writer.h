// The object-file writer: a model as the game's object-file reader takes it, written field by
// field ("VOVOVO01.00"). The writer writes what the model holds, so tests can also make files
// that break the format's rules.
//
// Layout: magic\0; second string\0; u32 header word; u16 texture count; ["HAS_TEX_PATHS" + 1
// byte]; per texture: [path\0], u16 width, u16 height, width x height x 3 bytes blue, green, red
// (rows from the top; none when the width is 0); i32 frame count; per frame: name\0, 2 x u32,
// u32 frame number, u32 parent number, 3 x f32 pivot, i32 base key count, the keys, i32 mesh
// count, the meshes {name\0, 3 x f32 colour, u32, f32 alpha, u16 texture index, u32 vertex
// count, vertices {3 x f32 position, 3 x f32 normal, f32 u, f32 v}, u32 face count, faces 3 x
// u16}; i32 set count; per set: name\0, then per frame an i32 key count and the keys; the
// trailer: string\0, u32 count, strings. A key: u32 key number, 3 x f32 translation, f32
// rotation about y, about x, about z (degrees), 3 x f32 scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kOxMagic = "VOVOVO01.00";
inline constexpr const char* kOxPathMarker = "HAS_TEX_PATHS";
constexpr uint16_t kOxNoTexture = 0xFFFF;

struct OxKey {
    uint32_t number = 0;
    float pos[3] = {0, 0, 0};
    float rot[3] = {0, 0, 0};  // degrees about x, y and z (written y, x, z)
    float scale[3] = {1, 1, 1};
};

struct OxTexture {
    std::string path;  // written only when the model has paths
    uint16_t width = 0;
    uint16_t height = 0;
    std::string bgr;  // width x height x 3 bytes, rows from the top
};

struct OxVertexRec {
    float pos[3];
    float normal[3];
    float u;
    float v;
};

struct OxMesh {
    std::string name;
    float color[3] = {1, 1, 1};
    uint32_t word = 0;
    float alpha = 0;
    uint16_t texture = kOxNoTexture;
    std::vector<OxVertexRec> verts;
    std::vector<uint16_t> faces;  // three vertex indices per triangle
};

struct OxFrame {
    std::string name;
    uint32_t words[2] = {0, 0};
    uint32_t id = 1;
    uint32_t parent = 0;
    float pivot[3] = {0, 0, 0};
    std::vector<OxKey> baseKeys;
    std::vector<OxMesh> meshes;
};

struct OxSet {
    std::string name;
    std::vector<std::vector<OxKey>> tracks;  // one per frame, in the frames' order
};

struct OxModel {
    std::string magic = kOxMagic;
    std::string second;
    uint32_t headerWord = 0;
    bool paths = true;
    uint8_t markerByte = 0;
    std::vector<OxTexture> textures;
    std::vector<OxFrame> frames;
    std::vector<OxSet> sets;
    std::string trailer;
    std::vector<std::string> trailerStrings;
};

// The object file's bytes.
std::string WriteOx(const OxModel& model);
// The bytes of one key record.
std::string WriteOxKey(const OxKey& key);
