// Shaping of interface text: one face per character, one glyph each from
// its character map, advances and pair kerning inside a run of one face.
// Right-to-left text, marks and the scripts whose letters change go through
// the script shapers and the bidi order instead (bidi_shape.cpp). Wrapping
// and eliding measure with it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tavrinel-ui/text/bidi_shape.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/text/fonts_state.h"
#include "tavrinel-ui/text/marks.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::text {

namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(tavrinel_unicode::utf::next_utf8(text, pos));
    return out;
}

// The first character that fell through every face, once per process,
// where a debug build can see it.
void note_missing([[maybe_unused]] char32_t c, [[maybe_unused]] std::string_view text) {
#ifndef NDEBUG
    static bool noted = false;
    if (noted) return;
    noted = true;
    // The view need not end in a zero byte, so its length is passed as the precision, which printf
    // takes as an int.
    std::fprintf(stderr, "нет глифа / no glyph: U+%04X in «%.*s»\n", static_cast<unsigned>(c),
                 static_cast<int>(text.size()), text.data());
#endif
}

std::string encode(std::span<const char32_t> chars) {
    std::string out;
    for (char32_t c : chars) tavrinel_unicode::utf::append_utf8(out, c);
    return out;
}

// One face per character, left to right; `ends` gets the pen after each
// character, which is the width of the prefix ending there.
float lay_out(const Fonts& fonts, Fonts::State& s, std::string_view text, const TextStyle& style, Shaped& shaped,
              std::vector<float>* ends) {
    float pen = 0;
    // Empty until a character has been placed, and again after a mark, so that neither case kerns
    // against a stale `previous`.
    std::optional<FaceId> run_face;
    std::uint16_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        const FaceId id = fonts.face_for(c, style);
        const Face& face = s.loaded(id);
        // Advances and kerning come in font units: at size 13 and 1000 units per em, an advance of
        // 500 becomes 6.5 pixels.
        const float scale = style.size / face.units_per_em;
        std::uint16_t glyph = s.glyph(id, c);
        // A face without the no-break and fixed-width spaces (the ru-RU group
        // separator among them) shows them as its space, not as the box.
        if (glyph == 0 && c != U' ' &&
            tavrinel_unicode::props::general_category(c) == tavrinel_unicode::props::GeneralCategory::Zs)
            glyph = s.glyph(id, U' ');
        if (glyph == 0) {
            // Tried only after the face and its space fallback gave nothing, so a face that has
            // the character wins over the icon.
            if (const Mark* mark = mark_for(c)) {
                // A glyph that draws nothing holds the mark's place.
                shaped.marks.push_back(
                    {static_cast<std::uint32_t>(shaped.glyphs.size()), static_cast<std::uint8_t>(mark - MARKS.data())});
                // The mark just stored glyphs.size() as its index, so this entry has to be the
                // next one pushed.
                shaped.glyphs.push_back({pen, 0, s.glyph(id, U' '), id});
                pen += mark->advance * style.size;
                run_face.reset();
                if (ends) ends->push_back(pen);
                continue;
            }
            ++shaped.missing;
            note_missing(c, text);
        }
        // The kern moves the pen after the previous end was recorded, so each value in `ends` is
        // the width of that prefix without the pair kern that follows it.
        if (run_face == id) pen += static_cast<float>(s.kern(id, previous, glyph)) * scale;
        shaped.glyphs.push_back({pen, 0, glyph, id});
        pen += static_cast<float>(face.font.advance(glyph)) * scale;
        run_face = id;
        previous = glyph;
        if (ends) ends->push_back(pen);
    }
    return pen;
}

}  // namespace

std::shared_ptr<const Shaped> Fonts::shape(std::string_view text, const TextStyle& style) const {
    State& s = *state_;
    // Underline and strike stay out of the key because they change no positions; styles that
    // differ only there share one entry.
    const ShapeKeyView key{text, {size_key(style.size), style.weight, style.family, style.italic}};
    if (auto hit = s.shaped.find(key); hit != s.shaped.end()) return hit->second;

    auto shaped = std::make_shared<Shaped>();
    shaped->size = style.size;
    shaped->oblique = oblique(style);
    shaped->glyphs.reserve(text.size());
    const bool shaper = needs_shaper(text);
    if (shaper)
        shape_with_shaper(*this, s, text, style, *shaped);
    else
        shaped->width = lay_out(*this, s, text, style, *shaped, nullptr);

    // A full cache is emptied as a whole; results still held elsewhere live on through their
    // shared pointers. A single text above the byte limit is stored all the same, and the next
    // miss clears it.
    if (s.shaped.size() >= shape_cache_capacity || s.shaped_bytes + text.size() > shape_cache_text_bytes) {
        s.shaped.clear();
        s.shaped_bytes = 0;
    }
    s.shaped_bytes += text.size();
    s.shaped.emplace(ShapeKey{std::string(text), key.style}, shaped);
    return shaped;
}

float Fonts::width(std::string_view text, const TextStyle& style) const {
    return shape(text, style)->width;
}

// Lays the text out in one pass, past the cache, giving one width per decoded character, not per
// byte. Text that needs the shaper gets nullopt, and the caller has to measure its prefixes one by
// one.
std::optional<std::vector<float>> Fonts::prefix_widths(std::string_view text, const TextStyle& style) const {
    if (needs_shaper(text)) return std::nullopt;
    Shaped scratch;
    std::vector<float> ends;
    lay_out(*this, *state_, text, style, scratch, &ends);
    return ends;
}

// Binary search for the largest number k of kept characters whose shortened text still fits. It
// counts decoded characters, so a cut never splits a UTF-8 sequence, and it measures each
// candidate whole, ellipsis included.
std::string Fonts::elide(std::string_view text, const TextStyle& style, float max_width, bool middle) const {
    if (width(text, style) <= max_width) return std::string(text);
    const std::vector<char32_t> chars = decode(text);
    const std::size_t n = chars.size();
    auto candidate = [&](std::size_t k) {
        if (!middle) {
            // Spaces before the cut are dropped, so the ellipsis follows a visible character.
            std::size_t end = k;
            while (end > 0 && tavrinel_unicode::props::is_white_space(chars[end - 1])) --end;
            return encode(std::span(chars).first(end)) + std::string(ellipsis);
        }
        // An odd k gives the extra character to the head: k = 5 keeps three in front and two
        // behind.
        const std::size_t tail = k / 2;
        return encode(std::span(chars).first(k - tail)) + std::string(ellipsis) + encode(std::span(chars).last(tail));
    };
    auto fits = [&](const std::string& s) { return width(s, style) <= max_width; };

    std::size_t low = 0, high = n, k = 0;
    while (true) {
        // Rounding up keeps k above low while the range is open, so a fit always moves low
        // forward. With n = 5 and room for 3: k = 3 fits, k = 4 fails and lowers high to 3, and
        // the search ends with 3.
        k = (low + high + 1) / 2;
        if (fits(candidate(k))) {
            if (k >= high) break;
            low = k;
        } else {
            high = k - 1;
            if (low >= high) {
                k = low;
                break;
            }
        }
    }
    // With k = 0 not even one character fits beside the ellipsis; what is left is the ellipsis
    // alone or, failing that, nothing.
    if (k > 0) return candidate(k);
    return fits(std::string(ellipsis)) ? std::string(ellipsis) : std::string();
}

std::vector<std::string> Fonts::wrap(std::string_view text, const TextStyle& style, float max_width,
                                     unsigned max_lines) const {
    std::vector<std::string_view> words;
    // Two spaces in a row yield an empty word, so joining the words with single spaces restores
    // the original spacing.
    for (std::size_t start = 0;;) {
        const std::size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    auto join_from = [&](std::size_t first) {
        std::string out;
        for (std::size_t i = first; i < words.size(); ++i) {
            if (i > first) out += ' ';
            out += words[i];
        }
        return out;
    };
    // Callers ask for two lines or more; fewer gets one shortened line.
    if (max_lines < 2) {
        std::string all = join_from(0);
        if (all.find_first_not_of(' ') == std::string::npos) return {};
        return {elide(all, style, max_width, false)};
    }
    const std::size_t last_line = max_lines - 1;

    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < words.size(); ++i) {
        while (true) {
            std::string candidate = current.empty() ? std::string(words[i]) : current + ' ' + std::string(words[i]);
            // The first word of a line is taken whatever its width; otherwise a word wider than
            // max_width would be retried forever.
            if (current.empty() || width(candidate, style) <= max_width) {
                current = std::move(candidate);
                break;
            }
            lines.push_back(std::move(current));
            current.clear();
            // Only the last allowed line is left, so everything from word i on goes into it and is
            // shortened if needed.
            if (lines.size() >= last_line) {
                lines.push_back(elide(join_from(i), style, max_width, false));
                return lines;
            }
        }
    }
    // Empty words leave `current` empty, so a text of spaces gives no lines.
    if (current.empty()) return lines;
    if (lines.size() >= last_line || width(current, style) > max_width)
        lines.push_back(elide(current, style, max_width, false));
    else
        lines.push_back(std::move(current));
    return lines;
}

}  // namespace tavrinel_ui::text
