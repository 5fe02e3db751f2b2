// A short list of the dependency graph (a formula's precedents, a cell's
// dependants). It holds its items in a heap block of its own, or in a slice
// of a slab that a bulk entry fills for many lists at once, so that a
// million lists cost a few allocations. A list that outgrows its slice
// moves to a block of its own; a slab goes with the last list using it; a
// copy always owns its block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace tavrinel_calc::graph {

template <class T>
class SlabList {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::size_t));

  public:
    // Items for many lists, freed when no list uses it any longer.
    class Slab {
      public:
        // Room for `count` items, used by no list yet.
        static Slab* make(std::size_t count) {
            void* p = std::malloc(sizeof(Slab) + count * sizeof(T));
            if (!p) throw std::bad_alloc();
            return new (p) Slab(count);
        }
        T* items() { return reinterpret_cast<T*>(this + 1); }
        std::size_t bytes() const { return sizeof(Slab) + count_ * sizeof(T); }
        // Frees a slab that no list took.
        void drop_if_unused() {
            if (users_ == 0) std::free(this);
        }

      private:
        friend class SlabList;
        explicit Slab(std::size_t count) : count_(count) {}
        std::size_t count_;
        std::size_t users_ = 0;
    };

    SlabList() = default;
    SlabList(const SlabList& o) { copy_from(o); }
    SlabList(SlabList&& o) noexcept : data_(o.data_), slab_(o.slab_), size_(o.size_), cap_(o.cap_) { o.forget(); }
    SlabList& operator=(const SlabList& o) {
        if (this != &o) {
            release();
            copy_from(o);
        }
        return *this;
    }
    SlabList& operator=(SlabList&& o) noexcept {
        if (this != &o) {
            release();
            data_ = o.data_, slab_ = o.slab_, size_ = o.size_, cap_ = o.cap_;
            o.forget();
        }
        return *this;
    }
    ~SlabList() { release(); }

    // An empty list takes `room` items of `slab` from `first` on, which no
    // other list uses.
    void place(Slab* slab, std::size_t first, std::uint32_t room) {
        release();
        data_ = slab->items() + first;
        slab_ = slab;
        cap_ = room;
        ++slab->users_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    void reserve(std::size_t n) {
        if (n > cap_) move_to_block(n);
    }
    void push_back(const T& v) {
        if (size_ == cap_) move_to_block(cap_ < 2 ? 2 : std::size_t(cap_) * 2);
        data_[size_++] = v;
    }
    // Removes every item equal to `v`, keeping the order of the others.
    void erase(const T& v) {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < size_; ++i)
            if (!(data_[i] == v)) data_[kept++] = data_[i];
        size_ = kept;
    }

    // Bytes of its own block (none while it lies in a slab).
    std::size_t own_bytes() const { return slab_ ? 0 : std::size_t(cap_) * sizeof(T); }
    // The slab it lies in, if any.
    const Slab* slab() const { return slab_; }

  private:
    void move_to_block(std::size_t n) {
        T* block = static_cast<T*>(std::malloc(n * sizeof(T)));
        if (!block) throw std::bad_alloc();
        if (size_) std::memcpy(block, data_, size_ * sizeof(T));
        release_storage();
        data_ = block;
        cap_ = std::uint32_t(n);
    }
    void copy_from(const SlabList& o) {
        forget();
        if (o.size_ == 0) return;
        move_to_block(o.size_);
        std::memcpy(data_, o.data_, o.size_ * sizeof(T));
        size_ = o.size_;
    }
    void release_storage() {
        if (slab_) {
            if (--slab_->users_ == 0) std::free(slab_);
            slab_ = nullptr;
        } else {
            std::free(data_);
        }
    }
    void release() {
        release_storage();
        forget();
    }
    void forget() { data_ = nullptr, slab_ = nullptr, size_ = 0, cap_ = 0; }

    T* data_ = nullptr;
    Slab* slab_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
};

}  // namespace tavrinel_calc::graph
