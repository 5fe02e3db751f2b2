#pragma once
// One row of a recent-document list, as every list of the start centre
// holds it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_hub::recents {

// The list file of the start centre's own recent list, with the user's
// usual folders as roots.
inline constexpr std::string_view FOLDERS_FILE = "hub-folders.tsv";
// The fallback list while the broker is away; never the broker's own
// "recent.tsv", whose layout differs and whose writer would drop our lines.
inline constexpr std::string_view HUB_RECENT_FILE = "hub-recent.tsv";

// Bytes as text, each ill-formed part shown as U+FFFD.
std::string lossy_text(std::string_view bytes);
// A byte count as the user reads it: "512 Б", "3 КБ", "18,0 МБ" (tenths rounded half up).
std::string size_text(std::uint64_t bytes);

// The user's Documents, Downloads and Desktop folders, from HOME, else
// USERPROFILE; none when neither is set.
std::vector<std::filesystem::path> usual_dirs();

// How long ago `time` was, as a row shows it; both in seconds since 1970.
std::string when(std::uint64_t time, std::uint64_t now);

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
