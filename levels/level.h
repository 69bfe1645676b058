// QLevel: the level resource (archive kind 16), and the level object of the running game.
//
// This form has nothing of its own yet; its record joins it later in these files.
#pragma once

#include "objects/resource.h"

class QLevel : public QResource {
public:
    static constexpr DWORD kKind = KIND_LEVEL;
};

extern QLevel g_level;
// Points at g_level once game initialisation has run.
extern QLevel* g_pLevel;
