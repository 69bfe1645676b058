#include "tools/mrxdata/level_compare.h"

#include <algorithm>
#include <cstring>

#include "objects/le_fields.h"

namespace {

// Where a game object's record places the fields that the load sets on purpose: the object's
// name, pool index, in-use word and instance flags come first (43 bytes), then oFlags.
constexpr size_t kOFlagsAt = 43;
constexpr DWORD kSelectionBits = 0x80000 | 0x100000;
constexpr size_t kAnimDoneAt = 165;
constexpr size_t kActionAt = 226;
constexpr size_t kAnimWordAt = 228;
constexpr size_t kAnimTimeAt = 232;
// A docked object (its dock index not -1) is docked again, set in view and updated before its
// position is set: its world matrix's translation becomes its position, and its player becomes
// its carrier's (an item made into a dock while its carrier's player was still unset, or a round
// loaded into a weapon before the weapon took its owner's, keeps another until then).
constexpr size_t kPlayerAt = 47;
constexpr size_t kTranslationAt = 145;
constexpr size_t kDockAt = 328;
// A carried object that is not docked (a clone in progress inside its building, a site its
// worker has yet to place) is updated once as its owner takes it back: its position settles and
// its translation and centre follow; it takes its place only when its carrier sets it down.
constexpr size_t kPositionAt = 49;
constexpr size_t kCentreAt = 248;
constexpr size_t kOwnerAt = 320;
constexpr DWORD kInView = 0x10000000;
constexpr size_t kEntryHead = 6;  // u16 pool index, u32 definition id
// A building's record: after the owned object's 448 bytes, the passenger count at 400 and the
// passengers' handles, then the force-field link's handle.
constexpr size_t kPassengersAt = 448 + 400;
constexpr size_t kHandleSize = 8;
constexpr size_t kCityHead = 152;

DWORD U32(const std::string& b, size_t at) {
    return GetU32(reinterpret_cast<const BYTE*>(b.data() + at));
}

// A game object's record with the fields the load restarts made 0.
std::string WithoutRestarts(std::string r) {
    if (r.size() < kDockAt + 4) return r;
    const bool docked = U32(r, kDockAt) != 0xFFFFFFFFu;
    const bool carried = !docked && GetU16(reinterpret_cast<const BYTE*>(r.data() + kOwnerAt)) != 0xFFFF;
    PutU32(reinterpret_cast<BYTE*>(r.data() + kOFlagsAt), U32(r, kOFlagsAt) & ~(kSelectionBits | (docked ? kInView : 0)));
    if (docked) r[kPlayerAt] = 0;
    if (docked || carried) std::memset(r.data() + kTranslationAt, 0, 12);
    if (carried) {
        std::memset(r.data() + kPositionAt, 0, 12);
        std::memset(r.data() + kCentreAt, 0, 12);
    }
    for (const auto& [at, n] : {std::pair{kAnimDoneAt, 4u}, std::pair{kActionAt, 1u}, std::pair{kAnimWordAt, 4u},
                                std::pair{kAnimTimeAt, 4u}})
        std::memset(r.data() + at, 0, n);
    return r;
}

// The entries of an object list, each as its bytes.
std::vector<std::string> Entries(const std::string& file, const QLevelBlocks& blocks, int list, long end) {
    std::vector<std::string> out;
    const std::vector<long>& at = blocks.entries[list];
    for (size_t i = 0; i < at.size(); ++i) {
        const long to = i + 1 < at.size() ? at[i + 1] : end;
        if (at[i] < 0 || to < at[i] || static_cast<size_t>(to) > file.size()) return {};
        out.push_back(file.substr(static_cast<size_t>(at[i]), static_cast<size_t>(to - at[i])));
    }
    return out;
}

// A building's record with its link handle as the second record's when that one holds none: a
// loaded building has no link (the force fields' emitters are not in the file).
std::string WithLinkOf(std::string ra, const std::string& rb) {
    if (ra.size() != rb.size() || ra.size() < kPassengersAt + 4) return ra;
    const DWORD n = U32(ra, kPassengersAt);
    if (n != U32(rb, kPassengersAt) || n > (ra.size() - kPassengersAt - 4) / kHandleSize) return ra;
    const size_t link = kPassengersAt + 4 + kHandleSize * n;
    if (link + kHandleSize > ra.size()) return ra;
    const std::string none = "\xff\xff" + std::string(6, '\0');
    if (rb.compare(link, kHandleSize, none) == 0) ra.replace(link, kHandleSize, none);
    return ra;
}

bool ListResets(const std::string& a, const QLevelBlocks& ta, long aEnd, const std::string& b, const QLevelBlocks& tb,
                long bEnd, int list) {
    const std::vector<std::string> ea = Entries(a, ta, list, aEnd), eb = Entries(b, tb, list, bEnd);
    if (ea.size() != eb.size() || ea.size() != ta.entries[list].size()) return false;
    // The DA objects carry no game object's part.
    const bool gameObjects = std::strcmp(kObjectListNames[list], "das") != 0;
    const bool buildings = std::strcmp(kObjectListNames[list], "buildings") == 0;
    for (size_t i = 0; i < ea.size(); ++i) {
        if (ea[i].size() != eb[i].size() || ea[i].compare(0, kEntryHead, eb[i], 0, kEntryHead) != 0) return false;
        const std::string rb = eb[i].substr(kEntryHead);
        const std::string ra = buildings ? WithLinkOf(ea[i].substr(kEntryHead), rb) : ea[i].substr(kEntryHead);
        if (ra != rb && (!gameObjects || WithoutRestarts(ra) != WithoutRestarts(rb))) return false;
    }
    return true;
}

// The cities of a block, each with its members reversed, in reversed order; empty on a bad block.
bool ReversedCities(const std::string& block, std::string* out) {
    if (block.size() < 4) return false;
    const DWORD n = U32(block, 0);
    std::vector<std::string> cities;
    size_t at = 4;
    for (DWORD c = 0; c < n; ++c) {
        if (at + kCityHead > block.size()) return false;
        const DWORD members = U32(block, at);
        if (members > (block.size() - at - kCityHead) / 8) return false;
        std::string city = block.substr(at, kCityHead);
        for (DWORD m = members; m-- > 0;)
            city += block.substr(at + kCityHead + 8 * m, 8);
        cities.push_back(city);
        at += kCityHead + 8 * members;
    }
    if (at != block.size()) return false;
    *out = block.substr(0, 4);
    for (auto it = cities.rbegin(); it != cities.rend(); ++it)
        *out += *it;
    return true;
}

// The grids' block is rebuilt by every load, which keeps only its refresh cursor and timer.
constexpr size_t kGridsSize = 49176;
constexpr size_t kGridsCursorAt = 48128;  // the cursor, then the timer

bool GridsRebuilt(const std::string& a, const std::string& b) {
    return a.size() == kGridsSize && b.size() == kGridsSize && a.compare(kGridsCursorAt, 8, b, kGridsCursorAt, 8) == 0;
}

bool IsLevelStart(const std::string& file) {
    return file.size() >= 19 && (U32(file, 15) & 1);
}

long RowEnd(const std::string& file, const QLevelBlocks& blocks, size_t row) {
    return row + 1 < blocks.rows.size() ? blocks.rows[row + 1].offset : static_cast<long>(file.size());
}

}  // namespace

std::string BlockBytes(const std::string& file, const QLevelBlocks& blocks, size_t row) {
    const long from = blocks.rows[row].offset, to = RowEnd(file, blocks, row);
    if (from < 0 || to < from || static_cast<size_t>(to) > file.size()) return {};
    return file.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

const char* BlockResultWord(BlockResult r) {
    return r == BlockResult::kSame ? "same" : r == BlockResult::kReset ? "reset" : "differs";
}

std::vector<BlockVerdict> CompareLevelFiles(const std::string& a, const QLevelBlocks& ta, const std::string& b,
                                            const QLevelBlocks& tb) {
    std::vector<BlockVerdict> out;
    for (size_t row = 0; row < tb.rows.size(); ++row) {
        const std::string& name = tb.rows[row].name;
        BlockVerdict v{name, BlockResult::kDiffers};
        size_t aRow = 0;
        while (aRow < ta.rows.size() && ta.rows[aRow].name != name) ++aRow;
        if (aRow < ta.rows.size()) {
            const std::string ba = BlockBytes(a, ta, aRow), bb = BlockBytes(b, tb, row);
            const auto list = std::find_if(std::begin(kObjectListNames), std::end(kObjectListNames),
                                           [&](const char* l) { return name == l; });
            std::string reversed;
            if (ba == bb) {
                v.result = BlockResult::kSame;
            } else if (name == "vision" && !bb.empty() && std::all_of(bb.begin(), bb.end(), [](char c) { return c == 0; })) {
                v.result = BlockResult::kReset;
            } else if (list != std::end(kObjectListNames) && ba.size() >= 4 && bb.size() >= 4 &&
                       ba.compare(0, 4, bb, 0, 4) == 0 &&
                       ListResets(a, ta, RowEnd(a, ta, aRow), b, tb, RowEnd(b, tb, row),
                                  static_cast<int>(list - std::begin(kObjectListNames)))) {
                v.result = BlockResult::kReset;
            } else if (name == "grids" && GridsRebuilt(ba, bb)) {
                v.result = BlockResult::kReset;
            } else if (name == "cities" && ReversedCities(ba, &reversed) && reversed == bb) {
                v.result = BlockResult::kReset;
            } else if (IsLevelStart(a) && (name == "counters" || name.rfind("players[", 0) == 0)) {
                v.result = BlockResult::kReset;
            }
        }
        out.push_back(v);
    }
    return out;
}
