/*
 * Loads an animated effect's definition from its archive record and frees it again. Load reads the
 * fixed fields, allocates the frame array and has LoadFrame build each frame's square, texture,
 * colour key and material in record order. The texture stage passes through the shared g_texStage,
 * which is set just around the texture's creation. A failed load leaves its partly built frames in
 * the array, where FreeFrames, called by Release and the destructor, disposes of them.
 */
#include "world/da.h"

#include <cstdio>
#include <new>

#include "objects/archive.h"
#include "platform/material.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/log.h"
#include "shell/startup.h"

// With a size of 4, corner 0 lands at (-2, 2, 0) and takes texture coordinates (0, 1). The square
// is centred on the local origin, so a world matrix turns it about its middle.
void BuildDASquare(QDAFrame* frame, float size) {
    static const float kCorner[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    static const float kUV[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    static const WORD kIndices[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        D3DLVERTEX& v = frame->vertices[i];
        v.x = kCorner[i][0] * size;
        v.y = kCorner[i][1] * size;
        v.z = 0.0f * size;
        v.dwReserved = 0;
        v.color = 0xFFFFFFFF;
        v.specular = 0;
        v.tu = kUV[i][0];
        v.tv = kUV[i][1];
    }
    for (int i = 0; i < 6; ++i)
        frame->indices[i] = kIndices[i];
}

// The tests run left to right and stop at the first mismatch, so a name shorter than three
// characters is not read past its terminator. "ts2" gives stage 2 with 3 levels, "ts0" stage 0
// with 1 level.
void QDA::TextureStageOf(const char* name, DWORD multiTex, DWORD* stage, DWORD* mipLevels) {
    *stage = 0;
    // Only a digit after "ts" names a stage; "ts" alone or with another character is no stage.
    if (name && name[0] == 't' && name[1] == 's' && name[2] >= '0' && name[2] <= '9')
        *stage = static_cast<DWORD>(name[2] - '0');
    *mipLevels = *stage != 0 ? 3 : 1;
    // Cleared after the level count is chosen: "ts2" without MultiTex becomes stage 0 but keeps
    // its 3 levels.
    if (!multiTex) *stage = 0;
}

int QDA::Init() {
    if (QResource::Init() != 1) return 0;
    flags = 0;
    frameCount = 0;
    frames = nullptr;
    return 1;
}

// Can run repeatedly, and on a definition without frames, because the pointer and the count are
// reset together.
void QDA::FreeFrames() {
    for (DWORD i = 0; frames && i < frameCount; ++i)
        QDAFrame::Free(&frames[i]);
    delete[] frames;
    frames = nullptr;
    frameCount = 0;
}

void QDA::Release() {
    char line[kResourceStringSize + 16];
    std::snprintf(line, sizeof line, "Release DA : %s", name ? name : "");
    Log(line);
    FreeFrames();
    QResource::Release();
}

QDA::~QDA() {
    FreeFrames();
}

int QDA::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD count;
    if (f.ReadU32(&flags) || f.ReadF32(&rate0) || f.ReadF32(&yawRate) || f.ReadF32(&rollRate) ||
        f.ReadU32(&texFormat) || f.ReadU32(&count))
        return 0;
    // A record without frames is a success; frames stays null.
    if (count == 0) return 1;
    // Every frame takes at least its fixed fields and the skipped bytes: a count the record
    // cannot hold is refused before anything is allocated for it.
    constexpr DWORD kFrameMinimum = 20 + kDAFrameSkip;
    // The minimum is 20 + 26 = 46 bytes, the 20 being four floats and two 16-bit sizes. With 100
    // bytes left, a count of 2 passes and 3 is refused.
    if (count > f.Remaining() / kFrameMinimum) return 0;
    frames = new (std::nothrow) QDAFrame[count];
    if (!frames) return 0;
    // Set before the frames are loaded, so that when one fails, FreeFrames still walks the whole
    // array; frames not yet reached hold null pointers.
    frameCount = count;
    DWORD stage, mipLevels;
    TextureStageOf(name, g_sysInfo.MultiTex, &stage, &mipLevels);
    for (DWORD i = 0; i < count; ++i)
        if (LoadFrame(rec, &frames[i], stage, mipLevels) != 1) return 0;
    return 1;
}

int QDA::LoadFrame(KdfRecord& rec, QDAFrame* frame, DWORD stage, DWORD mipLevels) {
    QFile& f = *rec.file;
    if (f.ReadF32(&frame->duration) || f.ReadF32(&frame->size) || f.ReadF32(&frame->extra0) ||
        f.ReadF32(&frame->extra1))
        return 0;
    BuildDASquare(frame, frame->size);
    WORD width, height;
    if (f.ReadU16(&width) || f.ReadU16(&height)) return 0;
    // The stage goes into the texture's surface; a texture without pixels cannot be made.
    g_texStage = static_cast<LONG>(stage);
    DWORD word = 0;
    int made = width && height &&
               LoadTexture(&frame->texture, &frame->surface, &word, &f, width, height,
                           static_cast<int>(mipLevels), stage, 8, static_cast<LONG>(texFormat));
    // Reset before the result is checked, so a failed texture does not leave its stage behind for
    // the next one made.
    g_texStage = 0;
    if (!made) {
        Log("QDA: Load Tex FAILED.");
        return 0;
    }
    // The top-left pixel as it is stored keys the texture.
    DDCOLORKEY key;
    // Equal low and high bounds make a single colour value transparent, not a range.
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = SurfGetPixel(frame->surface, 0, 0);
    frame->surface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (f.Seek(kDAFrameSkip, 1) != 0 || !g_pD3D) return 0;
    frame->material = new (std::nothrow) QMaterial(g_pD3D, g_pD3DDevice);
    // The material is already stored in the frame here, so a failure leaves it for QDAFrame::Free.
    if (!frame->material || !frame->material->HasMaterial()) return 0;
    D3DMATERIAL& m = frame->material->material;
    m.diffuse = {1.0f, 1.0f, 1.0f, 0.5f};
    m.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    m.hTexture = 0;
    frame->material->textureRef = frame->textureHandle;
    frame->material->texture = frame->texture;
    if (frame->material->object) frame->material->object->SetMaterial(&m);
    return 1;
}

// The material goes first, as it still points at the texture released after it. Null members are
// skipped, which lets a frame whose load stopped early be freed.
void QDAFrame::Free(QDAFrame* frame) {
    if (frame->material) {
        frame->material->Release();
        delete frame->material;
        frame->material = nullptr;
    }
    SafeRelease(frame->texture);
    SafeRelease(frame->surface);
}
