// An owning pointer with value semantics: copies are deep and equality looks
// at the pointee. Lets inlines hold shapes whose text boxes hold blocks again.
#pragma once

#include <memory>
#include <utility>

namespace tavrinel_text_model {

template <class T>
class Box {
  public:
    Box() : ptr_(std::make_unique<T>()) {}
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&& other) noexcept : ptr_(std::move(other.ptr_)) {}
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    Box& operator=(Box&& other) noexcept {
        ptr_ = std::move(other.ptr_);
        return *this;
    }

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    const T* get() const { return ptr_.get(); }

    bool operator==(const Box& other) const { return *ptr_ == *other.ptr_; }

  private:
    std::unique_ptr<T> ptr_;
};

}  // namespace tavrinel_text_model
