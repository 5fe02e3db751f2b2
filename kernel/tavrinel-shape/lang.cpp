/*
 * Turns a run's script and language into the OpenType tags to try in a font, in order of
 * preference. Scripts go through short built-in lists, with lower-casing as the general rule;
 * languages are normalised, split at the dashes and looked up in sorted tables, mostly by their
 * first subtag. Missing input gives an empty list.
 */
#include "tavrinel-shape/lang.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tavrinel-base/ascii.h"
#include "tavrinel-shape/lang_tables.h"

namespace tavrinel_shape::lang {

namespace {

namespace tables = lang_tables;

// The exceptions go first because lower-casing would give them another tag: Hira would become
// "hira", not "kana". For the rest the first letter, in the top byte, gets 0x20 added, so Latn
// becomes "latn".
Tag old_script_tag(Tag script) {
    struct Special {
        Tag script, tag;
    };
    static constexpr Special special[] = {
        {tag("Hira"), tag("kana")}, {tag("Hrkt"), tag("kana")}, {tag("Laoo"), tag("lao ")}, {tag("Nkoo"), tag("nko ")},
        {tag("Vaii"), tag("vai ")}, {tag("Yiii"), tag("yi  ")}, {tag("Zmth"), tag("math")},
    };
    for (const Special& s : special)
        if (s.script == script) return s.tag;
    std::uint32_t first = script >> 24;
    if (first >= 'A' && first <= 'Z') return script + (std::uint32_t{'a' - 'A'} << 24);
    return script;
}

// Scripts whose fonts may carry the revised Indic shaping model.
std::optional<Tag> new_indic_tag(Tag script) {
    struct Indic {
        Tag script, tag;
    };
    static constexpr Indic indic[] = {
        {tag("Beng"), tag("bng2")}, {tag("Deva"), tag("dev2")}, {tag("Gujr"), tag("gjr2")},
        {tag("Guru"), tag("gur2")}, {tag("Knda"), tag("knd2")}, {tag("Mlym"), tag("mlm2")},
        {tag("Orya"), tag("ory2")}, {tag("Taml"), tag("tml2")}, {tag("Telu"), tag("tel2")},
    };
    for (const Indic& i : indic)
        if (i.script == script) return i.tag;
    return std::nullopt;
}

// The binary search needs the table sorted by two-letter code. A code that is not found comes back
// unchanged, and being two letters long it then matches no row in find_language.
std::string_view three_letter(std::string_view code) {
    if (code.size() != 2) return code;
    const tables::TwoLetter* end = tables::ISO_639_1 + tables::ISO_639_1_COUNT;
    const tables::TwoLetter* found = std::lower_bound(
        tables::ISO_639_1, end, code,
        [](const tables::TwoLetter& row, std::string_view key) { return std::string_view(row.two, 2) < key; });
    if (found == end || std::string_view(found->two, 2) != code) return code;
    return {found->three, 3};
}

const tables::Language* find_language(std::string_view code) {
    const tables::Language* end = tables::LANGUAGES + tables::LANGUAGES_COUNT;
    const tables::Language* found = std::lower_bound(
        tables::LANGUAGES, end, code,
        [](const tables::Language& row, std::string_view key) { return std::string_view(row.code, 3) < key; });
    if (found == end || std::string_view(found->code, 3) != code) return nullptr;
    return found;
}

}  // namespace

Tags script_tags(std::optional<Tag> script) {
    Tags out;
    if (!script) return out;
    if (auto indic = new_indic_tag(*script)) {
        // Deva gives "dev3", "dev2" and "deva": the last byte is swapped for '3', and the old tag
        // goes in at the end as the fallback.
        out.push((*indic & 0xFFFFFF00) | '3');
        out.push(*indic);
    } else if (*script == tag("Mymr")) {
        out.push(tag("mym2"));
    }
    out.push(old_script_tag(*script));
    return out;
}

Tags language_tags(std::optional<std::string_view> language) {
    Tags out;
    if (!language || language->empty()) return out;
    // The subtags are views into this copy, so it must not change once the split has begun.
    std::string text(*language);
    for (char& c : text) {
        c = tavrinel_base::ascii::lower(c);
        if (c == '_') c = '-';
    }
    std::vector<std::string_view> subtags;
    for (std::size_t start = 0;;) {
        std::size_t dash = text.find('-', start);
        subtags.emplace_back(std::string_view(text).substr(start, dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    std::string_view first = subtags.front();
    if (first == "x") return out;
    // Any later subtag counts, and Hong Kong or Macao outranks the script: zh-Hant-HK gives "ZHH
    // ", zh-TW "ZHT " and plain zh "ZHS ".
    if (first == "zh") {
        auto later = [&](std::initializer_list<std::string_view> any) {
            return std::any_of(subtags.begin() + 1, subtags.end(),
                               [&](std::string_view s) { return std::find(any.begin(), any.end(), s) != any.end(); });
        };
        // "mo" is the ISO 3166-1 code of Macao.
        out.push(later({"hk", "mo"}) ? tag("ZHH ") : later({"hant", "tw"}) ? tag("ZHT ") : tag("ZHS "));
        return out;
    }
    if (const tables::Language* row = find_language(three_letter(first))) {
        for (std::size_t i = 0; i < row->count; ++i) out.push(row->tags[i]);
        return out;
    }
    // A three-letter code without a row is upper-cased and padded to four bytes, as "xyz" would
    // become "XYZ "; a two-letter one gets no tag.
    if (first.size() == 3) {
        Tag t = 0;
        for (char c : first) t = t << 8 | static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        out.push(t << 8 | ' ');
    }
    return out;
}

}  // namespace tavrinel_shape::lang
