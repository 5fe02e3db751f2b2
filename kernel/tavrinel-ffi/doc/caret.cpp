/*
 * Converts between editor positions and the lines of the last layout, in both directions.
 * pos_to_byte and byte_to_pos match a paragraph's inlines with byte ranges of a line's text.
 * caret_box searches the pages for the line that holds a position, and hit picks the line and
 * caret stop nearest a point; both walk the lines through find_line, which supplies each
 * paragraph's key. Lines come from the layout but paragraphs from the current document, so a
 * lookup that no longer matches gives an empty result.
 */
#include "tavrinel-ffi/doc/caret.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <variant>

#include "tavrinel-edit/core/units.h"

namespace tavrinel_ffi::edit {

namespace tm = tavrinel_text_model;
namespace units = tavrinel_edit::units;

namespace {

// UTF-8 continuation bytes have the bits 10xxxxxx. U+00E9 is C3 A9: only A9 matches, so counting
// the other bytes counts characters.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t count_chars(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

// `chars` characters on from `from`, never past `end`.
std::size_t advance(std::string_view text, std::size_t from, std::size_t end, std::size_t chars) {
    std::size_t at = from;
    // Keeps the scan inside the text even if a segment's range reaches beyond it.
    end = std::min(end, text.size());
    while (chars > 0 && at < end) {
        // Each turn passes one lead byte and its continuation bytes: in "aéb" two characters from
        // byte 0 go to 1, then 3.
        ++at;
        while (at < end && continuation(text[at])) ++at;
        --chars;
    }
    return at;
}

// Lines without text share one static empty string, so the returned reference stays valid and
// callers need no null check.
const std::string& text_of(const Line& line) {
    static const std::string none;
    return line.source && line.source->text ? *line.source->text : none;
}

const tm::Paragraph* current(const TavrinelDoc& doc, const path::ParaPath& para) {
    auto p = path::paragraph(doc.editor.doc, para);
    return p ? *p : nullptr;
}

bool in_story(const TavrinelDoc& doc, const path::ParaPath& para) {
    // Only the root container counts, so a paragraph in a table cell of a header belongs to the
    // header.
    const bool chrome = std::holds_alternative<path::Header>(para.container.root) ||
                        std::holds_alternative<path::Footer>(para.container.root);
    return doc.story == 1 ? chrome : !chrome;
}

// Whether `line` holds the caret at `byte`.
bool holds(const Line& line, std::size_t byte) {
    const auto [from, to] = line.range;
    // The range is half open, so a byte where lines meet belongs to the later one: with [0, 10)
    // and [10, 20), byte 10 is on the second.
    if (from <= byte && byte < to) return true;
    // The last line also takes the end of the text, which no half-open range covers. After a line
    // separator that place belongs to the empty line that follows, which the last test accepts.
    if (to == text_of(line).size() && !ends_in_line_break(line) && byte >= to) return true;
    return from == to && byte == from;
}

std::optional<CaretBox> box_on(const TavrinelDoc& doc, std::size_t page, const path::Pos& pos) {
    std::optional<CaretBox> box;
    find_line(doc, page, [&](const Line& line, const path::ParaPath& key) {
        const auto byte = pos_to_byte(doc, line, key, pos);
        if (byte && holds(line, *byte)) box = CaretBox{page, x_of(line, *byte), line.y.emu, line.caret_height.emu};
        return box.has_value();
    });
    return box;
}

}  // namespace

// A negative size counts as 0. With lo 10 and size 5, 7 gives 3, 15 gives 0 and 18 gives 3.
std::int64_t distance(std::int64_t v, std::int64_t lo, std::int64_t size) {
    const std::int64_t hi = lo + std::max<std::int64_t>(size, 0);
    return v < lo ? lo - v : v > hi ? v - hi : 0;
}

bool ends_in_line_break(const Line& line) {
    const std::string& text = text_of(line);
    const std::size_t end = std::min(line.range.second, text.size());
    // U+2028 takes three bytes in UTF-8, hence the 3.
    return end >= 3 && std::string_view(text).substr(end - 3, 3) == "\u2028";
}

std::optional<std::size_t> pos_to_byte(const TavrinelDoc& doc, const Line& line, const path::Pos& pos) {
    if (!line.source || doc.layout.keys.empty()) return std::nullopt;
    const auto key = doc.layout.keys.find(doc.editor.doc, line.source->paragraph);
    return key ? pos_to_byte(doc, line, *key, pos) : std::nullopt;
}

std::optional<std::size_t> pos_to_byte(const TavrinelDoc& doc, const Line& line, const path::ParaPath& key,
                                       const path::Pos& pos) {
    if (!line.source || !(key == pos.para)) return std::nullopt;
    const tm::Paragraph* para = current(doc, pos.para);
    if (para == nullptr) return std::nullopt;
    const ld::TextSource& source = *line.source;
    const std::string& text = text_of(line);
    const auto located = units::locate(para->inlines, pos.offset);
    if (!located) return std::nullopt;
    const auto [index, byte] = *located;
    // The break that ends this part of the paragraph, or the end of its last part.
    if (source.break_inline && index == *source.break_inline) return text.size();
    if (index == para->inlines.size()) return source.break_inline ? std::nullopt : std::optional(text.size());
    // Each part of a broken paragraph takes only its own inlines: with first_inline 3 and
    // break_inline 6, inlines 3 to 6 map here and 2 or 7 don't.
    if (index < source.first_inline || (source.break_inline && index > *source.break_inline)) return std::nullopt;
    for (const ld::TextSeg& seg : source.segments) {
        if (seg.inline_index != index) continue;
        // Such a segment isn't the run's own text, so there are no characters to count and its
        // start is used.
        if (!seg.literal) return seg.range.first;
        const auto* run = para->inlines[index].as<tm::Inline::Text>();
        // Characters are carried over, not bytes, since the laid-out letters may differ in byte
        // length from the run's.
        const std::size_t chars = run ? count_chars(std::string_view(run->text).substr(0, byte)) : 0;
        return advance(text, seg.range.first, seg.range.second, chars);
    }
    // A unit laid out as nothing (a marker, hidden text) sits where the next run begins.
    for (const ld::TextSeg& seg : source.segments)
        if (seg.inline_index && *seg.inline_index > index) return seg.range.first;
    return text.size();
}

std::optional<path::Pos> byte_to_pos(const TavrinelDoc& doc, const Line& line, std::size_t byte) {
    if (!line.source) return std::nullopt;
    const auto key = doc.layout.keys.find(doc.editor.doc, line.source->paragraph);
    return key ? byte_to_pos(doc, line, *key, byte) : std::nullopt;
}

std::optional<path::Pos> byte_to_pos(const TavrinelDoc& doc, const Line& line, const path::ParaPath& key,
                                     std::size_t byte) {
    if (!line.source) return std::nullopt;
    const tm::Paragraph* para = current(doc, key);
    if (para == nullptr) return std::nullopt;
    const ld::TextSource& source = *line.source;
    const std::string& text = text_of(line);
    // Turns an inline and the units into it into an offset within the whole paragraph.
    auto at = [&](std::size_t index, std::uint64_t into) -> std::optional<path::Pos> {
        const auto start = units::unit_of(para->inlines, index, 0);
        if (!start) return std::nullopt;
        return key.at(*start + into);
    };
    for (const ld::TextSeg& seg : source.segments) {
        if (!seg.inline_index) continue;
        const std::size_t index = *seg.inline_index;
        // The layout may be older than the document, so the inline it names may be gone.
        if (index >= para->inlines.size()) return std::nullopt;
        if (byte < seg.range.first) return at(index, 0);
        if (byte >= seg.range.second) continue;
        // Such a segment has only two sides: for [4, 9), byte 4 means before its inline and 5 to 8
        // mean after it.
        if (!seg.literal) return at(index, byte == seg.range.first ? 0 : 1);
        const auto* run = para->inlines[index].as<tm::Inline::Text>();
        const std::size_t chars = count_chars(std::string_view(text).substr(seg.range.first, byte - seg.range.first));
        // Capped at the run's own length, so longer laid-out text can't lead into the next inline.
        return at(index, std::min(chars, run ? count_chars(run->text) : 0));
    }
    // No segment took the byte, so it means the break that ends this part or, without one, the
    // paragraph's end.
    if (source.break_inline && *source.break_inline < para->inlines.size()) return at(*source.break_inline, 0);
    return key.at(units::para_len(*para));
}

std::int64_t x_of(const Line& line, std::size_t byte) {
    if (!line.stops || line.stops->empty()) return line.x.emu;
    const ld::CaretStop* best = nullptr;
    for (const ld::CaretStop& stop : *line.stops) {
        if (stop.offset == byte) return line.x.emu + stop.dx.emu;
        // Scans all stops without relying on their order. With stops at 0 and 4, byte 2 takes the
        // one at 0; among equal offsets the later wins.
        if (stop.offset < byte && (!best || stop.offset >= best->offset)) best = &stop;
    }
    return line.x.emu + (best ? best->dx.emu : line.stops->front().dx.emu);
}

std::optional<CaretBox> caret_box(const TavrinelDoc& doc, const path::Pos& pos) {
    const auto& pages = doc.pages();
    // The caret's paragraph begins on a known page; no line before it can hold it.
    std::size_t from = 0;
    if (const tm::Paragraph* para = current(doc, pos.para))
        if (auto first = doc.layout.first_pages.first(identity(*para)); first && *first < pages.size()) from = *first;
    // A paragraph may run over several pages, so the search goes on past its first.
    for (std::size_t page = from; page < pages.size(); ++page)
        if (auto box = box_on(doc, page, pos)) return box;
    return std::nullopt;
}

const Line* find_line(const TavrinelDoc& doc, std::size_t page,
                      const std::function<bool(const Line&, const path::ParaPath&)>& wanted) {
    if (page >= doc.pages().size()) return nullptr;
    // A paragraph's lines follow each other: its key is looked up once for all of them.
    std::uintptr_t last = 0;
    std::optional<path::ParaPath> key;
    for (const ld::PageItem& item : doc.pages()[page].items) {
        const auto* line = std::get_if<Line>(&item);
        if (!line || !line->source) continue;
        // 0 also marks "nothing looked up yet", so a line with that identity is looked up each
        // time. A missing key is remembered too, and skips the paragraph's other lines.
        if (line->source->paragraph != last || last == 0) {
            last = line->source->paragraph;
            key = doc.layout.keys.find(doc.editor.doc, last);
        }
        if (key && wanted(*line, *key)) return line;
    }
    return nullptr;
}

void for_each_line(const TavrinelDoc& doc, std::size_t page,
                   const std::function<void(const Line&, const path::ParaPath&)>& visit) {
    // The callback never accepts a line, so find_line goes through the whole page.
    find_line(doc, page, [&](const Line& line, const path::ParaPath& key) {
        visit(line, key);
        return false;
    });
}

std::optional<path::Pos> hit(const TavrinelDoc& doc, std::size_t page, std::int64_t x, std::int64_t y) {
    const Line* chosen = nullptr;
    std::optional<path::ParaPath> chosen_key;
    std::int64_t best_v = 0, best_h = 0;
    for_each_line(doc, page, [&](const Line& line, const path::ParaPath& para) {
        if (!in_story(doc, para)) return;
        const std::int64_t v = distance(y, line.y.emu, line.hit_height.emu);
        const std::int64_t h = distance(x, line.x.emu, line.width.emu);
        bool better = !chosen || v < best_v;
        if (chosen && v == best_v) {
            // At equal vertical distance a line with a hit height beats one without; otherwise the
            // horizontally nearer wins, as between table cells side by side. A full tie keeps the
            // earlier line.
            const bool tall = line.hit_height.emu != 0, chosen_tall = chosen->hit_height.emu != 0;
            better = tall != chosen_tall ? tall : h < best_h;
        }
        if (better) chosen = &line, chosen_key = para, best_v = v, best_h = h;
    });
    if (!chosen || !chosen->stops || chosen->stops->empty()) return std::nullopt;
    const ld::CaretStop* nearest = nullptr;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const ld::CaretStop& stop : *chosen->stops) {
        // Stops are relative to the line's x: with the line at 50, stops at 0 and 10 and a point
        // at 57, the distances are 7 and 3, so the second is taken.
        const std::int64_t d = std::abs(chosen->x.emu + stop.dx.emu - x);
        if (d < best) best = d, nearest = &stop;
    }
    auto pos = byte_to_pos(doc, *chosen, *chosen_key, nearest->offset);
    if (!pos) return std::nullopt;
    const tm::Paragraph* para = current(doc, pos->para);
    if (para == nullptr || pos->offset > units::para_len(*para)) return std::nullopt;
    return pos;
}

}  // namespace tavrinel_ffi::edit
