// A burst in the game's own frame: game initialisation on the fixture archive, frames on the fake
// clock, and a burst started in front of the camera that the end picture shows.
#include "tests/shell/game_world.h"

#include "host/d3d_recorder.h"
#include "objects/frame.h"
#include "world/particle_system.h"

TEST(ParticleScene, ABurstInFrontOfTheCameraAppearsInTheEndPicture) {
    GameWorld w;
    ASSERT_TRUE(w.ok);
    for (int i = 0; i < 5; ++i)
        GameWorld::Frame(1.0 / 30.0);
    host::testkit::Harness& h = w.h;
    const std::vector<uint32_t> still = h.Null().ShownFrame();
    ASSERT_FALSE(still.empty());

    // Kind 12 (ten quads, magenta at its start, spread over 2 units) 12 units ahead, within the
    // view distance of 100 and the 0.6 cone of the camera as it now stands.
    const D3DVECTOR& eye = g_cam.vPosition;
    const D3DVECTOR& f = g_cam.vDir;
    ParticleSpawn s;
    s.kind = 12;
    s.position = {eye.x + 12 * f.x, eye.y + 12 * f.y, eye.z + 12 * f.z};
    s.scale = 2.0f;
    QParticleSystem* p = g_procMan.CreateParticleSystem(&s);
    ASSERT_NE(p, nullptr);
    host::D3DRecorder rec;
    GameWorld::Frame(1.0 / 30.0);
    EXPECT_TRUE(p->psFlags & PS_VISIBLE);
    EXPECT_TRUE(p->inUse);
    uint64_t pixels = 0;
    int quads = 0;
    for (const host::D3DDrawRecord& draw : rec.Draws())
        if (draw.fvf == D3DFVF_LVERTEX && draw.vertexCount == 4 && draw.flags == D3DDP_DONOTUPDATEEXTENTS) {
            pixels += draw.pixels;
            ++quads;
        }
    EXPECT_EQ(quads, 10);
    EXPECT_GT(pixels, 1000u);
    // The quads add their magenta to the picture of the frame before.
    const std::vector<uint32_t> end = h.Null().ShownFrame();
    ASSERT_EQ(end.size(), still.size());
    int redder = 0;
    for (size_t i = 0; i < end.size(); ++i)
        redder += ((end[i] >> 16) & 0xFF) > ((still[i] >> 16) & 0xFF) + 100;
    EXPECT_GT(redder, 1000);
    EXPECT_TRUE(h.Null().WriteScreenshot("particle_scene.png"));
}
