#include "tavrinel-broker/connection_watch.h"

namespace tavrinel_broker {

std::uint64_t ConnectionWatch::add(Close close, Clock::time_point now, bool turned_away) {
    std::lock_guard guard(mutex_);
    const std::uint64_t id = ++next_;
    Entry entry;
    entry.close = std::move(close);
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

void ConnectionWatch::bytes_arrived(std::uint64_t id, Clock::time_point at) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.in_frame = true;
        it->second.last = at;
    }
}

void ConnectionWatch::frame_done(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.in_frame = false;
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

bool ConnectionWatch::overdue(const Entry& e, Clock::time_point now) const {
    const auto quiet = now - e.last;
    if (e.in_frame) return quiet >= FRAME_STALL;
    if (e.handling) return false;
    if (!e.greeted) return quiet >= GREETING_WAIT;
    return !e.subscriber && quiet >= IDLE_LIMIT;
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
    for (auto& [id, e] : entries_) {
        if (e.closed || e.turned_away || e.handling) continue;
        // A greeting alone starts no conversation: a client that greeted and
        // went quiet is as idle as one that never spoke.
        if ((e.in_frame || e.answered) && now - e.last < EVICT_GRACE) continue;
        const bool better = chosen == nullptr || (chosen->subscriber && !e.subscriber) ||
                            (chosen->subscriber == e.subscriber && e.last < chosen->last);
        if (better) chosen = &e;
    }
    if (chosen == nullptr) return false;
    close(*chosen);
    return true;
}

std::expected<std::size_t, Error> WatchedReader::read(std::span<std::uint8_t> buffer) {
    auto got = inner_.read(buffer);
    if (got && *got > 0) watch_.bytes_arrived(id_, ConnectionWatch::Clock::now());
    return got;
}

}  // namespace tavrinel_broker
