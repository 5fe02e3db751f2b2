#pragma once
// The atomic writer's temporary files that a killed save left behind: in a
// document's folder and in its history folder. Removed at the next open or
// save once they are clearly nobody's, never a file of another shape.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <time.h>

#include "tavrinel-ffi/files/paths.h"

namespace tavrinel_ffi::stale_temps {

using saved_file::Path;

// Younger files may belong to a writer on another machine sharing the folder.
inline constexpr std::chrono::seconds STALE_AGE{60};
// A process started this long after a file's last change is still taken
// for its writer: the two clocks compared are read apart and the start time
// is kept in ticks.
inline constexpr std::chrono::seconds START_SLACK{2};

// The writing process of a temporary file's name, ".quobrix-save-<pid>-<uuid>.tmp";
// none for any other name.
std::optional<std::uint32_t> writer_of(std::string_view name);

// Whether the process of number `pid` may be the writer of a file that last
// changed at `changed`: one of that number runs, is no zombie, is a process
// and not another one's thread, and started before the change (START_SLACK
// allowed). Without the system's process table a live number is trusted.
bool writer_may_run(std::uint32_t pid, const struct timespec& changed);

// Removes the regular temporary files in `folder` older than STALE_AGE whose
// process is gone: no process of that number, a zombie, a thread of another
// process, or a process started after the file last changed. Best effort: a folder that cannot be read, or a file
// that cannot be removed, is left as it is. Returns how many were removed.
std::size_t remove(const Path& folder);

// As `remove`, and this process's own temporary files in `folder` whatever
// their age, but for those another of its writes is filling now: done by a
// save before it adds its own.
std::size_t remove_before_save(const Path& folder);

}  // namespace tavrinel_ffi::stale_temps
