/*
 * Reports whether the command-centre screen is open and answers its input hooks from stored
 * fields, while the opening and drawing calls only leave a trace line. Each input hook depends on
 * `open`, which nothing here sets: the caller has to raise it itself, as Open() does not, and
 * IsOpen reads it back as 0 or 1. Mouse positions and characters do not affect the answers.
 */
#include "levels/batch_map_man.h"

QBatchMapMan batchMapMan;

namespace {

constexpr DWORD kSpace = 0x39;
constexpr DWORD kF10 = 0x44;

}  // namespace

int QBatchMapMan::Init() {
    Trace("QBatchMapMan::Init()");
    return initResult;
}

void QBatchMapMan::Release() {
    Trace("QBatchMapMan::Release()");
}

int QBatchMapMan::IsOpen() const {
    Trace("QBatchMapMan::IsOpen()");
    return open ? 1 : 0;
}

void QBatchMapMan::Open() {
    Trace("QBatchMapMan::Open()");
}

int QBatchMapMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QBatchMapMan::OnKeyDown(0x%X, %u)", scan, flags);
    // Space and F10 get 0 even while the screen is open, whatever hookResult holds, so the caller
    // sees them as not taken.
    if (!open || scan == kSpace || scan == kF10) return 0;
    return hookResult;
}

int QBatchMapMan::OnChar(DWORD ch, DWORD flags) {
    Trace("QBatchMapMan::OnChar(%u, %u)", ch, flags);
    return open ? hookResult : 0;
}

int QBatchMapMan::OnLButtonDown(int x, int y) {
    Trace("QBatchMapMan::OnLButtonDown(%d, %d)", x, y);
    return open ? hookResult : 0;
}

int QBatchMapMan::OnLButtonUp(int x, int y) {
    Trace("QBatchMapMan::OnLButtonUp(%d, %d)", x, y);
    return open ? hookResult : 0;
}

int QBatchMapMan::OnRButtonDown(int x, int y) {
    Trace("QBatchMapMan::OnRButtonDown(%d, %d)", x, y);
    return open ? hookResult : 0;
}

int QBatchMapMan::OnMouseMove(int x, int y) {
    Trace("QBatchMapMan::OnMouseMove(%d, %d)", x, y);
    return open ? hookResult : 0;
}

void QBatchMapMan::DrawUnitList() {
    Trace("QBatchMapMan::DrawUnitList()");
}

void QBatchMapMan::Draw() {
    Trace("QBatchMapMan::Draw()");
}

void QBatchMapMan::DrawOverlay(HDC dc) {
    Trace("QBatchMapMan::DrawOverlay(%p)", static_cast<void*>(dc));
}
