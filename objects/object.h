// QObject: the root of every object in the world, made in a pool and bound to its definition;
// QMenuObj: the instance base of every object whose definition is a QMenu, with the instance
// flags copied from the definition at binding.
//
// Raw record in the level and save file: name (33 bytes), u16 pool index, u32 in-use flag, and
// for a QMenuObj the u32 instance flags (43 bytes), before the derived classes' fields.
#pragma once

#include "host/api.h"
#include "objects/menu_def.h"
#include "objects/resource.h"

class QSaveFile;

constexpr int kObjectNameSize = 33;  // 32 characters and the terminator
constexpr int kObjectRawSize = 39;
constexpr int kMenuObjRawSize = 43;

// Instance flags that run-time use adds to the copy of the definition's flags.
constexpr DWORD OBJ_OCCUPANCY_MARKED = 0x20000;  // the object's square is marked on the terrain
constexpr DWORD OBJ_FLAT_STATIC = 0x100000;      // a static placed flat: no footprint
constexpr DWORD OBJ_NOT_TARGET = MENU_NOT_TARGET;
constexpr DWORD OBJ_MOVE_GIVEN_UP = 0x40000000;  // unit movement gave up: no target search
constexpr DWORD OBJ_NAME_LISTED = 0x80000000u;  // the overlay lists its name under the cursor

class QObject {
public:
    QObject() = default;
    QObject(const QObject&) = delete;
    QObject& operator=(const QObject&) = delete;

    virtual ~QObject() = default;
    // Stores the definition and copies its name, cut to 32 characters; 1.
    virtual int Create(QResource* def);
    // A section with the field "name"; the container's code.
    virtual int SaveFields(QSaveFile* save);
    // The raw record: name, pool index and in-use flag; 1, or 0 when a write fails.
    // Fault point "QObject::SaveRaw": the record answers 0 without writing.
    virtual int SaveRaw(host::FILE* f);
    virtual int LoadFields(QSaveFile* save);
    // Reads the raw record back; an object already in use keeps its pool index and in-use flag
    // (the level loader has given it its slot). 1, or 0 when a read fails.
    virtual int LoadRaw(host::FILE* f);
    // The object leaves the world (killed or not); the derived classes free their pool slot.
    virtual void Release(int killed);

    QResource* definition = nullptr;
    WORD poolIndex = 0;
    DWORD inUse = 0;
    char name[kObjectNameSize] = {};
};

class QMenuObj : public QObject {
public:
    int SaveFields(QSaveFile* save) override;
    int SaveRaw(host::FILE* f) override;
    int LoadFields(QSaveFile* save) override;
    int LoadRaw(host::FILE* f) override;
    // Creates the object from the definition and copies the definition's flags; 1, else the
    // result of Create.
    virtual int Bind(QMenu* def);

    QMenu* menu = nullptr;
    DWORD instFlags = 0;
};
