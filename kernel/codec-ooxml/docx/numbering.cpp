/*
 * Reads list definitions in two passes over the same root. The first builds the abstract lists and
 * the numbered instances that refer to them, with read_level turning each level's children into a
 * Level. The second runs only when an import with a readable catalogue is given, and hands the
 * alignment of each level found to alignment_intent::Import::restore. It relies on the entries the
 * first pass stored, so the order cannot be swapped.
 */
#include "codec-ooxml/docx/numbering.h"

#include "codec-ooxml/docx/para_props.h"
#include "codec-ooxml/xml/numbers.h"

#include <algorithm>

namespace codec_ooxml::docx {

using namespace tavrinel_text_model::numbering;
using tavrinel_text_model::styles::Alignment;

namespace {

// A missing child and a child without "w:val" look the same to the caller, which then applies its
// own default.
std::optional<std::string_view> val_of(Nodes children, std::string_view name) {
    const auto* e = first_child(children, name);
    return e ? e->attr("w:val") : std::nullopt;
}

// Returns the number as written, without a bound. The first pass caps it at 8 itself, while the
// second looks it up unchanged.
std::optional<uint8_t> level_key(const tavrinel_xml::Element& e) {
    const auto v = e.attr("w:ilvl");
    const auto n = v ? numbers::unsigned_decimal<uint8_t>(*v) : std::nullopt;
    return n;
}

}  // namespace

// The comparison is exact and case-sensitive. Words without an entry, "decimal" among them, give
// Decimal, so a list in an unknown format still counts.
NumFormat num_format(std::string_view w) {
    static constexpr std::pair<std::string_view, NumFormat> WORDS[] = {
        {"decimalZero", NumFormat::DecimalZero},
        {"lowerLetter", NumFormat::LowerLetter},
        {"upperLetter", NumFormat::UpperLetter},
        {"lowerRoman", NumFormat::LowerRoman},
        {"upperRoman", NumFormat::UpperRoman},
        {"russianLower", NumFormat::RussianLower},
        {"russianUpper", NumFormat::RussianUpper},
        {"bullet", NumFormat::Bullet},
        {"none", NumFormat::None},
    };
    for (const auto& [word, format] : WORDS)
        if (w == word) return format;
    return NumFormat::Decimal;
}

// The run properties have to be read first, because the bullet case below takes its font from
// them. `logical` is only passed on to para_props.
Level read_level(Nodes children, bool logical) {
    Level l;
    if (const auto* rpr = first_child(children, "w:rPr")) l.char_props = char_props(rpr->children);
    l.format = num_format(val_of(children, "w:numFmt").value_or("decimal"));
    l.text = std::string(val_of(children, "w:lvlText").value_or(""));
    if (l.format == NumFormat::Bullet) {
        std::string_view font;
        // The ASCII face is preferred and the high ANSI face used if it is absent. Without either,
        // map_symbols gets an empty font name.
        if (l.char_props.fonts) {
            if (l.char_props.fonts->ascii)
                font = *l.char_props.fonts->ascii;
            else if (l.char_props.fonts->high_ansi)
                font = *l.char_props.fonts->high_ansi;
        }
        // Bullets written with a symbol font's private-use codes become the
        // characters they show.
        l.text = map_symbols(l.text, font);
    }
    const auto start = val_of(children, "w:start");
    // An absent or unreadable start counts as 1, whereas a written 0 stays 0.
    l.start = (start ? numbers::unsigned_decimal<uint32_t>(*start) : std::nullopt).value_or(1);
    if (const auto style = val_of(children, "w:pStyle")) l.paragraph_style = std::string(*style);
    const auto jc = val_of(children, "w:lvlJc");
    // "left", "start", an unknown word and no element at all give Left. The suffix below falls
    // back to Tab in the same way.
    l.align = jc == "center" ? Alignment::Center : (jc == "right" || jc == "end") ? Alignment::Right : Alignment::Left;
    const auto suff = val_of(children, "w:suff");
    l.suffix = suff == "nothing" ? Suffix::Nothing : suff == "space" ? Suffix::Space : Suffix::Tab;
    // The element's presence is not enough: its attributes may switch it off, which on_off
    // decides.
    if (const auto* legal = first_child(children, "w:isLgl")) l.legal = on_off(legal->attrs);
    if (const auto* ppr = first_child(children, "w:pPr")) l.para_props = para_props(ppr->children, logical).props;
    return l;
}

NumberingDefs read_numbering(const tavrinel_xml::Element& root, bool logical,
                             const std::optional<alignment_intent::Import>& import) {
    NumberingDefs defs;
    for (const auto& an : root.children_named("w:abstractNum")) {
        const auto id_text = an.attr("w:abstractNumId");
        const auto id = id_text ? numbers::unsigned_decimal<uint32_t>(*id_text) : std::nullopt;
        // A definition without a readable id could not be referred to, so it is skipped; the same
        // holds for "w:num" below.
        if (!id) continue;
        AbstractNum a;
        // Level numbers above 8 are folded into 8, the last of the nine levels. With a duplicate
        // the later one replaces the earlier, so levels 8 and 12 in that order leave the content
        // of 12 under 8.
        for (const auto& lvl : an.children_named("w:lvl"))
            if (const auto key = level_key(lvl))
                a.levels.insert_or_assign(std::min<uint8_t>(*key, 8), read_level(lvl.children, logical));
        defs.abstracts.insert_or_assign(*id, std::move(a));
    }
    for (const auto& num : root.children_named("w:num")) {
        const auto id_text = num.attr("w:numId");
        const auto id = id_text ? numbers::unsigned_decimal<uint32_t>(*id_text) : std::nullopt;
        if (!id) continue;
        Num n;
        // A reference that cannot be read points to abstract list 0. Whether the list exists is
        // not checked, as the instance is stored either way.
        if (const auto* ref = num.child("w:abstractNumId"))
            if (const auto v = ref->attr("w:val")) n.abstract_id = numbers::unsigned_decimal<uint32_t>(*v).value_or(0);
        for (const auto& over : num.children_named("w:lvlOverride")) {
            const auto key = level_key(over);
            if (!key) continue;
            const uint8_t k = std::min<uint8_t>(*key, 8);
            // An override may restart the count, replace the whole level, or do both, so the two
            // are stored apart. An empty or unreadable value leaves no start override, instead of
            // one that restarts at some default.
            if (const auto* start = over.child("w:startOverride"))
                if (const auto v = start->attr("w:val"); v && !v->empty())
                    if (const auto s = numbers::unsigned_decimal<uint32_t>(*v)) n.start_overrides[k] = *s;
            if (const auto* lvl = over.child("w:lvl"))
                n.level_overrides.insert_or_assign(k, read_level(lvl->children, logical));
        }
        defs.nums.insert_or_assign(*id, std::move(n));
    }
    // Alignment intent of list levels, as our own writer recorded it.
    if (!import || !import->catalogue) return defs;
    // A catalogue that says it has the inheritance graph but does not read
    // restores nothing.
    if (import->unreadable_graph()) return defs;
    // Walks the XML again rather than the finished maps, because restore needs the ids as they
    // were written and the original "w:pPr", neither of which the definitions hold.
    for (const auto& an : root.children_named("w:abstractNum")) {
        const auto id_text = an.attr("w:abstractNumId");
        const auto id = id_text ? numbers::unsigned_decimal<uint32_t>(*id_text) : std::nullopt;
        auto found = id ? defs.abstracts.find(*id) : defs.abstracts.end();
        if (found == defs.abstracts.end()) continue;
        for (const auto& lvl : an.children_named("w:lvl")) {
            const auto key = level_key(lvl);
            if (!key) continue;
            // Looked up by the number as written. A level numbered 12 was stored under 8, so it
            // finds no entry here and is passed over.
            auto level = found->second.levels.find(*key);
            if (level == found->second.levels.end()) continue;
            // Both attributes can be dereferenced because `id` and `key` were parsed from them
            // above.
            alignment_intent::Import::restore(import, "zq:abstract", *id_text, *lvl.attr("w:ilvl"), lvl.child("w:pPr"),
                                              level->second.para_props.align);
        }
    }
    for (const auto& num : root.children_named("w:num")) {
        const auto id_text = num.attr("w:numId");
        const auto id = id_text ? numbers::unsigned_decimal<uint32_t>(*id_text) : std::nullopt;
        auto found = id ? defs.nums.find(*id) : defs.nums.end();
        if (found == defs.nums.end()) continue;
        for (const auto& over : num.children_named("w:lvlOverride")) {
            const auto key = level_key(over);
            if (!key) continue;
            // An override that only restarts the count has no entry in level_overrides and is
            // normally skipped here.
            auto level = found->second.level_overrides.find(*key);
            if (level == found->second.level_overrides.end()) continue;
            // Can still be null: if two overrides name the same level and one has no "w:lvl", the
            // entry found comes from the other. restore is then given no paragraph properties.
            const auto* lvl = over.child("w:lvl");
            alignment_intent::Import::restore(import, "zq:num", *id_text, *over.attr("w:ilvl"),
                                              lvl ? lvl->child("w:pPr") : nullptr, level->second.para_props.align);
        }
    }
    return defs;
}

}  // namespace codec_ooxml::docx
