// QGameObjNode: one animated node of a game object's model. At Init a game object copies the
// frame tree of its model into up to 20 nodes of its own (the node of the frame with id k is node
// k - 1); each node follows one track of its frame, steps from key to key, and holds the
// model-space matrix that the renderer multiplies with the object's world matrix. The frames,
// tracks and keys belong to the definition and are shared by all its objects.
#pragma once

#include "host/api.h"

class QAnimKey;
class QAnimTrack;
class QFrame;
class QGameObj;
class QMesh;
struct DockRecord;

constexpr int kMaxNodes = 20;
// Degrees to radians, as the keys store their rotations.
constexpr float kDegToRad = 0.017453292f;
// The most keys one step walks over; a step beyond it (a damaged frame time) stops there.
constexpr int kMaxKeysPerStep = 1024;

class QGameObjNode {
public:
    QGameObjNode() = default;
    QGameObjNode(const QGameObjNode&) = delete;
    QGameObjNode& operator=(const QGameObjNode&) = delete;
    virtual ~QGameObjNode() = default;

    // Advances the key by `step` key frames: 1 when the node rests at the end of a track that
    // does not loop (or has no key), else 0. Root nodes run the events of the keys they reach
    // (not of the last key) and end the object's animation at the end or on a wrap.
    int StepAnimation(float step);
    // The pose of the current key without interpolation: translation, rotation in radians, scale.
    void PoseFromKey();
    // Starts the track at its first key (a node without a track keeps its pose and does not move).
    void StartTrack(QAnimTrack* t);

    QGameObj* object = nullptr;
    DWORD index = 0;
    QGameObjNode* parent = nullptr;
    QGameObjNode* firstChild = nullptr;
    QGameObjNode* nextSibling = nullptr;
    QFrame* frame = nullptr;
    D3DMATRIX mNode = {};
    QAnimTrack* track = nullptr;
    QMesh* meshes = nullptr;
    const D3DVECTOR* pPivot = nullptr;
    float keyFrac = 0;
    QAnimKey* key = nullptr;
    D3DVECTOR vTrans = {};
    D3DVECTOR vRot = {};  // radians about x, y and z
    D3DVECTOR vScale = {1, 1, 1};
    DockRecord* dock = nullptr;
};
