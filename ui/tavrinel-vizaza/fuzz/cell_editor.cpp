// Random operations on a random text: the caret and anchor stay inside the
// text and the text stays valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/edit.h"

using tavrinel_vizaza::edit::Editor;

namespace {

// The editor only ever sees valid text; its callers replace the rest.
std::string valid(std::string_view s) {
    // Without this cleaning, bad bytes in the input itself would trip the validity check below,
    // though the editor had done nothing wrong. next_utf8 moves pos forward.
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(s, pos));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte says how many operation bytes follow; the rest is text.
    if (size < 1) return 0;
    // The count is clipped to the bytes present: a first byte of 200 in a 10-byte input gives 9
    // operations and an empty text.
    std::size_t ops = std::min<std::size_t>(data[0], size - 1);
    std::string_view rest(reinterpret_cast<const char*>(data + 1 + ops), size - 1 - ops);
    auto e = Editor::make({}, valid(rest), false);
    for (std::size_t i = 0; i < ops; ++i) {
        std::uint8_t op = data[1 + i];
        // The remainder picks the operation; the quotient is used only by the last case, as its
        // distance.
        switch (op % 20) {
            case 0:
                e.home();
                break;
            case 1:
                e.end();
                break;
            case 2:
                e.left();
                break;
            case 3:
                e.right();
                break;
            case 4:
                e.word_left();
                break;
            case 5:
                e.word_right();
                break;
            case 6:
                e.select_all();
                break;
            case 7:
                e.select_word();
                break;
            case 8:
                // Mixes a two-byte letter, a tab, a CRLF pair and a four-byte character, so byte
                // offsets and character counts drift apart.
                e.insert("ё\t\r\n😀");
                break;
            case 9:
                e.newline();
                break;
            case 10:
                e.backspace();
                break;
            case 11:
                e.delete_forward();
                break;
            case 12:
                e.delete_word_left();
                break;
            case 13:
                (void)e.delete_selection();
                break;
            case 14:
                e.point("B2");
                break;
            case 15:
                (void)e.toggle_absolute();
                break;
            case 16:
                (void)e.wants_reference();
                break;
            case 17:
                // Leaves a formula fragment ending in an operator for the reference operations to
                // meet.
                e.insert("=A1+");
                break;
            case 18:
                // A letter and a combining accent: two code points that display as one character.
                e.insert("e\u0301");
                break;
            case 19:
                // Shift-arrow selection, as the window does it.
                if (!e.anchor) e.anchor = e.caret;
                // This writes the caret directly, so it must clamp by itself. Operation 79 moves
                // it by 79 / 20 = 3; operation 19 moves it by 0.
                e.caret = std::min<std::size_t>(e.caret + op / 20, e.length());
                break;
        }
        // Measured again after each operation, since most of them can change the text. A position
        // equal to the length is allowed: it is the end of the text.
        std::size_t n = e.length();
        if (e.caret > n) std::abort();
        if (e.anchor && *e.anchor > n) std::abort();
        // The span being pointed at must end inside the text even after edits that shortened it.
        if (e.pointing && e.pointing->start + e.pointing->length > n) std::abort();
        // Fails if an edit cut through the middle of a multi-byte character.
        if (!tavrinel_unicode::utf::valid_utf8(e.text)) std::abort();
        (void)e.selected_text();
        (void)e.before_caret();
    }
    return 0;
}
