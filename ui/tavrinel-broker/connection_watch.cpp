#include "tavrinel-broker/connection_watch.h"

namespace tavrinel_broker {

std::uint64_t ConnectionWatch::add(Close close, Clock::time_point now, bool turned_away) {
    std::lock_guard guard(mutex_);
    const std::uint64_t id = ++next_;
    Entry entry;
    entry.close = std::move(close);
    entry.connected = now;
    entry.last = now;
    entry.turned_away = turned_away;
    entries_.emplace(id, std::move(entry));
    return id;
}

std::uint64_t ConnectionWatch::add(const Closer& closer, Clock::time_point now, bool turned_away) {
    return add([closer] { closer(); }, now, turned_away);
}

void ConnectionWatch::remove(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
}

void ConnectionWatch::frame_began(std::uint64_t id, Clock::time_point at) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end() && !it->second.frame_start) {
        it->second.frame_start = at;
        it->second.frame_length = 0;
    }
}

void ConnectionWatch::frame_announced(std::uint64_t id, std::uint32_t length) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.frame_length = length;
}

void ConnectionWatch::frame_done(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.frame_start.reset();
        it->second.handling = true;
    }
}

void ConnectionWatch::greeted(std::uint64_t id, bool subscriber, Clock::time_point now) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.greeted = true;
        it->second.subscriber = subscriber;
        it->second.handling = false;
        it->second.last = now;
    }
}

void ConnectionWatch::request_done(std::uint64_t id, Clock::time_point now) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.handling = false;
        it->second.answered = true;
        it->second.last = now;
    }
}

ConnectionWatch::Clock::duration frame_allowance(std::uint32_t length) {
    const auto carrying = std::chrono::milliseconds(std::uint64_t{length} * 1000 / MIN_FRAME_RATE);
    return FRAME_STALL + carrying;
}

bool ConnectionWatch::overdue(const Entry& e, Clock::time_point now) const {
    // A request being answered is never cut, however long it takes.
    if (e.handling) return false;
    if (e.frame_start && now - *e.frame_start >= frame_allowance(e.frame_length)) return true;
    if (!e.greeted) return now - e.connected >= GREETING_WAIT;
    if (e.frame_start) return false;
    return !e.subscriber && now - e.last >= IDLE_LIMIT;
}

void ConnectionWatch::close(Entry& entry) {
    entry.close();
    entry.closed = true;
}

std::size_t ConnectionWatch::close_overdue(Clock::time_point now) {
    std::lock_guard guard(mutex_);
    std::size_t closed = 0;
    for (auto& [id, entry] : entries_) {
        if (entry.closed || !overdue(entry, now)) continue;
        close(entry);
        ++closed;
    }
    return closed;
}

bool ConnectionWatch::make_room(Clock::time_point now) {
    std::lock_guard guard(mutex_);
    Entry* chosen = nullptr;
    Clock::time_point chosen_since;
    for (auto& [id, e] : entries_) {
        if (e.closed || e.turned_away || e.handling) continue;
        // A frame is judged by its first byte: one trickling in byte by byte
        // is no conversation. A greeting alone starts none either: a client
        // that greeted and went quiet is as idle as one that never spoke.
        const Clock::time_point since = e.frame_start ? *e.frame_start : e.last;
        if ((e.frame_start || e.answered) && now - since < EVICT_GRACE) continue;
        const bool better = chosen == nullptr || (chosen->subscriber && !e.subscriber) ||
                            (chosen->subscriber == e.subscriber && since < chosen_since);
        if (better) {
            chosen = &e;
            chosen_since = since;
        }
    }
    if (chosen == nullptr) return false;
    close(*chosen);
    return true;
}

std::expected<std::size_t, Error> WatchedReader::read(std::span<std::uint8_t> buffer) {
    auto got = inner_.read(buffer);
    if (!got || *got == 0) return got;
    // The frame reader never reads past a frame's end, so each read's bytes
    // belong to the frame under way.
    if (taken_ == 0) watch_.frame_began(id_, ConnectionWatch::Clock::now());
    for (std::size_t i = 0; i < *got && taken_ + i < sizeof prefix_; ++i) prefix_[taken_ + i] = buffer[i];
    const bool had_length = taken_ >= sizeof prefix_;
    taken_ += *got;
    if (taken_ < sizeof prefix_) return got;
    const std::uint64_t length = std::uint64_t{prefix_[0]} | std::uint64_t{prefix_[1]} << 8 |
                                 std::uint64_t{prefix_[2]} << 16 | std::uint64_t{prefix_[3]} << 24;
    if (!had_length) watch_.frame_announced(id_, static_cast<std::uint32_t>(length));
    if (taken_ >= sizeof prefix_ + length) taken_ = 0;
    return got;
}

}  // namespace tavrinel_broker
