// QLevel: the level resource (archive kind 16), and the level object of the running game.
//
// Archive record after the name and the second string (little-endian): u32 number; a text and
// its terminator; u32 terrain id; seven u32 and a text, which are read and not kept. The running
// game holds one level, g_level, whose side rules the level file reads; nothing in it loads a
// level resource from the archive.
#pragma once

#include "objects/resource.h"
#include "units/side_rules.h"

class QTerrain;

// 1 when the value is among the first `count` entries of the list; 0 at once for a count below
// 1, without reading the list. The searches of the side rules' lists.
template <typename T>
int ListHolds(const T* list, LONG count, const T& value) {
    for (LONG i = 0; i < count; ++i)
        if (list[i] == value) return 1;
    return 0;
}

class QLevel : public QResource {
public:
    static constexpr DWORD kKind = KIND_LEVEL;

    // Frees both texts, clears them and the terrain and releases both rules records. A level
    // that is the current one gives that place back to g_level, and the rules pointers that name
    // its records are cleared.
    void Release() override;
    // The resource's initialisation, both texts and the terrain cleared, both rules records
    // initialised; 1, or 0 when a record fails.
    int Init() override;
    ~QLevel() override;
    // Reads the record: the number, the text and the terrain, which is loaded and becomes the
    // game's terrain. Logs "loading level...", "loading terrain..." and "loading terrain...OK".
    // With a current catalogue level that names a level resource, that name is kept, the
    // catalogue record takes this level's id and this level becomes the current one, with the
    // rules pointers at its records. 1, or 0 when a field cannot be read or the terrain loaded.
    int Load(KdfRecord& rec) override;

    // The two records of the level file, the human side's first: each loaded with the player
    // whose bits a release clears set to the local player, then to player 1. 1, or 0 at the
    // first failure.
    // `secondAt`, when given, receives the file position where the computer side's record begins.
    int SaveSides(host::FILE* f, long* secondAt = nullptr);
    int LoadSides(host::FILE* f, long* secondAt = nullptr);
    // Releases both records with the same players as LoadSides: the game's shutdown does so
    // while the types they list still exist.
    void ReleaseSides();

    // Reads a text file of side rules: "BASE_0" to "BASE_3" x y z, "PLAYER_OBJECTS" HUMAN or
    // COMPUTER (the record the following lines fill), "ALLOW" PROJ|SPELL|TI|UNIT|BUILDING name,
    // "GIVE" PROJ_PROD n, "GIVE" RES a b c d e, "GIVE" SLAVES n and "GIVE" PROJ|SPELL|TI name
    // (names with underscores for blanks, words in any letter case). Other lines are ignored and
    // logged. 1, also for an empty file; 0 when the file cannot be opened.
    int ParseText(const char* fileName);

    // The searches of the lists of each kind.
    static int HasProjectileId(Q3DObject* const* list, LONG count, const Q3DObject* value);
    static int HasSpellId(Q3DObject* const* list, LONG count, const Q3DObject* value);
    static int HasTIId(Q3DObject* const* list, LONG count, const Q3DObject* value);
    static int HasUnitId(Q3DObject* const* list, LONG count, const Q3DObject* value);
    static int HasBuildingId(Q3DObject* const* list, LONG count, const Q3DObject* value);

    QSideRules humanRules;     // side 1
    QSideRules computerRules;  // side 2 (and any other side)
    DWORD number = 0;          // read from the record; nothing reads it
    char* recordText = nullptr;     // the record's text (owned)
    char* catalogueText = nullptr;  // the level resource name of the catalogue record (owned)
    QTerrain* terrain = nullptr;    // the level's terrain (the archive's)

private:
    // Gives up the current-level place and the rules pointers when they are this level's.
    void LeaveCurrent();
};

extern QLevel g_level;
// Points at g_level once game initialisation has run.
extern QLevel* g_pLevel;
// The rules records of the level that QLevel::Load made current, else null.
extern QSideRules* g_pLevelHumanRules;
extern QSideRules* g_pLevelComputerRules;
// The player whose bits QSideRules::Release clears (0 at start).
extern DWORD g_rulesReleasePlayer;
