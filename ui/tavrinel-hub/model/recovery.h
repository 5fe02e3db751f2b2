#pragma once
// One row of the recovery page: an autosave copy no live window owns.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrinel_hub::recovery {

enum class CopyKind : std::uint8_t { Text = 0, Sheets = 1 };

struct Copy {
    std::filesystem::path path;
    std::string title;  // 1 to 4,096 bytes of UTF-8
    std::optional<std::filesystem::path> source;
    std::uint64_t modified = 0;  // the copy's last write, seconds since 1970
    CopyKind kind = CopyKind::Text;
    bool operator==(const Copy&) const = default;
};

}  // namespace tavrinel_hub::recovery
