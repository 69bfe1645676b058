// Steps 4 and 5 of "mrxdata check", and the game they run in: game initialisation on the tree in
// title mode, as the start-up brings it up on the null host.
#include <algorithm>
#include <cmath>

#include "levels/level_load.h"
#include "levels/objectives.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/mesh.h"
#include "platform/data_folders.h"
#include "platform/render_states.h"
#include "platform/surface_util.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/log.h"
#include "shell/startup.h"
#include "tools/mrxdata/game_setup.h"
#include "tools/mrxdata/tree_check.h"
#include "tools/writers/file_out.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

namespace {

constexpr float kEdge = 16.0f;
constexpr float kHighest = 100.0f;
constexpr int kRecordStep = 4;
constexpr WORD kMarker = 0xF81F;  // magenta on the 5-6-5 surface
constexpr DWORD kMaxTriangles = 5000;

// The back buffer's pixels of the marker colour.
long MarkerPixels() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (FAILED(g_pBackSurf->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return -1;
    long n = 0;
    for (DWORD y = 0; y < d.dwHeight; ++y) {
        const WORD* row = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch);
        for (DWORD x = 0; x < d.dwWidth; ++x)
            n += row[x] == kMarker;
    }
    g_pBackSurf->Unlock(nullptr);
    return n;
}

// The terrain's two passes from the camera over a back buffer filled with the marker, once the
// frame's scene has begun (its own clear would hide what the passes leave undrawn).
void TerrainPasses() {
    g_bViewChanged = 1;
    BuildCameraViewMatrix();
    g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &g_viewMatrix);
    g_terrainView.Update();
    BeginFrameScene();
    SurfFill(g_pBackSurf, nullptr, kMarker);
    g_terrainView.Render(0);
    g_terrainView.Render(1);
    g_pD3DDevice->EndScene();
    g_bInScene = 0;
}

// One record's view: the batches, the triangles in reach and the marker.
void CheckView(int record, CheckReport& r) {
    const float* c = g_camPath[record];
    g_cam.vPosition = {c[0], c[1], c[2]};
    g_cam.vDir = {c[3], c[4], c[5]};
    g_cam.vUp = {c[6], c[7], c[8]};
    g_cam.vRight = {c[9], c[10], c[11]};
    TerrainPasses();
    const std::string at = "CAM.TXT record " + std::to_string(record) + ": ";
    if (g_nTerrainBatches >= kTerrainBatches)
        r.Fail(at + "the terrain view fills all " + std::to_string(kTerrainBatches) + " batches");
    for (LONG m = 0; m < g_pTerrain->meshCount; ++m) {
        const DWORD n = g_terrainView.TrianglesInReach(m);
        if (n >= kMaxTriangles)
            r.Fail(at + "mesh " + g_pTerrain->meshes[m]->name + " has " + std::to_string(n) +
                   " triangles in reach; a batch holds fewer than 5000");
    }
    const long markers = MarkerPixels();
    if (markers != 0)
        r.Fail(at + std::to_string(markers) + " pixels are left undrawn by the terrain's passes");
}

void CheckCameraPath(const std::string& install, CheckReport& r) {
    const std::string path = install + "/wav/CAM.TXT";
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        r.Fail("CAM.TXT: missing");
        return;
    }
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    const int n = ReadCameraPathFile(path.c_str());
    if (n != lines) r.Fail("CAM.TXT: the game reads " + std::to_string(n) + " records of " + std::to_string(lines) + " lines");
    if (LoadLevel(g_sysInfo.intro.file) != 0 || !g_pTerrain) {
        r.Fail("CAM.TXT: no intro level to fly over");
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float* c = g_camPath[i];
        const bool inside = c[0] >= kEdge && c[0] <= g_pTerrain->width - kEdge && c[2] >= kEdge &&
                            c[2] <= g_pTerrain->depth - kEdge && c[1] <= kHighest;
        if (!inside || !std::isfinite(c[1]))
            r.Fail("CAM.TXT record " + std::to_string(i) + " lies outside the camera's limits");
    }
    const size_t before = r.failures.size();
    for (int i = 0; i < n; i += kRecordStep)
        CheckView(i, r);
    r.out << "camera path: " << n << " records, " << (n + kRecordStep - 1) / kRecordStep << " views checked"
          << (r.failures.size() == before ? "" : " with faults") << "\n";
}

}  // namespace

void CheckGame(const std::string& install, const std::vector<std::string>& archives, CheckReport& r) {
    // The analysis of the machine and the settings of a first start, as the start-up makes them.
    g_sysInfo.Analyse();
    g_sysInfo.LoadSettings();
    g_sysInfo.SaveSettings();
    g_pCurLevelRec = &g_sysInfo.intro;
    g_bTitleMode = 1;
    if (!CreateGameDisplay(GameDisplayRequest{})) {
        r.Fail("no display to check on");
        ReleaseGameDisplay();
        return;
    }
    // The archives first, with the texture manager alone: they are checked whether or not the
    // game then starts on them.
    textureMan.Init();
    for (const std::string& a : archives) {
        char base[kPathSize];
        if (GetKdfPath(base, a.c_str())) CheckArchive(a, base, r);
    }
    textureMan.Release();
    if (GameInit()) {
        CheckLevels(r);
        CheckCameraPath(install, r);
    } else {
        // The failing step's own log line says why (a record and the reader's reason, say).
        r.Fail(std::string("the game does not start on the tree: game initialisation fails after \"") +
               LastLogLine() + "\"");
    }
    GameQuit();
    ReleaseGameDisplay();
}
