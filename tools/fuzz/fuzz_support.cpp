#include "tools/fuzz/fuzz_support.h"

#include <new>

#include "objects/archive.h"
#include "objects/kinds.h"
#include "objects/menu_def.h"
#include "shell/log.h"
#include "tests/objects/test_kind.h"
#include "ui/button_def.h"

// The game's log and error box: the readers' messages are not wanted while fuzzing.
void Log(const char*) {}
void ErrorBox(const char*) {}

// The tests' own kind with its references and lists, the QMenu part and buttons, and a second
// kind for references of the wrong kind.
void RegisterGameKinds() {
    RegisterTestKind();
    RegisterKdfKind(KIND_BITMAP, []() -> QResource* { return new (std::nothrow) TestDef; });
    RegisterKdfKind(KIND_EXPLOSION, []() -> QResource* { return new (std::nothrow) QMenu; });
    RegisterKdfKind(KIND_BUTTON, []() -> QResource* { return new (std::nothrow) QButtonDef; });
}

std::string PackInput(const std::string& index, const std::string& data) {
    std::string out;
    out += static_cast<char>(index.size() & 0xFF);
    out += static_cast<char>((index.size() >> 8) & 0xFF);
    return out + index + data;
}

bool UnpackInput(const uint8_t* bytes, size_t size, std::string* index, std::string* data) {
    if (size < 2) return false;
    size_t n = bytes[0] | (static_cast<size_t>(bytes[1]) << 8);
    if (n > size - 2) n = size - 2;
    index->assign(reinterpret_cast<const char*>(bytes) + 2, n);
    data->assign(reinterpret_cast<const char*>(bytes) + 2 + n, size - 2 - n);
    return true;
}
