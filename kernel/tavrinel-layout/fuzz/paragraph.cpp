// Random text under random styles, runs, objects and widths: lines must
// cover the text without gaps, on character boundaries, and every caret and
// glyph must point into the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tavrinel-layout/paragraph.h"
#include "tavrinel-unicode/utf.h"

namespace {

using namespace tavrinel_layout;
using tavrinel_core::units::Length;

// A byte of the form 10xxxxxx continues a UTF-8 character, so a position on one is refused. The
// end of the text counts as a boundary; positions beyond it do not.
bool boundary(std::string_view text, std::size_t pos) {
    return pos == text.size() || (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80);
}

// Moves forward, never back, and stops at the latest at the end of the text, which is a boundary.
// In a text of just the two bytes of U+00DF, position 1 becomes 2.
std::size_t snap(std::string_view text, std::size_t pos) {
    pos = std::min(pos, text.size());
    while (!boundary(text, pos)) ++pos;
    return pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t HEADER = 12;
    if (size < HEADER || size > 4096 + HEADER) return 0;
    const auto& built = font::shared_store();
    if (!built) return 0;
    const font::FontStore& store = *built;
    // The header bytes choose the style and the runs; the rest is the text itself, viewed in place
    // without a copy.
    const std::string_view text(reinterpret_cast<const char*>(data) + HEADER, size - HEADER);
    if (!tavrinel_unicode::utf::valid_utf8(text)) return 0;

    paragraph::ParagraphStyle style;
    style.width = Length{static_cast<std::int64_t>(data[0]) * 20000};
    // The alignment and the flags share this byte: 41, or 0x29, gives align 1 with rtl and
    // hyphenate set.
    style.align = data[1] % 5;
    style.rtl = data[1] & 0x08;
    style.optimal = data[1] & 0x10;
    style.hyphenate = data[1] & 0x20;
    style.skip_blank_runs = data[1] & 0x40;
    style.spacing_rule = data[2] % 5;
    style.spacing_factor = data[3] * 10u;
    style.spacing_value = Length{static_cast<std::int64_t>(data[3]) * 2000};
    // One half of the byte for each side: 0xF3 gives 3 × 50000 = 150000 on the left and 750000 on
    // the right. Together they can exceed the width, which starts at 0.
    style.left_indent = Length{static_cast<std::int64_t>(data[4] % 16) * 50000};
    style.right_indent = Length{static_cast<std::int64_t>(data[4] / 16) * 50000};
    style.first_indent = Length{(static_cast<std::int64_t>(data[5]) - 128) * 5000};
    style.default_tab = Length{static_cast<std::int64_t>(data[6]) * 5000};
    if (data[7] & 1) style.tab_stops = {{Length{400000}, '.', 2}, {Length{900000}, '-', 3}, {Length{1500000}, -1, 1}};
    if (data[7] & 2) style.line_insets = {{Length{100000}, Length{500000}}, {Length{0}, Length{2000000}}};

    const std::size_t faces = store.faces.size();
    std::vector<paragraph::TextRun> runs;
    const std::size_t cuts[] = {snap(text, data[8] * text.size() / 256), snap(text, data[9] * text.size() / 256)};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= 2; ++i) {
        // The cuts may come in the wrong order, and the maximum keeps the runs adjoining: cuts 50
        // and 20 in a text of 100 give runs 0–50, 50–50 and 50–100.
        const std::size_t end = i < 2 ? std::max(start, cuts[i]) : text.size();
        paragraph::TextRun run;
        run.start = start;
        run.end = end;
        // The first and last run share byte 10 and the middle one takes byte 11, so the face can
        // change and change back within the text.
        run.font = static_cast<font::FontId>(data[10 + (i & 1)] % faces);
        run.size = Length{12700 * (4 + data[10 + i % 2] % 40)};
        run.rise = Length{(i == 1) ? 20000 : 0};
        run.kern = i == 0;
        if (data[1] & 0x80) run.lang = i == 1 ? "de-DE" : "en_US";
        runs.push_back(run);
        start = end;
    }
    if (data[7] & 4) runs.push_back({std::nullopt, Length{152400}, {}, 0, false, text.size(), text.size()});

    std::vector<paragraph::InlineObject> objects;
    for (std::size_t p = 0; p < text.size(); ++p)
        if (text.substr(p, 3) == "\uFFFC") objects.push_back({p, Length{200000}, Length{300000}});
    // Comes after the objects found in text order, so positions may repeat or go back: a text of
    // two U+FFFC, six bytes, gives 0, 3 and 3.
    if (data[7] & 8) objects.push_back({text.size() / 2, Length{50000}, Length{500000}});  // maybe mid-character

    const auto layout = paragraph::layout_paragraph_with_objects(store, text, runs, objects, style);
    // An empty text has to give a line too.
    if (layout.lines.empty()) std::abort();
    std::size_t covered = 0;
    for (const auto& line : layout.lines) {
        if (line.start != covered && !(line.start == text.size() && line.end == text.size())) std::abort();
        if (line.end < line.start || !boundary(text, line.start) || !boundary(text, line.end)) std::abort();
        covered = line.end;
        // A caret may stand at the text's size, after the last character, since boundary accepts
        // that position; the same holds for glyph clusters.
        for (const auto& [pos, x] : line.carets)
            if (pos > text.size() || !boundary(text, pos)) std::abort();
        for (const auto& g : line.glyphs)
            if (g.cluster > text.size() || !boundary(text, g.cluster)) std::abort();
    }
    if (covered != text.size()) std::abort();
    return 0;
}
