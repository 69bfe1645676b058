/*
 * Links frames into a tree, hangs meshes and animation tracks on them, turns and shifts their
 * axes, and frees it all again. Children, meshes and tracks are singly linked lists kept in the
 * order of adding. Tracks are looked up through a separate table, so BuildTrackIndex has to run
 * after the last AddTrack. Unloading empties child frames without deleting them; frame storage is
 * freed only as a whole block, through pFrameBlock.
 */
#include "objects/frame.h"

#include <new>

#include "objects/mesh.h"
#include "objects/vec_math.h"

QFrame g_cam;

int QFrame::Init() {
    pParent = pChild = pSibling = nullptr;
    pMeshes = nullptr;
    pTracks = nullptr;
    ppTrackIndex = nullptr;
    nTracks = 0;
    frameName = nullptr;
    frameId = parentId = 0;
    nTextures = 0;
    ppTextures = nullptr;
    ppSurfaces = nullptr;
    pTexWords = nullptr;
    vPosition = vPivot = {0, 0, 0};
    vDir = {0, 0, 1};
    vUp = {0, 1, 0};
    vRight = {1, 0, 0};
    pFrameBlock = nullptr;
    nFrameBlock = 0;
    return 1;
}

QFrame::~QFrame() {
    Unload();
}

// Each pointer is cleared once freed, so a second call, such as the destructor's after Release,
// finds nothing to do.
void QFrame::Unload() {
    delete[] frameName;
    frameName = nullptr;
    delete[] ppTextures;
    delete[] ppSurfaces;
    delete[] pTexWords;
    ppTextures = nullptr;
    ppSurfaces = nullptr;
    pTexWords = nullptr;
    nTextures = 0;
    for (QMesh* m = pMeshes; m;) {
        QMesh* next = m->pNext;
        m->Release();
        delete m;
        m = next;
    }
    pMeshes = nullptr;
    for (QFrame* c = pChild; c;) {
        // Read first, because the child's Unload clears its pSibling.
        QFrame* next = c->pSibling;
        c->Unload();
        c = next;
    }
    for (QAnimTrack* t = pTracks; t;) {
        QAnimTrack* next = t->pNext;
        t->Clear();
        delete t;
        t = next;
    }
    pTracks = nullptr;
    delete[] ppTrackIndex;
    ppTrackIndex = nullptr;
    nTracks = 0;
    // The reader's frames that stayed outside the tree own their names, meshes and tracks too.
    if (pFrameBlock) {
        QFrame* block = pFrameBlock;
        DWORD n = nFrameBlock;
        pFrameBlock = nullptr;
        nFrameBlock = 0;
        for (DWORD i = 0; i < n; ++i) {
            block[i].pChild = nullptr;  // their subtrees are unloaded one by one from the block
            block[i].Unload();
        }
        delete[] block;
    }
    // The parent's list is left alone. A frame unloaded by itself while its parent stays in use
    // must go through RemoveChild first, or the list is cut off after it.
    pParent = pChild = pSibling = nullptr;
    frameId = parentId = 0;
}

int QFrame::SetName(const char* name) {
    // The old name goes before the copy is made, so name must not point into it; a failed copy
    // leaves no name at all.
    delete[] frameName;
    frameName = CopyString(name ? name : "");
    return frameName ? 1 : 0;
}

int QFrame::AddMesh(QMesh* mesh) {
    mesh->pNext = nullptr;
    QMesh** at = &pMeshes;
    while (*at)
        at = &(*at)->pNext;
    *at = mesh;
    return 1;
}

void QFrame::AddTrack(QAnimTrack* track, BYTE flags) {
    track->trackFlags = flags;
    track->pNext = nullptr;
    track->pFrame = this;
    track->ComputeDeltas();
    if (!pTracks) {
        track->trackNumber = 0;
        pTracks = track;
        return;
    }
    QAnimTrack* last = pTracks;
    while (last->pNext)
        last = last->pNext;
    track->trackNumber = last->trackNumber + 1;
    last->pNext = track;
}

int QFrame::BuildTrackIndex() {
    DWORD n = 0;
    for (QAnimTrack* t = pTracks; t; t = t->pNext)
        ++n;
    delete[] ppTrackIndex;
    nTracks = 0;
    // A frame without tracks still gets a one-slot table, so null means out of memory; nTracks
    // stays 0 and keeps Track from reading that slot.
    ppTrackIndex = new (std::nothrow) QAnimTrack*[n ? n : 1];
    if (!ppTrackIndex) return 0;
    DWORD i = 0;
    for (QAnimTrack* t = pTracks; t; t = t->pNext)
        ppTrackIndex[i++] = t;
    nTracks = n;
    for (QFrame* c = pChild; c; c = c->pSibling)
        if (c->BuildTrackIndex() != 1) return 0;
    return 1;
}

void QFrame::AddChild(QFrame* f) {
    // Only the frame itself is checked for: f must not be an ancestor either, or walks down the
    // tree would never end.
    if (!f || f == this) return;
    if (f->pParent) f->pParent->RemoveChild(f);
    f->pSibling = nullptr;
    f->pParent = this;
    QFrame** at = &pChild;
    while (*at)
        at = &(*at)->pSibling;
    *at = f;
}

void QFrame::RemoveChild(QFrame* f) {
    for (QFrame** at = &pChild; *at; at = &(*at)->pSibling) {
        if (*at == f) {
            *at = f->pSibling;
            f->pParent = nullptr;
            f->pSibling = nullptr;
            return;
        }
    }
}

void QFrame::MoveForwardFlat(float distance) {
    // A tilted dir covers less ground: with dir (0, -0.8, 0.6) a distance of 10 moves 6 along z.
    vPosition.x += distance * vDir.x;
    vPosition.z += distance * vDir.z;
}

void QFrame::MoveRightFlat(float distance) {
    vPosition.x += distance * vRight.x;
    vPosition.z += distance * vRight.z;
}

void QFrame::MoveUp(float distance) {
    vPosition.y += distance;
}

void QFrame::RotateAboutRight(float angle) {
    D3DVECTOR axis = vRight;
    VecRotateAxis(&vDir, &axis, angle);
    VecCross(&vUp, &vDir, &vRight);
}

void QFrame::RotateAboutWorldY(float angle) {
    const D3DVECTOR y = {0, 1, 0};
    VecRotateAxis(&vDir, &y, angle);
    VecRotateAxis(&vUp, &y, angle);
    // Both other axes must be turned by now, since right is built from them.
    VecCross(&vRight, &vUp, &vDir);
}

void QFrame::GetBasis(D3DVECTOR* dir, D3DVECTOR* up, D3DVECTOR* right) const {
    *dir = vDir;
    *up = vUp;
    *right = vRight;
}
