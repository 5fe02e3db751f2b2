// Character and paragraph formatting: the seven on/off toggles and the
// letter-case conversion the change-case command spreads over text runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-text-model/content.h"

namespace tavrinel_edit::editor {

enum class Toggle : std::uint8_t {
    Bold = 0,
    Italic = 1,
    Underline = 2,
    Strike = 3,
    Caps = 4,
    Superscript = 5,  // vertical position: on replaces subscript, off is baseline
    Subscript = 6,
};

enum class CaseMode : std::uint8_t { Sentence = 0, Lower = 1, Upper = 2, Title = 3, Toggle = 4 };

// The properties an item carries that formatting may change; markers and
// items without properties give none.
tavrinel_text_model::CharProps* formattable(tavrinel_text_model::Inline& item);

namespace story {

// The text with its letters' case changed; one character out per character
// in, so the caller can spread it back over the runs. A mapping to several
// characters (ß to SS) leaves the character as it was.
std::u32string change_case(std::u32string_view text, std::uint8_t mode, bool sentence_start);

}  // namespace story

}  // namespace tavrinel_edit::editor
