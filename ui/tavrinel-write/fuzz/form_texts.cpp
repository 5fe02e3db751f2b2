// Texts typed or pasted into a form: the grammar of the paragraph form reads
// them without failing, a stop stays within 0 to 600 mm, a line spacing
// within its rule's range, and a field edited by typing, pasting and the
// keys the input's bytes pick keeps its bound, valid UTF-8, no control
// character but a line feed, and its caret and selection on its characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-platform/keys.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/form/form.h"
#include "tavrinel-write/app/form/format.h"

namespace app = tavrinel_write::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto n = app::format::num(bytes); n && !std::isfinite(*n)) std::abort();
    if (const auto tabs = app::format::parse_tabs(bytes)) {
        for (const auto& t : *tabs)
            if (t.position < 0 || t.position > 600 * 36000 || t.alignment > 3 || t.leader > 3) std::abort();
        // What the form shows of the stops reads back as the same stops.
        const auto again = app::format::parse_tabs(app::format::tabs_text(*tabs));
        if (!again || app::format::tabs_text(*again) != app::format::tabs_text(*tabs)) std::abort();
    }
    if (const auto line = app::format::parse_spacing(bytes)) {
        if (line->rule == 0 && (line->value < 24 || line->value > 2400)) std::abort();
        if (line->rule != 0 && (line->value < 12700 || line->value > 1584 * 12700)) std::abort();
    }
    namespace key = tavrinel_platform::key;
    using tavrinel_ui::ui::KeyPress;
    static const KeyPress PRESSES[] = {
        {key::Left, false, false},
        {key::Right, false, false},
        {key::Left, true, false},
        {key::Right, false, true},
        {key::Home, false, false},
        {key::End, true, false},
        {key::Backspace, false, false},
        {key::Delete, false, false},
        {key::Backspace, false, true},
        {'a', false, true},
        {U'ф', false, true},
        {'x', false, true},
        {'c', false, true},
        {'v', false, true},
        {key::Delete, false, true},
    };
    app::form::Field field;
    app::form::type(field, bytes);
    app::form::paste(field, bytes);
    const std::optional<std::string> clipboard(bytes.substr(0, bytes.size() / 2));
    std::optional<std::string> copied;
    for (std::size_t i = 0; i < size && i < 64; ++i) {
        app::form::key(field, PRESSES[data[i] % std::size(PRESSES)], clipboard, copied);
        if (data[i] & 0x80) app::form::type(field, bytes.substr(i, 3));
    }
    const std::string& v = field.value;
    if (v.size() > app::form::FIELD_LIMIT || !tavrinel_unicode::utf::valid_utf8(v)) std::abort();
    for (std::size_t pos = 0; pos < v.size();) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(v, pos);
        if (c != U'\n' && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) std::abort();
    }
    const auto on_char = [&](std::size_t at) {
        return at <= v.size() && (at == v.size() || (static_cast<unsigned char>(v[at]) & 0xC0) != 0x80);
    };
    if (field.edit.text != v || !on_char(field.edit.caret) || !on_char(field.edit.anchor)) std::abort();
    if (copied && !tavrinel_unicode::utf::valid_utf8(*copied)) std::abort();
    return 0;
}
