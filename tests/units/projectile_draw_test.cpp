// The drawing of projectiles on the recording device: the bolt segment's geometry, the beam's
// colour and bolts, the flash, their render states, billboards, and what is not drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "host/d3d_recorder.h"
#include "objects/frame.h"
#include "objects/obj_render.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "platform/render_states.h"
#include "tests/units/shot_world.h"
#include "units/projectile_draw.h"
#include "world/da.h"
#include "world/da_obj.h"

using namespace shots;
using host::D3DCall;

namespace {

// The tolerance is for values that went through arithmetic. The checks aren't fatal, so a failure
// reports each component that is off.
void ExpectVec(const D3DVECTOR& v, const D3DVECTOR& e, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

// The two corners of a segment's end lie on either side of its axis, so their midpoint is the end
// itself, whatever the width.
D3DVECTOR Mid(const D3DLVERTEX& a, const D3DLVERTEX& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// The indexed draws of eight vertices: the bolt segments.
std::vector<const host::D3DDrawRecord*> Segments(const host::D3DRecorder& rec) {
    // The pointers refer to records inside the recorder, so use them before it is cleared or
    // records another draw.
    std::vector<const host::D3DDrawRecord*> out;
    for (const host::D3DDrawRecord& d : rec.Draws())
        if (d.vertexCount == 8 && d.indexCount == 12) out.push_back(&d);
    return out;
}

// The device's states as a draw after the projectile's sees them.
host::D3DDrawRecord StatesAfter(host::D3DRecorder& rec) {
    // States are read from a draw's record, so a dummy triangle is drawn to capture them. It adds
    // a record of its own, so count the draws before calling this.
    D3DLVERTEX v[3] = {};
    g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, 3, 0);
    return rec.Draws().back();
}

struct Draw : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        round = ShotWorld::Round();
        // Puts the states at known values first, since the tests compare what a draw leaves behind
        // with fixed numbers.
        ResetRenderStates();
        g_pD3DDevice->BeginScene();
    }
    void TearDown() override { g_pD3DDevice->EndScene(); }
    // A beam launched from a gun at a target 20 away.
    QProjectile* Beam(float jitter) {
        // Three bolts give 15 segments with jitter, five to each, and 3 without it.
        round->boltCount = 3;
        round->boltJitter = jitter;
        round->hitExplosionId = 0;
        ShotWorld::SetFlags(round, 0x80 | 0x8);
        QWeapon* gun = w.Gun({30, 0, 30}, 0);
        // Fatal gtest assertions work only in functions returning void, so a failure is reported
        // as null and the callers assert on that.
        if (!gun || gun->SetProjectile(kRound) != 1) return nullptr;
        target = w.Target({30, 0, 50}, 1);
        gun->Shell()->LaunchAt(target);
        return gun->Shell();
    }
    // Members are built in the order of their declaration and destroyed in reverse, so the
    // ShotDevice exists before the ShotWorld and outlives it.
    ShotDevice d;
    ShotWorld w;
    QProjectileType* round = nullptr;
    QUnit* target = nullptr;
};

}  // namespace

TEST(BoltGeometry, ASegmentStandsOnItsPointsWithItsTextureAlongIt) {
    D3DLVERTEX v[8];
    // Points that differ in height alone make no segment: the result is 0 both upwards, by 5, and
    // on the next line downwards, by 9.
    EXPECT_EQ(BuildBoltGeometry({1, 2, 3}, {1, 7, 3}, v, 0xFF00FF00), 0);
    EXPECT_EQ(BuildBoltGeometry({1, 2, 3}, {1, -7, 3}, v, 0xFF00FF00), 0);
    // A start away from the origin shows an end that was computed without it.
    const D3DVECTOR from = {10, 1, -4};
    const struct {
        D3DVECTOR d;
        float length;
    } cases[] = {{{3, 4, 0}, 5}, {{0, 4, 3}, 5}, {{-3, 4, 2}, std::sqrt(29.0f)}, {{3, -4, 0}, 5}};
    // The lengths follow from the offsets: 9 + 16 = 25 gives 5, and 9 + 16 + 4 = 29 gives its
    // root. The last row goes downwards, which is fine as long as x or z changes too.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x << " " << c.d.y << " " << c.d.z);
        const D3DVECTOR to = {from.x + c.d.x, from.y + c.d.y, from.z + c.d.z};
        ASSERT_EQ(BuildBoltGeometry(from, to, v, 0xFF123456), 1);
        // Vertices 0 and 1 sit at the far end and 2 and 3 at the near one. The second quad, 4 to
        // 7, repeats this.
        ExpectVec(Mid(v[0], v[1]), to);
        ExpectVec(Mid(v[4], v[5]), to);
        ExpectVec(Mid(v[2], v[3]), from);
        ExpectVec(Mid(v[6], v[7]), from);
        const float L = c.length;
        // tv is the length in world units, from 0 at the start to L at the end, so a longer bolt
        // repeats its texture instead of stretching it. tu runs from 0 to 1 across the width.
        const float tv[8] = {L, L, 0, 0, L, L, 0, 0}, tu[8] = {0, 1, 1, 0, 0, 1, 1, 0};
        for (int k = 0; k < 8; ++k) {
            EXPECT_NEAR(v[k].tv, tv[k], 1e-5f) << k;
            EXPECT_EQ(v[k].tu, tu[k]) << k;
            EXPECT_EQ(v[k].color, 0xFF123456u);
            EXPECT_EQ(v[k].specular, 0u);
        }
    }
}

TEST_F(Draw, TheBeamFadesInItsTypesColourOrThePlayersTint) {
    QProjectile* beam = Beam(0.5f);
    ASSERT_NE(beam, nullptr);
    // The brightness is 55 + 200 x lifetime / typeLifetime, at most 255: half the time gives 155
    // and none left gives 55. The type's colour (120, 160, 255) is then scaled by it over 255, so
    // 120 x 155 / 255 = 72.9 becomes 0x48.
    const struct {
        float lifetime, typeLifetime;
        DWORD tint;
        BYTE colour;
        DWORD expected;
    } cases[] = {
        {0.5f, 1.0f, 0, 0, 0xFF48619B},      // c = 155: 72.9, 97.3, 155 truncated
        {0.5f, 1.0f, OF_TINT, 2, 0xFF2E2E5D},  // 155 x (0.3, 0.3, 0.6)
        {1.0f, 1.0f, 0, 0, 0xFF78A0FF},      // full brightness: the colour itself
        {2.0f, 1.0f, 0, 0, 0xFF78A0FF},      // at most 255
        {0.0f, 1.0f, 0, 0, 0xFF192237},      // 55 at the end: 25.9, 34.5, 55 truncated
        {0.3f, 0.0f, 0, 0, 0xFF78A0FF},      // no lifetime of the type: 255
        {1.0f, 1.0f, OF_TINT, 9, 0xFFFFFFFF},  // an index above 5 takes entry 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lifetime << " " << c.tint << " " << int(c.colour));
        beam->lifetime = c.lifetime;
        round->lifetime = c.typeLifetime;
        // One beam serves all the rows, so the tint bit of the row before has to be cleared first.
        beam->oFlags = (beam->oFlags & ~OF_TINT) | c.tint;
        beam->colour = c.colour;
        EXPECT_EQ(beam->BeamColour(), c.expected);
    }
}

TEST_F(Draw, TheBoltsAreFiveSegmentsEachOrOneStraightToTheTarget) {
    // The bolts take their texture from this effect; without it the beam draws nothing, as a later
    // test shows.
    round->pAttachedDA = ShotWorld::Def<QDA>(kPuff);
    ASSERT_NE(round->pAttachedDA, nullptr);
    for (float jitter : {0.5f, 0.0f}) {
        SCOPED_TRACE(jitter);
        QProjectile* beam = Beam(jitter);
        ASSERT_NE(beam, nullptr);
        // Created after the launch, so that it holds nothing but what Render draws.
        host::D3DRecorder rec;
        beam->Render();
        const auto segments = Segments(rec);
        ASSERT_EQ(segments.size(), jitter == 0.0f ? 3u : 15u);
        for (const host::D3DDrawRecord* s : segments) {
            EXPECT_EQ(s->vertices.size(), 8 * sizeof(D3DLVERTEX));
            EXPECT_EQ(s->Vertex<D3DLVERTEX>(0).color, beam->BeamColour());
            EXPECT_EQ(s->texture[0], DAFrameTexture(round->pAttachedDA, 0));
            EXPECT_EQ(s->cull, static_cast<DWORD>(D3DCULL_NONE));
            EXPECT_EQ(s->alphaBlend, 1u);
            EXPECT_EQ(s->zBias, 15u);
            EXPECT_EQ(s->zWrite, 0u);
            EXPECT_EQ(s->fog, 0u);
            EXPECT_EQ(s->alphaOp[0], static_cast<DWORD>(D3DTOP_MODULATE));
        }
        // Without jitter each bolt is one segment, so the far edge of the last one has to end on
        // the target.
        if (jitter == 0.0f) {
            const host::D3DDrawRecord& last = *segments.back();
            const D3DVECTOR top = Mid(last.Vertex<D3DLVERTEX>(0), last.Vertex<D3DLVERTEX>(1));
            ExpectVec(top, target->vCentre);  // to the target's current centre
        }
        // The segments changed the device's states. Left as they were, they would make later draws
        // blended, biased and without depth writes.
        const host::D3DDrawRecord after = StatesAfter(rec);
        EXPECT_EQ(after.alphaBlend, 0u);
        EXPECT_EQ(after.zBias, 0u);
        EXPECT_EQ(after.zWrite, 1u);
        EXPECT_EQ(after.colorKey, 0u);
        EXPECT_EQ(after.cull, static_cast<DWORD>(D3DCULL_CCW));
    }
}

TEST_F(Draw, AFiringBeamIsNotDrawnAgainByTheTowerThatCarriesIt) {
    round->pAttachedDA = ShotWorld::Def<QDA>(kPuff);
    QProjectile* beam = Beam(0.5f);
    ASSERT_NE(beam, nullptr);
    // The beam's owner is its weapon, and the weapon's owner is the tower. Rendering the tower
    // reaches the shell through the weapon, which has to leave out a beam that is firing.
    QGameObj* tower = beam->owner->owner;
    host::D3DRecorder rec;
    tower->Render();
    EXPECT_TRUE(Segments(rec).empty());
    EXPECT_FALSE(rec.Draws().empty());  // the tower and its weapon are drawn
    // An unlaunched shell is drawn with its weapon.
    ShotWorld::SetFlags(round, 0x80);
    QWeapon* gun = w.Gun({60, 0, 60}, 0);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    rec.Clear();
    gun->owner->Render();
    // The two counts are compared with each other instead of with fixed numbers, so the test
    // doesn't depend on how many draws a model takes.
    const size_t withShell = rec.Draws().size();
    gun->SetProjectile(0);
    rec.Clear();
    gun->owner->Render();
    EXPECT_GT(withShell, rec.Draws().size());
}

TEST_F(Draw, ABeamWithoutItsEffectDrawsNothingAndStillDamages) {
    round->damage = 5;
    QProjectile* beam = Beam(0.5f);
    ASSERT_EQ(round->pAttachedDA, nullptr);
    host::D3DRecorder rec;
    beam->Render();
    EXPECT_TRUE(rec.Draws().empty());
    // One frame of an eighth of a second is exactly one damage tick: 100 - 5 = 95.
    g_frameTime = 0.125f;
    beam->Update();
    EXPECT_EQ(target->hitpoints, 95);
}

TEST_F(Draw, TheFlashIsTwoQuadsAQuarterTurnApart) {
    round->smokeDAId = kPuff;
    round->damage = 10;
    round->lifetime = 0.25f;
    ShotWorld::SetFlags(round, 0x80 | 0x1);
    QWeapon* gun = w.Gun({30, 0, 30}, 0);
    ASSERT_EQ(gun->SetProjectile(kRound), 1);
    QProjectile* flash = gun->Shell();
    target = w.Target({30, 0, 50}, 1);
    flash->LaunchAt(target);
    // Copies from before the drawing, because Render turns and moves the flash for its quads and
    // must put everything back.
    const D3DVECTOR f = flash->vF, u = flash->vU, at = flash->vPos;
    host::D3DRecorder rec;
    flash->Render();
    ASSERT_EQ(rec.Draws().size(), 2u);
    std::vector<D3DMATRIX> worlds;
    // World transforms are collected in call order, so entry 0 belongs to the first quad and entry
    // 1 to the second.
    for (const host::D3DCallRecord& c : rec.Calls())
        if (c.call == D3DCall::SetTransform && c.state == D3DTRANSFORMSTATE_WORLD) worlds.push_back(c.matrix);
    ASSERT_EQ(worlds.size(), 2u);
    // The second quad's forward is the first's up: pitched a quarter turn.
    EXPECT_NEAR(worlds[1]._31, worlds[0]._21, 1e-5f);
    EXPECT_NEAR(worlds[1]._32, worlds[0]._22, 1e-5f);
    EXPECT_NEAR(worlds[1]._33, worlds[0]._23, 1e-5f);
    // Moved half the frame's width (1.0) against its right vector.
    EXPECT_NEAR(worlds[0]._41, at.x - 0.5f * flash->vR.x, 1e-5f);
    for (const host::D3DDrawRecord& dr : rec.Draws()) {
        EXPECT_EQ(dr.alphaBlend, 1u);
        EXPECT_EQ(dr.zBias, 15u);
        EXPECT_EQ(dr.zWrite, 0u);
        EXPECT_EQ(dr.fog, 0u);
        EXPECT_EQ(dr.cull, static_cast<DWORD>(D3DCULL_NONE));
        EXPECT_EQ(dr.indexCount, 6u);
    }
    ExpectVec(flash->vF, f);  // its own basis and place come back
    ExpectVec(flash->vU, u);
    ExpectVec(flash->vPos, at);
    const host::D3DDrawRecord after = StatesAfter(rec);
    EXPECT_EQ(after.alphaBlend, 0u);
    EXPECT_EQ(after.alphaTest, 0u);
    EXPECT_EQ(after.zBias, 0u);  // the later draws get no bias
    EXPECT_EQ(after.zWrite, 1u);
    EXPECT_EQ(after.cull, static_cast<DWORD>(D3DCULL_CCW));
    // A flash whose DA is not in the archive draws nothing and still lands.
    round->smokeDAId = 999;
    rec.Clear();
    flash->Render();
    EXPECT_TRUE(rec.Draws().empty());
    // Eight frames of 1/32 s use up the lifetime of 0.25 s, and the hit takes 10 from 100.
    for (int i = 0; i < 8; ++i)
        flash->Update();
    EXPECT_EQ(target->hitpoints, 90);
}

TEST_F(Draw, SomeProjectilesAreNotDrawnAndABillboardFacesTheCamera) {
    // Both vectors have length 1 and are at right angles: -0.6 x 0.8 + 0.8 x 0.6 = 0. The view
    // slopes downwards, so a billboard that kept the shot's own level direction would be noticed.
    g_cam.vDir = {0, -0.6f, 0.8f};
    g_cam.vUp = {0, 0.8f, 0.6f};
    const struct {
        const char* what;
        DWORD flags;
        bool launched, withEffect;
        bool drawn;
    } cases[] = {
        {"a model", 0x80, true, false, true},
        {"never drawn", 0x80 | 0x20000000, true, false, false},
        {"hidden before its launch", 0x80 | 0x4, false, false, false},
        {"shown once launched", 0x80 | 0x4, true, false, true},
        {"its effect shows it", 0x80, true, true, false},
        {"its effect shows a billboard too", 0x80 | 0x1000, true, true, false},
        {"a billboard", 0x80 | 0x1000, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShotWorld::SetFlags(round, c.flags);
        QProjectile* p = w.Shot({64, 5, 40}, 0);
        // Setting the bit directly marks the shot as launched without a launch turning it.
        if (c.launched) p->prjFlags |= PRJ_LAUNCHED;
        QDAObj marker;
        if (c.withEffect) p->pDA = &marker;
        host::D3DRecorder rec;
        p->Render();
        EXPECT_EQ(!rec.Draws().empty(), c.drawn);
        if (c.drawn && (c.flags & 0x1000)) {
            D3DMATRIX world{};
            // Later transforms overwrite earlier ones, so the last world matrix set is the one
            // compared.
            for (const host::D3DCallRecord& call : rec.Calls())
                if (call.call == D3DCall::SetTransform && call.state == D3DTRANSFORMSTATE_WORLD) world = call.matrix;
            EXPECT_NEAR(world._32, -0.6f, 1e-5f);  // its forward is the camera's
            EXPECT_NEAR(world._33, 0.8f, 1e-5f);
            EXPECT_EQ(p->vF.z, 1.0f);  // and its own comes back
        }
        // The marker is a local object, so the shot must let go of it before Release and before
        // the marker goes out of scope.
        p->pDA = nullptr;
        p->Release(1);
    }
}
