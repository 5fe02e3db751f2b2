#pragma once
// The profile folder every program of the suite keeps its per-user state in
// (the broker's files, the recovery copies).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrinel_core::profile {

// An environment variable's value, or nullopt when it is not set.
using Env = std::function<std::optional<std::string>(const char* name)>;
Env process_env();

inline constexpr char PROFILE_VARIABLE[] = "QUOBRIX_PROFILE";
inline constexpr char RECOVERY_FOLDER[] = "recovery";

// "QUOBRIX_PROFILE" unchanged; else "Quobrix" in the first of "LOCALAPPDATA",
// "$XDG_DATA_HOME" and "$HOME/.local/share" that is set and not empty; else
// "${TMPDIR:-/tmp}/Quobrix-<uid>". Not created here.
std::filesystem::path profile_dir();
std::filesystem::path profile_dir(const Env& env, unsigned uid);

}  // namespace tavrinel_core::profile
