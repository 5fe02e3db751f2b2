#pragma once
// The suite's version: one per release, the same in every program. It lives
// in one marked stamp in each program and is read from there at run time, so
// a built program carries its version as data that the release tools can
// find and set (the update tests give programs a new version so, to install
// them as a new release).
#include <cstddef>
#include <string>

namespace tavrinel_base::release {

// The mark before the version in the stamp.
inline constexpr char STAMP_MARK[] = "QUOBRIX-RELEASE-VERSION:";
// The mark, a version of up to 23 characters, and its end.
inline constexpr std::size_t STAMP_BYTES = 48;

// One copy in each program (the linker keeps one of an inline variable); a
// read of a volatile object is never folded into the code as a constant.
inline volatile const char STAMP[STAMP_BYTES] = "QUOBRIX-RELEASE-VERSION:0.9.4";

// The version the stamp holds ("0.9.4").
inline std::string version() {
    std::string out;
    for (std::size_t i = sizeof STAMP_MARK - 1; i < STAMP_BYTES && STAMP[i] != '\0'; ++i) out += STAMP[i];
    return out;
}

}  // namespace tavrinel_base::release
