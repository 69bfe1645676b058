// QGameInfo: the game information of the archive (kind 17), the one record "GAME_INFO" that
// gathers the interface pictures, the cursor, the sounds and the resource names that the frame
// and the command panel need. Game initialisation keeps it in g_pGameInfo for the whole game;
// the archive releases it.
//
// Record, after the name and the second string (u32 ids of archive records, 0 for none):
//   u32 flags; u32 count n and n ids (the id list); text\0;
//   id of the title picture (required); id of the required resource (required);
//   four sound ids; id of the panel bitmap (required);
//   five ids of the resource bar bitmaps and the id of the extra bitmap;
//   id of the cursor (required); 18 ids of the indexed buttons; 10 ids of the panel's resources;
//   the five resource names\0 (FOOD, BIO, METAL, MAJIK, LUMBER).
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QBitmap;
class QButtonDef;
class QCursor;
class QSound;

constexpr int kGameInfoResources = 5;
constexpr int kGameInfoSounds = 4;
constexpr int kGameInfoButtons = 18;
constexpr int kGameInfoPanelRes = 10;

class QGameInfo : public QResource {
public:
    static constexpr DWORD kKind = KIND_GAMEINFO;

    // Frees the text, the five names and the id list, clears every field, then the base
    // Release (the resources themselves stay with the archive).
    void Release() override;
    // The base Init, then every field cleared; 1, or 0 when the base fails.
    int Init() override;
    ~QGameInfo() override;
    // Reads the record and loads what it names; 1, or 0 on a short record, an id-list count
    // that is negative or larger than the record can hold, or a required resource (title
    // picture, required resource, panel bitmap, cursor) that does not load.
    int Load(KdfRecord& rec) override;

    DWORD giFlags = 0;
    char* giText = nullptr;                         // owned
    char* resNames[kGameInfoResources] = {};        // owned; the display names in resource order
    QBitmap* resBarBmp[kGameInfoResources] = {};    // the resource icons across the top
    QResource* extraBmp = nullptr;
    QBitmap* panelBmp = nullptr;                    // the command panel's main bitmap
    QBitmap* loadingBmp = nullptr;                  // the picture behind the loading lines
    QCursor* cursorRes = nullptr;                   // the cursor the frame draws
    QButtonDef* buttonImages[kGameInfoButtons] = {};  // each with its index as command number
    // The command panel's further resources in record order; the slider knob third, the pause
    // picture fourth.
    QResource* panelRes[kGameInfoPanelRes] = {};
    QResource* requiredRes = nullptr;
    QSound* sounds[kGameInfoSounds] = {};  // loaded only with sound
    DWORD* idList = nullptr;               // owned
    LONG nIdList = 0;

private:
    void Clear();
    void FreeOwned();
    int ReadNames(KdfRecord& rec);
};
