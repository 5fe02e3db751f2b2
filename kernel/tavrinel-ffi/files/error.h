#pragma once
// The error of the saved-file layer and the file history: a kind callers
// branch on, and the text the user sees.

#include <cstdint>
#include <optional>
#include <string>

#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_ffi::saved_file {

using tavrinel_file_platform::IoError;

inline constexpr char FILE_CHANGED_TEXT[] =
    "Файл изменён. Сохраните правки под другим именем. / File changed; use Save As.";
// What a failed system call means for the file, by its error number, in both
// languages: the system's text (in English whatever the locale) follows.
std::string system_failure_text(int os_code);

inline constexpr char SAVE_IN_PROGRESS_TEXT[] =
    "Файл сейчас сохраняется. Повторите попытку. / Save in progress; retry.";

struct Error {
    enum class Kind : std::uint8_t {
        Conflict,  // the file changed on disk, or another save holds its lock
        Io,        // the system's failure, its text kept
        Refused,   // a save or export this layer will not make
        Invalid,   // damaged session record or history entry
        Quota,     // the recovery store's limit
        Unusable,  // the version cell was left in an unknown state
    };

    Kind kind = Kind::Io;
    std::string text;
    std::optional<IoError> io{};

    static Error conflict(const char* text) { return {Kind::Conflict, text}; }
    static Error changed() { return conflict(FILE_CHANGED_TEXT); }
    static Error refused(std::string text) { return {Kind::Refused, std::move(text)}; }
    static Error invalid(std::string text) { return {Kind::Invalid, std::move(text)}; }
    // A failed system call's text is the project's sentence in both
    // languages, the system's own text after it.
    static Error from(IoError e);

    bool is_conflict() const { return kind == Kind::Conflict; }
    const std::string& display() const { return text; }
    bool operator==(const Error&) const = default;
};

}  // namespace tavrinel_ffi::saved_file
