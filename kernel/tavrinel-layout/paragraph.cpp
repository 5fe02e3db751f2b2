/*
 * Turns UTF-8 text, formatting runs and inline objects into positioned lines of glyphs and carets.
 * Bidi levels and face coverage first divide the runs into cuts, and the cuts become shaped
 * segments at the same indexes, so one index serves both lists. Break points are then gathered and
 * line ranges chosen from the measured segments. A final pass takes the ranges in order, puts each
 * line's segments into visual order and walks their glyphs with a running x, while y adds up the
 * line heights. Offsets in the text are bytes throughout, and lengths are EMU.
 */
#include "tavrinel-layout/paragraph.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "tavrinel-base/ascii.h"
#include "tavrinel-hyph/langs.h"
#include "tavrinel-layout/breaks.h"
#include "tavrinel-layout/linebreak.h"
#include "tavrinel-layout/measure.h"
#include "tavrinel-layout/metrics.h"
#include "tavrinel-text-model/symbol_stand_ins.h"
#include "tavrinel-unicode/bidi.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_layout::paragraph {

namespace {

namespace utf = tavrinel_unicode::utf;
using breaks::BreakKind;
using tavrinel_unicode::props::GeneralCategory;

// In EMU; the width below which a line inset may not squeeze a line, see reduced_width.
constexpr std::int64_t ONE_INCH = 914400;

// UTF-8 continuation bytes have the form 10xxxxxx, so a false answer means that a character starts
// here.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The C0 controls, DEL and the C1 controls.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// No character below the combining diacritics is a mark.
constexpr char32_t FIRST_MARK = 0x300;

bool is_mark(char32_t c) {
    const auto g = tavrinel_unicode::props::general_category(c);
    return g == GeneralCategory::Mc || g == GeneralCategory::Me || g == GeneralCategory::Mn;
}

// Glyph 0 is the missing glyph, so it counts as not mapped, as does every character of a face the
// store cannot give.
bool maps(const font::FontStore& store, FontId id, char32_t c) {
    const font::FontFace* face = store.face(id);
    return face && face->glyph(c) != 0;
}

// `maps` with the answers for Latin-1 kept: a paragraph asks its few faces
// about the same few dozen characters once per character of its text, and a
// character map look-up costs far more than the array.
class MapsMemo {
  public:
    explicit MapsMemo(const font::FontStore& store) : store_(store) {}

    // Characters from 256 up, and those of a fifth face, are answered by the store each time; the
    // rest are asked once per face and then read from the slot.
    bool operator()(FontId id, char32_t c) {
        if (c >= KEPT) return maps(store_, id, c);
        // Neighbouring characters tend to ask about the same face, so the slot used last is tried
        // before the search; when it matches, the loop below does not run.
        Slot* slot = last_ && last_->font == id ? last_ : nullptr;
        for (std::size_t i = 0; i < used_ && !slot; ++i)
            if (slots_[i].font == id) slot = &slots_[i];
        if (!slot) {
            // Slots are not evicted: once all are taken, a further face goes without a memo.
            if (used_ == SLOTS) return maps(store_, id, c);
            slot = &slots_[used_++];
            slot->font = id;
            slot->known.fill(UNKNOWN);
        }
        last_ = slot;
        std::int8_t& answer = slot->known[c];
        if (answer == UNKNOWN) answer = maps(store_, id, c) ? 1 : 0;
        return answer == 1;
    }

  private:
    static constexpr char32_t KEPT = 256;
    static constexpr std::size_t SLOTS = 4;
    static constexpr std::int8_t UNKNOWN = -1;
    struct Slot {
        FontId font = 0;
        // Holds no meaningful values until operator() takes the slot and fills it with UNKNOWN.
        std::array<std::int8_t, KEPT> known;
    };
    const font::FontStore& store_;
    std::array<Slot, SLOTS> slots_;
    std::size_t used_ = 0;
    // Points into slots_, a fixed array, so it stays valid while further slots are taken.
    Slot* last_ = nullptr;
};

// The spaces that justification widens: U+0020 and the ideographic space U+3000, three bytes in
// UTF-8. A no-break space is not among them. The offset must lie inside the text.
bool stretchable(std::string_view text, std::size_t at) {
    return text[at] == ' ' || text.substr(at, 3) == "\u3000";
}

// A stretch of text with one face, one bidi level and one formatting run, from which one segment
// is shaped.
struct Cut {
    std::size_t start, end;
    FontId font;
    // Odd levels run right to left.
    std::uint8_t level;
    // Index into the runs, giving the size, language and rise for the shaping.
    std::size_t run;
    char32_t instead = 0;  // a symbol drawn as its stand-in, alone in its cut
};

// Per-character font choice; a segment also ends at every change of bidi
// level, so the line can be reordered run by run.
std::vector<Cut> cut_runs(const font::FontStore& store, std::string_view text, std::span<const TextRun> runs,
                          const std::vector<std::uint8_t>& byte_levels, const std::vector<std::uint8_t>& object_at) {
    std::vector<Cut> cuts;
    MapsMemo maps_in(store);
    // The fallback search tries every face of the store; a paragraph in a
    // script its face lacks asks it about the same few characters again and
    // again, so each answer is kept for the paragraph.
    std::unordered_map<std::uint64_t, FontId> fallbacks;
    auto fallback = [&](FontId wanted, char32_t c) {
        // The code point fits in the low 32 bits, so it cannot disturb the font above it.
        const std::uint64_t key = std::uint64_t(wanted) << 32 | c;
        auto [at, fresh] = fallbacks.try_emplace(key, wanted);
        // When no face has the character, the wanted one is kept as the answer, so the failed
        // search is not repeated either.
        if (fresh) at->second = store.fallback(wanted, c).value_or(wanted);
        return at->second;
    };
    for (std::size_t ri = 0; ri < runs.size(); ++ri) {
        const TextRun& run = runs[ri];
        // Empty runs and runs reaching past the text make no cut, so their bytes get no glyphs. An
        // empty run at the end of the text still counts later, for its metrics.
        if (run.start >= run.end || run.end > text.size()) continue;
        // Reset for every run, so a cut never spans two runs even when their faces agree.
        bool open = false;
        for (std::size_t p = run.start; p < run.end;) {
            const std::size_t at = p;
            // The view stops at the run's end, so decoding cannot read into the next run; p moves
            // on to the next character.
            const char32_t c = utf::next_utf8(text.substr(0, run.end), p);
            FontId font = run.font;
            const auto stand_in = run.symbol_font && c >= 0xF020 && c <= 0xF0FF
                                      ? tavrinel_text_model::symbols::stand_in(run.symbol_font, c)
                                      : std::nullopt;
            if (stand_in && !object_at[at]) {
                font = maps_in(run.font, *stand_in) ? run.font : fallback(run.font, *stand_in);
                if (open) cuts.back().end = at;
                cuts.push_back({at, p, font, byte_levels[at], ri, *stand_in});
                open = false;
                continue;
            }
            // The glyph of a placeholder is not drawn, so its face needs no search.
            if (object_at[at]) {
                font = run.font;
            } else if (c < 0x80 ? c <= 0x20 || c == 0x7F  // ASCII white space is the space or a control
                                : tavrinel_unicode::props::is_white_space(c) || is_control(c)) {
                // White space and controls follow the face in use. Two fallback words with a space
                // between them thus stay in one cut, where asking the run's face would make three.
                font = open ? cuts.back().font : run.font;
            } else if (open && c >= FIRST_MARK && is_mark(c) && maps_in(cuts.back().font, c)) {
                font = cuts.back().font;  // a mark stays with its base
            } else if (maps_in(run.font, c)) {
                font = run.font;
            } else {
                font = fallback(run.font, c);
            }
            const std::uint8_t level = byte_levels[at];
            if (!open || font != cuts.back().font || level != cuts.back().level || cuts.back().instead) {
                if (open) cuts.back().end = at;
                // The end is provisional: the next cut in the run pulls it back to its own start,
                // and the last one rightly keeps the run's end.
                cuts.push_back({at, run.end, font, level, ri});
                open = true;
            }
        }
    }
    return cuts;
}

// Gives the language for hyphenating at byte p, or nothing when hyphenation is off, no run covers
// p, or the run's tag is missing or unusable.
std::optional<tavrinel_hyph::langs::Lang> hyphenation_language(std::span<const TextRun> runs, bool hyphenate,
                                                               std::size_t p) {
    if (!hyphenate) return std::nullopt;
    const auto run =
        std::find_if(runs.begin(), runs.end(), [&](const TextRun& r) { return r.start <= p && p < r.end; });
    if (run == runs.end() || !run->lang) return std::nullopt;
    const std::string_view lang = *run->lang;
    // Only a two-letter primary tag passes: en, en-US and de_DE do, while eng is refused rather
    // than cut down to en.
    if (lang.size() < 2 || (lang.size() > 2 && lang[2] != '-' && lang[2] != '_')) return std::nullopt;
    return tavrinel_hyph::langs::from_iso(tavrinel_base::ascii::to_lower(lang.substr(0, 2)));
}

// Rule L2 over the line's segments: from the highest level down to the
// lowest odd one, every run of segments at that level or above is reversed.
std::vector<std::size_t> visual_order(std::vector<std::size_t> segs, const std::vector<Cut>& cuts) {
    // The segments come in text order as indexes into cuts. Levels 0 1 2 1 for segments 0 to 3
    // show the passes: level 2 reverses segment 2 alone, level 1 then reverses the last three,
    // giving 0 3 2 1.
    if (segs.empty()) return segs;
    // With no odd level, 255 stays above the highest level of ordinary text and nothing is
    // reversed.
    std::uint8_t highest = 0, lowest_odd = 255;
    for (std::size_t i : segs) {
        highest = std::max(highest, cuts[i].level);
        if (cuts[i].level % 2) lowest_odd = std::min(lowest_odd, cuts[i].level);
    }
    for (int level = highest; level >= lowest_odd && level > 0; --level)
        for (std::size_t i = 0; i < segs.size();) {
            if (cuts[segs[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < segs.size() && cuts[segs[j]].level >= level) ++j;
            std::reverse(segs.begin() + static_cast<std::ptrdiff_t>(i), segs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    return segs;
}

// The room on line n after indents and inset. An inset cannot take a line below one inch, and a
// line already narrower keeps its width: 2000000 less 1500000 gives 914400, while 600000 stays
// 600000. Negative or zero reductions are ignored, and indents alone can make the result negative.
std::int64_t reduced_width(const ParagraphStyle& style, std::size_t n) {
    std::int64_t a =
        style.width.emu - style.left_indent.emu - style.right_indent.emu - (n == 0 ? style.first_indent.emu : 0);
    if (n < style.line_insets.size() && style.line_insets[n].reduction.emu > 0)
        a = std::max(a - style.line_insets[n].reduction.emu, std::min(a, ONE_INCH));
    return a;
}

// Lines beyond the list of insets are not shifted.
std::int64_t shift_of(const ParagraphStyle& style, std::size_t n) {
    return n < style.line_insets.size() ? style.line_insets[n].shift.emu : 0;
}

}  // namespace

ParagraphLayout layout_paragraph(const font::FontStore& store, std::string_view text, std::span<const TextRun> runs,
                                 const ParagraphStyle& style) {
    return layout_paragraph_with_objects(store, text, runs, {}, style);
}

ParagraphLayout layout_paragraph_with_objects(const font::FontStore& store, std::string_view text,
                                              std::span<const TextRun> runs, std::span<const InlineObject> objects,
                                              const ParagraphStyle& style) {
    // Objects are not placed in this case; the result is the single line of an empty paragraph.
    if (text.empty() || runs.empty()) return empty_paragraph(store, runs, style, true);
    const std::size_t n = text.size();

    // Levels per byte.
    const auto bidi = tavrinel_unicode::bidi::levels(text, style.rtl ? 1 : 0);
    std::vector<std::uint8_t> byte_levels(n + 1, bidi.paragraph_level);
    // Text all at the paragraph's level, as most is, already has its levels.
    const bool one_level = std::ranges::all_of(bidi.levels, [&](std::uint8_t l) { return l == bidi.paragraph_level; });
    // Bidi levels come per character, the cuts need them per byte. In "aé" the second level goes
    // to bytes 1 and 2. Characters without a level get the paragraph's.
    for (std::size_t p = 0, k = 0; p < n && !one_level; ++k) {
        const std::size_t at = p;
        utf::next_utf8(text, p);
        const std::uint8_t level = k < bidi.levels.size() ? bidi.levels[k] : bidi.paragraph_level;
        std::fill(byte_levels.begin() + static_cast<std::ptrdiff_t>(at),
                  byte_levels.begin() + static_cast<std::ptrdiff_t>(p), level);
    }
    // The last placeable object at each byte, the one whose width the
    // measuring counts.
    std::vector<std::uint8_t> object_at(n + 1, 0);
    std::vector<std::size_t> object_index(n + 1, SIZE_MAX);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t pos = objects[i].pos;
        // An object past the text or inside a character is dropped, since no glyph cluster would
        // start at its position.
        if (pos < n && !continuation(text[pos])) {
            object_at[pos] = 1;
            object_index[pos] = i;
        }
    }

    const std::vector<Cut> cuts = cut_runs(store, text, runs, byte_levels, object_at);
    std::vector<Segment> segments;
    segments.reserve(cuts.size());
    // One segment per cut, in the same order: visual_order looks up levels in cuts by segment
    // index, so nothing may be skipped or inserted here.
    for (const Cut& c : cuts)
        segments.push_back(make_segment(store, text, c.start, c.end, c.font, c.level % 2 == 1, runs[c.run], c.instead));

    // Segments whose glyphs keep their clusters in text order (all left-to-right
    // ones but odd shapings): each line then reads only its own stretch of them.
    std::vector<std::uint8_t> in_order(segments.size());
    // The binary search and the early stop in the line loop are valid only for ascending clusters;
    // right-to-left segments usually descend and are scanned whole.
    for (std::size_t i = 0; i < segments.size(); ++i)
        in_order[i] = std::ranges::is_sorted(segments[i].glyphs, {}, &ShapedGlyph::cluster);

    const Measurer measurer(text, segments, objects, style);
    auto list =
        breaks::breakpoints(text, [&](std::size_t p) { return hyphenation_language(runs, style.hyphenate, p); });
    breaks::keep_cluster_starts(list, measurer);
    breaks::add_emergency_points(list, measurer);
    const auto ranges = style.optimal ? linebreak::optimal(list, measurer, style.align == ALIGN_JUSTIFY)
                                      : linebreak::greedy(list, measurer);

    // An empty run at the very end draws nothing, but its metrics are passed to line_metrics, so
    // it can bear on the line height. The first such run counts.
    std::optional<MarkMetrics> mark;
    for (const TextRun& r : runs)
        if (r.start == n && r.end == n) {
            mark = run_metrics(store, r);
            break;
        }

    ParagraphLayout out;
    std::int64_t y = 0;
    for (std::size_t ln = 0; ln < ranges.size(); ++ln) {
        const auto& range = ranges[ln];
        const std::size_t start = range.start, end = range.end;
        const LineFit fit = measurer.fit(start, end, range.brk);
        // The visible end: glyphs from here to the line's end are neither drawn nor given a caret.
        const std::size_t v = measurer.trimmed_end(start, end);
        const std::int64_t room = measurer.available(static_cast<std::uint32_t>(ln)).emu;

        std::vector<std::size_t> line_segs;
        // Half-open ranges overlap, so a segment broken over several lines is listed in each of
        // them.
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (segments[i].start < end && segments[i].end > start) line_segs.push_back(i);
        line_segs = visual_order(std::move(line_segs), cuts);

        const LineMetricsInput min{text, start, end, v, segments, objects, ln + 1 == ranges.size(), mark};
        const LineMetrics metrics = line_metrics(min, style);

        // Negative when the line is wider than its room. Centred and right-aligned lines then
        // count it as zero and start at the indent, whereas justification uses it to shrink
        // spaces.
        const std::int64_t free = room - fit.width.emu;
        // A line closed by a mandatory break keeps its natural spaces.
        const bool justify = style.align == ALIGN_JUSTIFY && range.brk.kind != BreakKind::Mandatory;
        const std::int64_t s = fit.spaces;
        // Division truncates towards zero, so rem has the sign of free, and the leftover units go
        // one each to the first spaces. With 3 spaces, free 10 gives 4, 3, 3 and free -10 gives
        // -4, -3, -3, so the sum is exact.
        const std::int64_t q = justify && s > 0 ? free / s : 0, rem = justify && s > 0 ? free % s : 0;
        std::int64_t space_number = 0;

        std::int64_t x = style.left_indent.emu + (ln == 0 ? style.first_indent.emu : 0) + shift_of(style, ln);
        // Half of the free room, rounded up: 5 units move the line by 3.
        if (style.align == ALIGN_CENTER) x += (std::max<std::int64_t>(free, 0) + 1) / 2;
        if (style.align == ALIGN_RIGHT) x += std::max<std::int64_t>(free, 0);

        TabLayout tabs;
        if (measurer.has_tabs()) tabs = measurer.tab_layout(start, v);

        Line line;
        line.start = start;
        line.end = end;
        // About a glyph per byte; leaders may add more.
        const std::size_t expected = v > start ? v - start + 1 : 1;
        line.glyphs.reserve(expected);
        line.carets.reserve(expected);
        for (const std::size_t si : line_segs) {
            const Segment& seg = segments[si];
            // In an ordered segment the walk starts at the line's first cluster and breaks off at
            // v; otherwise it tests every glyph, because a later one may still belong to the line.
            auto from = seg.glyphs.begin();
            if (in_order[si]) from = std::ranges::lower_bound(seg.glyphs, start, {}, &ShapedGlyph::cluster);
            for (const ShapedGlyph& g : std::ranges::subrange(from, seg.glyphs.end())) {
                if (g.cluster < start || g.cluster >= v) {
                    if (in_order[si] && g.cluster >= v) break;
                    continue;
                }
                // Several glyphs of one cluster share a single caret, at the x of the first.
                if (line.carets.empty() || line.carets.back().first != g.cluster)
                    line.carets.emplace_back(g.cluster, Length{x});
                if (object_at[g.cluster]) {
                    const std::size_t index = object_index[g.cluster];
                    // A placeholder shaped into several glyphs still places its object once and
                    // advances x once, by the object's width rather than the glyph's.
                    if (std::none_of(line.objects.begin(), line.objects.end(),
                                     [&](const PlacedObject& o) { return o.index == index; })) {
                        line.objects.push_back({index, Length{x}, objects[index].width, objects[index].height});
                        x += objects[index].width.emu;
                    }
                } else if (text[g.cluster] == '\t') {
                    const auto tab = std::find_if(tabs.tabs.begin(), tabs.tabs.end(),
                                                  [&](const TabLayout::Tab& t) { return t.pos == g.cluster; });
                    // A tab without a layout entry takes no room.
                    const std::int64_t advance = tab != tabs.tabs.end() ? tab->advance.emu : 0;
                    if (tab != tabs.tabs.end() && tab->leader >= 0) {
                        const auto leader = std::find_if(seg.leaders.begin(), seg.leaders.end(), [&](const auto& l) {
                            return static_cast<std::int32_t>(l.first) == tab->leader;
                        });
                        if (leader != seg.leaders.end()) {
                            // At least 1, or a leader without an advance would keep the loop below
                            // from ending.
                            const std::int64_t step = std::max<std::int64_t>(leader->second.advance.emu, 1);
                            const std::int64_t half = (step + 1) / 2;
                            const std::int64_t e = x + advance;
                            // Leaders keep half a step clear at both ends. With an advance of 100
                            // and a step of 30 they stand at 15 and 45; one at 75 would need 120.
                            // They carry the tab's cluster.
                            for (std::int64_t p = x + half; p + step + half <= e; p += step)
                                line.glyphs.push_back({seg.size, Length{p}, Length{0}, g.cluster, leader->second.font,
                                                       leader->second.glyph});
                        }
                    }
                    x += advance;
                } else {
                    // Offsets and rise move the drawn glyph alone; x goes on by the plain advance,
                    // so later glyphs are unaffected.
                    line.glyphs.push_back({seg.size, Length{x + g.x_offset.emu}, Length{seg.rise.emu + g.y_offset.emu},
                                           g.cluster, g.font, g.glyph});
                    x += g.advance.emu;
                    if (justify && stretchable(text, g.cluster)) {
                        std::int64_t extra = 0;
                        // Counted in visual order; a stretchable glyph beyond the measured number
                        // of spaces gets nothing extra, so the total handed out cannot exceed
                        // free.
                        if (space_number < s) {
                            const std::int64_t k = space_number;
                            const std::int64_t r = rem < 0 ? -rem : rem;
                            extra = k < r ? (rem > 0 ? q + 1 : q - 1) : q;
                        }
                        ++space_number;
                        x += extra;
                    }
                }
            }
        }
        // The hyphen takes face and size from the segment holding the last byte before the break,
        // or failing that from the visually last one. Its cluster is the line's end, as it stands
        // for no character, and x is not advanced, so the closing caret comes before it.
        if (range.brk.kind == BreakKind::Hyphen) {
            const Segment* seg = nullptr;
            for (const Segment& sg : segments)
                if (end > 0 && sg.start <= end - 1 && end - 1 < sg.end) {
                    seg = &sg;
                    break;
                }
            if (!seg && !line_segs.empty()) seg = &segments[line_segs.back()];
            if (seg && seg->hyphen)
                line.glyphs.push_back({seg->size, Length{x}, Length{0}, end, seg->hyphen->font, seg->hyphen->glyph});
        }
        // Added even when no glyph was placed, so every line has at least one caret.
        line.carets.emplace_back(v, Length{x});

        const LineSpacing sp = line_spacing(style, metrics, ln == 0);
        line.width = fit.width;
        line.y = Length{y};
        line.baseline = Length{y + sp.baseline.emu};
        line.height = sp.height;
        line.ascent = metrics.ascent;
        line.descent = metrics.descent;
        line.break_kind = range.brk.kind;
        line.break_left = range.brk.left;
        line.break_right = range.brk.right;
        // Added after the line's own y and baseline are set, so y is its top for this line and the
        // next one's top afterwards.
        y += sp.height.emu;
        out.lines.push_back(std::move(line));
    }

    // U+2028 takes three bytes. Text ending in it needs a blank line after it, where the caret can
    // stand, styled by the last run.
    if (n >= 3 && text.substr(n - 3) == "\u2028") {
        ParagraphLayout extra = empty_paragraph(store, runs.last(1), style, false);
        const std::size_t ln = out.lines.size();
        // Clamped so that indents wider than the paragraph cannot pull a centred or right-aligned
        // caret to the left. The line number continues from the lines above, so this line's inset
        // applies.
        const std::int64_t a = std::max<std::int64_t>(reduced_width(style, ln), 0);
        std::int64_t x = shift_of(style, ln) + style.left_indent.emu;
        if (style.align == ALIGN_CENTER) x += (a + 1) / 2;
        if (style.align == ALIGN_RIGHT) x += a;
        // The blank line was laid out from y 0 for a text of its own, so it is moved below the
        // others and its offsets and carets are set to the end of this text.
        for (Line& l : extra.lines) {
            l.start = l.end = n;
            l.y.emu += y;
            l.baseline.emu += y;
            for (auto& caret : l.carets) caret = {n, Length{x}};
            y += l.height.emu;
            out.lines.push_back(std::move(l));
        }
    }
    out.height = Length{y};
    return out;
}

}  // namespace tavrinel_layout::paragraph
