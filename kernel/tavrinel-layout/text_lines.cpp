/*
 * Turns a page's glyph runs into text lines in two passes. The first walks the page items in order
 * and gathers runs of one paragraph text on one baseline, widening a byte range and a box as it
 * goes. The second cuts that range out of the text, trims it and turns the glyph positions into
 * stops. Lines come out in the order of their first run. TextLine::span then works from the stops
 * and the box alone, with offsets into the trimmed text.
 */
#include "tavrinel-layout/text_lines.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tavrinel_layout::text_lines {

namespace {

using document::div_round;
using document::Glyphs;

// A line being gathered. Offsets here count in the whole paragraph text and become line offsets
// only in the second pass; text is borrowed from the page, which must stay alive until then.
struct Acc {
    std::vector<std::pair<std::size_t, std::int64_t>> pairs;  // cluster start, glyph x
    const std::string* text = nullptr;
    std::uintptr_t id = 0;
    std::int64_t baseline = 0;
    std::size_t lo = 0, hi = 0;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    bool repeated = false;
    std::uint8_t region = 255;
};

// Bytes of the form 10xxxxxx continue a UTF-8 character, so a cut before one would split it. The
// end of the string counts as a boundary.
bool on_boundary(const std::string& s, std::size_t i) {
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without its trailing white space; `s` is valid UTF-8 at both ends.
std::string trim_end(std::string s) {
    // Each round steps back over continuation bytes to the last character's first byte, decodes it
    // and drops it if it is white space. For C2 A0 the lead byte gives 2, and 2 << 6 | 0x20 is
    // 0xA0, a no-break space.
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        const auto b0 = static_cast<unsigned char>(s[start]);
        char32_t c = b0;
        const std::size_t len = s.size() - start;
        if (len == 2) c = b0 & 0x1F;
        if (len == 3) c = b0 & 0x0F;
        if (len == 4) c = b0 & 0x07;
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[start + k]) & 0x3F);
        if (!white_space(c)) break;
        s.resize(start);
    }
    return s;
}

std::uint8_t region_of(const document::Page& page, std::size_t i) {
    // Where regions overlap, the first one listed wins.
    for (const document::Region& r : page.regions)
        if (r.start <= i && i < r.end) return static_cast<std::uint8_t>(r.kind);
    return 255;
}

// Where each paragraph text's list label ends: its first segments stand for no inline.
std::unordered_map<const std::string*, std::size_t> label_ends(const document::Page& page) {
    std::unordered_map<const std::string*, std::size_t> out;
    for (const auto& item : page.items) {
        const auto* map = std::get_if<document::TextMap>(&item);
        if (!map || !map->source || !map->source->text) continue;
        std::size_t end = 0;
        for (const document::TextSeg& seg : map->source->segments) {
            // The label has to start at byte 0 and run on without a gap, so the first segment with
            // an inline, or one that starts elsewhere, ends it.
            if (seg.inline_index || seg.range.first != end) break;
            end = seg.range.second;
        }
        if (end > 0) out.emplace(map->source->text.get(), end);
    }
    return out;
}

}  // namespace

std::vector<TextLine> page_lines(const document::Page& page) {
    // Stands in for a run without text, so that the second pass can read a size of 0; the run's id
    // stays 0.
    static const std::string none;
    const auto labels = label_ends(page);
    std::vector<Acc> accs;
    for (std::size_t i = 0; i < page.items.size(); ++i) {
        const auto* g = std::get_if<Glyphs>(&page.items[i]);
        if (!g || g->glyphs.empty()) continue;
        const std::int64_t s = g->size.emu, b = g->baseline.emu;
        const std::string* text = g->text ? g->text.get() : &none;
        const auto id = reinterpret_cast<std::uintptr_t>(g->text.get());
        std::size_t lo = std::numeric_limits<std::size_t>::max(), hi = 0;
        std::int64_t left = std::numeric_limits<std::int64_t>::max(), right = std::numeric_limits<std::int64_t>::min();
        for (const document::PageGlyph& glyph : g->glyphs) {
            lo = std::min<std::size_t>(lo, glyph.cluster.first);
            hi = std::max<std::size_t>(hi, glyph.cluster.second);
            left = std::min<std::int64_t>(left, glyph.x.emu);
            // The right edge is estimated as half an em past each glyph's x, 76200 for a size of
            // 152400.
            right = std::max(right, glyph.x.emu + div_round(s, 2));
        }
        const std::int64_t top = b - div_round(8 * s, 10), bottom = b + div_round(2 * s, 10);
        // A run joins only its paragraph's latest line: the same paragraph
        // continued in the next column can sit on a baseline it used before,
        // and so can a header row's copy repeated in the next column.
        // Linear over the page's lines so far; measured, not worth an index yet.
        auto found = std::find_if(accs.rbegin(), accs.rend(), [&](const Acc& a) {
                         return a.id == id && a.repeated == g->repeated;
                     }).base();
        if (found != accs.begin() && (found - 1)->baseline == b)
            --found;
        else
            found = accs.end();
        if (found == accs.end()) {
            accs.push_back({{}, text, id, b, lo, hi, left, right, top, bottom, g->repeated, region_of(page, i)});
            // push_back may have moved the storage, so the iterator is taken anew.
            found = accs.end() - 1;
        } else {
            found->lo = std::min(found->lo, lo), found->hi = std::max(found->hi, hi);
            found->left = std::min(found->left, left), found->right = std::max(found->right, right);
            found->top = std::min(found->top, top), found->bottom = std::max(found->bottom, bottom);
        }
        for (const document::PageGlyph& glyph : g->glyphs) found->pairs.push_back({glyph.cluster.first, glyph.x.emu});
    }

    std::vector<TextLine> out;
    out.reserve(accs.size());
    for (Acc& a : accs) {
        TextLine line;
        const std::size_t n = a.text->size(), start = std::min(a.lo, n), end = std::min(a.hi, n);
        // If either end falls inside a character, text and stops stay empty, but the line is still
        // returned with its box.
        if (on_boundary(*a.text, start) && on_boundary(*a.text, end) && start <= end) {
            line.text = trim_end(a.text->substr(start, end - start));
            // Left-to-right runs come in order already.
            if (!std::is_sorted(a.pairs.begin(), a.pairs.end())) std::sort(a.pairs.begin(), a.pairs.end());
            line.stops.reserve(a.pairs.size());
            for (const auto& [o, x] : a.pairs) {
                // Glyphs of trimmed white space lose their stops, so each stop points at a byte
                // that is in line.text.
                if (o < start || o >= start + line.text.size()) continue;
                // The pairs are sorted by offset and then x, so of several glyphs in one cluster
                // the leftmost gives the stop.
                if (!line.stops.empty() && line.stops.back().offset == o - start) continue;
                line.stops.push_back({o - start, Length{x}});
            }
        }
        // The label's end counts in the paragraph, so the line's start is taken off. The minimum
        // matters when the trim eats into the label: a line holding only "1." and a tab has a
        // label of 3 bytes but a text of 2.
        if (const auto label = labels.find(a.text); label != labels.end() && start < label->second)
            line.label = std::min(label->second - start, line.text.size());
        line.source = a.id;
        line.x = Length{a.left}, line.y = Length{a.top};
        line.width = Length{a.right - a.left}, line.height = Length{a.bottom - a.top};
        line.repeated = a.repeated;
        line.region = a.region;
        out.push_back(std::move(line));
    }
    return out;
}

// Begins at the first stop inside the range. If a cluster covers bytes 0 to 2, the range 1 to 2
// holds no stop and gives nothing.
std::optional<std::pair<Length, Length>> TextLine::span(std::size_t start, std::size_t end) const {
    std::optional<std::int64_t> x0;
    for (const Stop& s : stops) {
        if (start <= s.offset && s.offset < end) {
            x0 = s.x.emu;
            break;
        }
    }
    if (!x0) return std::nullopt;
    std::int64_t x1 = x.emu + width.emu;
    bool any = false;
    for (const Stop& s : stops) {
        // The extent ends at the leftmost stop at or after end; the box's right edge serves only
        // if there is no such stop.
        if (s.offset >= end) x1 = any ? std::min(x1, s.x.emu) : s.x.emu, any = true;
    }
    if (*x0 >= x1) return std::nullopt;
    return std::pair{Length{*x0}, Length{x1}};
}

}  // namespace tavrinel_layout::text_lines
