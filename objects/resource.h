// QResource: the root of every definition of the game archive and of every manager. The archive
// creates a definition on its first request, sets its kind code, id and archive, and lets it
// read its record with Load; definitions refer to one another by resource id and resolve those
// references during their own Load through LoadById.
#pragma once

#include "host/api.h"

class QKdfArchive;
struct KdfRecord;

// Kind codes: the first field of every archive record, shared with the object pools.
constexpr DWORD KIND_BITMAP = 1;
constexpr DWORD KIND_SOUND = 2;
constexpr DWORD KIND_CURSOR = 4;
constexpr DWORD KIND_DA = 5;
constexpr DWORD KIND_EXPLOSION = 6;
constexpr DWORD KIND_PROJECTILE = 7;
constexpr DWORD KIND_WEAPON = 8;
constexpr DWORD KIND_SPELL = 9;
constexpr DWORD KIND_TI = 10;
constexpr DWORD KIND_UNIT = 12;
constexpr DWORD KIND_BUILDING = 13;
constexpr DWORD KIND_STATIC = 14;
constexpr DWORD KIND_TERRAIN = 15;
constexpr DWORD KIND_LEVEL = 16;
constexpr DWORD KIND_GAMEINFO = 17;
constexpr DWORD KIND_BUTTON = 18;
constexpr DWORD KIND_EMITTER = 30;  // only in object handles; no archive record has it
// The highest kind code an archive record can have.
constexpr DWORD KIND_LAST_ARCHIVE = 18;

// The buffer that every definition reads its name and second string into.
constexpr DWORD kResourceStringSize = 2048;

class QResource {
public:
    QResource() = default;
    QResource(const QResource&) = delete;
    QResource& operator=(const QResource&) = delete;

    // Frees the name and the second string and clears both.
    virtual void Release();
    // Clears the name and the second string (without freeing them); 1.
    virtual int Init();
    virtual ~QResource();
    // Reads the name and the second string of the record; 1, or 0 at the first failed read.
    virtual int Load(KdfRecord& rec);

    // The definition of another id, requested through the record's archive in load mode; null
    // for id 0 and when it cannot be loaded. The kind form also answers null when the id's
    // record is of another kind, so a reference is never used as the wrong kind of object.
    static QResource* LoadById(KdfRecord& rec, LONG id);
    static QResource* LoadById(KdfRecord& rec, LONG id, DWORD kind);
    // The kind form for a class that names its kind code as T::kKind.
    template <typename T>
    static T* LoadRefById(KdfRecord& rec, LONG id) {
        return dynamic_cast<T*>(LoadById(rec, id, T::kKind));
    }
    // A newly allocated copy of a zero-terminated string (delete[] it); null for null.
    static char* CopyString(const char* text);

    DWORD kind = 0;
    LONG id = 0;
    QKdfArchive* archive = nullptr;
    DWORD useCount = 0;
    char* name = nullptr;
    char* name2 = nullptr;  // the second string of every record
};
