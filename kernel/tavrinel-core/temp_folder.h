#pragma once
// The user's own temporary folder. The system's shared one lets another
// account take a name first, plant a link under it or read what is written
// there; this one is the user's alone, and every file in it is created new,
// never through a link, readable by the user only.

#include <expected>
#include <string>
#include <string_view>

#include "tavrinel-file-platform/file.h"
#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_core::temp_folder {

using tavrinel_file_platform::File;
using tavrinel_file_platform::IoError;

// "$XDG_RUNTIME_DIR/quobrix", else "/tmp/quobrix-<uid>".
inline constexpr char RUNTIME_NAME[] = "quobrix";
inline constexpr char FALLBACK_PREFIX[] = "quobrix-";
inline constexpr char FALLBACK_PARENT[] = "/tmp";

inline constexpr char NOT_PRIVATE_TEXT[] = "временная папка небезопасна / temporary folder is not private: ";
inline constexpr char BAD_NAME_TEXT[] = "недопустимое имя временного файла / invalid temporary file name: ";
inline constexpr char NO_NAME_TEXT[] = "не удалось выбрать имя временного файла / no free temporary file name";

// Names are time-ordered random values, so a clash means someone else made
// the name first; a bound keeps that from looping.
inline constexpr int MAX_NAME_ATTEMPTS = 64;

// The folder for these two places: the runtime folder when `runtime_dir`
// names a folder of the user's own with mode 0700 (not a link), else
// "quobrix-<uid>" in `fallback_parent`. Created 0700 when missing; refused
// with NOT_PRIVATE_TEXT when it is a link, not a folder, owned by another
// user, or open to others.
std::expected<std::string, IoError> private_folder_in(const char* runtime_dir, const std::string& fallback_parent);

// The same for this process: XDG_RUNTIME_DIR and "/tmp".
std::expected<std::string, IoError> private_folder();

struct PrivateFile {
    File file;  // open for reading and writing
    std::string path;
};

// A new file of that name in the folder, checked private again first:
// O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600. Anything already at the name,
// a link above all, gives kind already exists and is left alone.
std::expected<PrivateFile, IoError> create_named(const std::string& folder, std::string_view name);

// A new file named prefix, a new `Uuid::v7`, suffix.
std::expected<PrivateFile, IoError> create_unique(const std::string& folder, std::string_view prefix,
                                                  std::string_view suffix);

// `create_unique` holding these bytes, flushed; its path. On a failed write
// (a full disk gives the system's text) the file is removed again.
std::expected<std::string, IoError> write_unique(const std::string& folder, std::string_view prefix,
                                                 std::string_view suffix, std::string_view bytes);

}  // namespace tavrinel_core::temp_folder
