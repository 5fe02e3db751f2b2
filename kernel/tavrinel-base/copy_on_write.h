// A value that copies share until one of them writes it.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

namespace tavrinel_base {

// The value in `slot` to write: made when there is none, copied first when
// another holder shares it.
template <class T>
T& own_shared(std::shared_ptr<T>& slot) {
    if (!slot) {
        slot = std::make_shared<T>();
    } else if (slot.use_count() != 1) {
        slot = std::make_shared<T>(*slot);
    } else {
        // The count fell to one when the last other holder let go, maybe on
        // another thread: its reads come before these writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *slot;
}

// Copies hold one value; `own` gives a writer its own copy first when
// another holder shares it. A shared value is never written: only the
// holder's own thread adds holders (by copying the holder), so a count of
// one seen there stays one, and the counts are atomic, so a copy read or
// dropped on another thread while this one writes sees whole values only.
template <class T>
class CopyOnWrite {
  public:
    // Holding nothing reads as a default value, so making one and moving
    // from one allocate nothing.
    CopyOnWrite() = default;
    CopyOnWrite(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& read() const {
        static const T EMPTY{};
        return value_ ? *value_ : EMPTY;
    }
    const T& operator*() const { return read(); }
    const T* operator->() const { return &read(); }

    // The value to write, copied first when another holder shares it.
    T& own() { return own_shared(value_); }
    // A value of its own replacing the held one, without copying it first.
    void assign(T value) { value_ = std::make_shared<T>(std::move(value)); }

    // Gives up the held value, leaving none (read as a default value).
    std::shared_ptr<const T> release() { return std::move(value_); }

    bool shares_with(const CopyOnWrite& other) const { return value_ == other.value_; }
    // The held value's address, one per shared value for weighing it once;
    // null while nothing is held.
    const void* identity() const { return value_.get(); }

  private:
    std::shared_ptr<T> value_;
};

// An ordered map whose copies share its entries until one writes: the map's
// own calls, each writing one first making the entries this holder's own.
// A reading call through a non-const holder counts as a write, so readers
// take the holder as const.
template <class Map>
class SharedMap {
  public:
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using value_type = typename Map::value_type;
    using size_type = typename Map::size_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    SharedMap() = default;
    SharedMap(Map map) : map_(std::move(map)) {}
    SharedMap(std::initializer_list<value_type> list) : map_(Map(list)) {}
    SharedMap& operator=(Map map) {
        map_.assign(std::move(map));
        return *this;
    }

    operator const Map&() const { return *map_; }
    const Map& read() const { return *map_; }
    Map& own() { return map_.own(); }
    // Gives up the entries, leaving the map empty: for a holder that frees
    // them elsewhere (`drop_elsewhere`).
    std::shared_ptr<const Map> release() { return map_.release(); }
    bool shares_with(const SharedMap& other) const { return map_.shares_with(other.map_); }
    const void* identity() const { return map_.identity(); }

    const_iterator begin() const { return map_->begin(); }
    const_iterator end() const { return map_->end(); }
    const_iterator cbegin() const { return map_->begin(); }
    const_iterator cend() const { return map_->end(); }
    size_type size() const { return map_->size(); }
    bool empty() const { return map_->empty(); }
    size_type count(const key_type& k) const { return map_->count(k); }
    bool contains(const key_type& k) const { return map_->contains(k); }
    const mapped_type& at(const key_type& k) const { return map_->at(k); }
    const_iterator find(const key_type& k) const { return map_->find(k); }
    const_iterator lower_bound(const key_type& k) const { return map_->lower_bound(k); }
    const_iterator upper_bound(const key_type& k) const { return map_->upper_bound(k); }

    iterator begin() { return own().begin(); }
    iterator end() { return own().end(); }
    iterator find(const key_type& k) { return own().find(k); }
    iterator lower_bound(const key_type& k) { return own().lower_bound(k); }
    iterator upper_bound(const key_type& k) { return own().upper_bound(k); }
    mapped_type& at(const key_type& k) { return own().at(k); }
    mapped_type& operator[](const key_type& k) { return own()[k]; }
    template <class... A>
    auto emplace(A&&... a) {
        return own().emplace(std::forward<A>(a)...);
    }
    template <class... A>
    iterator emplace_hint(const_iterator hint, A&&... a) {
        return own().emplace_hint(hint, std::forward<A>(a)...);
    }
    template <class... A>
    auto try_emplace(A&&... a) {
        return own().try_emplace(std::forward<A>(a)...);
    }
    template <class... A>
    auto insert_or_assign(A&&... a) {
        return own().insert_or_assign(std::forward<A>(a)...);
    }
    template <class... A>
    auto insert(A&&... a) {
        return own().insert(std::forward<A>(a)...);
    }
    size_type erase(const key_type& k) { return own().erase(k); }
    iterator erase(iterator it) { return own().erase(it); }
    iterator erase(const_iterator it) { return own().erase(it); }
    iterator erase(const_iterator first, const_iterator last) { return own().erase(first, last); }
    // Dropping every entry copies none.
    void clear() { map_.assign(Map()); }
    void swap(SharedMap& other) noexcept { std::swap(map_, other.map_); }
    void swap(Map& other) { own().swap(other); }

    friend bool operator==(const SharedMap& a, const SharedMap& b) { return a.shares_with(b) || *a.map_ == *b.map_; }
    friend bool operator==(const SharedMap& a, const Map& b) { return *a.map_ == b; }

  private:
    CopyOnWrite<Map> map_;
};

}  // namespace tavrinel_base
