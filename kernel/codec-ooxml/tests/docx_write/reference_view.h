/*
 * Turns a model document into the list of text lines the reference script should print for it, so
 * that a test can compare the two as plain sequences. expected_view drives the work in separate
 * passes over the document: body paragraphs, then table rows, then page geometry with headers and
 * footers, then styles. The order of these passes is part of the expected result. Rounding, colour
 * names and illegal characters go through the writer's own helpers, so the expectation follows the
 * writer's conversions. The functions keep no state between calls apart from one constant name
 * table.
 */
#pragma once
// What python-docx should see of a document we write, in the lines that
// tests/data/docx_write/check_packages.py prints. The differences the writer
// is meant to have are applied here:
// | model                                   | python-docx sees                  |
// | page and page-count fields              | the text "1"                      |
// | highlight as any RGB                    | the nearest of the 16 named ones  |
// | sizes in EMU                            | whole half-points                 |
// | lengths in EMU                          | whole twips (times 635)           |
// | characters XML cannot carry             | left out (a w:sym in their place) |
// | deleted text                            | left out of the paragraph text    |

#include "codec-ooxml/docx_write/properties.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "writer_fixture.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace docx_write_test {

// Python's repr of a str, for the texts these fixtures hold.
inline std::string py_repr(const std::string& s) {
    // Python prefers single quotes and changes to double ones only when the text has a single
    // quote and no double quote. So it's becomes "it's", while a text holding both kinds stays in
    // single quotes with its single quotes escaped.
    const bool quote = s.find('\'') != std::string::npos && s.find('"') == std::string::npos;
    std::string out(1, quote ? '"' : '\'');
    // The byte has to be unsigned: as a signed char, each byte of a multi-byte UTF-8 character
    // would be negative, pass the test for control characters and be escaped. As it is, those
    // bytes are copied unchanged.
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\'' && !quote)
            out += "\\'";
        else if (c < 0x20) {
            // Other control characters take two lower-case hex digits, so byte 1 becomes \x01.
            // Four characters and the terminator fit easily in the buffer.
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else
            out += static_cast<char>(c);
    }
    return out + (quote ? '"' : '\'');
}

// Drops the characters that the writer's own check calls illegal in XML and keeps the rest in
// order.
inline std::string clean(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // The length starts at one byte and is handed to illegal_at along with the position. The
        // same length is then used both to copy and to advance, so a multi-byte character is kept
        // or dropped as a whole.
        size_t n = 1;
        if (!codec_ooxml::docx_write::illegal_at(s, i, n)) out.append(s, i, n);
        i += n;
    }
    return out;
}

// Maps the schema's highlight names to python-docx's enum names, which do not line up word for
// word: "green" is BRIGHT_GREEN, while "darkGreen" is GREEN. A name outside the table makes at()
// throw.
inline std::string highlight_enum(std::string_view name) {
    static const std::map<std::string_view, std::string> NAMES = {
        {"black", "BLACK"},        {"blue", "BLUE"},
        {"cyan", "TURQUOISE"},     {"green", "BRIGHT_GREEN"},
        {"magenta", "PINK"},       {"red", "RED"},
        {"yellow", "YELLOW"},      {"white", "WHITE"},
        {"darkBlue", "DARK_BLUE"}, {"darkCyan", "TEAL"},
        {"darkGreen", "GREEN"},    {"darkMagenta", "VIOLET"},
        {"darkRed", "DARK_RED"},   {"darkYellow", "DARK_YELLOW"},
        {"darkGray", "GRAY_50"},   {"lightGray", "GRAY_25"}};
    return NAMES.at(name);
}

// Packs a run's formatting into one string that serves both as the printed form and as the test
// for joining runs. A property that is not set gives "-", which differs from one set to false,
// "0". Bold on, italic unset, underline off and a size of 12 points give "1|-|0|24|-|-".
inline std::string run_key(const CharProps& c) {
    auto flag = [](const std::optional<bool>& v) { return v ? (*v ? "1" : "0") : "-"; };
    std::string key = std::string(flag(c.bold)) + "|" + flag(c.italic) + "|" + flag(c.underline) + "|";
    key += c.size ? std::to_string(codec_ooxml::docx_write::half_points(*c.size)) : "-";
    key += "|";
    key += c.color ? codec_ooxml::docx_write::rgb(*c.color) : "-";
    key += "|";
    // Highlight is an optional inside an optional. An empty outer one means nothing was set, while
    // a filled outer one with an empty inner one is an explicit "none".
    if (!c.highlight) key += "-";
    // python-docx 0.8.11 has no colour index for the schema's "none".
    else if (!*c.highlight)
        key += "?InvalidXmlError";
    else
        key += highlight_enum(codec_ooxml::docx_write::highlight_name(**c.highlight));
    return key;
}

// The paragraph text and the runs python-docx lists: those outside links and
// changes, joined where their formatting is equal.
inline void paragraph_view(const Paragraph& p, std::vector<std::string>& lines) {
    std::string text;
    std::vector<std::pair<std::string, std::string>> runs;
    bool link = false;
    // Changes that are open at this point, oldest first. They are kept as a list because changes
    // may nest or overlap.
    std::vector<std::pair<RevisionKind, std::string>> changes;
    // Only the most recently opened change that is still open decides, so an insertion opened
    // inside a deletion counts as not deleted.
    auto deleted = [&] {
        return !changes.empty() &&
               (changes.back().first == RevisionKind::Delete || changes.back().first == RevisionKind::MoveFrom);
    };
    auto run = [&](const std::string& t, const CharProps& props) {
        // Text inside a link or any open change never becomes a run, though it may still belong to
        // the paragraph text. Text that is empty after cleaning gives no run either.
        if (link || !changes.empty() || t.empty()) return;
        const std::string key = run_key(props);
        // Joining looks only at the last listed run, so skipped content does not break a run: "a",
        // a field and "b" in equal formatting give the text "a1b" but the single run "ab".
        if (!runs.empty() && runs.back().second == key)
            runs.back().first += t;
        else
            runs.emplace_back(t, key);
    };
    for (const Inline& i : p.inlines) {
        if (const auto* t = i.as<Inline::Text>()) {
            // The deletion test applies to text items alone. Tabs, breaks and fields add their
            // character whatever change is open.
            if (!deleted()) text += clean(t->text);
            run(clean(t->text), t->props);
        } else if (const auto* tab = i.as<Inline::Tab>()) {
            text += "\t";
            run("\t", tab->props);
        } else if (const auto* br = i.as<Inline::Break>()) {
            text += "\n";
            run("\n", br->props);
        } else if (i.as<Inline::Field>()) {
            text += "1";
        } else if (i.as<Inline::LinkStart>()) {
            link = true;
        } else if (i.as<Inline::LinkEnd>()) {
            link = false;
        } else if (const auto* rs = i.as<Inline::RevisionStart>()) {
            changes.emplace_back(rs->revision.kind, rs->revision.id);
        } else if (const auto* re = i.as<Inline::RevisionEnd>()) {
            // Searches from the newest change back for the same kind and id, so overlapping
            // changes can close in any order. An end marker without a matching start changes
            // nothing. The decrement inside the condition lets the unsigned index reach 0 without
            // wrapping in the loop body.
            for (size_t k = changes.size(); k-- > 0;)
                if (changes[k] == std::make_pair(re->kind, re->id)) {
                    changes.erase(changes.begin() + static_cast<ptrdiff_t>(k));
                    break;
                }
        }
    }
    // Printed for an empty paragraph too, as p '', followed by no run lines.
    lines.push_back("p " + py_repr(text));
    for (const auto& [t, key] : runs) lines.push_back("r " + py_repr(t) + "|" + key);
}

// A header or footer story as python-docx joins it: the runs' text of each
// paragraph, "/" between paragraphs.
inline std::string story_text(const std::vector<Block>& blocks) {
    std::string out;
    // A flag is needed because testing for an empty result would lose the separator after an empty
    // first paragraph: "" and "x" must give "/x". Tables in the story are passed over.
    bool first = true;
    for (const Block& b : blocks)
        if (const auto* p = b.paragraph()) {
            if (!first) out += "/";
            first = false;
            for (const Inline& i : p->inlines)
                if (const auto* x = i.as<Inline::Text>()) out += clean(x->text);
        }
    return out;
}

// Joins the text items of the cell's own paragraphs with line breaks. A nested table adds nothing,
// and an empty paragraph still adds its separator.
inline std::string cell_text(const TableCell& c) {
    std::string out;
    bool first = true;
    for (const Block& b : c.blocks)
        if (const auto* p = b.paragraph()) {
            if (!first) out += "\n";
            first = false;
            for (const Inline& i : p->inlines)
                if (const auto* x = i.as<Inline::Text>()) out += x->text;
        }
    return out;
}

inline int64_t twips_emu(Length l) {
    // Goes through the writer's own twips text, so rounding is the same on both sides. One twip is
    // 635 EMU, so an inch is 1440 twips and comes back as 914400.
    return std::stoll(codec_ooxml::docx_write::tw(l)) * 635;
}

// Whether text inside a link has no character style: the writer then adds
// its look-less link style, which python-docx lists last.
inline bool unstyled_link_text(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) {
        if (const auto* t = b.table()) {
            for (const TableRow& r : t->rows)
                for (const TableCell& c : r.cells)
                    if (unstyled_link_text(c.blocks)) return true;
            // Keeps table blocks away from the paragraph() dereference below, which has no check
            // of its own.
            continue;
        }
        // Starts afresh for each paragraph, so a link left open in one does not reach into the
        // next.
        bool in_link = false;
        for (const Inline& i : b.paragraph()->inlines) {
            if (i.as<Inline::LinkStart>()) in_link = true;
            if (i.as<Inline::LinkEnd>()) in_link = false;
            if (const auto* x = i.as<Inline::Text>(); x && in_link && !x->props.style) return true;
        }
    }
    return false;
}

// Looks through all the places text can sit here: section bodies, the three header and three
// footer slots, both kinds of notes, and comments. One hit is enough, because the extra style is
// listed once for the whole document.
inline bool unstyled_link_text(const Document& doc) {
    for (const Section& s : doc.sections) {
        if (unstyled_link_text(s.blocks)) return true;
        for (const auto* set : {&s.headers, &s.footers})
            for (const auto* slot : {&set->default_page, &set->first_page, &set->even_page})
                if (*slot && unstyled_link_text(**slot)) return true;
    }
    for (const auto* notes : {&doc.footnotes, &doc.endnotes})
        for (const auto& [key, blocks] : *notes)
            if (unstyled_link_text(blocks)) return true;
    for (const auto& [key, c] : doc.comments)
        if (unstyled_link_text(c.blocks)) return true;
    return false;
}

inline std::vector<std::string> expected_view(const Document& doc) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        const Section& s = doc.sections[i];
        for (const Block& b : s.blocks)
            if (const auto* p = b.paragraph()) paragraph_view(*p, lines);
        // A section's properties sit in its last paragraph, except for the final section, whose
        // properties belong to the body. A section before the last that is empty or ends in a
        // table therefore gains an empty paragraph to hold them.
        const bool carrier = i + 1 < doc.sections.size() && (s.blocks.empty() || s.blocks.back().table());
        if (carrier) lines.push_back("p ''");
    }
    for (const Section& s : doc.sections)
        for (const Block& b : s.blocks)
            if (const auto* t = b.table())
                for (size_t r = 0; r < t->rows.size(); ++r) {
                    std::string cells;
                    // Grid column, not cell index: after a cell that spans two columns the next
                    // one starts at 2. A span of 0 counts as 1.
                    size_t col = 0;
                    for (const TableCell& c : t->rows[r].cells) {
                        std::string text = cell_text(c);
                        if (c.vmerge == VMerge::Continue && r > 0) {
                            // python-docx shows the cell the merge started in.
                            size_t k = 0;
                            // Finds the cell above that starts at the same grid column. With spans
                            // 2 and 1 above, column 2 matches the second cell. If no cell starts
                            // exactly there, the cell keeps its own text.
                            for (const TableCell& up : t->rows[r - 1].cells) {
                                if (k == col) text = cell_text(up);
                                k += up.span ? up.span : 1;
                            }
                        }
                        // A spanning cell is repeated for each column it covers, so "a" with span
                        // 3 gives 'a'|'a'|'a'. Testing for an empty string is enough to place the
                        // bars, since even an empty text is printed as two quotes.
                        for (uint16_t n = 0; n < (c.span ? c.span : 1); ++n)
                            cells += (cells.empty() ? "" : "|") + py_repr(text);
                        col += c.span ? c.span : 1;
                    }
                    lines.push_back("t " + std::to_string(r) + " " + cells);
                }
    for (const Section& s : doc.sections) {
        const SectionProps& p = s.props;
        lines.push_back("sect " + std::to_string(twips_emu(p.page_width)) + " " +
                        std::to_string(twips_emu(p.page_height)) + (p.landscape ? " landscape " : " portrait ") +
                        std::to_string(twips_emu(p.margin_top)) + " " + std::to_string(twips_emu(p.margin_right)) +
                        " " + std::to_string(twips_emu(p.margin_bottom)) + " " +
                        std::to_string(twips_emu(p.margin_left)));
        // A slot the section lacks shows the nearest earlier section's.
        const size_t index = static_cast<size_t>(&s - doc.sections.data());
        // Looks from this section back to the first and takes the first slot that is filled, even
        // if its story is empty. With no filled slot at all the result is an empty pair of quotes.
        auto slot = [&](auto pick) {
            for (size_t k = index + 1; k-- > 0;)
                if (const auto& blocks = pick(doc.sections[k]); blocks) return py_repr(story_text(*blocks));
            return std::string("''");
        };
        // The order is default, first and even page, with header before footer in each pair. The
        // explicit reference return types keep the lambdas from copying whole stories.
        lines.push_back("hf " + slot([](const Section& x) -> const auto& { return x.headers.default_page; }) + " " +
                        slot([](const Section& x) -> const auto& { return x.footers.default_page; }) + " " +
                        slot([](const Section& x) -> const auto& { return x.headers.first_page; }) + " " +
                        slot([](const Section& x) -> const auto& { return x.footers.first_page; }) + " " +
                        slot([](const Section& x) -> const auto& { return x.headers.even_page; }) + " " +
                        slot([](const Section& x) -> const auto& { return x.footers.even_page; }));
    }
    for (const auto& [key, style] : doc.styles.styles) {
        // The line shows the base style's name, not its key. A base that is missing from the style
        // sheet is treated like no base, and the line then ends at the "<".
        std::string base;
        if (style.based_on)
            if (const auto it = doc.styles.styles.find(*style.based_on); it != doc.styles.styles.end())
                base = it->second.name;
        lines.push_back("style " + style.name + "<" + base);
    }
    // Must come after the model's styles, because the writer's added link style stands last. It
    // has no base.
    if (unstyled_link_text(doc)) lines.push_back("style " + codec_ooxml::docx_write::link_look_id(doc.styles) + "<");
    return lines;
}

}  // namespace docx_write_test
