/*
 * Splits text into runs that share a face, a bidi level and a script, shapes each run on its own,
 * then lays the runs out from left to right on one pen. needs_shaper is the cheap test for text
 * that calls for this path, and shape_with_shaper does the work. Characters are decoded once into
 * Char records whose byte offsets later cut the text for the shaper. Levels choose each run's
 * direction first and the order of the runs afterwards.
 */
#include "tavrinel-ui/text/bidi_shape.h"

#include <algorithm>

#include "tavrinel-shape/shape.h"
#include "tavrinel-unicode/bidi.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::text {

namespace {

namespace bidi = tavrinel_unicode::bidi;
namespace props = tavrinel_unicode::props;
namespace utf = tavrinel_unicode::utf;

// The shaper sees this much of the text around a run, as the page's does.
constexpr std::size_t CONTEXT_CHARACTERS = 5;

// The two joiners U+200C and U+200D count as marks although their category is not one, so they too
// stay in the face of the letter before them.
bool is_mark(char32_t c) {
    const auto gc = props::general_category(c);
    return gc == props::GeneralCategory::Mn || gc == props::GeneralCategory::Mc || gc == props::GeneralCategory::Me ||
           c == 0x200C || c == 0x200D;
}

// Indic, Thai, Lao, Tibetan, Myanmar and Khmer letters reorder or stack.
bool complex_block(char32_t c) {
    return (c >= 0x0900 && c <= 0x0FFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF);
}

// Arabic numbers (AN) count even though their digits read left to right, because they still take
// part in the reordering of levels.
bool right_to_left(bidi::BidiClass k) {
    using enum bidi::BidiClass;
    return k == R || k == AL || k == AN || k == RLE || k == RLO || k == RLI;
}

struct Char {
    std::size_t start = 0, end = 0;
    char32_t c = 0;
    FaceId face = 0;
    std::uint8_t level = 0;
    std::array<char, 4> script{};
};

// Common, inherited and unknown characters fit into a run of any script, so they never start a new
// one.
bool own_script(const std::array<char, 4>& s) {
    const std::string_view v(s.data(), 4);
    return v != "Zyyy" && v != "Zinh" && v != "Zzzz";
}

struct Run {
    std::size_t first = 0, last = 0;  // characters [first, last)
    std::uint8_t level = 0;
    std::vector<PlacedGlyph> glyphs;  // x is the advance-relative offset
    std::vector<float> advances;
    std::uint32_t missing = 0;
};

// Steps over UTF-8 continuation bytes, so the result is the first byte of a character. It stops at
// 0 when fewer than n characters come before.
std::size_t back(std::string_view text, std::size_t at, std::size_t n) {
    while (at > 0 && n > 0) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) --at;
        --n;
    }
    return at;
}

std::size_t forward(std::string_view text, std::size_t at, std::size_t n) {
    while (at < text.size() && n > 0) {
        utf::next_utf8(text, at);
        --n;
    }
    return at;
}

}  // namespace

bool needs_shaper(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        // ASCII holds nothing the three tests look for, so plain English text is passed over
        // without decoding or property lookups.
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        const char32_t c = utf::next_utf8(text, pos);
        if (right_to_left(bidi::bidi_class(c)) || is_mark(c) || complex_block(c)) return true;
    }
    return false;
}

void shape_with_shaper(const Fonts& fonts, Fonts::State& s, std::string_view text, const TextStyle& style,
                       Shaped& out) {
    const bidi::ParagraphLevels levels = bidi::levels(text, 2);
    std::vector<Char> chars;
    for (std::size_t pos = 0, i = 0; pos < text.size(); ++i) {
        Char ch;
        ch.start = pos;
        ch.c = utf::next_utf8(text, pos);
        ch.end = pos;
        // Levels are indexed by character, not by byte, which is why i advances beside pos.
        ch.level = i < levels.levels.size() ? levels.levels[i] : levels.paragraph_level;
        ch.face = fonts.face_for(ch.c, style);
        ch.script = props::script(ch.c);
        // A mark stays in its base's face, so the cluster is shaped whole.
        if (is_mark(ch.c) && !chars.empty() && s.glyph(chars.back().face, ch.c) != 0) ch.face = chars.back().face;
        chars.push_back(ch);
    }

    std::vector<Run> runs;
    std::array<char, 4> run_script{'Z', 'y', 'y', 'y'};
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Char& ch = chars[i];
        // A run that opens with a bracket or digit has no script of its own yet and takes the
        // first real one it meets. Greek after Cyrillic in one face and level starts a new run,
        // while a comma between them does not.
        const bool new_script = own_script(ch.script) && own_script(run_script) && ch.script != run_script;
        if (runs.empty() || ch.face != chars[runs.back().first].face || ch.level != runs.back().level || new_script) {
            runs.push_back({i, i, ch.level, {}, {}, 0});
            run_script = ch.script;
        }
        if (!own_script(run_script)) run_script = ch.script;
        runs.back().last = i + 1;
    }

    for (Run& run : runs) {
        const FaceId face = chars[run.first].face;
        const std::size_t start = chars[run.first].start, end = chars[run.last - 1].end;
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t before = back(text, start, CONTEXT_CHARACTERS);
        const std::size_t after = forward(text, end, CONTEXT_CHARACTERS);
        const auto& shaper = s.shaper(face);
        const auto script = tavrinel_shape::guess_script(piece).value_or(tavrinel_shape::tag("Zzzz"));
        const auto plan = shaper.plans->get(*shaper.face, script, run.level % 2 == 1, {}, {});
        const auto glyphs = tavrinel_shape::shape(*shaper.face, *plan, piece, text.substr(before, start - before),
                                                  text.substr(end, after - end));
        const float scale = style.size / s.loaded(face).units_per_em;
        for (const auto& g : glyphs) {
            // Font offsets grow upwards and interface ones downwards, hence the minus: at 1000
            // units per em and size 16, an offset of 200 becomes -3.2.
            run.glyphs.push_back(
                {static_cast<float>(g.x_offset) * scale, -static_cast<float>(g.y_offset) * scale, g.glyph, face});
            run.advances.push_back(static_cast<float>(g.x_advance) * scale);
            if (g.glyph == 0) ++run.missing;
        }
    }

    // Rule L2: from the highest level down to the lowest odd one, reverse
    // every sequence of runs at that level or above.
    std::uint8_t highest = 0, lowest_odd = 255;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level % 2 == 1) lowest_odd = std::min(lowest_odd, r.level);
    }
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // With no odd level, lowest_odd stays 255 and nothing moves. Runs A B C D at levels 0 1 2 1
    // first reverse C alone, then B C D, giving A D C B. The int counter can go below a level of 0
    // without wrapping.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runs[order[j]].level >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }

    float pen = 0;
    for (std::size_t index : order) {
        const Run& run = runs[index];
        for (std::size_t k = 0; k < run.glyphs.size(); ++k) {
            PlacedGlyph g = run.glyphs[k];
            // The offset shifts this glyph only. The pen moves by the advance alone, so an offset
            // mark does not push what follows.
            g.x += pen;
            out.glyphs.push_back(g);
            pen += run.advances[k];
        }
        out.missing += run.missing;
    }
    out.width = pen;
}

}  // namespace tavrinel_ui::text
