#pragma once
// One entry of a package being written, and the writer's options.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace codec_kzx {

using Bytes = std::vector<std::uint8_t>;

struct Part {
    std::string name;
    std::string type;
    Bytes bytes;
    bool operator==(const Part&) const = default;
};

// Every caller in the system passes them all absent.
struct WriteOptions {
    std::optional<std::string> generator;
    std::optional<std::string> document_id;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::optional<std::string> title;
    std::optional<std::string> language;
};

// Document media key to package name, for the parts that refer to media.
using MediaRenames = std::map<std::string, std::string, std::less<>>;

}  // namespace codec_kzx
