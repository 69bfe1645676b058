// Storage that never moves while it grows, so that other threads may read what is in it: an
// arena handed out piece by piece and given back all at once, and a list appended to by one
// thread and read by others.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace host::raster::detail {

// Room for what queued draws read after they return (vertices, clip codes, indices, their
// processed geometry): blocks that never move, handed out piece by piece and all given back at
// once.
class Arena {
public:
    template <typename T>
    T* Allocate(size_t n) {
        static_assert(alignof(T) <= kAlign && std::is_trivially_copyable_v<T>);
        return static_cast<T*>(Bytes(n * sizeof(T)));
    }
    template <typename T>
    const T* Copy(const T* from, size_t n) {
        T* to = Allocate<T>(n);
        if (n) std::memcpy(to, from, n * sizeof(T));
        return to;
    }
    void Clear();  // the blocks stay for the next use

private:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kBlock = size_t{1} << 22;
    struct Block {
        std::unique_ptr<std::max_align_t[]> bytes;
        size_t size = 0, used = 0;
    };
    void* Bytes(size_t size);

    std::vector<Block> blocks_;
    size_t current_ = 0;
};

// A list appended to by the drawing thread and read by the workers: elements never move, so an
// element may be read once its index has been published (by a release store the reader
// acquires) while the list goes on growing.
template <typename T, size_t kMaxSize, int kBits = 10>
class AppendList {
public:
    static constexpr int kChunkBits = kBits;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    void Push(const T& v) {
        Next() = v;
        Commit();
    }
    // The element after the last, to be written in place and taken by Commit.
    T& Next() {
        if (tail_ == chunkEnd_) NextChunk();
        return *tail_;
    }
    void Commit() {
        ++tail_;
        ++size_;
    }
    const T& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    T& operator[](size_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
    size_t Size() const { return size_; }
    void Clear() {  // the chunks stay for the next run
        size_ = 0;
        tail_ = chunkEnd_ = nullptr;
    }

private:
    void NextChunk() {
        std::unique_ptr<T[]>& chunk = chunks_[size_ >> kChunkBits];
        if (!chunk) chunk = std::make_unique<T[]>(kChunk);
        tail_ = chunk.get();
        chunkEnd_ = tail_ + kChunk;
    }

    std::unique_ptr<T[]> chunks_[kMaxSize / kChunk + 1];
    size_t size_ = 0;
    T* tail_ = nullptr;  // where the next element goes, within its chunk
    T* chunkEnd_ = nullptr;
};

}  // namespace host::raster::detail
