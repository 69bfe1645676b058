// The object renderer's tests' world: the canvas device as the game's device, with the game's
// texture loading; an archive of the system DAs the renderer draws with and of the test's own
// model types, opened in g_kdf; the pools, the counter table, a vision copy that sees every
// cell, the render-state cache reset, and a camera at (100, 0, 90) looking along +z with the
// device's view, projection and viewport set from it. A scene is begun for the test.
#pragma once

// The object-file fixture first: it brings in the test framework before the host's names.
#include "tests/objects/ox_fixture.h"

#include <vector>

#include "host/d3d_recorder.h"
#include "objects/game_obj.h"
#include "tests/host/d3d_canvas.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"

// The ids of the system DAs: "DASysChrome" (1 frame), "DASysUnitElectricity" (2 frames) and
// "DASysParticles" (8 frames, frame 7 white), each frame's top-left pixel black.
constexpr LONG kRenderChromeId = 1;
constexpr LONG kRenderElectricityId = 2;
constexpr LONG kRenderParticlesId = 3;
// Where the tests' objects stand by default, 10 in front of the camera.
inline constexpr D3DVECTOR kRenderSpot = {100, 0, 100};

// A model of one frame "Body" (id 1) with the meshes and the textures.
OxModel OneFrameModel(std::vector<OxMesh> meshes, std::vector<OxTexture> textures = {});
// One triangle facing -z (the camera) in the x-y plane, its vertex normals (0, 0, -1), corners
// (-1, -1), (1, -1), (0, 1), texture coordinates (0.25, 0.75); wound so that the face normal
// (P2 - P0) x (P1 - P0) points along +z, away from the side it is seen from. The file alpha makes alpha (0.5) or colour-keyed (1.0) meshes.
OxMesh FacingTriangle(const std::string& name, float alpha = 0);
// The numbers of the tests' model types: radius 1, centre height 1, half extents (1, 1, 1), 100
// hit points, armour 50.
ModelTypeFields RenderFields();
// Adds a model type of the kind (6 to 14) under the id, with what the kind carries after the
// model (a static type's own fields, a unit or building type's empty player-object part).
void AddModelType(KdfWriter& archive, LONG id, DWORD kind, const OxModel& model,
                  const ModelTypeFields& fields = RenderFields());

// The meshes' draws among what the recorder saw (indexed strided), without the overlays'.
std::vector<host::D3DDrawRecord> MeshDrawsOf(const host::D3DRecorder& rec);

class RenderWorld {
public:
    explicit RenderWorld(const KdfWriter& archive);
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // The system DAs only (of those frame counts); tests add their model types.
    static KdfWriter Archive(int chromeFrames = 1, int electricityFrames = 2, int particleFrames = 8);

    // A new object of the definition (of the pool its kind names) for the player, placed at the
    // point with its pose and matrices up to date; null when it cannot be made.
    QGameObj* Create(LONG defId, const D3DVECTOR& at = kRenderSpot, int player = 0);
    // The camera at `eye` looking along `dir` (up (0, 1, 0)), and the device's view from it.
    void Look(const D3DVECTOR& eye, const D3DVECTOR& dir);
    // The device's view x the world matrix of node i of obj: the chrome coordinates' matrix.
    D3DMATRIX ChromeMatrix(const QGameObj& obj, int node = 0);

    d3dtest::Device device{64, 64};
    bool ok = false;

private:
    std::vector<WORD> counters_;
    std::vector<BYTE> vision_;
    struct Textures;
    Textures* textures_;
};
