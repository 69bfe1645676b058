// Spells: the spell type (archive kind 9) and the spell, made in the spell pool of g_procMan.
#pragma once

#include "objects/game_obj.h"
#include "objects/model_type.h"

class QSpellType : public Q3DObject {
public:
    static constexpr DWORD kKind = KIND_SPELL;
};

class QSpell : public QGameObj {
public:
    // Sets the object up from its type; 1, or 0 on failure.
    int InitFromType(QSpellType* def);
    // Returns the slot to the pool.
    void Release(int killed) override;
};
