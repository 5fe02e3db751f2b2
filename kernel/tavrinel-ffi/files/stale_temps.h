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

#include "tavrinel-ffi/files/paths.h"

namespace tavrinel_ffi::stale_temps {

using saved_file::Path;

// Younger files may belong to a writer on another machine sharing the folder.
inline constexpr std::chrono::seconds STALE_AGE{60};

// The writing process of a temporary file's name, ".quobrix-save-<pid>-<uuid>.tmp";
// none for any other name.
std::optional<std::uint32_t> writer_of(std::string_view name);

// Removes the regular temporary files in `folder` older than STALE_AGE whose
// process is gone. Best effort: a folder that cannot be read, or a file that
// cannot be removed, is left as it is. Returns how many were removed.
std::size_t remove(const Path& folder);

// A write of this process into a folder through the atomic writer. While one
// is in flight there, a temporary file of this process in that folder may be
// its own; when none is, every such file is a leftover, removed at once
// whatever its age (another process's still waits for STALE_AGE).
class InFlight {
  public:
    explicit InFlight(const Path& folder);
    ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

  private:
    std::string folder_;
};

}  // namespace tavrinel_ffi::stale_temps
