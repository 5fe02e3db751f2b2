#pragma once
// Named streams of a file: its "user." extended attributes, apart from the
// records the layer itself keeps there (attribute word, creation time).

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_file_platform::streams {

struct Stream {
    std::string name;  // the full attribute name, "user." included
    std::uint64_t size = 0;
    bool operator==(const Stream&) const = default;
};

// The file's streams, ordered by name.
std::expected<std::vector<Stream>, IoError> inventory(int fd);

// Copies every stream of `inventory` from one open file to another; a stream
// that changes meanwhile, or that the target's file system has no room or no
// support for, ends the copy with an error.
std::expected<void, IoError> copy_streams(int from_fd, int to_fd, const std::vector<Stream>& inventory);

}  // namespace tavrinel_file_platform::streams
