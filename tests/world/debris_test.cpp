// Debris: shattering a model into chunks (which meshes, the throw, the start, the full pool), the
// flight with its pull, bounces, rest and sinking, the puffs, the matrix, and the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/d3d_recorder.h"
#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "tests/world/effects_world.h"
#include "world/debris.h"
#include "world/particle_system.h"

using namespace effects;

namespace {

// A power of two, so sums and products of it with small numbers come out exact in a float. That is
// why the tests can compare pulls, timers and angles with EXPECT_EQ: 1 + 2 * kDt is exactly
// 1.03125, and 64 updates make exactly one second.
constexpr float kDt = 1.0f / 64;
constexpr float kTurn = 2.0f * 3.1415927f + 1e-4f;  // 360 degrees in radians, with rounding

// A snapshot of the live chunks in the order of the pool's active list, which holds indices into
// objects. Updates can free chunks, so a test takes a new snapshot after it steps or shatters
// again.
std::vector<QDebris*> Chunks() {
    std::vector<QDebris*> out;
    const auto& pool = g_procMan.debris;
    for (LONG i = 0; i < pool.count; ++i)
        out.push_back(&pool.objects[pool.active[i]]);
    return out;
}

// A chunk thrown by hand: the first mesh of the wreck's model, of the kind's owner.
QDebris* Thrown(DWORD ownerKind, D3DVECTOR at, D3DVECTOR velocity, float size = 1.0f) {
    // A failed load gives null here, as does an object of another type, and the chunk is then
    // asked for without a mesh instead of crashing the helper.
    auto* def = dynamic_cast<Q3DObject*>(g_kdf.LoadObject(kWreckUnit, 1));
    DebrisSpawn s;
    s.position = at;
    s.velocity = velocity;
    s.mesh = def && def->root.TopFrame() ? def->root.TopFrame()->pMeshes : nullptr;
    QDebris* d = g_procMan.CreateDebris(&s);
    if (!d) return nullptr;
    // Kind and size are written over whatever creation gave them, because they choose the
    // behaviour under test: the kind decides bouncing, puffs and culling, the size how long a part
    // rests.
    d->ownerKind = ownerKind;
    d->size = size;
    return d;
}

// Updates the debris pool alone. Particle systems do not age here, so puffs made by earlier steps
// can still be counted later.
void Step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i)
        EffectsWorld::UpdatePool(g_procMan.debris, dt);
}

}  // namespace

TEST(Shatter, EveryMeshButTheDocksAndTheBaseBecomesAChunkInNodeOrder) {
    EffectsWorld w;
    ASSERT_TRUE(w.ok);
    QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30}, 2);
    ASSERT_NE(o, nullptr);
    o->SetColor(3);
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    // No update has run yet, so the fields checked below are the starting values that shattering
    // itself gave.
    const std::vector<QDebris*> c = Chunks();
    ASSERT_EQ(c.size(), 3u);
    const char* names[3] = {"HULL", "PLAYER", "CHROME"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(c[i]->mesh, nullptr);
        EXPECT_STREQ(c[i]->mesh->name, names[i]);
        EXPECT_EQ(c[i]->ownerKind, static_cast<DWORD>(KIND_UNIT));
        EXPECT_EQ(c[i]->tint, 3u);
        EXPECT_EQ(c[i]->size, c[i]->mesh->boxRadius);
        EXPECT_EQ(c[i]->gravity, -1.0f);
        // The timer has two uses: in flight it counts the bounces, and at rest it is set back to 0
        // and counts seconds.
        EXPECT_EQ(c[i]->timer, 0.0f);
        EXPECT_EQ(c[i]->debrisFlags, 0u);
    }
}

TEST(Shatter, WithoutALivingAttackerTheThrowIsTheJitterAlone) {
    EffectsWorld w;
    // The throw is random, so many rounds are needed to probe its bounds; one shatter gives three
    // samples at most.
    for (int round = 0; round < 30; ++round) {
        QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30});
        ASSERT_NE(o, nullptr);
        // Damage of five times the maximum, so that a push, if the dead attacker gave one, would
        // stand out against a jitter of at most 2.
        o->recentDamage = 500;
        o->maxHitPoints = 100;
        QGameObj* dead = EffectsWorld::Unit({20, 0, 30});
        o->attacker = dead;
        dead->hitpoints = -1;  // a dying attacker does not push
        const D3DVECTOR none{0, 0, 0};
        ShatterObject(o, &none, 0);
    }
    for (QDebris* d : Chunks()) {
        EXPECT_LE(std::fabs(d->vVelocity.x), 2.0f);
        // The upward jitter runs from 0 to 2 while the sideways one runs from -2 to 2, so the
        // jitter never throws a part downward.
        EXPECT_GE(d->vVelocity.y, 0.0f);
        EXPECT_LE(d->vVelocity.y, 2.0f);
        EXPECT_LE(std::fabs(d->vVelocity.z), 2.0f);
    }
}

TEST(Shatter, ALivingAttackerPushesThePartsAwayAndUpByTheDamageItDid) {
    EffectsWorld w;
    QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30});
    QGameObj* attacker = EffectsWorld::Unit({20, 0, 30});
    ASSERT_NE(o, nullptr);
    ASSERT_NE(attacker, nullptr);
    o->attacker = attacker;
    o->recentDamage = 1000;
    o->maxHitPoints = 100;  // k = 20
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    // The push runs along (dx, 1, 0) scaled to length 1, the 1 being the upward share. With
    // centres 10 apart, len = sqrt(101), about 10.05, so px is about 0.995 and py about 0.0995.
    // Times k = 20 this gives about 19.9 sideways and 2 upward. Both objects stand at z = 30, so z
    // gets only jitter.
    const float len = std::sqrt((o->vCentre.x - attacker->vCentre.x) * (o->vCentre.x - attacker->vCentre.x) + 1.0f);
    const float px = (o->vCentre.x - attacker->vCentre.x) / len, py = 1.0f / len;
    ASSERT_EQ(Chunks().size(), 3u);
    for (QDebris* d : Chunks()) {
        EXPECT_LE(std::fabs(d->vVelocity.x - 20 * px), 2.0f + 1e-4f);
        // At 10 apart even the worst jitter leaves about 19.9 - 2 = 17.9, so 15 is a loose bound
        // that mainly fixes the direction.
        EXPECT_GT(d->vVelocity.x, 15.0f);  // away from the attacker
        // Only a lower bound on the push is needed here, since the jitter in y is never negative.
        EXPECT_GE(d->vVelocity.y, 20 * py - 1e-4f);
        EXPECT_LE(std::fabs(d->vVelocity.z), 2.0f + 1e-4f);
    }
}

TEST(Shatter, AMaximumOfNoHitPointsGivesNoPush) {
    EffectsWorld w;
    QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30});
    o->attacker = EffectsWorld::Unit({20, 0, 30});
    o->recentDamage = 50;
    // The push scales with damage over maximum hit points, so 0 here would mean a division by
    // zero. An infinite or NaN velocity would then spread into the position and the matrix.
    o->maxHitPoints = 0;
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    for (QDebris* d : Chunks()) {
        EXPECT_TRUE(std::isfinite(d->vVelocity.x));
        EXPECT_LE(std::fabs(d->vVelocity.x), 2.0f);
        EXPECT_LE(d->vVelocity.y, 2.0f);
    }
}

TEST(Shatter, ChunksStartOffsetEquallyOnTheThreeAxesWithinTheRadiusAndTurnedWithinAFullTurn) {
    EffectsWorld w;
    for (int round = 0; round < 20; ++round) {
        QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30});
        const D3DVECTOR none{0, 0, 0};
        // Chunks of earlier rounds stay in the pool, and their object is not this round's o. Only
        // entries from this index on are compared with o's centre.
        const size_t before = Chunks().size();
        ShatterObject(o, &none, 0);
        const std::vector<QDebris*> c = Chunks();
        for (size_t i = before; i < c.size(); ++i) {
            // One random offset serves all three axes, so the x offset predicts the other two: a
            // chunk 1.5 off in x is also 1.5 off in y and z.
            const float ex = c[i]->vPos.x - o->vCentre.x;
            EXPECT_NEAR(c[i]->vPos.y - o->vCentre.y, ex, 1e-4f);
            EXPECT_NEAR(c[i]->vPos.z - o->vCentre.z, ex, 1e-4f);
            EXPECT_LE(std::fabs(ex), 2.0f + 1e-4f);
            for (float a : {c[i]->vAngles.x, c[i]->vAngles.y, c[i]->vAngles.z, c[i]->vSpin.x, c[i]->vSpin.y,
                            c[i]->vSpin.z})
                EXPECT_LE(std::fabs(a), kTurn);
        }
    }
}

TEST(Shatter, AFullPoolStopsAtTheFirstRefusedMesh) {
    EffectsWorld w;
    // Leaves exactly one free slot. HULL comes first in node order and takes it, and PLAYER is the
    // mesh that gets refused.
    for (int i = 0; i < kDebrisPool - 1; ++i)
        ASSERT_NE(Thrown(KIND_STATIC, {30, 50, 30}, {}), nullptr);
    QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 0, 30});
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    EXPECT_EQ(g_procMan.debris.count, kDebrisPool);
    EXPECT_STREQ(Chunks().back()->mesh->name, "HULL");
}

TEST(DebrisFlight, ThePullGrowsEveryUpdateAndStartsAgainFromTwoAtTheTop) {
    EffectsWorld w;
    QDebris* d = Thrown(KIND_STATIC, {30, 20, 30}, {0, 10, 0});
    ASSERT_NE(d, nullptr);
    Step();
    // The pull grows by the factor 1.03125 in an update: -1 becomes -1.03125, then about -1.0635
    // after the second.
    EXPECT_EQ(d->gravity, -1.0f * (1.0f + 2 * kDt));
    const float before = d->gravity;
    Step();
    EXPECT_EQ(d->gravity, before * (1.0f + 2 * kDt));
    // An update that passes the top of the flight.
    d->vVelocity.y = 0.01f;
    // The pull of about -1.06 takes roughly 0.033 off the speed in one update, more than the 0.01
    // left, so the sign turns within this step. The pull restarts from -2 and still grows in the
    // same update, to -2.0625.
    Step();
    EXPECT_EQ(d->gravity, -2.0f * (1.0f + 2 * kDt));
    EXPECT_LT(d->vVelocity.y, 0.0f);
    // Falling, the top is not passed again.
    Step();
    // The restart hangs on the speed changing from upward to downward, not on its being downward;
    // otherwise the pull would be -2.0625 again instead of about -2.127.
    EXPECT_EQ(d->gravity, -2.0f * (1.0f + 2 * kDt) * (1.0f + 2 * kDt));
}

TEST(DebrisFlight, BuildingAndStaticPartsAreFreedAtTheirFirstGroundContact) {
    for (DWORD kind : {KIND_BUILDING, KIND_STATIC}) {
        SCOPED_TRACE(kind);
        EffectsWorld w;
        QDebris* d = Thrown(kind, {30, 0.05f, 30}, {1, -30, 0});
        ASSERT_NE(d, nullptr);
        // At -30 a step covers about 0.47, far more than the 0.05 left to the ground, so the
        // contact falls in this one update.
        Step();
        // The chunk lives in a slot of the pool's array, so the pointer can still be read after
        // the free; inUse tells whether the slot is taken.
        EXPECT_FALSE(d->inUse);
        EXPECT_EQ(g_procMan.debris.count, 0);
    }
}

TEST(DebrisFlight, AUnitPartBouncesTwiceThenRestsSinksAndGoes) {
    EffectsWorld w;
    QDebris* d = Thrown(KIND_UNIT, {30, 0.05f, 30}, {0, -8, 0}, 2.0f);
    ASSERT_NE(d, nullptr);
    d->vSpin = {1, -2, 4};
    Step();
    // The first contact: back on the ground, half the impact speed upward, the spin halved and reversed.
    const float impact = -8.0f + 2 * kDt * -1.0f;
    EXPECT_EQ(d->timer, 1.0f);
    EXPECT_EQ(d->vPos.y, 0.0f);
    EXPECT_EQ(d->vVelocity.y, -0.5f * impact);
    EXPECT_EQ(d->vSpin.x, -0.5f);
    EXPECT_EQ(d->vSpin.y, 1.0f);
    EXPECT_EQ(d->vSpin.z, -2.0f);
    // Up and down again: the second bounce.
    int updates = 0;
    // The limit ends the loop if the bounce never comes, so the assertion below fails instead of
    // the test hanging. The count carries on into the next loop, whose 2000 covers both.
    while (d->timer < 2.0f && updates < 1000) {
        Step();
        ++updates;
    }
    ASSERT_EQ(d->timer, 2.0f);
    EXPECT_EQ(d->vPos.y, 0.0f);
    EXPECT_GT(d->vVelocity.y, 0.0f);
    // The third contact: it rests where it fell, below the ground.
    while (!(d->debrisFlags & DEBRIS_RESTING) && updates < 2000) {
        Step();
        ++updates;
    }
    ASSERT_TRUE(d->debrisFlags & DEBRIS_RESTING);
    // From here the timer measures rest, so the bounce count must not leak into it, or the part
    // would go two seconds early.
    EXPECT_EQ(d->timer, 0.0f);
    EXPECT_LT(d->vPos.y, 0.0f);
    EXPECT_LT(d->vVelocity.y, 0.0f);  // no third bounce
    // It sinks a quarter unit a second and goes after more than 4 x 2 seconds at rest.
    const float y = d->vPos.y;
    // 64 updates of 1/64 make one second.
    Step(64);
    EXPECT_NEAR(d->vPos.y, y - 0.25f, 1e-4f);
    Step(64 * 7 - 1);
    EXPECT_TRUE(d->inUse);
    // 64 + 447 = 511 updates at rest, which is 7.984375 seconds. The limit is 8 because the part
    // was thrown with size 2; a part of size 1 would go after 4.
    EXPECT_EQ(d->timer, 8.0f - kDt);
    Step();  // timer 8.0: not more than 8 yet
    EXPECT_TRUE(d->inUse);
    Step();
    EXPECT_FALSE(d->inUse);
}

TEST(DebrisFlight, UnitPartsPuffEveryEighthOfASecondWhileTheyFly) {
    EffectsWorld w;
    QDebris* unit = Thrown(KIND_UNIT, {30, 40, 30}, {0, 0, 0});
    ASSERT_NE(unit, nullptr);
    // The part starts at rest 40 up and falls for only half a second, so no ground contact
    // interferes. 0.5 / 0.125 gives the four puffs.
    Step(32);  // half a second: four puffs
    std::vector<QParticleSystem*> b = EffectsWorld::Bursts();
    ASSERT_EQ(b.size(), 4u);
    for (QParticleSystem* p : b) {
        EXPECT_EQ(p->kind, 2u);
        // The part has no sideways speed, so its x stays 30 and the spread comes from the puff
        // itself.
        EXPECT_LE(std::fabs(p->origin.x - 30), 0.5f);
    }
    // Without this the unit's part would go on puffing and hide whether the building's part makes
    // any. Its four earlier bursts remain, hence the unchanged count below.
    unit->Kill();
    QDebris* part = Thrown(KIND_BUILDING, {30, 40, 30}, {0, 0, 0});
    ASSERT_NE(part, nullptr);
    Step(32);
    EXPECT_EQ(EffectsWorld::Bursts().size(), 4u);  // a building's part makes none
}

TEST(DebrisFlight, AChunkThatLeavesTheTerrainIsFreedAndNothingMovesWhilePaused) {
    EffectsWorld w;
    QDebris* gone = Thrown(KIND_UNIT, {63.9f, 10, 30}, {20, 0, 0});
    QDebris* kept = Thrown(KIND_UNIT, {30, 10, 30}, {1, 1, 1});
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(kept, nullptr);
    g_procMan.SetPaused(1);
    const D3DVECTOR at = kept->vPos;
    Step(10);
    // A single moving update would take this chunk from 63.9 to 64.2125, off the terrain, so its
    // survival shows that all ten did nothing.
    EXPECT_TRUE(gone->inUse);
    EXPECT_EQ(kept->vPos.x, at.x);
    EXPECT_EQ(kept->gravity, -1.0f);
    g_procMan.SetPaused(0);
    Step();
    EXPECT_FALSE(gone->inUse);
    EXPECT_TRUE(kept->inUse);
    EXPECT_GT(kept->vPos.x, at.x);
}

TEST(DebrisFlight, TheMatrixTurnsThePartAboutItsOwnBoxCentre) {
    EffectsWorld w;
    QDebris* d = Thrown(KIND_STATIC, {30, 20, 30}, {0, 0, 0});
    ASSERT_NE(d, nullptr);
    d->vSpin = {0.5f, 1.0f, -0.7f};
    Step(5);
    // The matrix must take the box centre, given in the mesh's own space, to vPos. Meshes need not
    // be modelled around their origin, and turning about that origin would make such a part swing
    // around instead of tumbling in place.
    const D3DVECTOR c = d->mesh->vBoxCentre;
    D3DVECTOR at;
    TransformPoint(&at, &c, &d->mWorld);
    EXPECT_NEAR(at.x, d->vPos.x, 1e-4f);
    EXPECT_NEAR(at.y, d->vPos.y, 1e-4f);
    EXPECT_NEAR(at.z, d->vPos.z, 1e-4f);
    // The turn is the game's Euler turn of the angles.
    D3DMATRIX r = d3dtest::Identity();
    MatRotateEuler(&r, &d->vAngles);
    const float* m = &d->mWorld._11;
    const float* e = &r._11;
    // Only the 3 x 3 turn is compared, four floats to a row; the chunk's matrix also carries a
    // translation that r lacks.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(m[row * 4 + col], e[row * 4 + col], 1e-6f) << row << " " << col;
    // 1.0 * 0.5 * 5 / 64 = 0.0390625. The expected value also relies on the hand-thrown chunk
    // starting at angle 0.
    EXPECT_EQ(d->vAngles.y, 1.0f * 0.5f * kDt * 5);  // a static's part turns at half its spin
}

TEST(DebrisDraw, TheMeshIsDrawnAsAStridedListWithTheChunksMatrixAndCulling) {
    EffectsWorld w;
    QGameObj* o = EffectsWorld::Placed(KIND_BUILDING, kWreckBuilding, {30, 10, 30}, 1);
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    ASSERT_EQ(Chunks().size(), 3u);
    // The update writes mWorld, which the draw then uses as the world transform.
    Step();
    // Set before the recorder starts, so it is not counted, and different from D3DCULL_NONE, so
    // the culling seen at the draw must come from Render.
    g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    QDebris* hull = Chunks()[0];
    hull->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(rec.Draws().size(), 1u);
    const host::D3DDrawRecord& draw = rec.Draws()[0];
    EXPECT_TRUE(draw.strided);
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.fvf, 0x1E2u);
    EXPECT_EQ(draw.flags, 0x18u);
    EXPECT_EQ(draw.vertexCount, hull->mesh->nVerts);
    EXPECT_EQ(draw.indexCount, 3 * hull->mesh->nFaces);
    EXPECT_EQ(draw.cull, static_cast<DWORD>(D3DCULL_NONE));  // a building's part
    D3DMATRIX world;
    g_pD3DDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    EXPECT_EQ(world._41, hull->mWorld._41);
    EXPECT_EQ(world._42, hull->mWorld._42);
    EXPECT_EQ(rec.Count(host::D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE), 2);  // off, then back on
    // A unit's part leaves the culling as it is.
    hull->ownerKind = KIND_UNIT;
    host::D3DRecorder unitRec;
    g_pD3DDevice->BeginScene();
    hull->Render();
    g_pD3DDevice->EndScene();
    ASSERT_EQ(unitRec.Draws().size(), 1u);
    EXPECT_EQ(unitRec.Draws()[0].cull, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(unitRec.Count(host::D3DCall::SetRenderState, D3DRENDERSTATE_CULLMODE), 0);
}

TEST(DebrisDraw, PlayerMeshesTakeThePlayerColourAndChromeMeshesTheSphereMap) {
    EffectsWorld w;
    QGameObj* o = EffectsWorld::Placed(KIND_UNIT, kWreckUnit, {30, 10, 30});
    o->SetColor(2);
    const D3DVECTOR none{0, 0, 0};
    ShatterObject(o, &none, 0);
    Step();
    // The order is that of the meshes in the model: HULL, PLAYER, CHROME.
    QDebris* player = Chunks()[1];
    QDebris* chrome = Chunks()[2];
    // A quarter turn about y, so coordinates made without the view would differ. A normal of (0,
    // 0, 1) under an unturned chunk becomes x = -1 and gives u = 0; without the view u would be
    // 0.5.
    g_viewMatrix = d3dtest::Identity();
    g_viewMatrix._11 = 0;
    g_viewMatrix._13 = 1;
    g_viewMatrix._31 = -1;
    g_viewMatrix._33 = 0;
    g_pD3DDevice->BeginScene();
    player->Render();
    chrome->Render();
    g_pD3DDevice->EndScene();
    // The player colour of the tint, lit with the chunk's own matrix.
    std::vector<DWORD> lit(player->mesh->pColors, player->mesh->pColors + player->mesh->nVerts);
    SetNodeMatrices(&player->mWorld);
    LightMeshVertices(player->mesh, PlayerColor(2));
    EXPECT_EQ(lit, std::vector<DWORD>(player->mesh->pColors, player->mesh->pColors + player->mesh->nVerts));
    // A second player's colour must give another result, or the match above would prove nothing
    // about the tint.
    LightMeshVertices(player->mesh, PlayerColor(4));
    EXPECT_NE(lit, std::vector<DWORD>(player->mesh->pColors, player->mesh->pColors + player->mesh->nVerts));
    // Chrome: the coordinates of the normals through mWorld x view.
    D3DMATRIX m;
    MatMultiply(&m, &chrome->mWorld, &g_viewMatrix);
    const D3DVECTOR& n = chrome->mesh->pNormals[0];
    // u maps -1..1 to 0..1, and v is flipped, so a normal pointing straight up in view space lands
    // at v = 0.
    EXPECT_NEAR(chrome->mesh->pUV0[0], (n.x * m._11 + n.y * m._21 + n.z * m._31 + 1.0f) * 0.5f, 1e-6f);
    EXPECT_NEAR(chrome->mesh->pUV0[1], (1.0f - (n.x * m._12 + n.y * m._22 + n.z * m._32)) * 0.5f, 1e-6f);
    EXPECT_EQ(chrome->mesh->pColors[0] >> 24, 200u);
}

TEST(DebrisDraw, TheFlagsStatesAreSetThenUndoneInReverse) {
    EffectsWorld w;
    QDebris* d = Thrown(KIND_BUILDING, {30, 20, 30}, {});
    ASSERT_NE(d, nullptr);
    d->mesh->meshFlags |= MESH_OWN_ALPHA | MESH_HIGH_ALPHA | MESH_ALPHA_TEXTURE;
    g_sysInfo.settings.ColorKeyDecals = 1;
    // Each start value is the opposite of what the draw should use, so every switch and its
    // undoing shows. They are sent before the recorder exists and stay out of the list.
    RS_Send(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    RS_Send(D3DRENDERSTATE_ZWRITEENABLE, 1);
    RS_Send(D3DRENDERSTATE_COLORKEYENABLE, 0);
    RS_Send(D3DRENDERSTATE_ALPHATESTENABLE, 0);
    host::D3DRecorder rec;
    g_pD3DDevice->BeginScene();
    d->Render();
    g_pD3DDevice->EndScene();
    // Keeps the render states, cut after the closing bracket, and one marker for the draw, so the
    // list shows which states were set before it and which after. Other calls are dropped.
    std::vector<std::string> states;
    for (const std::string& l : rec.Lines())
        if (l.rfind("SetRenderState(", 0) == 0)
            states.push_back(l.substr(0, l.find(')') + 1));
        else if (l.rfind("Draw", 0) == 0)
            states.push_back("Draw");
    // CULLMODE 1 is D3DCULL_NONE and 3 is D3DCULL_CCW; that pair appears because the part is a
    // building's. Afterwards the states return in the order blending, alpha test, colour key,
    // culling, depth writes, each to its value from before the draw.
    const std::vector<std::string> expected = {
        "SetRenderState(CULLMODE, 1)",        "SetRenderState(ALPHABLENDENABLE, 1)",
        "SetRenderState(ZWRITEENABLE, 0)",    "SetRenderState(COLORKEYENABLE, 1)",
        "SetRenderState(ALPHATESTENABLE, 1)", "Draw",
        "SetRenderState(ALPHABLENDENABLE, 0)", "SetRenderState(ALPHATESTENABLE, 0)",
        "SetRenderState(COLORKEYENABLE, 0)",  "SetRenderState(CULLMODE, 3)",
        "SetRenderState(ZWRITEENABLE, 1)"};
    EXPECT_EQ(states, expected);
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].alphaBlend, 1u);
    EXPECT_EQ(rec.Draws()[0].zWrite, 0u);
    EXPECT_EQ(rec.Draws()[0].colorKey, 1u);
    EXPECT_EQ(rec.Draws()[0].alphaTest, 1u);
}
