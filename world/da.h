// QDA: the definition of a DA effect (archive kind 5), an animated, textured square that faces
// the camera. It holds a list of frames, each with its own texture, edge length and display
// time. The particle systems, emitters, light spots and the object renderer draw frames of their
// own system DAs directly.
//
// Record, after the name and the second string: u32 flags; f32 rate0, yawRate, rollRate;
// u32 texFormat; u32 frameCount; then per frame: f32 duration, size, extra0, extra1; u16 width,
// height; width x height pixels of blue, green, red (rows from the top); 26 bytes skipped.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QMaterial;

// Flags of a DA.
constexpr DWORD DA_TURN_YAW = 0x4;       // turns about the camera's up axis
constexpr DWORD DA_TURN_ROLL = 0x8;      // turns in the view plane
constexpr DWORD DA_WATER_MIRROR = 0x10;  // mirrored on water

constexpr int kDAFrameSkip = 26;  // bytes after each frame's texture that are passed over

struct QDAFrame {
    // Releases and deletes the material, releases the texture and the surface.
    static void Free(QDAFrame* frame);

    float duration = 0;  // seconds the frame is shown
    float size = 0;      // edge length of the square
    float extra0 = 0;
    float extra1 = 0;
    // The square in the local x-y plane, its corners (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5) and
    // (-0.5, -0.5) times the size, the texture turned a quarter turn against them.
    D3DLVERTEX vertices[4] = {};
    WORD indices[6] = {};
    host::IDirect3DTexture2* texture = nullptr;
    host::IDirectDrawSurface4* surface = nullptr;
    DWORD textureHandle = 0;  // never filled
    QMaterial* material = nullptr;
};

class QDA : public QResource {
public:
    static constexpr DWORD kKind = KIND_DA;

    // Logs "Release DA : %s", frees every frame and the array.
    void Release() override;
    // The base Init; no flags and no frames; 1.
    int Init() override;
    ~QDA() override;
    // Reads the record and makes every frame's texture and material; 1, or 0 on a short read, a
    // frame of a size that does not fit the record, a texture that fails or no memory.
    int Load(KdfRecord& rec) override;

    // The texture stage and mip-level count of the DA's textures, from its name: "ts" followed by
    // a digit names the stage (three mip levels when it is not 0); any other name stage 0 with one
    // level. Without the MultiTex setting the stage becomes 0; the level count stays.
    static void TextureStageOf(const char* name, DWORD multiTex, DWORD* stage, DWORD* mipLevels);

    DWORD flags = 0;
    DWORD frameCount = 0;
    QDAFrame* frames = nullptr;
    float rate0 = 0;      // read, no effect
    float yawRate = 0;    // degrees per second (DA_TURN_YAW)
    float rollRate = 0;   // degrees per second (DA_TURN_ROLL)
    DWORD texFormat = 0;  // the alpha mode of every frame's texture

private:
    void FreeFrames();
    int LoadFrame(KdfRecord& rec, QDAFrame* frame, DWORD stage, DWORD mipLevels);
};

// The square of a frame: four corners of the given edge length, white, with the texture turned a
// quarter turn, and the two triangles 0, 1, 2 and 2, 3, 0.
void BuildDASquare(QDAFrame* frame, float size);
