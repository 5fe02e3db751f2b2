/*
 * Matches the alignment catalogue carried in a file against the document as read, and puts back
 * alignments the written form could not show exactly. Catalog::read indexes the rows and gives up
 * on a broken or repeated one. repair then works in two phases: Repair::paragraph only tests, and
 * collects a Bound for a paragraph that agrees with its row; after the walk, the Bounds whose list
 * ids pair off one to one let restore write to the defaults, styles and list levels. The row and
 * word functions produce the same vocabulary that the reading side accepts.
 */
#include "codec-ooxml/alignment_intent/inheritance.h"

#include "codec-ooxml/xml/forms.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace codec_ooxml::alignment_intent::inheritance {

using namespace tavrinel_text_model;
using tavrinel_xml::Element;

namespace {

// Used in both directions: value goes from word to alignment, state_word goes back. Each word and
// each alignment stands here once, so a written state reads back as the same alignment.
constexpr std::pair<std::string_view, Alignment> STATES[] = {
    {"left", Alignment::Left},    {"center", Alignment::Center},         {"right", Alignment::Right},
    {"both", Alignment::Justify}, {"distribute", Alignment::Distribute}, {"start", Alignment::Start},
    {"end", Alignment::End},
};

// "none" is what restore expects of a row when the document has no alignment; the other words are
// those wire_word can give.
constexpr std::string_view WIRES[] = {"S", "E", "none", "both", "center", "distribute"};

// With these as limits for number, the later casts to uint32_t and uint8_t lose nothing.
constexpr uint64_t U32 = std::numeric_limits<uint32_t>::max();
constexpr uint64_t U8 = std::numeric_limits<uint8_t>::max();

// chain compares these words exactly with a row's kind attribute, so renaming one makes catalogues
// that hold the old word fail the chain.
std::string_view kind_name(styles::StyleKind kind) {
    switch (kind) {
        case styles::StyleKind::Paragraph:
            return "Paragraph";
        case styles::StyleKind::Character:
            return "Character";
        case styles::StyleKind::Table:
            return "Table";
        case styles::StyleKind::Numbering:
            return "Numbering";
    }
    return {};
}

// Catalog::read gives up on an inheritance row that fails this, so restore can count on a known
// state and wire in the rows a Catalog holds.
bool has_state_and_wire(const Element& row) {
    const auto state = row.attr("state");
    const auto wire = row.attr("wire");
    return state && value(*state) && wire && std::ranges::find(WIRES, *wire) != std::end(WIRES);
}

// The catalogue's rows against one document, while the stories are walked.
struct Repair {
    const Observations& observations;
    const Catalog& catalog;
    const Document& document;
    // Judged by unique only after the walk, since a later paragraph can still break a pairing that
    // looked one to one.
    IdMap nums;
    IdMap abstracts;
    std::vector<Bound> bounds;

    void paragraph(const TokenParagraph& token_paragraph);
};

// The trusted inherited-alignment tokens among a paragraph's pairs.
std::vector<std::string> inherited(const Paragraph& paragraph,
                                   const std::vector<std::pair<std::size_t, TokenPair>>& pairs) {
    std::vector<std::string> out;
    for (const auto& [i, pair] : pairs) {
        if (pair.kind != 'I') continue;
        // Either the file shows the very alignment the token's code stands for, or it shows none
        // and the paragraph has none of its own. In any other case the token no longer describes
        // this paragraph and is dropped.
        const bool same_side = pair.observed != NO_ALIGNMENT && pair.observed == pair.code;
        const bool still_inherits = pair.observed == NO_ALIGNMENT && !paragraph.props.align;
        if (same_side || still_inherits) out.emplace_back(pair.name);
    }
    return out;
}

// Adds at most one Bound. The id maps are written last, after every check has passed, so that a
// paragraph that disagrees with its row cannot spoil the pairing of one that agrees.
void Repair::paragraph(const TokenParagraph& token_paragraph) {
    const Paragraph& p = *token_paragraph.paragraph;
    const styles::StyleId table = token_paragraph.table;
    const auto tokens = inherited(p, token_paragraph.pairs);
    // With two trusted tokens it would be open which row describes the paragraph, so neither is
    // used.
    if (tokens.size() != 1) return;
    const auto* found = catalog.bookmarks.find(tokens.front());
    if (!found) return;
    const Element& row = **found;
    const auto recorded = row.attr("value");
    if (!recorded || (*recorded != "L" && *recorded != "R" && !value(*recorded))) return;
    // attr gives an optional, and an absent one equals no string: a row must carry an empty style
    // attribute to match a paragraph without a style. The table check works the same way.
    if (row.attr("style") != std::string_view(p.style.value_or(""))) return;
    if (row.attr("table") != table.value_or("")) return;

    const styles::StyleSheet& sheet = document.styles;
    Bound bound{tokens.front(), {}, false, 0, 0, 0, 0};
    // Both chains gather in one set. A failed chain may leave part of itself there, which does not
    // matter because the Bound is dropped with it.
    if (!catalog.chain(sheet, p.style.value_or(""), bound.styles)) return;
    if (table && !catalog.chain(sheet, *table, bound.styles)) return;

    const styles::StyleId style = p.style ? styles::StyleId(*p.style) : std::nullopt;
    // This is the numbering that the table and paragraph styles resolve to; the paragraph's own
    // props are not passed in. A num_id of 0 counts as no list.
    const auto reference = sheet.cascade_para_in_with_spacing(table, style, nullptr, {}).props.numbering;
    const bool numbered = reference && reference->num_id != 0;
    const auto num = row.attr("num");
    if (!num) return;
    // An empty num records that there was no list, so the document must have none either. Such a
    // Bound keeps numbered false and skips the id checks in repair.
    if (num->empty()) {
        if (numbered) return;
        bounds.push_back(std::move(bound));
        return;
    }
    const auto f = number(num, U32);
    const auto level = number(row.attr("level"), U8);
    // The list ids themselves are not compared, as the file may number its lists anew. The level
    // has to be equal, which lets key below use the document's level to find the recorded row.
    if (!f || !numbered || !level || *level != reference->level) return;
    const auto list = catalog.lists.find(static_cast<uint32_t>(*f));
    if (list == catalog.lists.end()) return;
    const auto instance = document.numbering.nums.find(reference->num_id);
    if (instance == document.numbering.nums.end()) return;
    const auto effective = document.numbering.level(reference->num_id, reference->level);
    if (!effective) return;
    const auto key = std::pair(static_cast<uint32_t>(*f), reference->level);
    const Element* levels = nullptr;
    // A row for the list instance takes precedence over the row of its abstract definition, as a
    // level override does in numbering.
    if (const auto own = catalog.nums.find(key); own != catalog.nums.end())
        levels = own->second;
    else if (const auto shared = catalog.abstracts.find({list->second, reference->level});
             shared != catalog.abstracts.end())
        levels = shared->second;
    if (!levels || !compatible(*levels, *effective)) return;

    nums[key.first].insert(reference->num_id);
    abstracts[list->second].insert(instance->second.abstract_id);
    bound.numbered = true;
    bound.recorded_num = key.first;
    bound.recorded_abstract = list->second;
    bound.document_num = reference->num_id;
    bound.level = reference->level;
    bounds.push_back(std::move(bound));
}

}  // namespace

// The limit is checked after each digit, so v cannot overflow with the limits used here. With the
// limit 255, "256" runs 2, 25, 256 and fails at the last digit; "+7" and "007" give 7, while "",
// "+" and "-1" give nothing.
std::optional<uint64_t> number(std::optional<std::string_view> text, uint64_t max) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > max) return std::nullopt;
    }
    return v;
}

// The outer optional is empty for an unknown word, the inner one for "none". Returning
// std::nullopt for "none" would empty the outer one and make a valid word look unknown.
std::optional<std::optional<Alignment>> value(std::string_view word) {
    if (word == "none") return std::optional<Alignment>();
    for (const auto& [w, a] : STATES)
        if (word == w) return std::optional(a);
    return std::nullopt;
}

std::string_view state_word(std::optional<Alignment> alignment) {
    if (!alignment) return "none";
    for (const auto& [w, a] : STATES)
        if (*alignment == a) return w;
    return "none";
}

// Several alignments share a word: Left, Start and no alignment give "S", Right and End give "E".
// The state cannot be regained from the wire, so row writes both.
std::string_view wire_word(std::optional<Alignment> alignment) {
    if (!alignment) return "S";
    switch (*alignment) {
        case Alignment::Center:
            return "center";
        case Alignment::Right:
        case Alignment::End:
            return "E";
        case Alignment::Justify:
            return "both";
        case Alignment::Distribute:
            return "distribute";
        case Alignment::Left:
        case Alignment::Start:
            return "S";
    }
    return "S";
}

// extra follows the closing quote of wire directly, so attributes passed in it must begin with a
// space.
std::string row(std::string_view kind, std::string_view id, std::string_view level, std::optional<Alignment> state,
                std::optional<Alignment> wire, std::string_view extra) {
    std::string out = "<zq:";
    out += kind;
    out += " id=\"" + tavrinel_xml::escape::escaped(id, xml::DOCX_FORM) + "\" level=\"" +
           tavrinel_xml::escape::escaped(level, xml::DOCX_FORM) + "\" state=\"";
    out += state_word(state);
    out += "\" wire=\"";
    out += wire_word(wire);
    out += "\"";
    out += extra;
    out += "/>";
    return out;
}

// The Catalog keeps pointers into catalogue, which must outlive it. One bad row voids the whole
// index, not just itself; elements with other names are passed over.
std::optional<Catalog> Catalog::read(const Element& catalogue) {
    if (catalogue.attr("graph") != "2") return std::nullopt;
    // Exactly one, so defaults is set in a returned Catalog and repair can dereference it without
    // a check.
    if (std::ranges::distance(catalogue.children_named("zq:inheritDefaults")) != 1) return std::nullopt;
    Catalog c;
    c.bookmarks.reserve(catalogue.children.size());
    for (const Element& e : catalogue.elements()) {
        const std::string_view name = e.name;
        if (name == "zq:bookmark") {
            const auto token = e.attr("name");
            if (!token || !c.bookmarks.insert(*token, &e)) return std::nullopt;
        } else if (name == "zq:inheritDefaults" || name == "zq:inheritStyle" || name == "zq:inheritAbstract" ||
                   name == "zq:inheritNum") {
            if (!has_state_and_wire(e)) return std::nullopt;
            if (name == "zq:inheritDefaults") {
                c.defaults = &e;
            } else if (name == "zq:inheritStyle") {
                const auto id = e.attr("id");
                if (!id || !c.styles.emplace(std::string(*id), &e).second) return std::nullopt;
            } else {
                const auto id = number(e.attr("id"), U32);
                const auto level = number(e.attr("level"), U8);
                if (!id || !level) return std::nullopt;
                auto& map = name == "zq:inheritAbstract" ? c.abstracts : c.nums;
                // The key is id and level together: a list may have one row for each of its
                // levels, but a repeated level voids the catalogue.
                if (!map.emplace(std::pair(static_cast<uint32_t>(*id), static_cast<uint8_t>(*level)), &e).second)
                    return std::nullopt;
            }
        } else if (name == "zq:inheritList") {
            const auto id = number(e.attr("id"), U32);
            const auto abstract = number(e.attr("abstract"), U32);
            if (!id || !abstract ||
                !c.lists.emplace(static_cast<uint32_t>(*id), static_cast<uint32_t>(*abstract)).second)
                return std::nullopt;
        }
    }
    return c;
}

// Walks the recorded chain and the sheet's chain in step, from style to parent. If Heading is
// based on Normal in both, it adds Heading, then Normal, and ends there because Normal has no
// parent. If the sheet now bases Heading on another style, it returns false before adding
// anything.
bool Catalog::chain(const styles::StyleSheet& sheet, std::string_view id, StyleIds& out) const {
    std::string current(id);
    if (current.empty()) {
        const auto recorded = std::ranges::find_if(styles, [](const auto& entry) {
            return entry.second->attr("default") == "1" && entry.second->attr("kind") == "Paragraph";
        });
        // Without a recorded default style there is nothing to compare; this counts as agreement
        // and adds no style.
        if (recorded == styles.end() || recorded->first.empty()) return true;
        current = recorded->first;
    }
    if (sheet.styles.empty()) return false;
    StyleIds visited;
    for (;;) {
        if (!visited.insert(current).second) return false;  // a cycle
        const auto row = styles.find(current);
        const auto style = sheet.styles.find(current);
        if (row == styles.end() || style == sheet.styles.end()) return false;
        const std::string_view parent = row->second->attr("parent").value_or("");
        if (style->second.based_on ? parent != *style->second.based_on : !parent.empty()) return false;
        if (row->second->attr("kind") != kind_name(style->second.kind)) return false;
        out.insert(current);
        if (parent.empty()) return true;
        current = std::string(parent);
    }
}

// A missing attribute is a mismatch, since an empty optional equals no value. Alignment is not
// compared, as it is the thing to be restored.
bool compatible(const Element& row, const numbering::Level& level) {
    return row.attr("text") == level.text && row.attr("format") == numbering::name_of(level.format) &&
           row.attr("suffix") == numbering::name_of(level.suffix) && row.attr("legal") == (level.legal ? "1" : "0");
}

// The pairing must be one to one both ways. For recorded 3 and document 5 it fails if 3 was also
// seen with 7, and it fails if recorded 4 was seen with 5 too.
bool unique(const IdMap& map, uint32_t recorded, uint32_t document) {
    const auto found = map.find(recorded);
    if (found == map.end() || found->second != std::set<uint32_t>{document}) return false;
    return std::ranges::count_if(map, [&](const auto& entry) { return entry.second.contains(document); }) == 1;
}

// Overwrites a present value only if the row's wire is how that value would be written. With state
// "right" and wire "E", End becomes Right, because wire_word gives "E" for it; Center gives
// "center" and stays. With allow_absent, a missing value takes the recorded state whatever the
// wire says.
void restore(const Element& row, std::optional<Alignment>& alignment, bool allow_absent) {
    const auto state = row.attr("state");
    const auto recorded = state ? value(*state) : std::nullopt;
    if (!recorded) return;
    std::string_view expected;
    if (!alignment) {
        if (!*recorded) return;
        expected = "none";
    } else {
        if (*recorded == alignment) return;
        expected = wire_word(alignment);
    }
    const auto wire = row.attr("wire");
    if ((allow_absent && !alignment) || (wire && *wire == expected)) alignment = *recorded;
}

std::vector<std::string> pairs(const Paragraph& paragraph, const Observations& observations) {
    std::vector<std::pair<std::size_t, TokenPair>> found;
    // Comparing i + 1 with the size avoids size() - 1, which would wrap round for a paragraph
    // without inlines.
    for (std::size_t i = 0; i + 1 < paragraph.inlines.size(); ++i)
        if (const auto pair = token_pair(paragraph, i, observations)) found.emplace_back(i, *pair);
    return inherited(paragraph, found);
}

StyleIds repair(const Observations& observations, const Catalog& catalog, Document& document) {
    return repair(observations, catalog, document, token_paragraphs(document, observations));
}

StyleIds repair(const Observations& observations, const Catalog& catalog, Document& document,
                const std::vector<TokenParagraph>& paragraphs) {
    Repair r{observations, catalog, document, {}, {}, {}};
    for (const TokenParagraph& p : paragraphs) r.paragraph(p);

    // These point into r.bounds, which must not grow from here on or they would dangle.
    std::vector<const Bound*> kept;
    for (const Bound& b : r.bounds) {
        if (b.numbered) {
            // The list instance and its abstract definition must both pair off. A rejected Bound
            // still leaves its ids in the maps, so they keep blocking others that share them.
            const uint32_t abstract = document.numbering.nums.at(b.document_num).abstract_id;
            if (!unique(r.nums, b.recorded_num, b.document_num) || !unique(r.abstracts, b.recorded_abstract, abstract))
                continue;
        }
        kept.push_back(&b);
    }
    // Nothing agreed with the catalogue, so the document stays as it was read.
    if (kept.empty()) return {};

    styles::StyleSheet& sheet = document.styles;
    // Defaults without an alignment may take the recorded one. The styles below pass false, so a
    // style without one gains it only if its wire is "none".
    restore(*catalog.defaults, sheet.para_defaults.align, true);
    StyleIds styles_met;
    for (const Bound* b : kept) styles_met.insert(b->styles.begin(), b->styles.end());
    for (const std::string& id : styles_met) {
        const auto row = catalog.styles.find(id);
        const auto style = sheet.styles.find(id);
        if (row != catalog.styles.end() && style != sheet.styles.end())
            restore(*row->second, style->second.para_props.align, false);
    }

    numbering::NumberingDefs& defs = document.numbering;
    std::set<std::tuple<uint32_t, uint32_t, uint8_t>> done;
    for (const Bound* b : kept) {
        if (!b->numbered || !done.emplace(b->recorded_num, b->document_num, b->level).second) continue;
        numbering::Num& instance = defs.nums.at(b->document_num);
        // The abstract level comes first because the effective level read below may stem from it
        // and has to show the restored value.
        if (const auto row = catalog.abstracts.find({b->recorded_abstract, b->level}); row != catalog.abstracts.end())
            if (auto abstract = defs.abstracts.find(instance.abstract_id); abstract != defs.abstracts.end())
                if (auto level = abstract->second.levels.find(b->level); level != abstract->second.levels.end())
                    restore(*row->second, level->second.para_props.align, true);
        const auto row = catalog.nums.find({b->recorded_num, b->level});
        if (row == catalog.nums.end()) continue;
        const auto effective = defs.level(b->document_num, b->level);
        if (!effective) continue;
        const std::optional<Alignment> before = effective->para_props.align;
        std::optional<Alignment> after = before;
        restore(*row->second, after, true);
        const auto state = row->second->attr("state");
        const std::optional<Alignment> recorded = state ? value(*state).value_or(std::nullopt) : std::nullopt;
        // Leaves the instance alone when restore refused the change. If the value already equalled
        // the recorded one, the code goes on and stores it in an override, so the instance holds
        // the alignment itself.
        if (after == before && after != recorded) continue;
        auto over = instance.level_overrides.find(b->level);
        // An override is a whole level, so a new one starts as a copy; this keeps its text, format
        // and suffix, and only the alignment is then set.
        if (over == instance.level_overrides.end()) {
            // A copy of the abstract level the effective one came from.
            const auto& abstract = defs.abstracts.at(instance.abstract_id);
            over = instance.level_overrides.emplace(b->level, abstract.levels.at(b->level)).first;
        }
        over->second.para_props.align = after;
    }

    StyleIds bound_tokens;
    for (const Bound* b : kept) bound_tokens.insert(b->token);
    StyleIds accepted;
    // The writes above touch styles and numbering but no paragraph, so inherited gives the same
    // tokens here as during the walk.
    for (const TokenParagraph& p : paragraphs)
        for (std::string& token : inherited(*p.paragraph, p.pairs))
            if (bound_tokens.contains(token)) accepted.insert(std::move(token));
    return accepted;
}

}  // namespace codec_ooxml::alignment_intent::inheritance
