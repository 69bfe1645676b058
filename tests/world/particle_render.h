// What the particle drawing tests read off the call recorder: the stage-0 textures in order, and
// each fan with the world matrix it was drawn with.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/d3d_recorder.h"
#include "objects/obj_render.h"
#include "tests/world/particle_world.h"

// Every burst in use visible, as the frame's update leaves those in view.
inline void ShowAll() {
    auto& pool = g_procMan.particleSystems;
    for (int i = 0; i < pool.count; ++i)
        pool.objects[pool.active[i]].psFlags |= PS_VISIBLE;
}

inline const void* FrameTexture(DWORD frame) {
    return DAFrameTexture(g_daParticles, frame);
}

// The textures set on stage 0, in order.
inline std::vector<const void*> Textures(const host::D3DRecorder& rec) {
    std::vector<const void*> out;
    for (const host::D3DCallRecord& c : rec.Calls())
        if (c.call == host::D3DCall::SetTexture && c.stage == 0) out.push_back(c.object);
    return out;
}

// A draw and the world matrix last set before it.
struct Fan {
    D3DMATRIX world;
    const host::D3DDrawRecord* draw;
};

inline std::vector<Fan> FansOf(const host::D3DRecorder& rec) {
    std::vector<Fan> out;
    D3DMATRIX world{};
    for (const host::D3DCallRecord& c : rec.Calls()) {
        if (c.call == host::D3DCall::SetTransform && c.state == D3DTRANSFORMSTATE_WORLD) world = c.matrix;
        if (c.call == host::D3DCall::Draw) out.push_back({world, &rec.Draws().at(static_cast<size_t>(c.draw))});
    }
    return out;
}

inline D3DLVERTEX VertexOf(const Fan& f, int i) {
    return f.draw->Vertex<D3DLVERTEX>(static_cast<size_t>(i));
}

// The rows right, up and forward of a world matrix, exactly or within a rounding.
inline void ExpectRows(const D3DMATRIX& m, D3DVECTOR r, D3DVECTOR u, D3DVECTOR f, float tolerance = 0) {
    const float got[9] = {m._11, m._12, m._13, m._21, m._22, m._23, m._31, m._32, m._33};
    const float want[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
    for (int i = 0; i < 9; ++i) {
        if (tolerance == 0)
            EXPECT_EQ(got[i], want[i]) << "row " << i / 3 << " column " << i % 3;
        else
            EXPECT_NEAR(got[i], want[i], tolerance) << "row " << i / 3 << " column " << i % 3;
    }
}
inline void ExpectNearRows(const D3DMATRIX& m, D3DVECTOR r, D3DVECTOR u, D3DVECTOR f) {
    ExpectRows(m, r, u, f, 1e-5f);
}
