#pragma once
// A single-threaded interior cell with a borrow flag: the layout context is
// shared by reference through a pass while its counters and note maps change.
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tavrinel_layout::document {

// Layout runs in the window process, so a double borrow is a programming
// fault no document can reach; it stops at once rather than corrupt state.
[[noreturn]] inline void internal_error(const char* what) {
    std::fprintf(stderr, "tavrinel-layout: internal error: %s\n", what);
    std::abort();
}

template <class T>
class Cell {
  public:
    Cell() = default;
    explicit Cell(T value) : value_(std::move(value)) {}
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    class Borrow {
      public:
        explicit Borrow(const Cell& cell) : cell_(cell) {
            if (cell_.borrowed_) internal_error("a context cell is already borrowed");
            cell_.borrowed_ = true;
        }
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        ~Borrow() { cell_.borrowed_ = false; }
        T& operator*() const { return cell_.value_; }
        T* operator->() const { return &cell_.value_; }

      private:
        const Cell& cell_;
    };

    // Keep the borrow to one statement or a block that calls nothing back
    // into layout: note bodies and nested tables borrow the same cells.
    Borrow borrow() const { return Borrow(*this); }
    T get() const { return *borrow(); }
    void set(T value) const { *borrow() = std::move(value); }
    bool borrowed() const { return borrowed_; }

  private:
    mutable T value_{};
    mutable bool borrowed_ = false;
};

}  // namespace tavrinel_layout::document
