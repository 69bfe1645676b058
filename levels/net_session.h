// QNetMan (the global netMan): the order queue and, behind it, the network session layer.
//
// This form keeps the queue of 4096 bytes with its switch; its Update hands the queued orders to
// a recorder that tests install. The executor and the session layer join it later here.
#pragma once

#include "host/api.h"

struct QOrderMsg;

constexpr DWORD kOrderQueueSize = 4096;

class QNetMan {
public:
    // Clears the order queue; `initResult` (1).
    int Init();
    void Release();
    // Called before every frame; the game's orders always run locally, so there is nothing to poll.
    void Poll();
    // Appends the message (its first u16 is its size): 1, or 0 when the queue is switched off or
    // the message would reach the end of the queue (then "bufpos=%d - OVERFLOW!!!" shows on the
    // middle status line for 0.25 s). A message shorter than its header is refused.
    int QueueCommand(const QOrderMsg* message, DWORD unused);
    // Runs the queued orders while the queue is switched on, and empties it.
    void Update();

    BYTE queue[kOrderQueueSize] = {};
    DWORD fill = 0;  // bytes of the queue in use
    // Given each queued message in order by Update (tests install it; null: the orders are dropped).
    void (*recorder)(const BYTE* message, DWORD size) = nullptr;
    int initResult = 1;  // what Init answers (tests set it)
};

extern QNetMan netMan;
