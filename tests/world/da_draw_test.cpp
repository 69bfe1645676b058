// Drawing placed DA effects: the camera-facing basis, its turns, and what reaches the device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "platform/material.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "tests/host/d3d_canvas.h"
#include "world/da.h"
#include "world/da_obj.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

constexpr float kRad = 3.1415927f * 0.0055555557f;

// A definition of one frame of edge 2 with the given flags and rates, and an object showing it.
struct OneFrame {
    OneFrame(DWORD flags, float yaw, float roll) {
        da.flags = flags;
        da.yawRate = yaw;
        da.rollRate = roll;
        da.frameCount = 1;
        da.frames = new QDAFrame[1];
        BuildDASquare(&da.frames[0], 2.0f);
        obj.InitFromType(&da);
        obj.PlaceAt({10, 5, 20});
    }
    QDA da;
    QDAObj obj;
};

void ExpectRow(const D3DMATRIX& m, int row, float x, float y, float z) {
    const float r[4][3] = {
        {m._11, m._12, m._13}, {m._21, m._22, m._23}, {m._31, m._32, m._33}, {m._41, m._42, m._43}};
    EXPECT_EQ(r[row][0], x) << "row " << row;
    EXPECT_EQ(r[row][1], y) << "row " << row;
    EXPECT_EQ(r[row][2], z) << "row " << row;
}

}  // namespace

TEST(DADraw, TheSquareFacesTheCameraAtItsPosition) {
    Harness h;
    // A camera looking along x: right (0, 0, -1), up (0, 1, 0), forward (1, 0, 0).
    g_billboardMatrix = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    OneFrame f(0, 90, 90);  // no turn flags: the rates do nothing
    g_frameTime = 1.0f;
    DADraw d[2];
    ASSERT_EQ(f.obj.BuildDraws(d), 1);
    ExpectRow(d[0].world, 0, 0, 0, -1);
    ExpectRow(d[0].world, 1, 0, 1, 0);
    ExpectRow(d[0].world, 2, 1, 0, 0);
    ExpectRow(d[0].world, 3, 10, 5, 20);
    EXPECT_EQ(d[0].world._44, 1.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[0].vertices[i].x, f.da.frames[0].vertices[i].x);
        EXPECT_EQ(d[0].vertices[i].tv, f.da.frames[0].vertices[i].tv);
        EXPECT_EQ(d[0].vertices[i].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(f.obj.angles[1], 0.0f);
}

TEST(DADraw, AQuarterTurnAboutTheUpAxisAfterOneSecondAt90DegreesASecond) {
    Harness h;
    g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    OneFrame f(DA_TURN_YAW, 90, 0);
    DADraw d[2];
    g_frameTime = 0.5f;
    f.obj.BuildDraws(d);
    f.obj.BuildDraws(d);  // two half seconds of drawing
    EXPECT_EQ(f.obj.angles[1], 90.0f);
    float c = std::cos(90.0f * kRad), s = std::sin(90.0f * kRad);
    ExpectRow(d[0].world, 0, c, 0, -s);  // R cos a - F sin a: (0, 0, -1) within a rounding
    ExpectRow(d[0].world, 1, 0, 1, 0);
    ExpectRow(d[0].world, 2, s, 0, c);  // R sin a + F cos a: (1, 0, 0)
    EXPECT_NEAR(d[0].world._13, -1.0f, 1e-6f);
    EXPECT_NEAR(d[0].world._31, 1.0f, 1e-6f);
}

TEST(DADraw, ARollTurnsTheSquareInTheViewPlane) {
    Harness h;
    g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    OneFrame f(DA_TURN_YAW | DA_TURN_ROLL, 0, -45);
    g_frameTime = 2.0f;
    DADraw d[2];
    f.obj.BuildDraws(d);
    EXPECT_EQ(f.obj.angles[2], -90.0f);
    float c = std::cos(-90.0f * kRad), s = std::sin(-90.0f * kRad);
    ExpectRow(d[0].world, 0, c, s, 0);   // R cos a + U sin a
    ExpectRow(d[0].world, 1, -s, c, 0);  // U cos a - R sin a
    ExpectRow(d[0].world, 2, 0, 0, 1);
}

TEST(DADraw, TheDeviceGetsTheWorldTheMaterialAndOneFan) {
    d3dtest::Device d(4, 4);
    g_pD3D = d.d3d;
    g_pD3DDevice = d.dev;
    OneFrame f(DA_WATER_MIRROR, 0, 0);  // no terrain: no mirror image
    IDirect3DTexture2* t = d.Texture(1, 1, 1, kFormat888, [](int, int, int) { return 0xFFFFFFu; });
    QMaterial* m = new QMaterial(g_pD3D, g_pD3DDevice);
    m->texture = t;
    f.da.frames[0].material = m;
    D3DRecorder rec;
    d.dev->BeginScene();
    f.obj.Draw();
    f.obj.Draw();
    d.dev->EndScene();
    // World, material, texture (bound once: the second draw finds it current), fan.
    std::vector<D3DCall> calls;
    for (const D3DCallRecord& c : rec.Calls())
        calls.push_back(c.call);
    EXPECT_EQ(calls, (std::vector<D3DCall>{D3DCall::BeginScene, D3DCall::SetTransform, D3DCall::SetLightState,
                                           D3DCall::SetTexture, D3DCall::Draw, D3DCall::SetTransform,
                                           D3DCall::SetLightState, D3DCall::Draw, D3DCall::EndScene}));
    ASSERT_EQ(rec.Draws().size(), 2u);
    const D3DDrawRecord& draw = rec.Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draw.fvf, D3DFVF_LVERTEX);
    EXPECT_EQ(draw.vertexCount, 4u);
    EXPECT_EQ(draw.flags, D3DDP_DONOTUPDATEEXTENTS);
    EXPECT_EQ(draw.texture[0], t);
    EXPECT_EQ(draw.material, m->handle);
    EXPECT_EQ(g_curTexture0, t);
    g_curTexture0 = nullptr;
    t->Release();
    g_pD3DDevice = nullptr;
    g_pD3D = nullptr;
}
