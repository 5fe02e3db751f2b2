/*
 * Escapes text, prints integers and colours, and turns EMU lengths into the whole units DOCX
 * attributes hold. The escaping functions hand over to tavrinel_xml::escape, and the copying and
 * scanning ones share FORM, so they go by the same options. The append_ forms do the work; esc, tw
 * and rgb wrap them around a fresh string.
 */
#include "codec-ooxml/docx_write/xml_text.h"

#include "codec-ooxml/xml/forms.h"
#include "tavrinel-xml/escape.h"

#include <charconv>

namespace codec_ooxml::docx_write {

namespace {

constexpr const tavrinel_xml::escape::Options& FORM = xml::DOCX_FORM;

int64_t rounded_div(int64_t value, int64_t divisor) {
    // Twice the remainder against the divisor decides; no overflow for any value.
    int64_t q = value / divisor;
    const int64_t r = value % divisor;
    // The sign comes from value because q may be 0: -3175 over 6350 leaves q 0 and r -3175, and
    // 6350 >= 6350 takes it to -1. The divisor must be positive.
    if (r != 0 && (r > 0 ? r : -r) * 2 >= divisor) q += value < 0 ? -1 : 1;
    return q;
}

}  // namespace

size_t next_look_portable(std::string_view text, size_t from) {
    return tavrinel_xml::escape::next_stop_portable(text, from, FORM);
}

size_t next_look(std::string_view text, size_t from) {
    return tavrinel_xml::escape::next_stop(text, from, FORM);
}

size_t append_esc_until_illegal(std::string& out, std::string_view text, size_t from, size_t& length, uint32_t& code) {
    const tavrinel_xml::escape::Stop stop = tavrinel_xml::escape::append_until_forbidden(out, text, from, FORM);
    length = stop.length;
    code = stop.code;
    return stop.at;
}

std::optional<uint32_t> illegal_at(std::string_view text, size_t pos, size_t& length) {
    return tavrinel_xml::escape::forbidden_at(text, pos, length);
}

void append_esc(std::string& out, std::string_view text) {
    tavrinel_xml::escape::append(out, text, FORM);
}

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_esc(out, text);
    return out;
}

void append_int(std::string& out, int64_t value) {
    // An int64_t takes at most 20 characters, sign included, so to_chars cannot run out of room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

void append_uint(std::string& out, uint64_t value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

std::string tw(Length length) {
    std::string out;
    append_tw(out, length);
    return out;
}

void append_tw(std::string& out, Length length) {
    append_int(out, rounded_div(length.emu, Length::emu_per_twip));
}

int64_t half_points(Length length) {
    return rounded_div(length.emu, Length::emu_per_half_point);
}

int64_t eighth_points(Length length) {
    // 1587.5 EMU per eighth: twice the width over 3175, in 128 bits.
    const __int128 twice = static_cast<__int128>(length.emu) * 2;
    // 794 EMU doubles to 1588, and 3176 >= 3175 rounds it up to 1; 793 stays at 0.
    __int128 q = twice / 3175;
    const __int128 r = twice % 3175;
    if (r != 0 && (r > 0 ? r : -r) * 2 >= 3175) q += twice < 0 ? -1 : 1;
    return static_cast<int64_t>(q);
}

std::string rgb(uint32_t color) {
    std::string out;
    append_rgb(out, color);
    return out;
}

void append_rgb(std::string& out, uint32_t color) {
    char buf[6];
    // Filled from the last digit back, so leading zeros stay (0xFF gives 0000FF) and bits above
    // the low 24 are dropped.
    for (int i = 5; i >= 0; --i, color >>= 4) buf[i] = "0123456789ABCDEF"[color & 15];
    out.append(buf, sizeof buf);
}

}  // namespace codec_ooxml::docx_write
