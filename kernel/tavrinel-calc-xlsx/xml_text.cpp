/*
 * Turns text into the escaped form that spreadsheet XML holds and back again, and prints doubles
 * without an exponent. The escaping functions choose options and leave the character work to
 * tavrinel_xml::escape, while decoding is done here by a scan for seven-character codes. The
 * append functions write at the end of the caller's string; x_escaped and decimal wrap them with a
 * fresh one. No state is kept between calls.
 */
#include "tavrinel-calc-xlsx/xml_text.h"

#include "tavrinel-xml/escape.h"

#include <charconv>
#include <cstdint>

namespace tavrinel_calc_xlsx::xml_text {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code of "_xHHHH_" at `i`, or -1.
long code_at(std::string_view text, std::size_t i) {
    // The length test comes first, so none of the fixed offsets reads past the end: a code takes
    // seven characters from underscore to underscore.
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    long code = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = hex_value(text[i + k]);
        if (h < 0) return -1;
        code = code * 16 + h;
    }
    return code;
}

// One to three bytes are enough, since four hexadecimal digits stop at 0xFFFF; 0xE9 becomes C3 A9.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The escaping that replaces `chars` ("&" and "<" always; the double quote,
// ">", and line feed with carriage return as the caller lists them) after the
// SpreadsheetML form.
tavrinel_xml::escape::Options form(std::string_view chars) {
    using namespace tavrinel_xml::escape;
    const auto has = [&](char c) { return chars.find(c) != std::string_view::npos; };
    Options how{Quotes::kept, GreaterThan::kept, Breaks::kept, Forbidden::spreadsheet, Malformed::kept};
    if (has('"')) how.quotes = Quotes::double_quote;
    if (has('>')) how.greater_than = GreaterThan::reference;
    // Line feed is tested first because line_ends covers carriage return too; a list with both
    // must not end up with carriage_return alone.
    if (has('\n'))
        how.breaks = Breaks::line_ends;
    else if (has('\r'))
        how.breaks = Breaks::carriage_return;
    return how;
}

}  // namespace

bool needs_x_escape(std::string_view text) {
    return tavrinel_xml::escape::needs_spreadsheet_form(text);
}

void append_x_escaped(std::string& out, std::string_view text) {
    tavrinel_xml::escape::append_spreadsheet_form(out, text);
}

void append_escaped(std::string& out, std::string_view text, bool quote) {
    tavrinel_xml::escape::append(out, text, form(quote ? "&<>\"" : "&<>"));
}

void append_decimal(std::string& out, double v) {
    char buf[400];  // the longest fixed form of a double is 309 digits and a sign
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    out.append(buf, end);
}

std::string decimal(double v) {
    std::string out;
    append_decimal(out, v);
    return out;
}

std::string x_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_x_escaped(out, text);
    return out;
}

std::string x_decoded(std::string_view text) {
    std::string out;
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        long code = code_at(text, i);
        // A surrogate is no character by itself. Only the underscore is copied here, so a code
        // that begins later in the same stretch is still found.
        if (code < 0 || (code >= 0xD800 && code <= 0xDFFF)) {
            out += text[i];
            continue;
        }
        append_utf8(out, static_cast<std::uint32_t>(code));
        // Six here and one from the loop pass all seven characters. The decoded character is not
        // scanned again, so "_x005F_x000B_" gives the literal "_x000B_".
        i += 6;
    }
    return out;
}

std::string escaped_chars(std::string_view text, std::string_view chars) {
    return tavrinel_xml::escape::escaped(text, form(chars));
}

void append_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

// The result is a view into the caller's characters and lives no longer than they do; blank text
// gives an empty view.
std::string_view trim(std::string_view text) {
    constexpr std::string_view SPACES = " \t\r\n";
    auto b = text.find_first_not_of(SPACES);
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(SPACES) - b + 1);
}

}  // namespace tavrinel_calc_xlsx::xml_text
