// The computer controllers' base: its raw record of 8 bytes and its flag; the unit controller's
// period by its type and its tick.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "levels/player_ai.h"
#include "levels/unit_ai.h"
#include "objects/le_fields.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "units/unit.h"

using host::testkit::Harness;

TEST(AIController, TheRawRecordIsElapsedThenPeriodAndACutFails) {
    Harness h;
    QUnitAI ai;
    ai.elapsed = 0.75f;
    ai.period = 2.0f;
    host::FILE* f = host::fopen("ai.raw", "wb");
    ASSERT_EQ(ai.SaveRaw(f), 1);
    host::fclose(f);
    const std::string b = h.ReadFile("ai.raw");
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(b.data())), 0.75f);
    EXPECT_EQ(GetF32(reinterpret_cast<const BYTE*>(b.data() + 4)), 2.0f);
    for (size_t cut = 0; cut <= b.size(); ++cut) {
        h.WriteFile("cut.raw", b.substr(0, cut));
        QUnitAI back;
        host::FILE* in = host::fopen("cut.raw", "rb");
        EXPECT_EQ(back.LoadRaw(in), cut == b.size() ? 1 : 0) << cut;
        host::fclose(in);
        if (cut == b.size()) {
            EXPECT_EQ(back.elapsed, 0.75f);
            EXPECT_EQ(back.period, 2.0f);
        }
    }
    // A stream that takes nothing: the first write fails and the second is not tried.
    host::FILE* ro = host::fopen("ai.raw", "rb");
    EXPECT_EQ(ai.SaveRaw(ro), 0);
    host::fclose(ro);
    EXPECT_EQ(ai.SetFlag(0x1234), 1);
    EXPECT_EQ(ai.flag, 0x1234u);
}

TEST(AIController, ThePlayersControllerIsOne) {
    QAIController* base = &g_aiCtl[2];
    EXPECT_EQ(base->SetFlag(5), 1);
    EXPECT_EQ(g_aiCtl[2].flag, 5u);
    g_aiCtl[2].flag = 0;
}

TEST(UnitAI, ThePeriodOfAUnitTypeAndTheTick) {
    struct Case {
        LONG id;
        DWORD uFlags;
        float period;
    } cases[] = {{463, 0, 0.5f},  {505, 0, 0.5f},   {689, 0, 0.5f},   {690, 0, 0.5f},     {605, 0, 0.65f},
                 {693, 0, 0.75f}, {1078, 0, 1.25f}, {1082, 0, 2.0f},  {1183, 0, 2.0f},    {1243, 0, 0.55f},
                 {12, 0, 1.0f},   {12, 0x40, 2.0f}, {463, 0x40, 2.0f}, {12, 0xFFFFFFBF, 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitAIPeriod(c.id, c.uFlags), c.period) << c.id << " " << c.uFlags;
    // The tick starts again from 0 at the period.
    QUnitAI ai;
    ai.period = 0.5f;
    ai.elapsed = 0.3f;
    g_frameTime = 0.1f;
    ai.Update();
    EXPECT_FLOAT_EQ(ai.elapsed, 0.4f);
    ai.Update();
    EXPECT_EQ(ai.elapsed, 0.0f);
    g_bEditPlace = 1;
    ai.elapsed = 0.45f;
    ai.Update();
    EXPECT_EQ(ai.elapsed, 0.0f);
    g_bEditPlace = 0;
}
