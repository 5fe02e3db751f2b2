// One model paragraph as ODF paragraph elements: headings and list
// attributes, white space, splits at page and column breaks, links, notes,
// pictures, tracked changes and preserved fields.
#include <algorithm>
#include <array>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec-odf/pictures/image_crop.h"
#include "codec-odf/ruby_marks.h"
#include "codec-odf/write/changes.h"
#include "codec-odf/write/lists.h"
#include "codec-odf/write/writer.h"
#include "tavrinel-xml/escape.h"

namespace codec_odf::write {

using namespace std::string_view_literals;

using tavrinel_text_model::BreakType;
using tavrinel_text_model::CharProps;
using tavrinel_text_model::FieldKind;
using tavrinel_text_model::ForeignKind;
using tavrinel_text_model::Inline;
using tavrinel_text_model::LinkTarget;
using tavrinel_text_model::RevisionKind;
using tavrinel_text_model::fields::OdfFieldKind;
using tavrinel_text_model::styles::StyleId;

namespace {

// This rests on the order of the variant's alternatives: everything from `FieldStart` to
// `RevisionEnd` counts as a marker. A content type put between those two would be taken for a
// marker too.
bool is_marker(const Inline& in) {
    static const std::size_t first = Inline::Value(Inline::FieldStart{}).index();
    static const std::size_t last = Inline::Value(Inline::RevisionEnd{}).index();
    return in.tag() >= first && in.tag() <= last;
}

bool splits(const Inline& in) {
    const auto* b = in.as<Inline::Break>();
    return b && b->kind != BreakType::Line;
}

std::string_view field_kind_name(OdfFieldKind k) {
    // Indexed by the enumerator's value, so the names must keep the order and number of
    // `OdfFieldKind`; a new kind needs its name at the matching place.
    static constexpr std::string_view NAMES[] = {
        "date",           "file-name",     "chapter",    "title", "subject", "initial-creator",
        "sender-company", "template-name", "text-input",
    };
    return NAMES[static_cast<std::size_t>(k)];
}

// Fixed notation with 17 decimals, the same under every locale.
std::string fixed17(double v) {
    // The largest double has 309 digits before the point; with a sign, the point and 17 decimals
    // that makes 328 characters, so 400 are enough.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 17);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Bytes that end a run of text copied as it is: markup, controls but CR,
// the lead bytes of U+2028 and of U+FFFE and U+FFFF. A space ends a run only
// when it follows another.
constexpr std::array<bool, 256> RUN_END = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = c != '\r';
    // 0xE2 and 0xEF also begin many ordinary characters, such as the euro sign (E2 82 AC). They
    // only end the run; `encode_text` looks at the next bytes and starts a new run with the
    // character if it is plain.
    t['"'] = t['&'] = t['<'] = t['>'] = t[0xE2] = t[0xEF] = true;
    return t;
}();

// The end of the run that goes on from `from` (> 0) and stops by `to`: the
// first byte there that `RUN_END` holds, or a space after a space.
std::size_t run_end(const unsigned char* s, std::size_t from, std::size_t to) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i control_max = _mm_set1_epi8(0x1F);
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i marks[] = {_mm_set1_epi8('"'),
                             _mm_set1_epi8('&'),
                             _mm_set1_epi8('<'),
                             _mm_set1_epi8('>'),
                             _mm_set1_epi8(static_cast<char>(0xE2)),
                             _mm_set1_epi8(static_cast<char>(0xEF))};
    // Sixteen bytes at a time while a whole block fits before `to`; the loop after it takes the
    // rest. Both must stop at the same bytes, or the output would depend on the machine.
    for (; i + 16 <= to; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // The same block one byte earlier, so that each space can be compared with the byte before
        // it. This is why `from` must be above 0.
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1));
        // The unsigned minimum with 0x1F equals the byte itself just for bytes up to 0x1F, which
        // finds the controls without a signed comparison taking bytes from 0x80 up for small ones.
        // The and-not takes CR out again.
        __m128i hit = _mm_andnot_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_min_epu8(v, control_max), v));
        for (const __m128i& m : marks) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, m));
        hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(before, space)));
        // The lowest set bit is the first hit in the block: a mask of binary 1000 returns `i` + 3.
        if (int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < to; ++i) {
        if (RUN_END[s[i]] || (s[i] == ' ' && s[i - 1] == ' ')) return i;
    }
    return to;
}

// White space as ODF keeps it: one space between words literal, every other
// space a "text:s"; tabs and line feeds as their elements. Appended to `out`,
// escaped as `append_escaped` does, in one pass over the text.
void encode_text(std::string& out, std::string_view text, bool& after_space) {
    // `after_space` goes in and out, so that white space is judged across runs. "a  b " after a
    // letter becomes "a ", a "text:s", "b" and another "text:s": the first space is literal, the
    // second follows a space, and the last is at the end of the text.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Past the last other byte only spaces follow, none of them literal.
    std::size_t boundary = text.find_last_not_of(' ');
    // A text of nothing but spaces gives 0, so the loop is passed over and all of them are counted
    // at the end.
    boundary = boundary == std::string_view::npos ? 0 : boundary + 1;
    std::size_t pending = 0;
    // Spaces are counted first and written as one element when something else follows, so three in
    // a row give a single "text:s" with a count of 3.
    auto flush = [&] {
        if (pending == 1) out += "<text:s/>"sv;
        if (pending > 1) out.append("<text:s text:c=\""sv).append(std::to_string(pending)).append("\"/>"sv);
        pending = 0;
    };
    // An element or reference in place of a byte; `space` for what follows.
    auto put = [&](std::string_view xml, bool space) {
        // The spaces counted so far come before the element in the text, so they must be written
        // before it.
        flush();
        out += xml;
        after_space = space;
    };
    for (std::size_t i = 0; i < boundary;) {
        const unsigned char c = s[i];
        if (c == ' ' && after_space) {
            ++pending;
            ++i;
            continue;
        }
        if (c != ' ' && RUN_END[c]) {
            switch (c) {
                case '\t':
                    // A space after a tab or a line break counts as following white space, so it
                    // becomes a "text:s" and is not lost when a reader collapses white space.
                    put("<text:tab/>", true);
                    ++i;
                    continue;
                case '\n':
                    put("<text:line-break/>", true);
                    ++i;
                    continue;
                case '"':
                case '&':
                case '<':
                case '>':
                    put(tavrinel_xml::escape::reference(static_cast<char>(c)), false);
                    ++i;
                    continue;
                case 0xE2:
                    // The three bytes of U+2028, the line separator, which is written like a line
                    // feed.
                    if (i + 2 < n && s[i + 1] == 0x80 && s[i + 2] == 0xA8) {
                        put("<text:line-break/>", true);
                        i += 3;
                        continue;
                    }
                    break;  // any other character: plain text
                case 0xEF:
                    // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are dropped.
                    if (i + 2 < n && s[i + 1] == 0xBF && (s[i + 2] & 0xFE) == 0xBE) {
                        put({}, false);
                        i += 3;
                        continue;
                    }
                    break;
                default:
                    // Controls XML cannot hold are dropped.
                    put({}, false);
                    ++i;
                    continue;
            }
        }
        // A run of plain bytes and the single spaces after them.
        const std::size_t end = run_end(s, i + 1, boundary);
        // The run starts with the byte at `i` whatever it is, and the search for its end begins
        // one byte later, so each round moves on by at least one byte. Spaces counted before the
        // run go out first.
        flush();
        out.append(text.data() + i, end - i);
        // A run can end in one literal space, when the next byte stops it; a space at that place
        // must then become a "text:s".
        after_space = s[end - 1] == ' ';
        i = end;
    }
    if (n > boundary) {
        pending += n - boundary;
        after_space = true;
    }
    flush();
}

}  // namespace

void Writer::paragraph(std::string& out, const Paragraph& p, std::optional<std::string> master_page,
                       std::optional<std::uint32_t> page_number) {
    paragraph_in(out, p, std::move(master_page), page_number, false);
}

// Writes one paragraph in stages: take over the state the previous paragraph left, settle the
// style and numbering, pair the change markers, then walk the inlines and close what is open. A
// deleted stretch calls it again with `deleted_copy` set to render the removed text. Such a copy
// must leave the story's own state alone (next paragraph, continued insertions, joins, open
// changes), as that belongs to the paragraph still being written.
void Writer::paragraph_in(std::string& out, const Paragraph& given, std::optional<std::string> master_page,
                          std::optional<std::uint32_t> page_number, bool deleted_copy) {
    // Taken first: a note's story written inside this paragraph sets its own.
    const Paragraph* following = deleted_copy ? nullptr : std::exchange(next_paragraph, nullptr);
    std::vector<std::pair<tavrinel_text_model::Revision, std::string>> continued_in, continued_out;
    if (!deleted_copy) continued_in = std::exchange(continued_insertions, {});
    std::vector<std::pair<std::size_t, const Paragraph*>> joins;
    if (!deleted_copy) joins = std::exchange(deleted_joins, {});
    // 1. A leading page break is the paragraph's break before.
    std::optional<Paragraph> copy;
    // Markers before the break are passed over, and the search ends at the first inline that is
    // not a marker. The paragraph is copied only when such a break is found.
    for (std::size_t i = 0; i < given.inlines.size(); ++i) {
        if (is_marker(given.inlines[i])) continue;
        const auto* b = given.inlines[i].as<Inline::Break>();
        if (b && b->kind == BreakType::Page) {
            copy = given;
            copy->inlines.erase(copy->inlines.begin() + static_cast<std::ptrdiff_t>(i));
            copy->props.page_break_before = true;
            // Removing the break moves everything after it one place down: with the break at 2, a
            // join at 5 becomes 4, while one at 2 or earlier stays.
            for (auto& join : joins)
                if (join.first > i) --join.first;
        }
        break;
    }
    const Paragraph& p = copy ? *copy : given;
    const auto& inlines = p.inlines;
    StyleId style = p.style ? StyleId(*p.style) : std::nullopt;

    // 2.-7. Element, style, numbering and marker style.
    const ParaFacts& found = facts(p);
    const std::optional<std::uint8_t> outline_level = found.outline_level;
    const auto numbered = found.numbered;
    const auto outline = found.outline;
    const bool heading = outline_level.has_value();
    const std::string element = heading ? "text:h" : "text:p";
    std::string extra;
    if (page_number) extra = " style:page-number=\"" + std::to_string(*page_number) + "\"";
    std::string style_name = para_style(p, extra, master_page);
    std::string numbering_attrs;
    // A start override is written once per instance and level. If level 1 starts at 3, its first
    // heading restarts at 3 and the later ones count on from there. A base that restarts each
    // instance turns this off.
    if (outline) {
        const auto& num = doc.numbering.nums.at(outline->first);
        auto start = num.start_overrides.find(outline->second);
        auto base = doc.numbering.outline_base(outline->first);
        const auto based = doc.numbering.nums.find(base.base);
        bool restart_each =
            based != doc.numbering.nums.end() && based->second.outline && based->second.outline->restart_each;
        // The insertion into `restarted_levels` comes last in the condition, so a level is marked
        // as restarted only when the attribute is really written.
        if (start != num.start_overrides.end() && !restart_each && restarted_levels.insert(*outline).second) {
            numbering_attrs =
                " text:restart-numbering=\"true\" text:start-value=\"" + std::to_string(start->second) + "\"";
        }
    } else if (heading && !numbered && outline_id(doc)) {
        // In a document with an outline a heading would be numbered by its level alone; as a list
        // header it keeps the level and shows no number.
        numbering_attrs = " text:is-list-header=\"true\"";
    }
    StyleId context = table_context();
    // Put back at the end of the method, because a note or text box written inside this paragraph
    // runs through here again and sets a context of its own.
    auto previous_context = std::exchange(span_context, paragraph_size(context, style));
    std::string marker_style = numbered && !outline ? text_style(p.mark) : std::string();

    // A lambda because a page or column break closes the element and opens it again, with another
    // style name but the same element and attributes.
    auto start_tag = [&](const std::string& name) {
        out.append("<"sv).append(element);
        if (!name.empty()) out.append(" text:style-name=\""sv).append(name).append("\""sv);
        if (!marker_style.empty()) out.append(" loext:marker-style-name=\""sv).append(marker_style).append("\""sv);
        if (heading)
            out.append(" text:outline-level=\""sv).append(std::to_string(unsigned{*outline_level} + 1)).append("\""sv);
        out.append(numbering_attrs).append(">"sv);
    };
    start_tag(style_name);
    // Frames waiting for a paragraph go into the first one opened, and clearing the string keeps
    // the next paragraph from repeating them.
    out += pending_frames;
    pending_frames.clear();

    // 10. Change regions and preserved fields.
    RevisionPairs pairs = revision_pairs(
        inlines, deleted_copy ? std::span<const tavrinel_text_model::Revision>() : std::span(open_revisions));
    // Keyed by the separator because the walk below writes the whole field when it reaches that
    // inline.
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> fields;  // separator to (start, end)
    for (const auto& [begin, rest] : odf_field_regions(inlines, &field_validity))
        fields[rest.first] = {begin, rest.second};

    // `next` is the ordinary step, `skip_to` a jump over a deletion or a field already written.
    // The walk goes on at the larger of the two, so a jump is not undone by a plain step.
    std::size_t next = 0;
    std::size_t skip_to = 0;
    // The start of a paragraph counts as white space: a leading space would be dropped by a reader
    // if it were literal, so it becomes a "text:s".
    bool after_space = true;
    std::optional<const Inline::LinkStart*> link;
    std::multimap<std::size_t, std::string> insertion_ends;  // end position to change id; npos: paragraph end

    // A move counts as an insertion where the text arrives and as a deletion where it left.
    auto insertion = [](RevisionKind kind) { return kind == RevisionKind::Insert || kind == RevisionKind::MoveTo; };
    // The region of an insertion the previous paragraph left open, if this
    // one opens with it.
    std::map<const RevisionSpan*, std::string> resumed;
    for (const RevisionSpan& s : pairs.spans) {
        // Only a region carried in, or one whose start marker is the very first inline, can take
        // up an insertion left open. Kind and id must both match, and a matched entry is removed
        // so that one id serves one region.
        if (!insertion(s.revision.kind) || (s.from && *s.from != 0)) continue;
        auto same = std::ranges::find_if(continued_in, [&](const auto& c) {
            return c.first.kind == s.revision.kind && c.first.id == s.revision.id;
        });
        if (same == continued_in.end()) continue;
        resumed.emplace(&s, std::move(same->second));
        continued_in.erase(same);
    }
    // Left open for a paragraph that did not take it up: it ends here.
    for (const auto& [rev, id] : continued_in)
        out.append("<text:change-end text:change-id=\""sv).append(id).append("\"/>"sv);
    // Whether an insertion runs to this paragraph's end and on into the next.
    auto runs_on = [&](const RevisionSpan& s) {
        if (!following || !insertion(s.revision.kind)) return false;
        // Without an end the change stays open, so the next paragraph receives it among its
        // carried changes.
        if (!s.to) return true;
        // With an end, the region still runs on if nothing but end markers follows and the next
        // paragraph starts with the same change. With the end at 7 of 8 inlines and the same kind
        // and id starting at 0 of the next, both paragraphs share one region. A region that ends
        // at a break fails at once, as the break is not an end marker.
        for (std::size_t j = *s.to; j < inlines.size(); ++j) {
            if (!inlines[j].as<Inline::RevisionEnd>()) return false;
        }
        const auto* start = following->inlines.empty() ? nullptr : following->inlines[0].as<Inline::RevisionStart>();
        return start && start->revision.kind == s.revision.kind && start->revision.id == s.revision.id;
    };

    auto open_link = [&](const Inline::LinkStart& l) {
        std::string ref = l.target.kind == LinkTarget::Kind::Bookmark ? "#" + l.target.text : l.target.text;
        out.append("<text:a xlink:type=\"simple\" xlink:href=\""sv).append(esc(ref)).append("\""sv);
        if (!l.tooltip.empty()) out.append(" office:title=\""sv).append(esc(l.tooltip)).append("\""sv);
        out += ">"sv;
        // Remembered so that a break in the middle of the link can close it and open it again with
        // the same target.
        link = &l;
    };
    auto close_insertions_at = [&](std::size_t at) {
        auto [from, to] = insertion_ends.equal_range(at);
        for (auto it = from; it != to; ++it)
            out.append("<text:change-end text:change-id=\""sv).append(it->second).append("\"/>"sv);
        // Removed once written, since the sweep at the end of the paragraph writes whatever is
        // still in the map.
        insertion_ends.erase(from, to);
    };
    // A region opens: its mark in place, its record among the regions.
    auto begin_region = [&](const RevisionSpan& s, std::size_t content_from) {
        const auto& rev = s.revision;
        // A resumed insertion already has its start mark and its record from the earlier
        // paragraph. It keeps that id and only needs to know whether to pass it on again or where
        // to end.
        if (auto again = resumed.find(&s); again != resumed.end()) {
            if (runs_on(s)) {
                continued_out.emplace_back(rev, std::move(again->second));
            } else {
                insertion_ends.emplace(s.to.value_or(std::string::npos), std::move(again->second));
            }
            return;
        }
        // The prefix and a counter that goes on across paragraphs make the id, which the mark in
        // the text and the region's record share.
        std::string id = "r" + autos.prefix + std::to_string(++revision_counter);
        std::string info = "<office:change-info><dc:creator>" + esc(rev.author) + "</dc:creator>";
        if (rev.date) info += "<dc:date>" + esc(*rev.date) + "</dc:date>";
        info += "</office:change-info>"sv;
        std::string region = "<text:changed-region xml:id=\"" + id + "\" text:id=\"" + id + "\">";
        const bool deletion = rev.kind == RevisionKind::Delete || rev.kind == RevisionKind::MoveFrom;
        if (deletion) {
            std::size_t until = s.to.value_or(inlines.size());
            // Held to `until`, so that the range handed to the copies below cannot run backwards.
            std::size_t part_from = std::min(content_from, until);
            const Paragraph* owner = &p;
            std::string content;
            // One deleted paragraph per part the joined paragraphs gave,
            // each with its own paragraph's properties, list items in their
            // lists. The first part stays in the paragraph the region is in.
            ListState lists;
            bool first_part = true;
            // Each part is a copy of its paragraph with only its slice of the inlines. The break
            // before is dropped from every part, the numbering only from the first, as that text
            // belongs to the paragraph the region stands in.
            auto write_part = [&](std::size_t part_to) {
                Paragraph removed = *owner;
                removed.props.page_break_before.reset();
                if (std::exchange(first_part, false)) removed.props.numbering.reset();
                removed.inlines.assign(inlines.begin() + static_cast<std::ptrdiff_t>(part_from),
                                       inlines.begin() + static_cast<std::ptrdiff_t>(part_to));
                list_step(content, lists, removed, true);
                // The slice leaves out the region's own start marker, so the copy does not open
                // the same deletion again, while changes nested inside it still get their own
                // regions.
                paragraph_in(content, removed, std::nullopt, std::nullopt, true);
            };
            for (const auto& [at, next_owner] : joins) {
                // Only joins inside the region split it. For content from 3 to 12 with joins at 6
                // and 9 the parts are 3 to 6, 6 to 9 and 9 to 12, the last two with the properties
                // of the paragraphs joined there. A join right at the end leaves an empty last
                // part.
                if (at <= part_from || at > until) continue;
                write_part(at);
                part_from = at;
                owner = next_owner;
            }
            // Runs without joins too, so a deletion holds at least one paragraph, even when no
            // text was removed.
            write_part(until);
            lists.close(content);
            region += "<text:deletion>" + info + content + "</text:deletion>";
            // A break that ends the region is still written, as the split.
            skip_to = !s.to ? inlines.size() : splits(inlines[*s.to]) ? *s.to : *s.to + 1;
            // Removed text lives in the region's record alone, so the body gets a single point
            // mark and the walk jumps past the inlines.
            out.append("<text:change text:change-id=\""sv).append(id).append("\"/>"sv);
        } else {
            // Inserted text stays in the body between its start and end marks; the record holds
            // only who and when.
            region += "<text:insertion>" + info + "</text:insertion>";
            out.append("<text:change-start text:change-id=\""sv).append(id).append("\"/>"sv);
            if (runs_on(s)) {
                continued_out.emplace_back(rev, id);
            } else {
                // A region without an end is filed under npos, which no inline has as its
                // position, and so closes after the walk.
                insertion_ends.emplace(s.to.value_or(std::string::npos), id);
            }
        }
        region += "</text:changed-region>"sv;
        // Added only when complete: changes inside a deletion add their own records while its
        // content is written, so theirs come before this one.
        revisions.push_back(std::move(region));
    };
    std::multimap<std::size_t, const RevisionSpan*> region_starts;
    for (const RevisionSpan& s : pairs.spans) {
        if (s.from) {
            region_starts.emplace(*s.from, &s);
        } else {
            // Carried in from an earlier paragraph, so it opens now, before the first inline. A
            // deletion of this kind moves `skip_to` before the walk starts.
            begin_region(s, 0);
        }
    }
    auto begin_regions_at = [&](std::size_t at) {
        auto [from, to] = region_starts.equal_range(at);
        // Content starts after the marker or break at `at`. Regions that start at one place open
        // in the order of `pairs.spans`, as equal keys of a multimap keep the order they were
        // added in.
        for (auto it = from; it != to; ++it) begin_region(*it->second, at + 1);
    };

    // The guide of the ruby whose base is being written.
    std::optional<std::string> ruby_guide;
    while (std::max(next, skip_to) < inlines.size()) {
        const std::size_t at = std::max(next, skip_to);
        next = at + 1;
        const Inline& in = inlines[at];
        // An inline type with no branch here, such as `FieldStart`, writes nothing.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, Inline::Text>) {
                    std::string name = span_style(v.props);
                    if (!name.empty()) out.append("<text:span text:style-name=\""sv).append(name).append("\">"sv);
                    // The white space state runs on through differently formatted runs: "a "
                    // followed by " b" in another style gives a literal space and then a "text:s".
                    encode_text(out, v.text, after_space);
                    if (!name.empty()) out += "</text:span>"sv;
                } else if constexpr (std::is_same_v<T, Inline::Tab>) {
                    span(out, v.props, "<text:tab/>");
                    after_space = true;
                } else if constexpr (std::is_same_v<T, Inline::Break>) {
                    after_space = true;
                    if (v.kind == BreakType::Line) {
                        span(out, v.props, "<text:line-break/>");
                        return;
                    }
                    // The order keeps the XML nested: insertions that end at the break close
                    // first, then the link, then the element. After the new start tag the link
                    // opens again, and last come the regions that follow the break. This matches
                    // `revision_pairs`, which ends and reopens regions around a break.
                    close_insertions_at(at);
                    const Inline::LinkStart* reopen = link ? *link : nullptr;
                    if (link) out += "</text:a>"sv;
                    link.reset();
                    out.append("</"sv).append(element).append(">"sv);
                    Paragraph rest = p;
                    // The rest gets its break from the attribute passed to `para_style`; the
                    // paragraph's own break before applied to the first part and would otherwise
                    // come again. The master page is likewise left to the first part.
                    rest.props.page_break_before.reset();
                    std::string name = para_style(
                        rest, v.kind == BreakType::Page ? R"( fo:break-before="page")" : R"( fo:break-before="column")",
                        std::nullopt);
                    start_tag(name);
                    // The rest of a link's text stays linked.
                    if (reopen) open_link(*reopen);
                    begin_regions_at(at);
                } else if constexpr (std::is_same_v<T, Inline::Field>) {
                    span(out, v.props,
                         v.kind == FieldKind::Page
                             ? R"(<text:page-number text:select-page="current">1</text:page-number>)"
                             : "<text:page-count>1</text:page-count>");
                    after_space = false;
                } else if constexpr (std::is_same_v<T, Inline::Picture>) {
                    auto path = media_paths.find(v.media);
                    // A picture whose media has no path in the package writes nothing, and the
                    // white space state stays as it was.
                    if (path == media_paths.end()) return;
                    std::string content = "<draw:image xlink:href=\"" + esc(path->second) +
                                          R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>)";
                    if (!v.alt.empty()) content += "<svg:desc>" + esc(v.alt) + "</svg:desc>";
                    std::optional<std::string> clip;
                    auto media = doc.media.find(v.media);
                    bool cropped = v.crop[0] || v.crop[1] || v.crop[2] || v.crop[3];
                    if (cropped && media != doc.media.end()) {
                        // The clip is measured on the picture's natural size, not the size it is
                        // shown at. If that size cannot be told, the picture is written uncropped.
                        if (auto size = image_crop::natural_size(media->second.data)) {
                            const double w = size->width, h = size->height;
                            // The crop is in 1/100000 of the side, ordered left, top, right,
                            // bottom, while the clip goes top, right, bottom, left. A picture of
                            // 300 by 100 pt cropped by 10000 at the left and 20000 at the top
                            // loses 30 pt and 20 pt, giving rect(20pt, 0pt, 0pt, 30pt) apart from
                            // the decimals.
                            clip = "rect(" + fixed17(v.crop[1] * h / 100000) + "pt, " +
                                   fixed17(v.crop[2] * w / 100000) + "pt, " + fixed17(v.crop[3] * h / 100000) + "pt, " +
                                   fixed17(v.crop[0] * w / 100000) + "pt)";
                        }
                    }
                    frame(out, v.width, v.height, v.anchor, std::nullopt, std::nullopt, std::nullopt, clip, content);
                    after_space = false;
                } else if constexpr (std::is_same_v<T, Inline::Shape>) {
                    shape(out, *v.shape);
                    after_space = false;
                } else if constexpr (std::is_same_v<T, Inline::NoteRef>) {
                    if (!v.id) return;
                    const auto& notes = v.endnote ? doc.endnotes : doc.footnotes;
                    auto note = notes.find(*v.id);
                    if (note == notes.end()) return;
                    std::pair<bool, std::string> key{v.endnote, *v.id};
                    // A note whose story refers to itself, directly or through another note, would
                    // be written without end. `open_notes` holds the notes being written, and a
                    // reference to one of them writes nothing.
                    if (std::ranges::find(open_notes, key) != open_notes.end()) return;
                    // Counted before the body is written, so a note inside this one gets a later
                    // number.
                    std::string c = std::to_string(++note_counter);
                    std::string body;
                    open_notes.push_back(std::move(key));
                    story_blocks(body, note->second);
                    open_notes.pop_back();
                    if (body.empty()) body = "<text:p/>";
                    // A reference of its own mark takes the text after it
                    // as the citation's label.
                    std::string citation = "<text:note-citation>" + c + "</text:note-citation>";
                    const auto* mark =
                        v.custom_mark && at + 1 < inlines.size() ? inlines[at + 1].as<Inline::Text>() : nullptr;
                    if (mark && !mark->text.empty()) {
                        citation = "<text:note-citation text:label=\"" + esc(mark->text) + "\">" + esc(mark->text) +
                                   "</text:note-citation>";
                        // The next run has become the label, so the walk steps over it; otherwise
                        // the mark would also appear as text after the note.
                        next = at + 2;
                    }
                    span(out, v.props,
                         "<text:note text:id=\"" + autos.prefix + "n" + c + "\" text:note-class=\"" +
                             (v.endnote ? "endnote" : "footnote") + "\">" + citation + "<text:note-body>" + body +
                             "</text:note-body></text:note>");
                    after_space = false;
                } else if constexpr (std::is_same_v<T, Inline::Foreign>) {
                    const auto& f = *v.foreign;
                    if (ruby_guide && ruby::is_end(f)) {
                        out.append("</text:ruby-base><text:ruby-text>"sv)
                            .append(esc(*ruby_guide))
                            .append("</text:ruby-text></text:ruby>"sv);
                        ruby_guide.reset();
                        return;
                    }
                    // A guide over runs of text alone, closed by its end mark;
                    // any other base is written as plain text.
                    if (auto guide = ruby::guide_of(f); guide && !ruby_guide) {
                        // Looks ahead before opening anything: only text runs may stand between
                        // the guide and its end mark, so the elements opened here are sure to be
                        // closed by the branch above.
                        std::size_t end = at + 1;
                        while (end < inlines.size() && inlines[end].as<Inline::Text>()) ++end;
                        const auto* close = end < inlines.size() ? inlines[end].as<Inline::Foreign>() : nullptr;
                        if (close && ruby::is_end(*close->foreign)) {
                            out += "<text:ruby><text:ruby-base>"sv;
                            ruby_guide = std::move(*guide);
                        }
                        return;
                    }
                    if (f.kind != ForeignKind::Object) return;
                    for (const auto& rel : f.rels) {
                        // The first embedded image among the object's relations is its preview. If
                        // that one has no path nothing is written, and later relations are not
                        // tried.
                        if (rel.external || !rel.rel_type.ends_with("image")) continue;
                        auto path = media_paths.find(rel.target);
                        if (path == media_paths.end()) return;
                        frame(out, f.width, f.height, f.anchor, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              "<draw:image xlink:href=\"" + esc(path->second) +
                                  R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>)");
                        after_space = false;
                        return;
                    }
                } else if constexpr (std::is_same_v<T, Inline::LinkStart>) {
                    // Links cannot nest in ODF, so a new one ends the one before, and the end
                    // marker left over then finds none open.
                    if (link) out += "</text:a>"sv;
                    open_link(v);
                } else if constexpr (std::is_same_v<T, Inline::LinkEnd>) {
                    if (link) out += "</text:a>"sv;
                    link.reset();
                } else if constexpr (std::is_same_v<T, Inline::BookmarkStart>) {
                    out.append("<text:bookmark-start text:name=\""sv).append(esc(v.name)).append("\"/>"sv);
                    // The end marker carries only the id, so the name is kept in the writer, where
                    // a bookmark that ends in a later paragraph still finds it. An end whose start
                    // was not met writes nothing.
                    bookmark_names[v.id] = v.name;
                } else if constexpr (std::is_same_v<T, Inline::BookmarkEnd>) {
                    auto name = bookmark_names.find(v.id);
                    if (name != bookmark_names.end()) {
                        out.append("<text:bookmark-end text:name=\""sv).append(esc(name->second)).append("\"/>"sv);
                    }
                } else if constexpr (std::is_same_v<T, Inline::CommentStart>) {
                    annotation(out, v.id, true);
                } else if constexpr (std::is_same_v<T, Inline::CommentEnd>) {
                    // The end refers to the annotation by name, so it is written only for a
                    // comment already recorded as written.
                    if (written_comments.contains(v.id)) {
                        out.append("<office:annotation-end office:name=\""sv)
                            .append(names.comment(v.id))
                            .append("\"/>"sv);
                    }
                } else if constexpr (std::is_same_v<T, Inline::CommentRef>) {
                    // A comment already written at its range start must not appear again at its
                    // reference; one without a range is written here.
                    if (!written_comments.contains(v.id)) annotation(out, v.id, false);
                } else if constexpr (std::is_same_v<T, Inline::RevisionStart>) {
                    begin_regions_at(at);
                } else if constexpr (std::is_same_v<T, Inline::RevisionEnd>) {
                    close_insertions_at(at);
                } else if constexpr (std::is_same_v<T, Inline::FieldSeparator>) {
                    auto region = fields.find(at);
                    // A field that cannot be written natively is left out of the map, and its
                    // result then goes out as ordinary text.
                    if (region == fields.end()) return;
                    const auto [begin, end] = region->second;
                    const auto& start = *inlines[begin].as<Inline::FieldStart>();
                    const auto& field = **start.odf;
                    // The runs of the result are formatted alike, so the first one speaks for all;
                    // a result without text takes the formatting of the field's start.
                    const CharProps* props = &start.props;
                    for (std::size_t j = at + 1; j < end; ++j) {
                        if (const auto* t = inlines[j].as<Inline::Text>()) {
                            props = &t->props;
                            break;
                        }
                    }
                    // The field's data styles, written with their own names, are the key: fields
                    // with equal styles share one renamed set, and the styles are written once.
                    std::string key;
                    for (const auto& node : field.children) key += format_xml(node, {});
                    auto cached = data_style_cache.find(key);
                    if (cached == data_style_cache.end()) {
                        StyleNames renamed;
                        for (const auto& node : field.children) {
                            std::string name = autos.prefix + "F" + std::to_string(++data_style_counter);
                            if (auto old = node.attr("style:name")) renamed.insert_or_assign(std::string(*old), name);
                        }
                        // A second loop, so that the map from old to new names is complete before
                        // the first style is written with it.
                        for (const auto& node : field.children) autos.xml += format_xml(node, renamed);
                        cached = data_style_cache.emplace(key, std::move(renamed)).first;
                    }
                    std::string xml = "<text:" + std::string(field_kind_name(field.kind));
                    for (const auto& [name, value] : field.attrs) {
                        std::string_view written = value;
                        if (name == "style:data-style-name") {
                            // Only the reference to the data style follows the renaming; a name
                            // the field does not define itself is written as it stands.
                            if (auto to = cached->second.find(value); to != cached->second.end()) written = to->second;
                        }
                        xml += " " + name + "=\"" + field_attr(written) + "\"";
                    }
                    xml += ">"sv;
                    for (std::size_t j = at + 1; j < end; ++j) {
                        if (const auto* t = inlines[j].as<Inline::Text>()) {
                            for (char ch : esc(t->text)) {
                                // An XML parser turns a literal CR into a line feed, so it is
                                // written as a character reference to survive reading.
                                if (ch == '\r') {
                                    xml += "&#13;"sv;
                                } else {
                                    xml += ch;
                                }
                            }
                        }
                    }
                    xml += "</text:" + std::string(field_kind_name(field.kind)) + ">";
                    span(out, *props, xml);
                    after_space = true;
                    // Past the end marker, as the result has just been written inside the field
                    // element.
                    skip_to = end + 1;
                }
            },
            in.value);
    }
    close_insertions_at(std::string::npos);
    // Ends skipped over inside a deletion close where the paragraph does.
    for (const auto& [at, id] : insertion_ends)
        out.append("<text:change-end text:change-id=\""sv).append(id).append("\"/>"sv);
    // A link without an end marker closes with the paragraph, since it may not reach over the end
    // of the element.
    if (link) out += "</text:a>"sv;
    out.append("</"sv).append(element).append(">"sv);
    span_context = previous_context;
    // Hands the open changes and insertions to the next paragraph, which takes them up at its
    // start.
    if (!deleted_copy) {
        open_revisions = std::move(pairs.open);
        continued_insertions = std::move(continued_out);
    }
}

}  // namespace codec_odf::write
