/*
 * Loads an animated cursor's frames from an archive record, steps through them by the frame time
 * and blits the current one. Load fills frameIds and frames, then Reset points current at the
 * first frame. Advance moves current along frames, while SetFrame looks the bitmap up in the
 * archive by its id; Draw shows whatever current holds.
 */
#include "ui/widgets/cursor.h"

#include <new>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "shell/frame.h"
#include "ui/widgets/bitmap.h"

namespace {

// The largest frame count the record's signed field can hold.
constexpr DWORD kMaxFrames = 0x7FFFFFFF;

}  // namespace

void QCursor::FreeArrays() {
    delete[] frameIds;
    delete[] frames;
    frameIds = nullptr;
    frames = nullptr;
}

int QCursor::Init() {
    const int result = QResource::Init();
    word = 0;
    period = 0;
    count = 0;
    // The array pointers are overwritten here, not freed, so a loaded cursor needs Release first.
    frameIds = nullptr;
    current = nullptr;
    frames = nullptr;
    elapsed = 0;
    index = 0;
    return result;
}

void QCursor::Release() {
    FreeArrays();
    word = 0;
    period = 0;
    count = 0;
    current = nullptr;
    elapsed = 0;
    index = 0;
    QResource::Release();
}

QCursor::~QCursor() {
    FreeArrays();
}

int QCursor::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD n;
    // The count is checked against the bytes left before anything is allocated for it.
    if (f.ReadU32(&word) != 0 || f.ReadF32(&period) != 0 || f.ReadCount(&n, 4, kMaxFrames) != 0) return 0;
    if (n == 0) return 1;
    frameIds = new (std::nothrow) DWORD[n];
    if (!frameIds) return 0;
    for (DWORD i = 0; i < n; ++i)
        if (f.ReadU32(&frameIds[i]) != 0) return 0;
    // The trailing parentheses null the whole array, so a load that stops at a bad frame leaves
    // null entries, not garbage.
    frames = new (std::nothrow) QBitmap*[n]();
    if (!frames) return 0;
    // Counted only now: until every id is read, Release and the frame index see no frames.
    count = static_cast<LONG>(n);
    for (DWORD i = 0; i < n; ++i) {
        frames[i] = LoadRefById<QBitmap>(rec, static_cast<LONG>(frameIds[i]));
        if (!frames[i]) return 0;
    }
    Reset();
    return 1;
}

void QCursor::Reset() {
    elapsed = 0;
    index = 0;
    current = count > 0 && frames ? frames[0] : nullptr;
}

// Leaves index and elapsed alone, so the next step of Advance goes on from the old index.
void QCursor::SetFrame(LONG i) {
    current = nullptr;
    if (i < 0 || i >= count || !frameIds || !archive) return;
    const LONG id = static_cast<LONG>(frameIds[i]);
    if (id <= 0 || id >= kKdfMaxEntries) return;
    const KdfSlot& slot = archive->Slot(id);
    if (!slot.failed) current = dynamic_cast<QBitmap*>(slot.object);
}

void QCursor::Advance() {
    if (count <= 0 || !frames) return;
    elapsed += g_frameTime;
    if (!(elapsed > period)) return;
    // Time beyond the period is dropped and one call steps one frame at most: with a period of
    // 0.1, an elapsed of 0.25 moves one frame on and restarts from 0.
    elapsed = 0;
    if (++index >= count) index = 0;
    current = frames[index];
}

void QCursor::Draw(LONG x, LONG y, IDirectDrawSurface4* dest, const RECT& clip) {
    if (count <= 0 || !current) return;
    current->BltFastClipped(x, y, dest, clip, current->hotX, current->hotY, DDBLTFAST_WAIT);
}
