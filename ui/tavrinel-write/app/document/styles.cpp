/*
 * Translates between the style names stored in a document and the fixed Russian display names, in
 * both directions, through the DISPLAY_NAMES table. The App methods use it to name the caret's
 * style and to apply a chosen one.
 */
#include "tavrinel-write/app/document/styles.h"

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace styles {

namespace {

// Bytes outside A to Z pass unchanged, so Cyrillic letters in UTF-8 must match in case.
char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool same_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::optional<std::string_view> display_name(std::string_view style_name) {
    for (const DisplayName& row : DISPLAY_NAMES) {
        if (same_ascii_folded(style_name, row.name)) return row.name;
        // Unused alias slots are empty; skipping them keeps a style with an empty name from
        // matching.
        for (std::string_view alias : row.aliases)
            if (!alias.empty() && same_ascii_folded(style_name, alias)) return row.name;
    }
    return std::nullopt;
}

std::optional<std::string_view> caret_display(std::span<const kernel::StyleInfo> list, std::string_view caret_style) {
    for (const kernel::StyleInfo& s : list) {
        const bool found = caret_style.empty() ? s.kind == 0 && s.is_default : s.id == caret_style;
        // The first matching style decides, even when it has no display name.
        if (found) return display_name(s.name);
    }
    return std::nullopt;
}

// The result points into the list and lives only as long as it does. A display name missing from
// the table is compared without aliases.
const kernel::StyleInfo* pick(std::span<const kernel::StyleInfo> list, std::string_view display) {
    std::span<const std::string_view> aliases;
    for (const DisplayName& row : DISPLAY_NAMES)
        if (row.name == display) aliases = row.aliases;
    for (const kernel::StyleInfo& s : list) {
        if (s.kind != 0) continue;
        if (same_ascii_folded(s.name, display)) return &s;
        for (std::string_view alias : aliases)
            if (!alias.empty() && same_ascii_folded(s.name, alias)) return &s;
    }
    return nullptr;
}

}  // namespace styles

std::optional<std::string_view> App::caret_style_ru() const {
    if (!caret_state) return std::nullopt;
    return styles::caret_display(styles, caret_state->style);
}

void App::style_pick(std::string_view name, std::uint64_t at) {
    const kernel::StyleInfo* found = styles::pick(styles, name);
    if (!found) {
        edit.last_error = "В документе нет стиля «" + std::string(name) + "»";
        return;
    }
    if (!active) return;
    // Copied because found points into styles, and the edit should not depend on that list staying
    // unchanged.
    const std::string id = found->id;
    transaction([&](kernel::KernelDoc& d) { return d.set_para_style(id); }, at, false);
}

}  // namespace tavrinel_write::app
