// The network session layer behind the order queue.
//
// This form keeps the queue's switch only; the queue and its executor join it later here.
#pragma once

#include "host/api.h"

class QNetMan {
public:
    // Clears the order queue's state; `initResult` (1).
    int Init();
    void Release();
    // Called before every frame; the game's orders always run locally, so there is nothing to poll.
    void Poll();
    // Runs the queued orders.
    void Update();

    int initResult = 1;  // what Init answers (tests set it)
};

extern QNetMan netMan;
