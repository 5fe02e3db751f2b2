// An optional value kept on the heap: absent costs one pointer, which is what
// rarely present, large record members want. Copies are deep, equality looks
// at the values, and the interface is std::optional's, so callers read the
// same either way.
#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavrinel_text_model {

template <class T>
class OptBox {
    template <class U>
    static constexpr bool from_value =
        !std::is_same_v<std::remove_cvref_t<U>, OptBox> && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
        !std::is_same_v<std::remove_cvref_t<U>, std::in_place_t> &&
        !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> && std::is_constructible_v<T, U&&>;

  public:
    using value_type = T;

    OptBox() noexcept = default;
    OptBox(std::nullopt_t) noexcept {}
    template <class U = T>
    requires from_value<U>
    explicit(!std::is_convertible_v<U&&, T>) OptBox(U&& v) : ptr_(std::make_unique<T>(std::forward<U>(v))) {}
    template <class... Args>
    explicit OptBox(std::in_place_t, Args&&... args) : ptr_(std::make_unique<T>(std::forward<Args>(args)...)) {}
    OptBox(const std::optional<T>& v) : ptr_(v ? std::make_unique<T>(*v) : nullptr) {}
    OptBox(std::optional<T>&& v) : ptr_(v ? std::make_unique<T>(std::move(*v)) : nullptr) {}
    OptBox(const OptBox& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
    OptBox(OptBox&& other) noexcept = default;

    OptBox& operator=(const OptBox& other) {
        if (this == &other) return *this;
        if (!other.ptr_) {
            ptr_.reset();
        } else if (ptr_) {
            *ptr_ = *other.ptr_;
        } else {
            ptr_ = std::make_unique<T>(*other.ptr_);
        }
        return *this;
    }
    OptBox& operator=(OptBox&& other) noexcept = default;
    OptBox& operator=(std::nullopt_t) noexcept {
        ptr_.reset();
        return *this;
    }
    template <class U = T>
    requires from_value<U> && std::is_assignable_v<T&, U&&> OptBox& operator=(U&& v) {
        if (ptr_) {
            *ptr_ = std::forward<U>(v);
        } else {
            ptr_ = std::make_unique<T>(std::forward<U>(v));
        }
        return *this;
    }
    OptBox& operator=(const std::optional<T>& v) {
        if (v) return *this = *v;
        ptr_.reset();
        return *this;
    }
    OptBox& operator=(std::optional<T>&& v) {
        if (v) return *this = std::move(*v);
        ptr_.reset();
        return *this;
    }

    bool has_value() const noexcept { return ptr_ != nullptr; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    T& operator*() & { return *ptr_; }
    const T& operator*() const& { return *ptr_; }
    T&& operator*() && { return std::move(*ptr_); }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }

    T& value() & {
        if (!ptr_) throw std::bad_optional_access();
        return *ptr_;
    }
    const T& value() const& {
        if (!ptr_) throw std::bad_optional_access();
        return *ptr_;
    }
    T&& value() && {
        if (!ptr_) throw std::bad_optional_access();
        return std::move(*ptr_);
    }
    template <class U>
    T value_or(U&& fallback) const& {
        return ptr_ ? *ptr_ : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T value_or(U&& fallback) && {
        return ptr_ ? std::move(*ptr_) : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... Args>
    T& emplace(Args&&... args) {
        ptr_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *ptr_;
    }
    void reset() noexcept { ptr_.reset(); }
    void swap(OptBox& other) noexcept { ptr_.swap(other.ptr_); }

    // A plain optional of the value (or of a view of it), for code that keeps one.
    template <class U>
    requires std::is_constructible_v<U, const T&>
    operator std::optional<U>() const { return ptr_ ? std::optional<U>(std::in_place, *ptr_) : std::nullopt; }

    friend bool operator==(const OptBox& a, const OptBox& b) {
        if (!a.ptr_ || !b.ptr_) return !a.ptr_ && !b.ptr_;
        return *a.ptr_ == *b.ptr_;
    }
    friend bool operator==(const OptBox& a, std::nullopt_t) noexcept { return !a.ptr_; }
    friend bool operator==(const OptBox& a, const std::optional<T>& b) {
        if (!a.ptr_ || !b) return !a.ptr_ && !b;
        return *a.ptr_ == *b;
    }
    template <class U>
    requires(!std::is_same_v<U, OptBox> && !std::is_same_v<U, std::nullopt_t> && !std::is_same_v<U, std::optional<T>> &&
             requires(const T& t, const U& u) { t == u; }) friend bool
    operator==(const OptBox& a, const U& v) {
        return a.ptr_ && *a.ptr_ == v;
    }

    // Ordered as std::optional is: absent first, then by value.
    friend auto operator<=>(const OptBox& a, const OptBox& b) requires std::three_way_comparable<T> {
        if (a.ptr_ && b.ptr_) return std::compare_three_way_result_t<T>(*a.ptr_ <=> *b.ptr_);
        return std::compare_three_way_result_t<T>(bool(a.ptr_) <=> bool(b.ptr_));
    }
    friend auto operator<=>(const OptBox& a, const std::optional<T>& b) requires std::three_way_comparable<T> {
        if (a.ptr_ && b) return std::compare_three_way_result_t<T>(*a.ptr_ <=> *b);
        return std::compare_three_way_result_t<T>(bool(a.ptr_) <=> bool(b));
    }

  private:
    std::unique_ptr<T> ptr_;
};

}  // namespace tavrinel_text_model
