// The order queue of netMan: every order of the game is appended here, and run from here once
// per frame.
#include <cstdio>
#include <cstring>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "platform/sysinfo.h"
#include "shell/overlay.h"

namespace {

constexpr float kOverflowSeconds = 0.25f;

bool QueueOn() {
    return g_sysInfo.commandQueueOn == 1;
}

}  // namespace

int QNetMan::QueueCommand(const QOrderMsg* message, DWORD) {
    if (!QueueOn() || !message) return 0;
    const DWORD size = message->Size();
    if (size < kOrderHeaderSize || size > sizeof message->bytes) return 0;
    if (fill + size >= kOrderQueueSize) {
        Trace("QNetMan::QueueCommand refused %u bytes at %u", size, fill);
        char text[64];
        std::snprintf(text, sizeof text, "bufpos=%d - OVERFLOW!!!", static_cast<int>(fill));
        ShowMessageMiddle(text, kOverflowSeconds);
        return 0;
    }
    std::memcpy(queue + fill, message->bytes, size);
    fill += size;
    return 1;
}

void QNetMan::Update() {
    Trace("QNetMan::Update()");
    if (QueueOn()) ExecuteCommands();
}
