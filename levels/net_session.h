// The network session layer behind the order queue.
#pragma once

class QNetMan {
public:
    // Called before every frame; the game's orders always run locally, so there is nothing to poll.
    void Poll();
};

extern QNetMan netMan;
