/*
 * Hands out pieces, rounded up to 16 bytes, from a list of blocks, adding a block when none from
 * the current one onward has room, and rewinds them all in Clear.
 */
#include "host/raster/arena.h"

#include <algorithm>

namespace host::raster::detail {

void* Arena::Bytes(size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    // Room left in a block that is passed over stays unused until Clear.
    while (current_ < blocks_.size() && blocks_[current_].size - blocks_[current_].used < size)
        ++current_;
    if (current_ == blocks_.size()) {
        Block block;
        block.size = std::max(size, kBlock);
        block.bytes = std::make_unique<std::max_align_t[]>(block.size / sizeof(std::max_align_t) + 1);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_[current_];
    void* p = reinterpret_cast<std::byte*>(block.bytes.get()) + block.used;
    block.used += size;
    return p;
}

void Arena::Clear() {
    for (Block& block : blocks_)
        block.used = 0;
    current_ = 0;
}

}  // namespace host::raster::detail
