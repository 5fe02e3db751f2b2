#include "tavrinel-calc-xlsx/xml_text.h"

#include <charconv>
#include <cstdint>

namespace tavrinel_calc_xlsx::xml_text {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code of "_xHHHH_" at `i`, or -1.
long code_at(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    long code = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = hex_value(text[i + k]);
        if (h < 0) return -1;
        code = code * 16 + h;
    }
    return code;
}

void append_code(std::string& out, unsigned code) {
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(code >> shift) & 0xF];
    out += '_';
}

bool forbidden_control(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// U+FFFE and U+FFFF in UTF-8.
bool noncharacter_at(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
           static_cast<unsigned char>(text[i + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF);
}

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

}  // namespace

bool needs_x_escape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (forbidden_control(static_cast<unsigned char>(text[i])) || noncharacter_at(text, i) || code_at(text, i) >= 0)
            return true;
    }
    return false;
}

void append_x_escaped(std::string& out, std::string_view text) {
    if (!needs_x_escape(text)) {
        out += text;
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (forbidden_control(c)) {
            append_code(out, c);
        } else if (noncharacter_at(text, i)) {
            append_code(out, static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
            i += 2;
        } else if (code_at(text, i) >= 0) {
            out += "_x005F_";
        } else {
            out += static_cast<char>(c);
        }
    }
}

void append_escaped(std::string& out, std::string_view text, bool quote) {
    out += escaped_chars(text, quote ? "&<>\"" : "&<>");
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
        if (code < 0 || (code >= 0xD800 && code <= 0xDFFF)) {
            out += text[i];
            continue;
        }
        append_utf8(out, static_cast<std::uint32_t>(code));
        i += 6;
    }
    return out;
}

std::string escaped_chars(std::string_view text, std::string_view chars) {
    std::string x = x_escaped(text);
    std::string out;
    out.reserve(x.size());
    for (char c : x) {
        if (chars.find(c) == std::string_view::npos) {
            out += c;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void append_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view SPACES = " \t\r\n";
    auto b = text.find_first_not_of(SPACES);
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(SPACES) - b + 1);
}

}  // namespace tavrinel_calc_xlsx::xml_text
