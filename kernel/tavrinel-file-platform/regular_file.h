#pragma once
// Reading a file that outside hands may have put in place: only a regular
// file, never through a link at the last component, never waiting on a FIFO
// or taking a terminal, within a limit also kept against a file that grows
// while it is read.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "tavrinel-file-platform/file.h"

namespace tavrinel_file_platform {

// `stop` is asked before each piece of this many bytes.
inline constexpr std::size_t REGULAR_READ_PIECE_BYTES = 65'536;

// Why a file was not opened or read; each caller words it for its own users.
enum class RegularFault : std::uint8_t { Missing, Link, NotRegular, TooLarge, Cancelled, Io };

struct RegularError {
    RegularFault fault = RegularFault::Io;
    int os_code = 0;  // the system's error number for Missing, Link and Io
};

// Opens a regular file for reading; `status`, when given, receives the
// opened file's own status.
std::expected<File, RegularError> open_regular(const std::string& path, struct ::stat* status = nullptr);

// The whole of a regular file of at most `max_bytes`. `stop`, asked before
// each piece, ends a long read as Cancelled.
std::expected<std::string, RegularError> read_regular(const std::string& path, std::size_t max_bytes,
                                                      const std::function<bool()>& stop = {});
std::expected<std::vector<std::uint8_t>, RegularError> read_regular_bytes(const std::string& path,
                                                                          std::size_t max_bytes,
                                                                          const std::function<bool()>& stop = {});

}  // namespace tavrinel_file_platform
