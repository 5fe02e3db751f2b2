#pragma once
// The core library's error: a parse failure of a value text, or an I/O failure.

#include <string>
#include <variant>

#include "tavrinel-file-platform/io_error.h"

namespace tavrinel_core::error {

using tavrinel_file_platform::IoError;
using tavrinel_file_platform::IoKind;

struct Error {
    struct Parse {
        const char* kind;  // the kind of value: "uuid" or "length"
        std::string message;
        bool operator==(const Parse& other) const;
    };

    std::variant<Parse, IoError> value;

    static Error parse(const char* kind, std::string message) { return Error{Parse{kind, std::move(message)}}; }
    static Error io(IoError error) { return Error{std::move(error)}; }

    const Parse* as_parse() const { return std::get_if<Parse>(&value); }
    const IoError* as_io() const { return std::get_if<IoError>(&value); }
    std::string display() const;
    bool operator==(const Error&) const = default;
};

}  // namespace tavrinel_core::error
