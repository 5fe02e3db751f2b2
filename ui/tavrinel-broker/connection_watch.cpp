#include "tavrinel-broker/connection_watch.h"

namespace tavrinel_broker {

std::uint64_t StallWatch::add(Closer closer) {
    std::lock_guard guard(mutex_);
    const std::uint64_t id = ++next_;
    entries_.emplace(id, Entry{std::move(closer)});
    return id;
}

void StallWatch::remove(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
}

void StallWatch::set_subscriber(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.subscriber = true;
}

void StallWatch::bytes_arrived(std::uint64_t id, Clock::time_point at) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.since = at;
}

void StallWatch::frame_done(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.since.reset();
}

void StallWatch::close_stalled(Clock::time_point now) {
    std::lock_guard guard(mutex_);
    for (auto& [id, entry] : entries_) {
        if (!entry.since || now - *entry.since < FRAME_STALL) continue;
        entry.closer();
        entry.since.reset();
    }
}

bool StallWatch::close_longest_stalled() {
    std::lock_guard guard(mutex_);
    Entry* chosen = nullptr;
    for (auto& [id, entry] : entries_) {
        if (!entry.since) continue;
        const bool better = chosen == nullptr || (chosen->subscriber && !entry.subscriber) ||
                            (chosen->subscriber == entry.subscriber && *entry.since < *chosen->since);
        if (better) chosen = &entry;
    }
    if (chosen == nullptr) return false;
    chosen->closer();
    chosen->since.reset();
    return true;
}

std::expected<std::size_t, Error> WatchedReader::read(std::span<std::uint8_t> buffer) {
    auto got = inner_.read(buffer);
    if (got && *got > 0) watch_.bytes_arrived(id_, StallWatch::Clock::now());
    return got;
}

}  // namespace tavrinel_broker
