#pragma once
// A value per id, computed 256 at a time on first use and kept. Shaping
// asks the same few thousand characters and glyphs over and over; the
// face answers each from its tables only once. Safe to read from several
// threads: a block two threads compute at once comes out the same, and
// one copy is dropped.
#include <atomic>
#include <cstddef>
#include <memory>

namespace tavrinel_shape {

template <typename T>
class LazyTable {
  public:
    static constexpr std::size_t BLOCK = 256;

    explicit LazyTable(std::size_t limit)
        : limit_(limit), count_((limit + BLOCK - 1) / BLOCK), blocks_(new std::atomic<T*>[count_]) {
        for (std::size_t i = 0; i < count_; ++i) blocks_[i].store(nullptr, std::memory_order_relaxed);
    }
    ~LazyTable() {
        for (std::size_t i = 0; i < count_; ++i) delete[] blocks_[i].load(std::memory_order_relaxed);
    }
    LazyTable(const LazyTable&) = delete;
    LazyTable& operator=(const LazyTable&) = delete;

    std::size_t limit() const { return limit_; }

    // id must be below the limit; fill(id) computes one value.
    template <typename Fill>
    T get(std::size_t id, const Fill& fill) const {
        std::atomic<T*>& slot = blocks_[id / BLOCK];
        T* block = slot.load(std::memory_order_acquire);
        if (!block) block = build(slot, id / BLOCK * BLOCK, fill);
        return block[id % BLOCK];
    }

  private:
    template <typename Fill>
    T* build(std::atomic<T*>& slot, std::size_t first, const Fill& fill) const {
        std::unique_ptr<T[]> block(new T[BLOCK]);
        for (std::size_t i = 0; i < BLOCK; ++i) block[i] = first + i < limit_ ? fill(first + i) : T{};
        T* expected = nullptr;
        if (slot.compare_exchange_strong(expected, block.get(), std::memory_order_acq_rel)) return block.release();
        return expected;
    }

    std::size_t limit_, count_;
    std::unique_ptr<std::atomic<T*>[]> blocks_;
};

}  // namespace tavrinel_shape
