#include "tests/tools/skirmish_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/files.h"
#include "levels/grid_man.h"

namespace skirmish {

namespace {

// The block's layout: four grids of 256 cells of ten i32 (local units, other units, local
// buildings, other buildings) from offset 0, and the four totals at 48136.
constexpr size_t kCells = 256;
constexpr size_t kCellValues = 10;
constexpr size_t kGridBytes = kCells * kCellValues * 4;
constexpr size_t kTotalsAt = 48136;

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

// The grids' block as Save writes it, through a file of this process's own.
bool GridBlock(std::vector<unsigned char>* bytes) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("skirmish-grid-" + std::to_string(::getpid()) + ".bin")).string();
    host::FILE* f = host::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int ok = gridMan.Save(f);
    if (host::fclose(f) != 0 || !ok) return false;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    bytes->assign(kGridBlockSize, 0);
    const size_t n = std::fread(bytes->data(), 1, bytes->size(), in);
    std::fclose(in);
    std::remove(path.c_str());
    return n == bytes->size();
}

}  // namespace

bool GridTotalsAgree(std::string* why) {
    std::vector<unsigned char> b;
    if (!GridBlock(&b)) {
        *why = "the strength grids' block cannot be written";
        return false;
    }
    static const char* const kNames[] = {"local unit power", "other unit power", "local building importance",
                                         "other building importance"};
    const size_t value[] = {GRID_POWER, GRID_POWER, GRID_IMPORTANCE, GRID_IMPORTANCE};
    for (size_t g = 0; g < 4; ++g) {
        uint32_t sum = 0;  // the totals wrap as 32-bit sums
        for (size_t c = 0; c < kCells; ++c) sum += U32(b, g * kGridBytes + (c * kCellValues + value[g]) * 4);
        const uint32_t total = U32(b, kTotalsAt + g * 4);
        if (sum != total) {
            *why = std::string("the grids' ") + kNames[g] + " total is " + std::to_string(total) +
                   ", its cells sum to " + std::to_string(sum);
            return false;
        }
    }
    return true;
}

}  // namespace skirmish
