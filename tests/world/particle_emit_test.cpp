// QParticleSystem::Emit: the kinds without a rule, every row of the emission table with the
// random numbers it draws in their order, the kinds that share tables, and the kind lists.
#include <cstring>
#include <map>
#include <set>

#include "tests/world/particle_world.h"

namespace {

// Values of Row::speed and Row::dir that name no table. They are zero or negative, so a positive
// number is an index into g_particleTables.speed or dir; the test of shared tables relies on that
// with its speed > 0 check.
constexpr int kNone = 0, kOwn = -1, kSingle = -2;

// One row of the emission table as the test expects it. Mode: 'F' fixed, 'W' window, 'E' each,
// 'O' origin. Scale: what the spawn's scale is multiplied by (0: not scaled).
struct Row {
    DWORD kind;
    // count is the number of quads, far the number when the spawn carries kParticleFarFlag. A
    // non-zero randomMod overrides both: the count is then rand() % randomMod, so 3 gives 0 to 2
    // quads and the burst may be empty.
    int count, far, randomMod;
    float life;
    DWORD frame;
    int startTable;
    char mode;
    float scale;
    int speed, dir;
};

// Kinds rise from 1 to 52 with 6 and 26 left out. Kind 3 reads: 4 quads near or 2 far, no random
// count, life 0.25, frame 1, start table 3 read through a window, offsets times kScale * 0.5 = 1,
// speed and direction tables 2.
const Row kRows[] = {
    {1, 20, 10, 0, 0.5f, 6, 1, 'F', 1, 1, 1},       {2, 3, 1, 0, 0.5f, 6, 2, 'W', 0, kNone, kNone},
    {3, 4, 2, 0, 0.25f, 1, 3, 'W', 0.5f, 2, 2},     {4, 15, 7, 0, 0.75f, 3, 4, 'W', 1, 3, 3},
    {5, 100, 100, 0, 1, 0, 5, 'E', 1, 4, 4},        {7, 20, 20, 0, 0.25f, 4, 6, 'W', 0, 5, 5},
    {8, 20, 20, 0, 0.25f, 4, 6, 'W', 0, 5, 5},      {9, 3, 3, 0, 1, 0, 0, 'O', 0, kOwn, kOwn},
    {10, 3, 1, 0, 0.5f, 1, 7, 'W', 0, 6, 6},        {11, 5, 2, 0, 0.5f, 1, 8, 'W', 0, 7, 7},
    {12, 10, 5, 0, 2, 2, 9, 'F', 1, 8, 8},          {13, 100, 50, 0, 1, 1, 10, 'F', 0, 9, 9},
    {14, 3, 1, 0, 0.5f, 1, 11, 'W', 0, 10, 10},     {15, 10, 5, 0, 1, 0, 12, 'W', 0, 11, 11},
    {16, 20, 10, 0, 1.5f, 0, 13, 'W', 0, 12, 12},   {17, 2, 1, 0, 1, 2, 14, 'W', 0, kNone, kNone},
    {18, 6, 3, 0, 1, 3, 3, 'W', 1, 2, 2},           {19, 25, 25, 0, 0.4f, 4, 15, 'F', 0, 13, 13},
    {20, 3, 1, 0, 0.5f, 1, 7, 'W', 0, 6, 6},        {21, 3, 1, 0, 0.5f, 1, 7, 'W', 0, 6, 6},
    {22, 3, 1, 0, 0.5f, 1, 7, 'W', 0, 6, 6},        {23, 3, 1, 0, 3, 1, 16, 'W', 0, kNone, kNone},
    {24, 1, 1, 0, 1, 4, 0, 'O', 0, kSingle, kSingle}, {25, 3, 1, 0, 1, 2, 17, 'W', 0, 14, 14},
    {27, 0, 0, 3, 2, 13, 18, 'W', 0, kNone, kNone}, {28, 0, 0, 3, 2, 13, 16, 'W', 0, kNone, kNone},
    {29, 0, 0, 5, 2, 0, 19, 'W', 0, 15, 15},        {30, 20, 20, 0, 1, 8, 20, 'W', 0, 16, 16},
    {31, 1, 1, 0, 1, 9, 0, 'O', 0, kNone, kNone},   {32, 1, 1, 0, 1.5f, 2, 21, 'W', 0, kNone, kNone},
    {33, 1, 1, 0, 0.25f, 14, 0, 'O', 0, kNone, kNone}, {34, 1, 1, 0, 0.25f, 15, 0, 'O', 0, kNone, kNone},
    {35, 1, 1, 0, 0.25f, 16, 0, 'O', 0, kNone, kNone}, {36, 1, 1, 0, 0.25f, 17, 0, 'O', 0, kNone, kNone},
    {37, 20, 20, 0, 0.25f, 4, 6, 'W', 0, 5, 5},     {38, 2, 1, 0, 1, 21, 14, 'W', 0, kNone, kNone},
    {39, 3, 1, 0, 1, 3, 17, 'W', 0, 14, 14},        {40, 6, 3, 0, 0.5f, 2, 3, 'W', 1, 2, 2},
    {41, 20, 20, 0, 0.25f, 4, 6, 'W', 0, 5, 5},     {42, 6, 3, 0, 1, 3, 3, 'W', 1, 2, 2},
    {43, 3, 1, 0, 2.5f, 3, 22, 'W', 1, 17, 17},     {44, 3, 1, 0, 2.5f, 3, 22, 'W', 1, 17, 17},
    {45, 2, 2, 0, 2, 7, 0, 'O', 0, kNone, kNone},   {46, 6, 3, 0, 0.5f, 3, 3, 'W', 1, 2, 2},
    {47, 6, 3, 0, 0.5f, 3, 3, 'W', 1, 2, 2},        {48, 6, 3, 0, 0.5f, 3, 3, 'W', 1, 2, 2},
    {49, 6, 3, 0, 0.5f, 3, 3, 'W', 1, 2, 2},        {50, 40, 20, 0, 2, 25, 23, 'W', 0, 18, 18},
    {51, 25, 25, 0, 5, 0, 24, 'F', 0, 19, 19},      {52, 50, 50, 0, 2, 0, 25, 'F', 0, 20, 20},
};

// The kinds listed here take one more random number, whose low bit decides PS_SPIN_FORWARD. A kind
// wrongly added or left out also shifts the numbers drawn after it, so the axes or the closing
// draw no longer match.
bool DrawsSpinSign(DWORD k) {
    static const std::set<DWORD> kinds = {3,  7,  8,  17, 18, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
                                          38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
    return kinds.count(k) != 0;
}

// The factor is 1/32767: a draw of 0 gives 0 and a draw of 32767 gives about 1. Each call consumes
// one number, so calls must follow the order in which Emit draws.
float U() {
    return static_cast<float>(host::rand()) * 0.000030518509f;
}
// Spreads one draw over -1 to 1: U() = 0 gives -1, U() = 0.5 gives 0.
float R() {
    return 2.0f * U() - 1.0f;
}

const D3DVECTOR kOrigin = {100, 5, 200};
constexpr float kScale = 2.0f;

// Compares without a tolerance, because the expected values come from the same random numbers put
// through the same float steps.
void ExpectVector(const D3DVECTOR& got, const D3DVECTOR& want, const char* what) {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

// The burst that the row makes after host::srand(seed), replayed with the test's own draws.
void ExpectRow(const Row& row, const QParticleSystem& p, unsigned seed, bool far, int after) {
    // Rewinds the generator to where it stood before the burst was created. From here the draws
    // must come in Emit's order: count, window or entries, own speeds and directions, spin sign,
    // axes.
    host::srand(seed);
    // The random count is the first number drawn, and it ignores far. The other rows draw nothing
    // here.
    const int count = row.randomMod ? host::rand() % row.randomMod : far ? row.far : row.count;
    // Stops the check on a wrong count, since count bounds the loops over the burst's arrays
    // below.
    ASSERT_EQ(p.count, static_cast<DWORD>(count));
    EXPECT_EQ(p.kind, row.kind);
    EXPECT_EQ(p.life, row.life);
    EXPECT_EQ(p.frame, row.frame);
    EXPECT_EQ(p.daFrame, &g_daParticles->frames[row.frame]);
    EXPECT_EQ(p.startRef, p.start);
    ExpectVector(p.origin, kOrigin, "origin");
    // One draw per burst, made even when the count came out as 0. It gives 0 to 49; the largest
    // window row has 40 quads, so the last entry read is at most 49 + 39 = 88, inside a table of
    // 100.
    const int window = row.mode == 'W' ? (host::rand() % 100) / 2 : 0;
    // A row scale of 0 means the offsets are used as they are, not multiplied by 0. Kind 1 has 1,
    // so its offsets are doubled.
    const float k = row.scale ? kScale * row.scale : 1.0f;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Every quad starts at the origin itself; no table is read and no number is drawn.
        if (row.mode == 'O') {
            ExpectVector(p.start[i], kOrigin, "start");
            continue;
        }
        // 'E' draws a fresh entry for each quad, so entries may repeat; 'W' takes consecutive
        // entries from the window; 'F' takes entry i and draws nothing.
        const int entry = row.mode == 'E' ? host::rand() % 100 : row.mode == 'W' ? window + i : i;
        const D3DVECTOR& e = g_particleTables.start[row.startTable][entry];
        ExpectVector(p.start[i], {kOrigin.x + e.x * k, kOrigin.y + e.y * k, kOrigin.z + e.z * k}, "start");
    }
    // The burst keeps its own values instead of pointing into a shared table. Each quad takes
    // three numbers, for speed, x and z, as y is fixed at 1; the 3 quads of kind 9 take 9.
    if (row.speed == kOwn) {
        EXPECT_EQ(p.speedRef, p.ownSpeed);
        EXPECT_EQ(p.dirRef, p.ownDir);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(p.ownSpeed[i], U()) << i;
            D3DVECTOR d;
            // Separate statements fix the order of the draws: x takes its number before z.
            d.x = 0.25f * R();
            d.y = 1;
            d.z = 0.25f * R();
            VecNormalize(&d);
            ExpectVector(p.ownDir[i], d, "own direction");
        }
    } else if (row.speed == kSingle) {
        EXPECT_EQ(p.speedRef, &g_particleTables.singleSpeed);
        EXPECT_EQ(p.dirRef, &g_particleTables.singleDir);
    } else if (row.speed == kNone) {
        // Checks the values and not the address, so it only asks that count zero entries can be
        // read through each pointer.
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(p.speedRef[i], 0.0f);
            ExpectVector(p.dirRef[i], {0, 0, 0}, "no direction");
        }
    } else {
        EXPECT_EQ(p.speedRef, g_particleTables.speed[row.speed]);  // quad i takes entry i
        EXPECT_EQ(p.dirRef, g_particleTables.dir[row.dir]);
    }
    // Built from nothing, so a flag left in the slot by an earlier burst, such as the PS_VISIBLE
    // that the caller plants, must be gone.
    DWORD flags = 0;
    // The && matters: kinds outside the list must not draw a number at all.
    if (DrawsSpinSign(row.kind) && (host::rand() & 1)) flags |= PS_SPIN_FORWARD;
    if (row.kind == 31 || (row.kind >= 33 && row.kind <= 36)) flags |= PS_TUMBLE;
    EXPECT_EQ(p.psFlags, flags);
    if (row.kind >= 33 && row.kind <= 36) {
        // Six numbers, the three of axisA before those of axisB. Kind 31 tumbles too but draws
        // none here, as its axes come from the spawn.
        for (const D3DVECTOR* axis : {&p.axisA, &p.axisB}) {
            D3DVECTOR a;
            a.x = R();
            a.y = R();
            a.z = R();
            VecNormalize(&a);
            ExpectVector(*axis, a, "axis");
        }
    }
    // after was drawn right behind the creation of the burst. If the replay had used one number
    // more or fewer, this draw would come from another place in the sequence.
    EXPECT_EQ(host::rand(), after) << "no other number is drawn";
    // These fields must be reset by the start, because the caller leaves a spin of 33 and the name
    // "old" in the slot.
    EXPECT_EQ(p.spin, 0.0f);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_STREQ(p.name, "");
    EXPECT_EQ(p.listSlot, 0u);
}

ParticleSpawn SpawnOf(DWORD kind, DWORD objFlags) {
    ParticleSpawn s;
    s.kind = kind;
    s.position = kOrigin;
    s.scale = kScale;
    s.objFlags = objFlags;
    s.colour = 0x12345678;
    // Neither axis has length 1, so a kind that takes them as given can be told from one that
    // normalises them.
    s.axisA = {0.3f, 0.4f, 0.5f};
    s.axisB = {0, 2, 0};
    return s;
}

}  // namespace

TEST(ParticleEmit, KindsWithoutARuleAreRefusedAndChangeNothing) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    // A live burst in slot 0 gives the lists and counts something to lose, and makes slot 1 the
    // next free one.
    ASSERT_NE(ParticleWorld::Start(12, kOrigin), nullptr);
    static WORD lists[kParticleKinds][kParticleListSize];
    LONG counts[kParticleKinds];
    std::memcpy(lists, g_particleLists, sizeof lists);
    std::memcpy(counts, g_particleCounts, sizeof counts);
    // Zero, the two gaps in the table, the first number past its end and one far beyond.
    for (DWORD kind : {0u, 6u, 26u, 53u, 1000u}) {
        SCOPED_TRACE(kind);
        ParticleSpawn s = SpawnOf(kind, 0);
        EXPECT_EQ(g_procMan.CreateParticleSystem(&s), nullptr);
        // Calls Emit on the free slot directly, so the refusal is checked in Emit itself as well
        // as through CreateParticleSystem.
        EXPECT_EQ(g_procMan.particleSystems.objects[1].Emit(&s), 0);
        EXPECT_EQ(std::memcmp(lists, g_particleLists, sizeof lists), 0);
        EXPECT_EQ(std::memcmp(counts, g_particleCounts, sizeof counts), 0);
        EXPECT_EQ(g_procMan.particleSystems.count, 1);
        EXPECT_EQ(g_procMan.particleSystems.objects[1].inUse, 0u);  // the slot stays free
        EXPECT_EQ(g_procMan.particleSystems.objects[1].kind, 0u);
    }
    // The next valid start gets index 1, which shows that the refused creations used up no slot.
    EXPECT_EQ(ParticleWorld::Start(12, kOrigin)->poolIndex, 1);
}

TEST(ParticleEmit, EveryKindFollowsItsRowAndDrawsItsNumbersInOrder) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    // Every burst of this test lands in slot 0, because each is removed before the next starts.
    QParticleSystem& slot = g_procMan.particleSystems.objects[0];
    for (const Row& row : kRows) {
        for (bool far : {false, true}) {
            for (unsigned seed : {7u, 1234u, 99u}) {
                SCOPED_TRACE(testing::Message() << "kind " << row.kind << (far ? " far" : "") << " seed " << seed);
                std::snprintf(slot.name, sizeof slot.name, "old");
                slot.spin = 33;
                slot.psFlags = PS_VISIBLE;
                // The extra bit 0x10 is set in both cases, so the far count must depend on
                // kParticleFarFlag alone and not on objFlags being non-zero.
                ParticleSpawn s = SpawnOf(row.kind, far ? kParticleFarFlag | 0x10 : 0x10);
                host::srand(seed);
                QParticleSystem* p = g_procMan.CreateParticleSystem(&s);
                // Must directly follow the creation: any draw in between would spoil the
                // comparison at the end of ExpectRow.
                const int after = host::rand();
                ASSERT_EQ(p, &slot);
                EXPECT_EQ(s.poolIndex, 0);
                ExpectRow(row, *p, seed, far, after);
                EXPECT_EQ(p->colour, 0x12345678u);
                EXPECT_EQ(ParticleWorld::Listed(row.kind), std::vector<int>{0});
                if (row.kind == 31) {
                    ExpectVector(p->axisA, {0.3f, 0.4f, 0.5f}, "axisA as given");
                    ExpectVector(p->axisB, {0, 2, 0}, "axisB as given");
                }
                if (row.kind == 32) {
                    EXPECT_EQ(p->scale, kScale);
                }
                ParticleRemove(p);
                ASSERT_EQ(g_particleCounts[row.kind], 0);
            }
        }
    }
}

TEST(ParticleEmit, KindsThatShareATableReadTheSameArrays) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    const std::vector<std::vector<DWORD>> groups = {
        {3, 18, 40, 42, 46, 47, 48, 49}, {23, 28}, {25, 39}, {17, 38}, {7, 8, 37, 41}, {10, 20, 21, 22}, {43, 44}};
    // The table pointers are collected first and compared by group afterwards. The bursts stay
    // live, so the pool must hold one for each row.
    std::map<DWORD, const float*> speeds;
    std::map<DWORD, const D3DVECTOR*> dirs;
    for (const Row& row : kRows) {
        QParticleSystem* p = ParticleWorld::Start(row.kind, kOrigin);
        ASSERT_NE(p, nullptr);
        speeds[row.kind] = p->speedRef;
        dirs[row.kind] = p->dirRef;
    }
    for (const auto& group : groups) {
        SCOPED_TRACE(group.front());
        const Row* first = nullptr;
        for (const Row& row : kRows)
            if (row.kind == group.front()) first = &row;
        for (DWORD kind : group) {
            const Row* row = nullptr;
            for (const Row& r : kRows)
                if (r.kind == kind) row = &r;
            // Compares two rows of kRows with each other; that Emit reads these start tables is
            // checked by the row test.
            EXPECT_EQ(row->startTable, first->startTable) << kind;
            // Skips the groups {23, 28} and {17, 38}, whose rows name no speed or direction table.
            if (row->speed > 0) {
                EXPECT_EQ(speeds[kind], speeds[group.front()]) << kind;
                EXPECT_EQ(dirs[kind], dirs[group.front()]) << kind;
            }
        }
    }
    // And the tables of different rows are different arrays, though their formulas agree.
    EXPECT_NE(speeds[1], speeds[5]);  // V1 and V4, both 4u
    // Compares values, not addresses: both tables use 0.25 * r, but each entry was made from its
    // own random numbers.
    EXPECT_NE(g_particleTables.start[1][0].x, g_particleTables.start[10][0].x);  // P1 and P10
}

TEST(ParticleEmit, EachKindsListKeepsItsBurstsInStartingOrder) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    std::vector<QParticleSystem*> bursts;
    // Pool indices follow the starting order 0 to 4, so kind 12 holds 0, 2 and 3 and kind 2 holds
    // 1 and 4.
    for (DWORD kind : {12u, 2u, 12u, 12u, 2u})
        bursts.push_back(ParticleWorld::Start(kind, kOrigin));
    EXPECT_EQ(ParticleWorld::Listed(12), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(ParticleWorld::Listed(2), (std::vector<int>{1, 4}));
    EXPECT_EQ(bursts[0]->listSlot, 0u);
    EXPECT_EQ(bursts[2]->listSlot, 1u);
    EXPECT_EQ(bursts[3]->listSlot, 2u);
    // listSlot is the position in the kind's own list, not the pool index: this burst has pool
    // index 4 but is second among kind 2.
    EXPECT_EQ(bursts[4]->listSlot, 1u);
    EXPECT_EQ(g_particleLists[0][0], 0);  // list 0 stays empty
    EXPECT_EQ(g_particleCounts[0], 0);
}
