// QNetMan (the global netMan): the order queue and, behind it, the network session layer.
//
// The queue holds whole order messages back to back; once per frame, after the object pools'
// updates, Update carries them out in order by the methods of the units and buildings they name
// and empties it. The two send buffers belong to the session layer, which nothing in the running
// game opens.
#pragma once

#include "host/api.h"

struct QOrderMsg;

constexpr DWORD kOrderQueueSize = 4096;
constexpr DWORD kSendBufferSize = 65536;

class QNetMan {
public:
    // Clears the order queue and its read cursor and resets both send buffers; `initResult` (1).
    int Init();
    void Release();
    // Called before every frame; the game's orders always run locally, so there is nothing to poll.
    void Poll();
    // Appends the message (its first u16 is its size): 1, or 0 when the queue is switched off or
    // the message would reach the end of the queue (then "bufpos=%d - OVERFLOW!!!" shows on the
    // middle status line for 0.25 s). A message shorter than its header is refused.
    int QueueCommand(const QOrderMsg* message, DWORD unused);
    // Runs the queued orders while the queue is switched on.
    void Update();
    // Carries out every queued message in order, those appended meanwhile too, and empties the
    // queue (levels/order_exec.cpp).
    void ExecuteCommands();

    BYTE sendA[kSendBufferSize] = {};  // the session layer's buffer 'A'
    BYTE sendB[kSendBufferSize] = {};  // and 'B'
    BYTE queue[kOrderQueueSize] = {};
    BYTE* writeA = sendA;  // the write positions in the send buffers
    BYTE* writeB = sendB;
    DWORD fill = 0;    // bytes of the queue in use
    DWORD cursor = 0;  // where the message being carried out begins
    // Given each queued message just before it is carried out (tests install it; the game never
    // does).
    void (*recorder)(const BYTE* message, DWORD size) = nullptr;
    int initResult = 1;  // what Init answers (tests set it)
};

extern QNetMan netMan;
