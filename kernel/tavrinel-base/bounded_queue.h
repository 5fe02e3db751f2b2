// A bounded queue between threads: one sending handle, one receiving handle,
// each of which closes its side when dropped, so either end sees the other go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tavrinel_base {

// What a send that did not hand the value over gives back with it.
enum class SendStatus : unsigned char {
    Sent,
    Full,    // an offer found no room (or, at capacity 0, no receiver waiting)
    Closed,  // the receiving side is gone
};

// What a receive that brought no value saw.
enum class ReceiveStatus : unsigned char {
    Received,
    Empty,   // nothing came within the wait
    Closed,  // nothing waits and the sending side is gone
};

template <typename T>
struct Received {
    ReceiveStatus status = ReceiveStatus::Empty;
    std::optional<T> value;
    explicit operator bool() const { return value.has_value(); }
};

template <typename T>
struct SendResult {
    SendStatus status = SendStatus::Sent;
    std::optional<T> value;  // given back unless sent
    explicit operator bool() const { return status == SendStatus::Sent; }
};

namespace detail {

template <typename T>
struct QueueState {
    explicit QueueState(std::size_t cap) : capacity(cap) {}
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> items;
    std::size_t capacity;
    // Capacity 0 hands a value over only to a receiver that is waiting.
    std::size_t waiting_receivers = 0;
    std::size_t taken = 0;  // values received so far, for a rendezvous sender
    bool sender_gone = false;
    bool receiver_gone = false;
    bool interrupted = false;  // one wait is to end early

    bool room() const {
        if (capacity == 0) return items.size() < waiting_receivers;
        return items.size() < capacity;
    }
};

}  // namespace detail

template <typename T>
class Receiver;

// Ends the receiver's current wait, or its next one, as if nothing had
// come: for a waiting thread that answers to something besides its queue.
// Held apart from the receiver, it keeps nothing alive.
template <typename T>
class Interrupt {
  public:
    Interrupt() = default;
    void operator()() const {
        auto state = state_.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->interrupted = true;
        state->changed.notify_all();
    }

  private:
    friend class Receiver<T>;
    explicit Interrupt(std::weak_ptr<detail::QueueState<T>> state) : state_(std::move(state)) {}
    std::weak_ptr<detail::QueueState<T>> state_;
};

template <typename T>
class Sender {
  public:
    Sender() = default;
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { close(); }

    // Offers the value without waiting.
    SendResult<T> try_send(T value) {
        if (!state_) return {SendStatus::Closed, std::move(value)};
        std::lock_guard lock(state_->mutex);
        if (state_->receiver_gone) return {SendStatus::Closed, std::move(value)};
        if (!state_->room()) return {SendStatus::Full, std::move(value)};
        state_->items.push_back(std::move(value));
        state_->changed.notify_all();
        return {};
    }

    // Waits while the queue is full; gives the value back once the receiver
    // is gone. At capacity 0 it returns once a receiver has taken the value.
    SendResult<T> send(T value) {
        if (!state_) return {SendStatus::Closed, std::move(value)};
        std::unique_lock lock(state_->mutex);
        auto& s = *state_;
        if (s.capacity == 0) {
            s.items.push_back(std::move(value));
            std::size_t mine = s.taken + s.items.size();
            s.changed.notify_all();
            s.changed.wait(lock, [&] { return s.receiver_gone || s.taken >= mine; });
            if (s.taken >= mine) return {};
            // The receiver dropped what it never took.
            return {SendStatus::Closed, std::nullopt};
        }
        s.changed.wait(lock, [&] { return s.receiver_gone || s.room(); });
        if (s.receiver_gone) return {SendStatus::Closed, std::move(value)};
        s.items.push_back(std::move(value));
        s.changed.notify_all();
        return {};
    }

    bool receiver_gone() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_gone;
    }

    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_gone = true;
            state_->changed.notify_all();
        }
        state_.reset();
    }

  private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> bounded_queue(std::size_t capacity);
    explicit Sender(std::shared_ptr<detail::QueueState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::QueueState<T>> state_;
};

template <typename T>
class Receiver {
  public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Takes a value without waiting.
    Received<T> try_receive() { return take(Wait::None, {}); }

    // Waits at most `limit` for a value.
    template <typename Rep, typename Period>
    Received<T> receive_for(std::chrono::duration<Rep, Period> limit) {
        return receive_until(std::chrono::steady_clock::now() + limit);
    }

    // Waits for a value until `deadline`.
    Received<T> receive_until(std::chrono::steady_clock::time_point deadline) { return take(Wait::Until, deadline); }

    // Waits for a value however long it takes; the sender's going ends the wait.
    Received<T> receive() { return take(Wait::Forever, {}); }

    Interrupt<T> interrupt() const { return Interrupt<T>(state_); }

    // Values already queued are still handed out after the sender went.
    bool sender_gone() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->sender_gone;
    }

    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_gone = true;
            state_->items.clear();
            state_->changed.notify_all();
        }
        state_.reset();
    }

  private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> bounded_queue(std::size_t capacity);
    explicit Receiver(std::shared_ptr<detail::QueueState<T>> state) : state_(std::move(state)) {}

    enum class Wait : unsigned char { None, Until, Forever };

    Received<T> take(Wait wait, std::chrono::steady_clock::time_point deadline) {
        if (!state_) return {ReceiveStatus::Closed, std::nullopt};
        std::unique_lock lock(state_->mutex);
        auto& s = *state_;
        auto ready = [&] { return !s.items.empty() || s.sender_gone || s.interrupted; };
        if (!ready() && wait != Wait::None) {
            ++s.waiting_receivers;
            s.changed.notify_all();  // a rendezvous offer may now find room
            if (wait == Wait::Forever)
                s.changed.wait(lock, ready);
            else
                s.changed.wait_until(lock, deadline, ready);
            --s.waiting_receivers;
        }
        s.interrupted = false;
        if (!s.items.empty()) {
            T value = std::move(s.items.front());
            s.items.pop_front();
            ++s.taken;
            s.changed.notify_all();
            return {ReceiveStatus::Received, std::move(value)};
        }
        return {s.sender_gone ? ReceiveStatus::Closed : ReceiveStatus::Empty, std::nullopt};
    }

    std::shared_ptr<detail::QueueState<T>> state_;
};

// A queue holding at most `capacity` values; capacity 0 hands each value
// straight from a sender to a waiting receiver.
template <typename T>
std::pair<Sender<T>, Receiver<T>> bounded_queue(std::size_t capacity) {
    auto state = std::make_shared<detail::QueueState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace tavrinel_base
