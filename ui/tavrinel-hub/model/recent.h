#pragma once
// One row of a recent-document list, as every list of the start centre
// holds it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::recents {

// Bytes as text, each ill-formed part shown as U+FFFD.
std::string lossy_text(std::string_view bytes);
// A byte count as the user reads it: "512 Б", "3 КБ", "18,0 МБ" (tenths rounded half up).
std::string size_text(std::uint64_t bytes);

// The user's Documents, Downloads and Desktop folders, from HOME, else
// USERPROFILE; none when neither is set.
std::vector<std::filesystem::path> usual_dirs();

struct Recent {
    std::filesystem::path path;
    std::uint8_t app = 0;      // the application kind, 0 to 10
    std::uint64_t opened = 0;  // seconds since 1970-01-01 UTC
    std::uint64_t size = 0;    // bytes, 0 when unknown
    bool pinned = false;
    bool exists = false;
    bool operator==(const Recent&) const = default;

    // The name of the folder that holds the document, as text (bytes that
    // are not UTF-8 shown as U+FFFD); empty for a document in the root.
    std::string folder() const;
};

}  // namespace tavrinel_hub::recents
