// The order messages byte for byte, and the order queue: its switch, its overflow with the
// middle line's message, and its run handing each message to the recorder in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "platform/sysinfo.h"
#include "shell/overlay.h"

namespace {

using Bytes = std::vector<BYTE>;

// Takes Size() bytes and not the whole buffer, so a comparison covers the length of the message as
// well as its contents.
Bytes Of(const QOrderMsg& m) {
    return Bytes(m.bytes, m.bytes + m.Size());
}

// The recorder is a plain function that gets only the bytes and the size, so it has to leave its
// copies in a global. SetUp clears it, which keeps one test's messages out of the next.
std::vector<Bytes> g_ran;

void Record(const BYTE* message, DWORD size) {
    g_ran.emplace_back(message, message + size);
}

// netMan, g_sysInfo and the middle line are globals that outlive a test. SetUp therefore puts each
// into a known state, and TearDown takes the recorder off and drops whatever a test left in the
// queue.
struct Queue : ::testing::Test {
    host::testkit::Harness h;
    void SetUp() override {
        g_sysInfo.commandQueueOn = 1;
        netMan.Init();
        netMan.recorder = Record;
        g_ran.clear();
        g_msgMiddleTime = 0;
        g_msgMiddle[0] = '\0';
    }
    void TearDown() override {
        netMan.recorder = nullptr;
        netMan.fill = 0;
    }
};

}  // namespace

// Each row starts with two words, low byte first: the size of the whole message and its kind. The
// move's 0x14, 0, 1, 0 is 20 bytes of kind 1, then come the floats 1, 2, 3 (1.0f is 0, 0, 0x80,
// 0x3F), then unit 7 and the last argument. Arguments above 0xFF, such as 0x1234, show that both
// bytes of a word are kept.
TEST(OrderMessages, EachKindIsItsBytesWithTheUnusedOnesZero) {
    // Only the first and last costs differ from zero, which pins both ends of the five: 10 lands
    // at offset 12 and 5 at offset 28 of the 36 bytes.
    const LONG kCloneCost[5] = {10, 0, 0, 0, 5};
    struct Case {
        const char* what;
        QOrderMsg msg;
        Bytes bytes;
    };
    const Case cases[] = {
        {"move", MoveOrder(7, {1, 2, 3}, 0),
         {0x14, 0, 1, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 7, 0, 0, 0}},
        {"attack", AttackOrder(5, 12, 9, 13, 1), {0x0E, 0, 2, 0, 5, 0, 0x0C, 0, 9, 0, 0x0D, 1, 0, 0}},
        {"build", BuildOrder(3, 4, {10, 0, 20}),
         {0x14, 0, 5, 0, 3, 0, 4, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0xA0, 0x41}},
        {"enter", TargetOrder(ORDER_ENTER, 2, 12, 6, 13), {0x0C, 0, 0x10, 0, 2, 0, 0x0C, 0, 6, 0, 0x0D, 0}},
        {"collect", TargetOrder(ORDER_COLLECT, 2, 12, 6, 14), {0x0C, 0, 0x13, 0, 2, 0, 0x0C, 0, 6, 0, 0x0E, 0}},
        {"rescue", TargetOrder(ORDER_RESCUE, 0x1FF, 12, 0x102, 12),
         {0x0C, 0, 0x14, 0, 0xFF, 1, 0x0C, 0, 2, 1, 0x0C, 0}},
        {"move, kept in its group", MoveOrder(0x1234, {-1, 0.5f, 256}, 1),
         {0x14, 0, 1, 0, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x43, 0x34, 0x12, 1, 0}},
        {"attack-move", AttackMoveOrder(7, {1, 2, 3}, 1),
         {0x18, 0, 0x0A, 0, 7, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 1, 0, 0, 0}},
        {"clone", CloneOrder(3, 9, 2.5f, kCloneCost, 1),
         {0x24, 0, 3, 0, 3, 0, 9, 0, 0, 0, 0x20, 0x40, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          5, 0, 0, 0, 1, 0, 0, 0}},
        {"cast", CastOrder(4, 12, 2, 0xFFFF, 0, {1, 2, 3}),
         {0x1C, 0, 7, 0, 4, 0, 0x0C, 0, 2, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40,
          0x40}},
        {"stop", StopOrder(5, 13), {0x14, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0x0D, 0}},
        {"hold", HoldOrder(6), {6, 0, 0x0B, 0, 6, 0}},
        {"cancel clone", CancelCloneOrder(2), {6, 0, 4, 0, 2, 0}},
        {"cancel build", CancelBuildOrder(2), {6, 0, 6, 0, 2, 0}},
        {"sacrifice", SacrificeOrder(2, 8), {0x0C, 0, 0x0E, 0, 2, 0, 0x0D, 0, 8, 0, 0x0C, 0}},
        {"teleport", TeleportOrder(2, 8), {0x0C, 0, 0x0F, 0, 2, 0, 0x0D, 0, 8, 0, 0x0C, 0}},
        {"capture", TargetOrder(ORDER_CAPTURE, 2, 12, 6, 13), {0x0C, 0, 0x12, 0, 2, 0, 0x0C, 0, 6, 0, 0x0D, 0}},
        {"unload", UnloadOrder(2), {8, 0, 0x11, 0, 2, 0, 0x0D, 0}},
        {"link", LinkOrder(2, 3), {0x0A, 0, 0x15, 0, 2, 0, 0x0D, 0, 3, 0}},
        {"unlink", UnlinkOrder(2), {8, 0, 0x16, 0, 2, 0, 0x0D, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Of(c.msg), c.bytes) << c.what;
}

TEST_F(Queue, QueuedMessagesRunInOrderAndTheQueueEmpties) {
    const QOrderMsg move = MoveOrder(1, {1, 1, 1}, 0);
    EXPECT_EQ(netMan.QueueCommand(&move, 0), 1);
    const QOrderMsg attack = AttackOrder(2, 12, 3, 13, 1);
    EXPECT_EQ(netMan.QueueCommand(&attack, 0), 1);
    // The move's 20 bytes and the attack's 14 lie one after the other with no gap.
    EXPECT_EQ(netMan.fill, 34u);
    netMan.Update();
    ASSERT_EQ(g_ran.size(), 2u);
    EXPECT_EQ(g_ran[0], Of(MoveOrder(1, {1, 1, 1}, 0)));
    EXPECT_EQ(g_ran[1], Of(attack));
    EXPECT_EQ(netMan.fill, 0u);
    // An empty queue runs nothing.
    netMan.Update();
    EXPECT_EQ(g_ran.size(), 2u);
}

TEST_F(Queue, AFullQueueRefusesTheMessageAndShowsWhereItStood) {
    // Setting fill by hand stands for a nearly full queue. The move would bring it to 4076 + 20 =
    // 4096, one byte over the limit.
    netMan.fill = 4076;
    const QOrderMsg move = MoveOrder(1, {1, 2, 3}, 0);
    EXPECT_EQ(netMan.QueueCommand(&move, 0), 0);
    EXPECT_EQ(netMan.fill, 4076u);
    EXPECT_STREQ(g_msgMiddle, "bufpos=4076 - OVERFLOW!!!");
    EXPECT_EQ(g_msgMiddleTime, 0.25f);
    const QOrderMsg attack = AttackOrder(2, 12, 3, 13, 1);
    // A refusal does not close the queue: the shorter attack still fits, as 4076 + 14 = 4090.
    EXPECT_EQ(netMan.QueueCommand(&attack, 0), 1);
    EXPECT_EQ(netMan.fill, 4090u);
    // 4095 bytes at most: a message reaching the end is refused.
    const QOrderMsg enter = TargetOrder(ORDER_ENTER, 1, 12, 2, 13);
    // 4090 + 12 = 4102 is too much, and the text now names the new position, so it is written
    // again at each refusal.
    EXPECT_EQ(netMan.QueueCommand(&enter, 0), 0);
    EXPECT_STREQ(g_msgMiddle, "bufpos=4090 - OVERFLOW!!!");
}

TEST_F(Queue, WithTheSwitchNotOneNothingIsQueuedOrShownOrRun) {
    const QOrderMsg move = MoveOrder(1, {1, 2, 3}, 0);
    // 2 is tried beside 0 because the switch must be exactly 1, not merely nonzero.
    for (DWORD off : {0u, 2u}) {
        g_sysInfo.commandQueueOn = off;
        // Tried at 4076 first, where a queue that is on would show the overflow line. With the
        // switch off the message is refused without it.
        netMan.fill = 4076;
        EXPECT_EQ(netMan.QueueCommand(&move, 0), 0);
        netMan.fill = 0;
        EXPECT_EQ(netMan.QueueCommand(&move, 0), 0);
        EXPECT_EQ(netMan.fill, 0u);
        EXPECT_EQ(g_msgMiddleTime, 0.0f);
    }
    g_sysInfo.commandQueueOn = 1;
    ASSERT_EQ(netMan.QueueCommand(&move, 0), 1);
    // Turning the switch off after a message went in shows that Update obeys it too: the 20 bytes
    // stay in the queue and are not run.
    g_sysInfo.commandQueueOn = 0;
    netMan.Update();
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(netMan.fill, 20u);
}

TEST_F(Queue, AMessageShorterThanItsHeaderOrLongerThanAnyKindIsRefused) {
    // The size and kind words alone take 4 bytes, so a size of 3 cannot hold them. The other bound
    // is tested one byte past kOrderMsgMax.
    QOrderMsg m(3, ORDER_MOVE);
    EXPECT_EQ(netMan.QueueCommand(&m, 0), 0);
    QOrderMsg big(kOrderMsgMax + 1, ORDER_MOVE);
    EXPECT_EQ(netMan.QueueCommand(&big, 0), 0);
    EXPECT_EQ(netMan.QueueCommand(nullptr, 0), 0);
    EXPECT_EQ(netMan.fill, 0u);
}

TEST_F(Queue, InitEmptiesTheQueue) {
    const QOrderMsg move = MoveOrder(1, {1, 2, 3}, 0);
    // Must succeed, or the empty g_ran at the end would say nothing about Init.
    ASSERT_EQ(netMan.QueueCommand(&move, 0), 1);
    netMan.Init();
    netMan.Update();
    EXPECT_TRUE(g_ran.empty());
}
