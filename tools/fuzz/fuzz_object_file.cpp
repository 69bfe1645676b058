// The fuzzing target of the object-file reader: every input is an object file, read into a root
// frame with the texture manager as the game has it, then unloaded.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "objects/frame.h"
#include "objects/mapped_file.h"
#include "tools/fuzz/fuzz_support.h"
#include "tools/writers/file_out.h"

namespace {

std::string g_path;

void RemoveFile() {
    ::unlink(g_path.c_str());
    ::rmdir(g_path.substr(0, g_path.rfind('/')).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string dir = MakeTempFolder("murrox-fuzz");
    if (dir.empty()) std::abort();
    g_path = dir + "/model.ox";
    std::atexit(RemoveFile);
    StartTextureDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;  // an empty file cannot be mapped
    if (!WriteFileReplacing(g_path, std::string(reinterpret_cast<const char*>(bytes), size))) std::abort();
    QFile file;
    if (file.OpenMapped(g_path.c_str()) != 0) return 0;
    QFrame root;
    root.Init();
    root.LoadOX(&file);
    // A second model sharing the first one's textures by path.
    file.Seek(0, 0);
    QFrame second;
    second.Init();
    second.LoadOX(&file);
    second.Unload();
    root.Unload();
    ResetTextures();
    return 0;
}
