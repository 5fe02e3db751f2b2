// An optional value kept on the heap: absent costs one pointer, which is what
// rarely present, large record members want. Copies share the value until
// one of them is written (a run's fonts are copied to every run after it),
// equality looks at the values, and the interface is std::optional's, so
// callers read the same either way. Counts are atomic: a document may be
// copied on one thread and freed on another.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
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

    struct Node {
        template <class... Args>
        explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
        std::atomic<std::uint32_t> refs{1};
        T value;
    };

  public:
    using value_type = T;

    OptBox() noexcept = default;
    OptBox(std::nullopt_t) noexcept {}
    template <class U = T>
    requires from_value<U>
    explicit(!std::is_convertible_v<U&&, T>) OptBox(U&& v) : node_(new Node(std::forward<U>(v))) {}
    template <class... Args>
    explicit OptBox(std::in_place_t, Args&&... args) : node_(new Node(std::forward<Args>(args)...)) {}
    OptBox(const std::optional<T>& v) : node_(v ? new Node(*v) : nullptr) {}
    OptBox(std::optional<T>&& v) : node_(v ? new Node(std::move(*v)) : nullptr) {}
    OptBox(const OptBox& other) noexcept : node_(other.node_) { hold(node_); }
    OptBox(OptBox&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    ~OptBox() { release(node_); }

    OptBox& operator=(const OptBox& other) noexcept {
        hold(other.node_);
        release(std::exchange(node_, other.node_));
        return *this;
    }
    OptBox& operator=(OptBox&& other) noexcept {
        if (this != &other) release(std::exchange(node_, std::exchange(other.node_, nullptr)));
        return *this;
    }
    OptBox& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    template <class U = T>
    requires from_value<U> && std::is_assignable_v<T&, U&&> OptBox& operator=(U&& v) {
        if (node_ && unshared()) {
            node_->value = std::forward<U>(v);
        } else {
            release(std::exchange(node_, new Node(std::forward<U>(v))));
        }
        return *this;
    }
    OptBox& operator=(const std::optional<T>& v) {
        if (v) return *this = *v;
        reset();
        return *this;
    }
    OptBox& operator=(std::optional<T>&& v) {
        if (v) return *this = std::move(*v);
        reset();
        return *this;
    }

    bool has_value() const noexcept { return node_ != nullptr; }
    explicit operator bool() const noexcept { return node_ != nullptr; }

    T& operator*() & { return own(); }
    const T& operator*() const& { return node_->value; }
    T&& operator*() && { return std::move(own()); }
    T* operator->() { return &own(); }
    const T* operator->() const { return &node_->value; }

    T& value() & {
        if (!node_) throw std::bad_optional_access();
        return own();
    }
    const T& value() const& {
        if (!node_) throw std::bad_optional_access();
        return node_->value;
    }
    T&& value() && {
        if (!node_) throw std::bad_optional_access();
        return std::move(own());
    }
    template <class U>
    T value_or(U&& fallback) const& {
        return node_ ? node_->value : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U>
    T value_or(U&& fallback) && {
        return node_ ? std::move(own()) : static_cast<T>(std::forward<U>(fallback));
    }

    template <class... Args>
    T& emplace(Args&&... args) {
        release(std::exchange(node_, new Node(std::forward<Args>(args)...)));
        return node_->value;
    }
    void reset() noexcept { release(std::exchange(node_, nullptr)); }
    void swap(OptBox& other) noexcept { std::swap(node_, other.node_); }

    // A plain optional of the value (or of a view of it), for code that keeps one.
    template <class U>
    requires std::is_constructible_v<U, const T&>
    operator std::optional<U>() const { return node_ ? std::optional<U>(std::in_place, node_->value) : std::nullopt; }

    friend bool operator==(const OptBox& a, const OptBox& b) {
        if (a.node_ == b.node_) return true;
        if (!a.node_ || !b.node_) return false;
        return a.node_->value == b.node_->value;
    }
    friend bool operator==(const OptBox& a, std::nullopt_t) noexcept { return !a.node_; }
    friend bool operator==(const OptBox& a, const std::optional<T>& b) {
        if (!a.node_ || !b) return !a.node_ && !b;
        return a.node_->value == *b;
    }
    template <class U>
    requires(!std::is_same_v<U, OptBox> && !std::is_same_v<U, std::nullopt_t> && !std::is_same_v<U, std::optional<T>> &&
             requires(const T& t, const U& u) { t == u; }) friend bool
    operator==(const OptBox& a, const U& v) {
        return a.node_ && a.node_->value == v;
    }

    // Ordered as std::optional is: absent first, then by value.
    friend auto operator<=>(const OptBox& a, const OptBox& b) requires std::three_way_comparable<T> {
        if (a.node_ && b.node_) return std::compare_three_way_result_t<T>(a.node_->value <=> b.node_->value);
        return std::compare_three_way_result_t<T>(bool(a.node_) <=> bool(b.node_));
    }
    friend auto operator<=>(const OptBox& a, const std::optional<T>& b) requires std::three_way_comparable<T> {
        if (a.node_ && b) return std::compare_three_way_result_t<T>(a.node_->value <=> *b);
        return std::compare_three_way_result_t<T>(bool(a.node_) <=> bool(b));
    }

  private:
    static void hold(Node* n) noexcept {
        if (n) n->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Node* n) noexcept {
        if (n && n->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete n;
    }
    bool unshared() const noexcept { return node_->refs.load(std::memory_order_acquire) == 1; }
    // The value for writing: a value still shared with copies is copied
    // first, so a write never shows through another record.
    T& own() {
        if (!unshared()) {
            Node* copy = new Node(std::as_const(node_->value));
            release(std::exchange(node_, copy));
        }
        return node_->value;
    }

    Node* node_ = nullptr;
};

}  // namespace tavrinel_text_model
