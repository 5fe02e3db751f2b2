/*
 * Converts between stored header and footer text with ampersand codes and three section strings.
 * One scanner, `walk`, does all the reading: it follows the section switches itself and hands
 * every other "&x" pair to a callback. The preview callback puts values in, and the editor
 * callback puts bracketed tokens in. `hf_join` goes the other way, so what it writes has to read
 * back through `walk` into the same sections.
 */
#include "tavrinel-vizaza/model/header_footer.h"

#include <algorithm>
#include <ctime>

#include "tavrinel-vizaza/model/localtime.h"

namespace tavrinel_vizaza::print {

namespace {

// When the cut lands inside a UTF-8 character, `text[end]` is a continuation byte (10xxxxxx), so
// `end` moves back to the lead byte and the whole character is dropped. A two-byte character at
// 4095 and 4096 leaves 4095 bytes.
std::string_view capped(std::string_view text) {
    if (text.size() <= MAX_HF_READ_BYTES) return text;
    std::size_t end = MAX_HF_READ_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The bytes of the character starting at `i`; a stray byte counts as one.
std::size_t char_len(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A character cut short by the end of the text claims more bytes than remain; the minimum
    // keeps `walk` inside the view.
    return std::min(n, s.size() - i);
}

std::string* section_for(HfSections& out, char code) {
    switch (code) {
        case 'L':
            return &out.left;
        case 'C':
            return &out.centre;
        case 'R':
            return &out.right;
        default:
            return nullptr;
    }
}

// Walks the text from the centre section; `code` gets each "&x" pair other
// than a section switch and appends what it stands for.
template <class OnCode>
HfSections walk(std::string_view text, OnCode&& code) {
    text = capped(text);
    HfSections out;
    std::string* current = &out.centre;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            const std::size_t n = char_len(text, i);
            current->append(text.substr(i, n));
            i += n;
            continue;
        }
        // A lone "&" at the very end reaches the callback as an empty view: the preview adds
        // nothing for it, while `hf_fields` writes the "&" back.
        if (i + 1 == text.size()) {
            code(*current, std::string_view{});
            break;
        }
        const std::size_t n = char_len(text, i + 1);
        const std::string_view next = text.substr(i + 1, n);
        // Returning to a section appends to it: "&Lab&Rc&Ld" gives left "abd" and right "c".
        if (std::string* s = n == 1 ? section_for(out, next[0]) : nullptr)
            current = s;
        else
            code(*current, next);
        i += 1 + n;
    }
    return out;
}

// L, C and R are not among the code characters, so "&L" typed into a field is stored as "&&L" and
// cannot switch sections on the next read.
bool is_code_char(char c) {
    return HF_CODE_CHARS.find(c) != std::string_view::npos || (c >= '0' && c <= '9');
}

}  // namespace

HfSections hf_parts(std::string_view text, const HfValues& v) {
    return walk(text, [&](std::string& to, std::string_view next) {
        if (next == "P")
            to += '1';
        else if (next == "N")
            to += std::to_string(v.pages);
        else if (next == "D")
            to += v.date;
        else if (next == "T")
            to += v.time;
        else if (next == "A")
            to += v.sheet;
        else if (next == "&")
            to += '&';
    });
}

HfSections hf_parts(std::string_view text, std::uint64_t pages, std::string_view sheet) {
    // `HfValues` holds only views, so these strings must stay alive until the call below returns.
    const auto [date, time] = localtime::local_text_seconds(static_cast<std::int64_t>(std::time(nullptr)));
    return hf_parts(text, HfValues{pages, sheet, date, time});
}

HfSections hf_fields(std::string_view text) {
    return walk(text, [](std::string& to, std::string_view next) {
        for (const HfField& f : HF_FIELDS)
            if (f.code.substr(1) == next) {
                to += f.token;
                return;
            }
        to += '&';
        to += next;
    });
}

std::string hf_join(const HfSections& fields) {
    const auto codes = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t amp = s.find('&', i);
            // Without a further "&", `amp` is npos and the oversized length is clamped by `substr`
            // to the rest of the text.
            out.append(s.substr(i, amp - i));
            if (amp == std::string_view::npos) break;
            i = amp;
            // "&[Страница] & x" becomes "&P && x": the token turns into its code, and the second
            // "&" is doubled because a space starts no code.
            const auto token =
                std::ranges::find_if(HF_FIELDS, [&](const HfField& f) { return s.substr(i).starts_with(f.token); });
            if (token != HF_FIELDS.end()) {
                out += token->code;
                i += token->token.size();
            } else if (i + 1 < s.size() && is_code_char(s[i + 1])) {
                // Copying both characters at once keeps an existing "&&" as it is; taken singly,
                // each "&" would be doubled again.
                out.append(s.substr(i, 2));
                i += 2;
            } else {
                // A lone "&" would join what follows, or the next section's
                // code, into a field: it stands for itself.
                out += "&&";
                i += 1;
            }
        }
        return out;
    };
    std::string out;
    // Empty sections write no switch, so three empty fields give an empty text, which is the first
    // preset.
    if (!fields.left.empty()) out += "&L" + codes(fields.left);
    if (!fields.centre.empty()) out += "&C" + codes(fields.centre);
    if (!fields.right.empty()) out += "&R" + codes(fields.right);
    return out;
}

std::optional<std::size_t> hf_preset_index(std::string_view text) {
    for (std::size_t i = 0; i < HF_PRESETS.size(); ++i)
        if (HF_PRESETS[i].text == text) return i;
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::print
