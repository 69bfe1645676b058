// QFrame: one node of a model's frame tree. Every model type holds a root frame; the object-file
// reader hangs the file's frames under it, each with its name, number, pivot, meshes and one
// animation track per animation set, and keeps the file's texture tables on the root. The same
// class is the camera (g_cam), of which only the position and the three axes are used.
#pragma once

#include "host/api.h"
#include "objects/anim_track.h"
#include "objects/resource.h"

class QFile;
class QMesh;

class QFrame : public QResource {
public:
    // Frees what the frame owns (see Unload).
    void Release() override { Unload(); }
    // Clears every field without freeing anything: no links, lists, name or textures, position
    // and pivot at the origin, dir (0, 0, 1), up (0, 1, 0), right (1, 0, 0); 1.
    int Init() override;
    ~QFrame() override;

    // Frees, in this order: the name; the texture tables (not the textures); every mesh; every
    // child frame's contents; the tracks with their keys; the track index; the frames the
    // object-file reader made under this root, those outside the tree included. Leaves links,
    // lists, names and counts empty.
    void Unload();
    // A copy of the name; 0 when out of memory.
    int SetName(const char* name);
    // Appends the mesh to the mesh list (the frame owns it from now on); 1.
    int AddMesh(QMesh* mesh);
    // Takes the track (whose keys are complete) as the next one: its flags, this frame, its key
    // differences and the number after the last track's (0 for the first).
    void AddTrack(QAnimTrack* track, BYTE flags);
    // Indexes the tracks of this frame and of every frame below it by number; 1, or 0 when out
    // of memory.
    int BuildTrackIndex();
    // Moves f from its parent (if any) to the end of this frame's children; nothing for itself.
    void AddChild(QFrame* f);
    // Unlinks f when it is one of the children; nothing otherwise.
    void RemoveChild(QFrame* f);

    void SetPosition(const D3DVECTOR* v) { vPosition = *v; }
    void SetPivot(const D3DVECTOR* v) { vPivot = *v; }
    // Camera moves: along dir or right in the ground plane (the height stays), or straight up.
    void MoveForwardFlat(float distance);
    void MoveRightFlat(float distance);
    void MoveUp(float distance);
    // Turns dir about right, then up = dir x right. The axes are not normalised again.
    void RotateAboutRight(float angle);
    // Turns dir and up about the world's y axis, then right = up x dir.
    void RotateAboutWorldY(float angle);
    void GetBasis(D3DVECTOR* dir, D3DVECTOR* up, D3DVECTOR* right) const;

    // Reads an object file at the file's position into this root frame; 1, or 0 with the number
    // of the failed step in g_oxLoadStep (objects/ox_reader.h).
    int LoadOX(QFile* file);

    // The first child: on a model type's root, the model's top frame.
    QFrame* TopFrame() const { return pChild; }
    // The track of an animation set, or null.
    QAnimTrack* Track(DWORD number) const {
        return ppTrackIndex && number < nTracks ? ppTrackIndex[number] : nullptr;
    }

    QFrame* pParent = nullptr;
    QFrame* pChild = nullptr;
    QFrame* pSibling = nullptr;
    QMesh* pMeshes = nullptr;
    QAnimTrack* pTracks = nullptr;
    QAnimTrack** ppTrackIndex = nullptr;
    DWORD nTracks = 0;
    char* frameName = nullptr;
    DWORD frameId = 0;
    DWORD parentId = 0;
    // Root only: the object file's textures (owned by the texture manager; the tables are ours).
    WORD nTextures = 0;
    IDirect3DTexture2** ppTextures = nullptr;
    IDirectDrawSurface4** ppSurfaces = nullptr;
    DWORD* pTexWords = nullptr;
    D3DVECTOR vPosition{0, 0, 0};
    D3DVECTOR vPivot{0, 0, 0};
    D3DVECTOR vDir{0, 0, 1};
    D3DVECTOR vUp{0, 1, 0};
    D3DVECTOR vRight{1, 0, 0};
    // Root only: the block of frames the object-file reader made.
    QFrame* pFrameBlock = nullptr;
    DWORD nFrameBlock = 0;
};

// The camera: only its position and axes are used.
extern QFrame g_cam;
