// The five players of a game: each one's resource amounts, in the fixed order of every cost
// vector: FOOD, BIO, METAL, MAJIK, LUMBER.
#pragma once

#include "objects/resource.h"

constexpr int kPlayerCount = 5;
constexpr int kResourceCount = 5;

class QPlayer : public QResource {
public:
    LONG resAmount[kResourceCount] = {};
};

extern QPlayer g_players[kPlayerCount];
