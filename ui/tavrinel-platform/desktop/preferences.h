#pragma once
// The desktop's theme and animation preferences as each source knows them:
// a source that says nothing leaves the value to the next one.
#include <optional>

namespace tavrinel_platform::desktop {

struct Preferences {
    std::optional<bool> dark;
    std::optional<bool> reduced_motion;

    // Ours where known, the other's where not.
    Preferences over(const Preferences& other) const {
        return {dark ? dark : other.dark, reduced_motion ? reduced_motion : other.reduced_motion};
    }
    friend bool operator==(const Preferences&, const Preferences&) = default;
};

}  // namespace tavrinel_platform::desktop
