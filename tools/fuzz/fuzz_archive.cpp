// The fuzzing target of the archive: every input is an index file and a data file, opened and
// read through every query and request the game makes of an archive, with the model types of
// static records and their object files, DA effects, sounds (played once loaded), the interface
// resources and the game information, whose bitmaps and cursors are then drawn, and unit and
// building types with their docks and their clone and build lists.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "objects/archive.h"
#include "platform/sound.h"
#include "tools/fuzz/fuzz_support.h"
#include "tools/writers/file_out.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"

namespace {

std::string g_base;

void RemoveFiles() {
    const std::string dir = g_base.substr(0, g_base.rfind('/'));
    ::unlink((g_base + ".DIX").c_str());
    ::unlink((g_base + ".KDF").c_str());
    ::unlink((dir + "/MapDef.txt").c_str());
    ::unlink((dir + "/MRXLOG.TXT").c_str());
    ::rmdir(g_base.substr(0, g_base.rfind('/')).c_str());
}

// Draws every bitmap and cursor that loaded, whole and clipped, partly outside the clip, and
// plays every sound.
void Draw(QKdfArchive& a) {
    IDirectDrawSurface4* dest = FuzzDestination();
    const RECT clip{4, 4, 60, 60};
    for (int i = 0; i < a.EntryCount(); ++i) {
        const LONG id = a.Entry(i).id;
        if (id <= 0 || id >= kKdfMaxEntries || !a.Slot(id).object || a.Slot(id).failed) continue;
        if (auto* b = dynamic_cast<QBitmap*>(a.Slot(id).object)) {
            b->BltFast(2, 10, dest, 0);
            b->BltFastClipped(50, -20, dest, clip, b->hotX, b->hotY, 0);
        } else if (auto* c = dynamic_cast<QCursor*>(a.Slot(id).object)) {
            for (int k = 0; k < 3; ++k)
                c->Advance();
            c->Draw(0, 0, dest, clip);
        } else if (auto* s = dynamic_cast<QSound*>(a.Slot(id).object)) {
            s->Play(-600, 300);
        }
    }
}

void Exercise(QKdfArchive& a) {
    const int n = a.EntryCount();
    char name[64];
    for (int i = 0; i < n; ++i) {
        a.KindOfEntry(i);
        a.NameOfId(a.Entry(i).id, name, sizeof name);
    }
    for (DWORD kind = 0; kind <= 19; ++kind) {
        char* names[kKdfMaxEntries];
        LONG ids[kKdfMaxEntries], count = 0;
        a.ListOfType(kind, names, ids, &count);
        for (LONG i = 0; i < count; ++i)
            delete[] names[i];
        if (count > 0) a.FindId(names[0] ? "x" : "", kind);
        a.CountOfType(kind);
        LONG id;
        if (a.FirstOfType(kind, name, sizeof name, &id)) a.FindId(name, kind);
    }
    for (int i = 0; i < n; ++i)
        a.LoadObject(a.Entry(i).id, i % 5 == 4 ? 0 : 1);
    if (n > 0) {
        a.Release(a.Entry(0).id);
        a.LoadObject(a.Entry(0).id, 1);
        a.LoadRecord(a.Entry(n - 1).id, 1, KIND_DA);
    }
    Draw(a);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string dir = MakeTempFolder("murrox-fuzz");
    if (dir.empty()) std::abort();
    g_base = dir + "/f";
    // Every terrain load writes "MapDef.txt" into the working folder, so the fuzzing process
    // works in its folder. The process that only starts the jobs of -jobs stays where it was
    // started: the jobs' logs (fuzz-N.log) are written there and are kept.
    if (!StartsJobsOnly(*argc, *argv) && ::chdir(dir.c_str()) != 0) std::abort();
    std::atexit(RemoveFiles);
    StartTextureDevice();
    StartSoundDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string index, data;
    if (!UnpackInput(bytes, size, &index, &data)) return 0;
    if (!WriteFileReplacing(g_base + ".DIX", index) || !WriteFileReplacing(g_base + ".KDF", data))
        std::abort();
    static auto* archive = new QKdfArchive;
    if (archive->Open(g_base.c_str())) Exercise(*archive);
    archive->Reset();
    ResetTextures();
    return 0;
}
