/*
 * Keeps a growing table of textures, looked up by name without regard to case. Add copies the name
 * but takes over the caller's interface references, and Find hands out a plain copy without adding
 * any. Release gives back interfaces and names and leaves an empty table that can be filled again.
 */
#include "platform/texture_man.h"

#include <new>

#include "shell/log.h"

QTextureMan textureMan;

namespace {

constexpr LONG kGrowBy = 10;

}  // namespace

int QTextureMan::Init() {
    table = nullptr;
    count = 0;
    capacity = 0;
    return 1;
}

void QTextureMan::Release() {
    Log("Release QTextureMan");
    for (LONG i = 0; i < count; ++i) {
        QTexEntry& e = table[i];
        if (e.texture) e.texture->Release();
        if (e.surface) e.surface->Release();
        delete[] e.name;
    }
    delete[] table;
    table = nullptr;
    count = 0;
    capacity = 0;
}

QTextureMan::~QTextureMan() {
    // Release has normally emptied the table; its memory still goes (the device objects are left
    // alone, as the host may be gone by now).
    for (LONG i = 0; i < count; ++i)
        delete[] table[i].name;
    delete[] table;
}

int QTextureMan::Find(const char* name, QTexEntry* out) const {
    if (!name) return 0;
    for (LONG i = 0; i < count; ++i)
        if (table[i].name && stricmp(table[i].name, name) == 0) {
            if (out) *out = table[i];
            return 1;
        }
    return 0;
}

// Returns 0 when memory runs out, with the table unchanged and the references still the caller's.
// Duplicate names are accepted, and Find then returns the earliest.
int QTextureMan::Add(const QTexEntry& entry) {
    char* name = nullptr;
    if (entry.name) {
        name = CopyString(entry.name);
        if (!name) return 0;
    }
    if (count >= capacity) {
        auto* grown = new (std::nothrow) QTexEntry[capacity + kGrowBy];
        if (!grown) {
            delete[] name;
            return 0;
        }
        for (LONG i = 0; i < count; ++i)
            grown[i] = table[i];
        delete[] table;
        table = grown;
        capacity += kGrowBy;
    }
    table[count] = entry;
    // The assignment above copied the caller's name pointer, which the table must not delete.
    table[count].name = name;
    ++count;
    return 1;
}
