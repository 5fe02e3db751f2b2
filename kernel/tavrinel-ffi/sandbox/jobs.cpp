/*
 * Keeps the named jobs in one process-wide list behind a mutex, where registering a name again
 * replaces its entry.
 */
#include "tavrinel-ffi/sandbox/jobs.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tavrinel_ffi::sandbox {

namespace {

struct Jobs {
    std::mutex lock;
    std::vector<std::pair<std::string_view, JobFn>> entries;
};

Jobs& jobs() {
    static Jobs j;
    return j;
}

}  // namespace

void register_job(std::string_view name, JobFn job) {
    auto& j = jobs();
    std::lock_guard guard(j.lock);
    std::erase_if(j.entries, [&](const auto& e) { return e.first == name; });
    j.entries.emplace_back(name, std::move(job));
}

std::optional<JobFn> find_job(std::string_view name) {
    auto& j = jobs();
    // A copy of the function is returned, so the job itself runs without the lock and may register
    // or look up others.
    std::lock_guard guard(j.lock);
    for (const auto& [n, fn] : j.entries)
        if (n == name) return fn;
    return std::nullopt;
}

}  // namespace tavrinel_ffi::sandbox
