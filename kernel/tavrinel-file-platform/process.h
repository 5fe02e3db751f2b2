#pragma once
// Whether a process is still running.

#include <cstdint>

namespace tavrinel_platform {

// True only for a running process of this user; one that does not exist,
// has exited (a zombie) or belongs to another user reads as not alive.
bool process_alive(std::uint32_t pid);

}  // namespace tavrinel_platform
