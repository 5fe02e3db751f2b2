/*
 * Hands out short key tips for a list of targets and folds typed characters to the form the tips
 * are matched in. All tips of one list have the same length, one character or two, so none is the
 * beginning of another. Picking works on UTF-32 and is greedy in list order, so adding or moving a
 * target can change the tips of those after it.
 */
#include "tavrinel-write/keytips.h"

#include <set>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_write::keytips {

namespace {

namespace utf = tavrinel_unicode::utf;

bool in_alphabet(char32_t c) {
    return ALPHABET.find(c) != std::u32string_view::npos;
}

bool is_digit(char32_t c) {
    return c >= U'1' && c <= U'9';
}

// The label's characters upper-cased, one-to-many mappings spread out.
std::u32string upper_label(std::string_view label) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < label.size()) {
        char32_t c = utf::next_utf8(label, pos);
        // Below U+00B5 only a to z have an upper case, so the casing tables are needed only from
        // there on.
        if (c >= U'a' && c <= U'z')
            out.push_back(c - 32);
        else if (c < 0xB5)
            out.push_back(c);
        else
            tavrinel_unicode::casing::append_upper(out, c);
    }
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) utf::append_utf8(out, c);
    return out;
}

std::vector<Tip> single(const std::vector<Target>& targets) {
    std::vector<Tip> tips;
    std::u32string used;
    for (const Target& target : targets) {
        char32_t chosen = 0;
        for (char32_t c : upper_label(target.label))
            if (in_alphabet(c) && used.find(c) == std::u32string::npos) {
                chosen = c;
                break;
            }
        // No free character in the label: the first unused one of ALPHABET serves, in its own
        // order.
        if (!chosen) {
            for (char32_t c : ALPHABET)
                if (used.find(c) == std::u32string::npos) {
                    chosen = c;
                    break;
                }
        }
        // At most ALPHABET.size() targets come here, so one is always free.
        used.push_back(chosen);
        tips.push_back(Tip{target.id, utf8(std::u32string_view(&chosen, 1))});
    }
    return tips;
}

// The lead is the label's first letter in ALPHABET, digits passed over. Targets sharing a lead
// take its seconds in ALPHABET order; once these run out a target gets no tip, so match results by
// id, not by position.
std::vector<Tip> pairs(const std::vector<Target>& targets) {
    std::vector<Tip> tips;
    std::set<std::u32string> used;
    for (const Target& target : targets) {
        char32_t lead = FALLBACK_LEAD;
        for (char32_t c : upper_label(target.label))
            if (in_alphabet(c) && !is_digit(c)) {
                lead = c;
                break;
            }
        for (char32_t second : ALPHABET) {
            std::u32string tip{lead, second};
            if (used.insert(tip).second) {
                tips.push_back(Tip{target.id, utf8(tip)});
                break;
            }
        }
    }
    return tips;
}

}  // namespace

std::vector<Tip> assign(const std::vector<Target>& targets) {
    return targets.size() <= ALPHABET.size() ? single(targets) : pairs(targets);
}

char32_t normalize(char32_t typed) {
    static constexpr std::u32string_view LATIN = U"qwertyuiop[]asdfghjkl;'zxcvbnm,.";
    static constexpr std::u32string_view RUSSIAN = U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
    char32_t lower = typed;
    if (typed < 0xC0) {
        if (typed >= U'A' && typed <= U'Z') lower = typed + 32;
    } else {
        std::u32string mapped;
        tavrinel_unicode::casing::append_lower(mapped, typed);
        if (!mapped.empty()) lower = mapped[0];
    }
    // The two strings pair up by index, 32 keys each: Q is lowered to q, found at 0 and gives Й.
    if (auto at = LATIN.find(lower); at != std::u32string_view::npos) return RUSSIAN[at];
    char32_t upper = typed;
    if (typed < 0xB5) {
        if (typed >= U'a' && typed <= U'z') upper = typed - 32;
    } else {
        std::u32string mapped;
        tavrinel_unicode::casing::append_upper(mapped, typed);
        if (!mapped.empty()) upper = mapped[0];
    }
    // Ё and Е count as one key; digits come through unchanged.
    return upper == U'Ё' ? U'Е' : upper;
}

}  // namespace tavrinel_write::keytips
