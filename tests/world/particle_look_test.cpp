// The look of the kinds over their life (colour, size, spin), and kind 45, dimmed with the
// camera's distance and turned per quad.
#include <cmath>

#include "tests/world/particle_render.h"

using host::D3DRecorder;

namespace {

// A negative marker, since 0 is a real scaled size in the table: kind 4 at t = 0 has size 0 and
// still counts as scaled.
constexpr float kNotScaled = -1;

// A row gives a kind, the fraction t of its life, and what is expected there. The spin is in
// degrees per second and has a default, so that rows of kinds that do not spin can leave it out.
struct LookCase {
    DWORD kind;
    float t;
    BYTE r, g, b;
    float size;  // kNotScaled: the frame's own vertices
    float spin = 0;
};

// f = 255 - 200t, g = 200t, h = f div 2, q = f div 4 (integer parts); at t = 0: 255, 0, 127, 63;
// at 0.5: 155, 100, 77, 38; at 1: 55, 200, 27, 13. The triangle is 0, 1, 0.
const LookCase kLooks[] = {
    // The banded colours.
    {4, 0, 127, 63, 0, 0, 360},        {4, 0.5f, 77, 9, 0, 1, 360},         {4, 1, 27, 3, 0, 0, 360},
    {4, 0.25f, 102, 51, 0, 0.5f, 360}, {4, 0.3125f, 96, 12, 0, 0.625f, 360},  // f 205, then 192
    {10, 0, 255, 255, 0, 0},           {10, 0.5f, 155, 155, 0, 0.5f},       {10, 1, 55, 27, 0, 1},
    {12, 0, 255, 0, 255, kNotScaled},  {12, 0.5f, 155, 155, 0, kNotScaled}, {12, 1, 0, 55, 0, kNotScaled},
    {13, 0, 255, 127, 63, kNotScaled}, {13, 0.5f, 155, 155, 0, kNotScaled}, {13, 1, 55, 55, 0, kNotScaled},
    {16, 0, 255, 63, 0, kNotScaled},   {16, 0.5f, 155, 77, 0, kNotScaled},  {16, 1, 55, 27, 0, kNotScaled},
    {17, 0, 255, 128, 0, 0, 90},       {17, 0.5f, 155, 128, 100, 0.5f, 90}, {17, 1, 55, 55, 55, 1, 90},
    {27, 0, 64, 64, 64, 0, 360},       {27, 0.25f, 114, 64, 64, 0.5f, 360}, {27, 0.5f, 125, 103, 64, 1, 360},
    {27, 0.75f, 125, 125, 91, 0.5f, 360}, {27, 1, 125, 125, 125, 0, 360},
    {39, 0, 255, 127, 0, 1.25f, 90},   {39, 0.5f, 38, 77, 38, 0.625f, 90},  {39, 1, 13, 27, 13, 0, 90},
    {40, 0, 255, 128, 0, 0, 360},      {40, 0.5f, 255, 128, 50, 1.5f, 360}, {40, 1, 55, 55, 55, 0, 360},
    // The sizes.
    {23, 0, 127, 0, 127, 0, 360},      {23, 0.5f, 77, 0, 77, 1, 360},       {23, 1, 27, 0, 27, 0, 360},
    {28, 0, 64, 64, 0, 0, 360},        {28, 0.5f, 64, 64, 100, 1, 360},     {28, 1, 64, 64, 200, 0, 360},
    {30, 0.5f, 255, 255, 255, 1, 360}, {46, 0.25f, 205, 102, 102, 0.5f, 360},
    {47, 0.5f, 77, 155, 77, 1, 360},   {48, 0.5f, 77, 77, 155, 1, 360},     {49, 1, 55, 55, 27, 0, 360},
    {43, 0, 63, 63, 63, 15, 360},      {43, 0.5f, 38, 38, 38, 11.25f, 360}, {43, 1, 13, 13, 13, 7.5f, 360},
    {44, 0, 127, 63, 0, 15, 360},      {44, 0.5f, 77, 38, 0, 11.25f, 360},  {44, 1, 27, 13, 0, 7.5f, 360},
    // Every other kind at half its life.
    {1, 0.5f, 77, 77, 77, kNotScaled}, {2, 0.5f, 77, 77, 77, kNotScaled},   {24, 0.5f, 77, 77, 77, kNotScaled},
    {3, 0.5f, 77, 77, 77, 0.375f, 360}, {5, 0.5f, 0, 155, 155, kNotScaled}, {7, 0.5f, 155, 38, 0, 0.5f},
    {8, 0.5f, 155, 77, 0, 0.5f},       {9, 0.5f, 255, 255, 255, kNotScaled}, {11, 0.5f, 155, 155, 155, 0.5f},
    {14, 0.5f, 77, 38, 0, 0.5f},       {15, 0.5f, 155, 155, 0, kNotScaled}, {18, 0.5f, 155, 77, 0, 0.375f, 360},
    {19, 0.5f, 155, 77, 38, kNotScaled}, {20, 0.5f, 77, 38, 38, 0.5f},      {21, 0.5f, 38, 77, 38, 0.5f},
    {22, 0.5f, 38, 38, 77, 0.5f},      {25, 0.5f, 155, 38, 0, kNotScaled},  {29, 0.5f, 25, 25, 0, kNotScaled, 360},
    {33, 0.5f, 200, 200, 200, 0.5f},   {36, 1, 200, 200, 200, 1},           {37, 0.5f, 38, 77, 155, 0.5f},
    {38, 0.5f, 220, 220, 220, 0.5f, 90}, {41, 0.5f, 38, 155, 77, 0.5f},     {42, 0.5f, 155, 77, 0, 1, 360},
    {50, 0.5f, 240, 100, 0, kNotScaled}, {51, 0.5f, 200, 200, 200, kNotScaled}, {52, 0.5f, 50, 60, 140, kNotScaled},
    // The spawn colour 0xC08040 times (255 - 200t) x 0.003921569; kind 31 at size 1, kind 32 at
    // 4 x its kept scale 1.5.
    {31, 0, 192, 128, 64, 1},          {31, 0.5f, 116, 77, 38, 1},          {31, 1, 41, 27, 13, 1},
    {32, 0, 192, 128, 64, 6, 90},      {32, 0.5f, 116, 77, 38, 6, 90},      {32, 1, 41, 27, 13, 6, 90},
};

}  // namespace

// ParticleLookOf works from the burst's fields and the t it is given, so one bare burst outside
// the pool is reused and just its kind changes from row to row.
TEST(ParticleLook, EachKindsColourSizeAndSpinOverItsLife) {
    QParticleSystem p;
    // The top byte 0x34 must not reach the result: the expected alpha is 0xFF for the kinds that
    // use the spawn colour too.
    p.colour = 0x34C08040;
    p.scale = 1.5f;
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " t " << c.t);
        p.kind = c.kind;
        const ParticleLook look = ParticleLookOf(p, c.t);
        EXPECT_EQ(look.colour, 0xFF000000u | (DWORD{c.r} << 16) | (DWORD{c.g} << 8) | c.b);
        EXPECT_EQ(look.scaled, c.size != kNotScaled);
        // A kind without a size of its own reports 1, not the marker. The comparison can be exact
        // because the table's sizes, such as 0.375 and 11.25, have exact binary values.
        EXPECT_EQ(look.size, c.size == kNotScaled ? 1.0f : c.size);
        EXPECT_EQ(look.spinRate, c.spin);
    }
}

// Kind 45 takes its brightness, size and turn from one number, k, which falls from 255 by 1.75 per
// unit of distance, by at most 250. The test asks ParticleLookOf first, then draws the same burst
// and checks that both quads carry that look.
TEST(ParticleLook, Kind45IsDimmedByTheCamerasDistanceAndTurnedPerQuad) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    struct Case {
        float distance;
        BYTE r, g, b;
        // k scales the spawn colour's bytes over 255 and the integer part is kept: 64 x 220 / 255
        // = 55.2 gives 55. The blue byte 0xFF is expected one below k, 219 for 220.
        float k;
    } cases[] = {
        {20, 55, 110, 219, 220},  // k = 255 - 35
        {100, 20, 40, 79, 80},    // 255 - 175
        {150, 1, 2, 4, 5},        // 1.75 x 150 is more than 250
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        QParticleSystem* p = ParticleWorld::Start(45, {0, 0, c.distance}, 1.0f, 0, 0x204080FF);
        // Sets the flag directly, without an Update, so neither the view test nor ageing enters
        // the case.
        ShowAll();
        p->age = 1.0f;
        g_frameTime = 0.25f;
        const ParticleLook look = ParticleLookOf(*p, 0.5f);
        const D3DCOLOR colour = 0xFF000000u | (DWORD{c.r} << 16) | (DWORD{c.g} << 8) | c.b;
        EXPECT_EQ(look.colour, colour);
        const float s = c.k * 0.0196075f;
        EXPECT_EQ(look.size, s);
        D3DRecorder rec;
        w.RenderAll();
        // The angle follows from k and is not added up over frames: 220 gives 92 degrees, 80 gives
        // -48 and 5 gives -123, with no share of the 0.25 s frame time.
        EXPECT_EQ(p->spin, c.k - 128.0f);
        const std::vector<Fan> fans = FansOf(rec);
        ASSERT_EQ(fans.size(), 2u);
        const QDAFrame& frame = *p->daFrame;
        for (int quad = 0; quad < 2; ++quad) {
            SCOPED_TRACE(quad);
            // The second quad turns twice as far as the first, 184 degrees against 92 for k = 220.
            // The last factor is 1/180, for radians.
            const float a = (quad + 1) * (c.k - 128.0f) * 3.1415927f * 0.0055555557f;
            ExpectRows(fans[quad].world, {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1},
                       1e-5f);
            // The second quad is two thirds of the first: about 2.88 against 4.31 at k = 220.
            const float size = quad == 0 ? s : s * 2.0f / 3.0f;
            for (int v = 0; v < 4; ++v) {
                const D3DLVERTEX got = VertexOf(fans[quad], v);
                EXPECT_EQ(got.color, colour);
                EXPECT_NEAR(got.x, frame.vertices[v].x * size, 1e-6f);
                EXPECT_NEAR(got.y, frame.vertices[v].y * size, 1e-6f);
            }
        }
        // Left in the pool, this burst would be drawn again with the next case and break the count
        // of two fans.
        ParticleRemove(p);
    }
}
