// The call recorder of the 3D devices. While a D3DRecorder lives, every 3D device appends each
// call of its drawing interface to it (states, transforms, textures, scenes, draws, clears,
// transforms and sphere tests of its viewports, validation), refused calls included, so tests
// can count what reached the device and see how each draw was set up.
//
//   host::D3DRecorder rec;
//   RS_SetAlphaBlend(1);
//   EXPECT_EQ(rec.Count(D3DCall::SetRenderState, D3DRENDERSTATE_ALPHABLENDENABLE), 1);
//   EXPECT_EQ(rec.Draws().at(0).vertexCount, 4u);
//   for (auto& line : rec.Lines()) std::puts(line.c_str());  // "SetRenderState(ZBIAS, 15)" ...
//
// Draws keep copies of their vertices and indices, SetTransform its matrix.
//
// One recorder at a time; the newest one records while it lives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/d3d.h"

namespace host {

enum class D3DCall {
    SetRenderState,        // state, value
    SetTextureStageState,  // stage, state, value
    SetLightState,         // state, value
    SetTransform,          // state
    SetTexture,            // stage, texture
    SetCurrentViewport,    // viewport
    BeginScene,
    EndScene,
    Draw,                     // draw: the index of its record in Draws()
    Clear,                    // value: the clear flags, state: the rectangle count
    TransformVertices,        // value: the vertex count, state: the flags
    ComputeSphereVisibility,  // value: the sphere count
    ValidateDevice,
};

// What one draw call was given and the states it drew with.
struct D3DDrawRecord {
    const char* method = "";  // "DrawPrimitive", "DrawIndexedPrimitive", ...
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    DWORD fvf = 0;
    DWORD vertexCount = 0;
    DWORD indexCount = 0;  // 0 for a draw without indices
    DWORD flags = 0;
    bool strided = false;
    HRESULT result = D3D_OK;

    // The textures of stages 0 to 2 (not counted) and the stage operations.
    IDirect3DTexture2* texture[3] = {};
    DWORD colorOp[3] = {}, alphaOp[3] = {};
    // Render and light states.
    DWORD alphaBlend = 0, srcBlend = 0, destBlend = 0;
    DWORD alphaTest = 0, alphaRef = 0, alphaFunc = 0;
    DWORD colorKey = 0;
    DWORD zEnable = 0, zWrite = 0, zFunc = 0, zBias = 0;
    DWORD fog = 0, fogMode = 0, specular = 0, perspective = 0;
    DWORD cull = 0, fill = 0, shade = 0;
    D3DMATERIALHANDLE material = 0;
    // The viewport's rectangle (the target's for a screen draw without a viewport).
    DWORD viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;

    // What the rasterizer made of it.
    uint64_t triangles = 0;  // filled after culling and clipping
    uint64_t pixels = 0;     // written to the target

    // A copy of the vertices given, vertexCount of them in the interleaved layout of the vertex
    // format (strided input gathered into it), and of the indices.
    std::vector<BYTE> vertices;
    std::vector<WORD> indices;
    // Vertex i of the copy in a layout of the caller's (its size must match the format's).
    template <typename T>
    T Vertex(size_t i) const {
        T v{};
        if ((i + 1) * sizeof(T) <= vertices.size()) std::memcpy(&v, vertices.data() + i * sizeof(T), sizeof(T));
        return v;
    }

    // "DrawPrimitive(TRIANGLEFAN, fvf 0x1C4, 4 vertices, flags 0x1C): 2 triangles, 4 pixels; tex
    // ...; blend 1 src 2 dest 5; ..." (a refused draw: "... = D3DERR_SCENE_NOT_IN_SCENE").
    std::string Text() const;
};

struct D3DCallRecord {
    D3DCall call;
    DWORD stage = 0;
    DWORD state = 0;
    DWORD value = 0;
    const void* object = nullptr;  // the texture of SetTexture, the viewport of SetCurrentViewport
    int draw = -1;
    HRESULT result = D3D_OK;
    D3DMATRIX matrix{};  // the matrix of SetTransform

    // "SetRenderState(ALPHABLENDENABLE, 1)", "SetTextureStageState(0, COLOROP, 4)", ...
    std::string Text() const;
};

class D3DRecorder {
public:
    D3DRecorder();
    ~D3DRecorder();
    D3DRecorder(const D3DRecorder&) = delete;
    D3DRecorder& operator=(const D3DRecorder&) = delete;

    const std::vector<D3DCallRecord>& Calls() const { return calls_; }
    const std::vector<D3DDrawRecord>& Draws() const { return draws_; }
    // Calls of a kind; with a state, those of that state (the stage for SetTexture).
    int Count(D3DCall call) const;
    int Count(D3DCall call, DWORD state) const;
    // The values sent for one render state, or light state, in order.
    std::vector<DWORD> Values(D3DCall call, DWORD state) const;
    // The stage states sent to one stage: (state, value) pairs in order.
    std::vector<std::pair<DWORD, DWORD>> StageStates(DWORD stage) const;
    // Every call as a line of text.
    std::vector<std::string> Lines() const;
    void Clear();

    // The recorder that records now, or null.
    static D3DRecorder* Active();
    void Add(const D3DCallRecord& call) { calls_.push_back(call); }
    void AddDraw(const D3DCallRecord& call, const D3DDrawRecord& draw);

private:
    std::vector<D3DCallRecord> calls_;
    std::vector<D3DDrawRecord> draws_;
    D3DRecorder* previous_;
};

// Names of the states as the recorder prints them ("ALPHABLENDENABLE"; a number when unnamed).
std::string RenderStateName(DWORD state);
std::string StageStateName(DWORD state);
std::string LightStateName(DWORD state);
std::string PrimitiveName(DWORD type);

}  // namespace host
