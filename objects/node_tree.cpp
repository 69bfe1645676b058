// The node tree of a game object and its keyframe animation: the nodes copied from the model's
// frames, the keys they step through, the interpolated pose and the node matrices, with the
// docked objects placed on the nodes that carry them.
#include <algorithm>

#include "objects/frame.h"
#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "shell/game_init.h"

namespace {

// The order counter of OrderNodes: the last filled entry of nodeOrder. One for all objects,
// reset by each Init.
int g_nodeOrderCounter;

// The most mount links one chain follows (a chain that closes on itself stops there).
constexpr int kMaxMountChain = 16;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

void QGameObjNode::PoseFromKey() {
    vTrans = key->vTrans;
    vRot = {key->vRot.x * kDegToRad, key->vRot.y * kDegToRad, key->vRot.z * kDegToRad};
    vScale = key->vScale;
}

void QGameObjNode::StartTrack(QAnimTrack* t) {
    track = t;
    key = t && t->nKeys ? t->pKeys : nullptr;
    keyFrac = 0;
    if (key) PoseFromKey();
}

int QGameObjNode::StepAnimation(float step) {
    if (!key) return 1;
    const bool loops = track->trackFlags & TRACK_LOOP;
    if (key == track->pLastKey && !loops) return 1;
    keyFrac += step;
    if (keyFrac < 1.0f) return 0;
    const int n = std::min(TruncToIntClamped(keyFrac), kMaxKeysPerStep);
    keyFrac = 0;  // the fraction above the whole keys is dropped
    const bool root = parent == nullptr;
    for (int i = 0; i < n; ++i) {
        if (key == track->pLastKey) {
            // A looping track of one key: every step is a wrap.
            if (root) object->OnAnimationEnd();
            continue;
        }
        ++key;
        if (key != track->pLastKey) {
            if (root) object->HandleAnimEvents(key);
            continue;
        }
        if (!loops) {
            if (root) object->OnAnimationEnd();
            PoseFromKey();
            return 1;
        }
        key = track->pKeys;
        if (root) object->OnAnimationEnd();
    }
    PoseFromKey();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The tree

void QGameObj::BuildNodeTree(QFrame* frame) {
    // The node of frame id k is node k - 1: a frame outside 1 to 20, or a second frame of one
    // id, has no node of its own and is left out with everything under it.
    if (frame->frameId < 1 || frame->frameId > static_cast<DWORD>(kMaxNodes)) return;
    QGameObjNode& n = nodes[frame->frameId - 1];
    if (n.frame) return;
    n.object = this;
    n.frame = frame;
    n.parent = n.firstChild = n.nextSibling = nullptr;
    n.mNode = g_identityMatrix;
    n.meshes = frame->pMeshes;
    n.pPivot = &frame->vPivot;
    n.vTrans = n.vRot = {0, 0, 0};
    n.vScale = {1, 1, 1};
    n.StartTrack(frame->Track(iCurrentAnim));
    n.dock = nullptr;
    nNodes += 1;
    for (QFrame* child = frame->pChild; child; child = child->pSibling)
        BuildNodeTree(child);
}

QGameObjNode* QGameObj::TopNode() {
    const QFrame* top = def ? def->root.TopFrame() : nullptr;
    if (!top || top->frameId < 1 || top->frameId > static_cast<DWORD>(kMaxNodes)) return nullptr;
    QGameObjNode* n = &nodes[top->frameId - 1];
    return n->frame == top ? n : nullptr;
}

void QGameObj::LinkNodeParents() {
    // The top node stays the root whatever its parent id says, so that no parent chain can loop
    // through it and everything reached from it is a tree.
    const QGameObjNode* top = TopNode();
    for (QGameObjNode& p : nodes) {
        if (!p.frame) continue;
        for (QGameObjNode& c : nodes) {
            if (!c.frame || &c == &p || &c == top || c.frame->parentId != p.frame->frameId) continue;
            c.parent = &p;
            c.nextSibling = p.firstChild;
            p.firstChild = &c;
        }
    }
}

void QGameObj::OrderNodes(QGameObjNode* node, int notRoot) {
    auto put = [this](QGameObjNode* n) {
        n->index = static_cast<DWORD>(n - nodes);
        if (g_nodeOrderCounter < kMaxNodes) nodeOrder[g_nodeOrderCounter] = n->index;
    };
    if (!notRoot) put(node);
    for (QGameObjNode* c = node->firstChild; c; c = c->nextSibling) {
        g_nodeOrderCounter += 1;
        put(c);
    }
    for (QGameObjNode* c = node->firstChild; c; c = c->nextSibling)
        OrderNodes(c, 1);
}

void QGameObj::OrderNodeTree() {
    g_nodeOrderCounter = 0;
    QGameObjNode* top = TopNode();
    if (!top) return;
    OrderNodes(top, 0);
    // Nodes whose parent ids name no node of the walk (or each other in a ring) are not reached:
    // they follow in index order, so that nodeOrder always names the nNodes built nodes.
    bool listed[kMaxNodes] = {};
    int count = g_nodeOrderCounter + 1;
    for (int i = 0; i < count; ++i)
        listed[nodeOrder[i]] = true;
    for (int i = 0; i < kMaxNodes && count < nNodes; ++i)
        if (nodes[i].frame && !listed[i]) {
            nodes[i].index = static_cast<DWORD>(i);
            nodeOrder[count++] = static_cast<DWORD>(i);
        }
}

// ---------------------------------------------------------------------------------------------
// Animation

void QGameObj::SetAnimation(int action, int loop) {
    if (action < 0 || action >= kActionCount) return;
    iAction = static_cast<BYTE>(action);
    const BYTE set = def->actionAnims[action];
    BYTE played = set;
    const int variants = std::min<int>(def->variantCounts[action], kVariantCount);
    if ((oFlags & OF_VARIANTS) && variants > 0)
        played = def->variantSets[action][(host::rand() & 0xFFFF) % variants];
    bAnimDone = 0;
    animWord = 0;
    animTime = 0;
    for (LONG i = 0; i < nNodes; ++i) {
        QGameObjNode& n = nodes[nodeOrder[i]];
        QAnimTrack* t = n.frame->Track(played);
        // The track is the definition's: from now on it stops for every object of the type.
        if (t && loop == 0) t->trackFlags &= ~TRACK_LOOP;
        n.StartTrack(t);
    }
    iCurrentAnim = set;
}

void QGameObj::UpdatePose() {
    for (LONG i = 0; i < nNodes; ++i) {
        QGameObjNode& n = nodes[nodeOrder[i]];
        const QAnimKey* k = n.key;
        if (!k) continue;
        const float f = n.keyFrac;
        n.vTrans = {k->vTrans.x + f * k->vTransDelta.x, k->vTrans.y + f * k->vTransDelta.y,
                    k->vTrans.z + f * k->vTransDelta.z};
        n.vScale = {k->vScale.x + f * k->vScaleDelta.x, k->vScale.y + f * k->vScaleDelta.y,
                    k->vScale.z + f * k->vScaleDelta.z};
        n.vRot = {(k->vRot.x + f * k->vRotDelta.x) * kDegToRad, (k->vRot.y + f * k->vRotDelta.y) * kDegToRad,
                  (k->vRot.z + f * k->vRotDelta.z) * kDegToRad};
    }
    UpdateNodeMatrices();
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->UpdatePose();
}

void QGameObj::UpdateNodeMatrices() {
    for (LONG i = 0; i < nNodes; ++i) {
        QGameObjNode& n = nodes[nodeOrder[i]];
        const D3DVECTOR& s = n.vScale;
        const D3DVECTOR& p = *n.pPivot;
        // The pivot moved to the origin, then scaled; it is not moved back.
        n.mNode = {s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, -p.x * s.x, -p.y * s.y, -p.z * s.z, 1};
        D3DMATRIX r = g_identityMatrix;
        MatRotateEuler(&r, &n.vRot);  // Rz x Rx x Ry
        MatMulInPlace(&n.mNode, &r);
        MatTranslate(&n.mNode, &n.vTrans);
        if (n.parent) MatMulInPlace(&n.mNode, &n.parent->mNode);
        if (n.dock && n.dock->object) {
            D3DMATRIX d;
            MatBasis(&d, &n.dock->vMarkDir, &n.dock->vMarkUp);
            MatTranslate(&d, &n.dock->vMarkPos);
            MatMulInPlace(&d, &n.mNode);
            MatMultiply(&n.dock->object->mWorld, &d, &mWorld);
        }
    }
}

void QGameObj::UpdateChainMatrices() {
    QGameObj* o = this;
    for (int link = 0; o && o->nNodes > 0 && link < kMaxMountChain; ++link, o = o->mount.object) {
        o->UpdateNodeMatrices();
        for (LONG i = 0; i < o->nDocks; ++i)
            if (QGameObj* d = o->docks[i].object) d->UpdateChainMatrices();
    }
}
