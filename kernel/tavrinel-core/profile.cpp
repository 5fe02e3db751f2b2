/*
 * Picks the per-user data folder from environment variables, falling back step by step to a
 * temporary folder. Variables are read through a callable, so a caller can supply its own values
 * in place of the process environment.
 */
#include "tavrinel-core/profile.h"

#include <unistd.h>

#include <cstdlib>

namespace tavrinel_core::profile {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset, so the search moves on to the next candidate.
std::optional<std::string> non_empty(const Env& env, const char* name) {
    auto value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

Env process_env() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

fs::path profile_dir() {
    return profile_dir(process_env(), ::getuid());
}

fs::path profile_dir(const Env& env, unsigned uid) {
    if (auto own = non_empty(env, PROFILE_VARIABLE)) return fs::path(*own);
    if (auto local = non_empty(env, "LOCALAPPDATA")) return fs::path(*local) / "Quobrix";
    if (auto data = non_empty(env, "XDG_DATA_HOME")) return fs::path(*data) / "Quobrix";
    if (auto home = non_empty(env, "HOME")) return fs::path(*home) / ".local/share" / "Quobrix";
    fs::path temp = non_empty(env, "TMPDIR").value_or("/tmp");
    // The user id keeps the users of one shared temporary folder apart.
    return temp / ("Quobrix-" + std::to_string(uid));
}

}  // namespace tavrinel_core::profile
