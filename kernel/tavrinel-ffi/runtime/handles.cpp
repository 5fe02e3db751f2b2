#include "tavrinel-ffi/runtime/handles.h"

#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

namespace tavrinel_ffi::handles {

namespace {

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<const void*, Handle*> live;
};

Registry& registry() {
    static auto* r = new Registry;  // never destroyed: handles may be freed during exit
    return *r;
}

// A number of this thread's own, never 0.
std::uint64_t self() {
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

Handle* find(Registry& r, const void* address, Kind kind) {
    if (address == nullptr) return nullptr;
    auto it = r.live.find(address);
    return it != r.live.end() && it->second->kind == kind ? it->second : nullptr;
}

bool claim(Handle& h) {
    std::uint64_t none = 0;
    if (!h.owner.compare_exchange_strong(none, self())) return false;
    // Readers raise their count before they look at the owner, so one of the
    // two always sees the other.
    if (h.readers.load() == 0) return true;
    h.owner.store(0);
    return false;
}

bool claim_shared(Handle& h) {
    h.readers.fetch_add(1);
    if (h.owner.load() == 0) return true;
    h.readers.fetch_sub(1);
    return false;
}

}  // namespace

void add(const void* address, Handle* handle) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.live[address] = handle;
}

Entry remove(const void* address, Kind kind, Handle*& removed) {
    removed = nullptr;
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    Handle* h = find(r, address, kind);
    if (h == nullptr) return Entry::Unknown;
    if (!claim(*h)) return Entry::Busy;
    r.live.erase(address);
    removed = h;
    return Entry::Entered;
}

Inside::Inside(const void* address, Kind kind) {
    {
        Registry& r = registry();
        // The claim happens under the lock, so a free on another thread cannot
        // take the handle away between finding and entering it.
        std::shared_lock lock(r.mutex);
        Handle* h = find(r, address, kind);
        if (h == nullptr) return;
        if (!claim(*h)) {
            entry_ = Entry::Busy;
            return;
        }
        handle_ = h;
        entry_ = Entry::Entered;
    }
    // Outside the lock: what a handle does on entry may take long.
    if (const char* refused = handle_->entered()) {
        handle_->owner.store(0, std::memory_order_release);
        handle_ = nullptr;
        entry_ = Entry::Refused;
        refusal_ = refused;
    }
}

Inside::~Inside() {
    if (handle_ != nullptr) handle_->owner.store(0, std::memory_order_release);
}

Shared::Shared(const void* address, Kind kind) {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    Handle* h = find(r, address, kind);
    if (h == nullptr) return;
    if (!claim_shared(*h)) {
        entry_ = Entry::Busy;
        return;
    }
    handle_ = h;
    entry_ = Entry::Entered;
}

Shared::~Shared() {
    if (handle_ != nullptr) handle_->readers.fetch_sub(1, std::memory_order_release);
}

Entry remove_shared(const void* address, Kind kind, Handle*& removed) {
    removed = nullptr;
    Handle* h = nullptr;
    {
        Registry& r = registry();
        std::unique_lock lock(r.mutex);
        h = find(r, address, kind);
        if (h == nullptr) return Entry::Unknown;
        r.live.erase(address);
    }
    // Nobody enters any more; the ones inside finish their calls.
    while (!claim(*h)) std::this_thread::yield();
    removed = h;
    return Entry::Entered;
}

std::uint64_t live_count() {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    return r.live.size();
}

}  // namespace tavrinel_ffi::handles
