// The event list keeps at most ten events, one per kind, the newest first, none in title mode.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "ui/event_man.h"

TEST(EventList, KeepsTenOnePerKindNewestFirstAndNoneInTitleMode) {
    host::testkit::Harness h;
    QEventMan list;
    ASSERT_EQ(list.Init(), 1);
    EXPECT_EQ(list.shown, 1u);
    g_bTitleMode = 1;
    QEvent e;
    e.kind = 1;
    list.Add(e);
    EXPECT_EQ(list.count, 0);
    g_bTitleMode = 0;
    for (DWORD k = 1; k <= 12; ++k) {
        e.kind = k;
        list.Add(e);
        list.Add(e);  // the same kind again is refused
    }
    ASSERT_EQ(list.count, kMaxEvents);
    EXPECT_EQ(list.events[0].kind, 10u);
    EXPECT_EQ(list.events[9].kind, 1u);
}
