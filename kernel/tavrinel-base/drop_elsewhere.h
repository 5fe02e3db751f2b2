// Letting go of a large value on the process's job thread, so that freeing
// it (a map of several hundred entries, each a few blocks) stays off the
// caller's thread, the window's, whose frames it would stall.
#pragma once

#include <memory>
#include <utility>

#include "tavrinel-base/job_thread.h"

namespace tavrinel_base {

// Drops `held`; when it is the last holder, the value is freed on the job
// thread soon after, and here only when that thread cannot start.
// Another holder left means dropping is a count, done here.
inline void drop_elsewhere(std::shared_ptr<const void> held) {
    if (!held || held.use_count() != 1) return;
    job_thread().hand([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace tavrinel_base
