// QCursor: an animated mouse cursor of the archive (kind 4), a row of bitmap frames shown one
// after another. The frame draws the cursor of the current action; the 2D screens draw theirs
// without advancing it, so there it shows its first frame.
//
// Record, after the name and the second string: u32 (unused); f32 frame period in seconds;
// i32 frame count n; n x u32 archive ids of the frame bitmaps (kind 1).
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QBitmap;

class QCursor : public QResource {
public:
    static constexpr DWORD kKind = KIND_CURSOR;

    // Frees both arrays and clears every field (the frame bitmaps stay with the archive), then
    // the base Release.
    void Release() override;
    // The base Init, then every field cleared.
    int Init() override;
    ~QCursor() override;
    // The fields and every frame; 1 (also for a cursor without frames), or 0 on a short record,
    // a count that is negative or larger than the record can hold, no memory, or a frame that
    // does not load as a bitmap.
    int Load(KdfRecord& rec) override;

    // Steps the animation by the frame time: past the period (strictly) the next frame shows,
    // wrapping at the frame count. A cursor without frames stays as it is.
    void Advance();
    // Blits the current frame less its own hot spot, clipped to the rectangle (with the wait
    // flag); nothing for a cursor without frames.
    void Draw(LONG x, LONG y, IDirectDrawSurface4* dest, const RECT& clip);
    // Back to the first frame.
    void Reset();
    // The current frame becomes the object the archive holds for the index-th frame id, or none
    // when it holds none (or the index names no frame).
    void SetFrame(LONG index);

    DWORD word = 0;      // read from the record, not used
    float period = 0;    // seconds each frame shows
    LONG count = 0;      // frames
    DWORD* frameIds = nullptr;  // owned, count entries
    QBitmap* current = nullptr;
    QBitmap** frames = nullptr;  // owned array, count entries
    float elapsed = 0;  // seconds since the last step
    LONG index = 0;

private:
    void FreeArrays();
};
