#pragma once
// The header and footer editor's state as the stored text opens in it, and
// the undoable write of a new text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::header_footer {

inline constexpr std::uint8_t HEADER = 0;
inline constexpr std::uint8_t FOOTER = 1;

struct HeaderFooterDialog {
    std::array<edit::Editor, 3> fields;  // left, centre, right
    std::size_t focus = 1;
    std::uint8_t kind = HEADER;

    // The stored text the three fields make.
    std::string text() const;
};

// The active sheet's header or footer, after the cell editor is committed;
// an unreadable text opens as three empty fields.
HeaderFooterDialog open_dialog(app::App& app, std::uint8_t kind);
// One whole-book undo step; the kernel's refusal (past 255 characters) and
// a NUL character come back as the text, nothing changed.
std::optional<std::string> set_header_text(app::App& app, std::uint8_t kind, std::string_view text);

}  // namespace tavrinel_vizaza::header_footer
