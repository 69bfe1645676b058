// A terrain drawn by the game's own code outside the game, for "mrxdata show" and the tests: the
// display objects the start-up makes (on the null host, the emulation device at the given size in
// 32 bits), the grids game initialisation allocates, game initialisation's set-up of the view
// (the projection from g_fov, the viewports, the default states and the texture stages), the
// light spots (PROJ_Init when the archive holds its DAs), a terrain of an archive loaded into
// g_pTerrain with the console's terrain steps, and frames of the terrain's steps in the frame's
// order with the frame's own functions. Everything is undone at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/api.h"
#include "world/light_spot.h"

class QTerrain;

struct TerrainSceneOptions {
    int width = 640;
    int height = 480;
    float fov = 45.0f;
};

// A disc seen and a larger disc explored around a point of the vision maps.
struct SceneVision {
    float x = 0, z = 0;
    float seen = 0, explored = 0;
};

class TerrainScene {
public:
    explicit TerrainScene(const TerrainSceneOptions& options = {});
    ~TerrainScene();
    TerrainScene(const TerrainScene&) = delete;
    TerrainScene& operator=(const TerrainScene&) = delete;

    // The display and the set-up stand.
    bool Ready() const { return ready_; }
    // Opens the archive, runs the light spots' initialisation, loads the terrain of that name
    // into g_pTerrain and runs the terrain steps of the console's "SET_TERRAIN" (the view's
    // Init, the cell flags rebuilt, the path distances reset, the view changed). False with the
    // reason; a terrain the reader refuses gives the reader's log lines.
    bool Load(const std::string& base, const std::string& name, std::string* why);
    QTerrain* Terrain() const;

    // The camera at a position looking along `forward`, its right and up axes as the view matrix
    // makes them (world up (0, 0, 1) for a vertical forward direction), its view matrix built;
    // the view changed and locked, as the level loader leaves it.
    static void PlaceCamera(const D3DVECTOR& position, const D3DVECTOR& forward);
    // Fills the vision maps: the seen disc and the explored disc; the frames then run outside
    // title mode with the fog of war. Without it they run in title mode.
    void SetVision(const SceneVision& vision);
    // Spots that the draw list queues every frame (so that they show from the next frame on).
    std::vector<LightSpot> spots;

    // One frame of the terrain's steps, `seconds` of frame time.
    void Frame(float seconds);
    // Writes the last presented picture (PNG or TGA by the ending); false when it cannot.
    bool WriteScreenshot(const std::string& path) const;

private:
    bool CreateDisplay(const TerrainSceneOptions& o);

    bool ready_ = false;
    bool visionSet_ = false;
    float visionClock_ = 0;
    bool firstFrame_ = true;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
