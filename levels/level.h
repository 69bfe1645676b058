// QLevel: the level resource (archive kind 16), and the level object of the running game.
//
// This form holds the two side-rules records, the human side's first; the rest of the record
// joins it later in these files.
#pragma once

#include "objects/resource.h"
#include "units/side_rules.h"

class QLevel : public QResource {
public:
    static constexpr DWORD kKind = KIND_LEVEL;

    // The two records of the level file, the human side's first: each loaded with the player
    // whose bits a release clears set to the local player, then to player 1. 1, or 0 at the
    // first failure.
    int SaveSides(host::FILE* f);
    int LoadSides(host::FILE* f);
    // Releases both records with the same players as LoadSides: the game's shutdown does so
    // while the types they list still exist.
    void ReleaseSides();

    QSideRules humanRules;     // side 1
    QSideRules computerRules;  // side 2 (and any other side)
};

extern QLevel g_level;
// Points at g_level once game initialisation has run.
extern QLevel* g_pLevel;
// The player whose bits QSideRules::Release clears (0 at start).
extern DWORD g_rulesReleasePlayer;
