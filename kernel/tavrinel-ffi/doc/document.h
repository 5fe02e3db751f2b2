#pragma once
// The plain-text buffer: a UTF-8 text in a piece table with an identifier
// and a kind code. Its functions answer small result codes and never touch
// the last-error slot.

#include <cstdint>

#include "tavrinel-core/id.h"
#include "tavrinel-ffi/runtime/handles.h"
#include "tavrinel-text/piece_table.h"

struct TavrinelDocument : tavrinel_ffi::handles::Handle {
    static constexpr auto KIND = tavrinel_ffi::handles::Kind::PlainText;

    TavrinelDocument(tavrinel_core::id::Uuid id_, std::uint32_t kind_) : Handle(KIND), id(id_), kind(kind_) {}

    tavrinel_text::piece_table::PieceTable text;
    const tavrinel_core::id::Uuid id;
    const std::uint32_t kind;
};

namespace tavrinel_ffi {

using ::TavrinelDocument;

namespace plain {

// The codes of the buffer's functions.
inline constexpr int OK = 0, NULL_ARGUMENT = 1, INVALID = 2, INTERNAL = 3, TOO_SMALL = 4;

// The kind codes a buffer may be made with.
constexpr bool known_kind(std::uint32_t kind) {
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

}  // namespace plain

}  // namespace tavrinel_ffi
