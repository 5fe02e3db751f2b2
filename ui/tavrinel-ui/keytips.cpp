#include "tavrinel-ui/keytips.h"

#include <string>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ui::keytips {

namespace {

namespace utf = tavrinel_unicode::utf;

// Index in ALPHABET, or npos.
std::size_t alphabet_index(char32_t c) {
    return ALPHABET.find(c);
}

bool is_digit(char32_t c) {
    return c >= U'1' && c <= U'9';
}

// Walks the label's characters upper-cased (one-to-many mappings spread
// out) until `take` accepts one; stops early, as a frame asks every time.
template <typename Take>
void walk_upper(std::string_view label, Take&& take) {
    std::size_t pos = 0;
    std::u32string mapped;
    while (pos < label.size()) {
        const char32_t c = utf::next_utf8(label, pos);
        if (c < 0xB5) {
            if (take(c >= U'a' && c <= U'z' ? c - 32 : c)) return;
            continue;
        }
        mapped.clear();
        tavrinel_unicode::casing::append_upper(mapped, c);
        for (char32_t m : mapped)
            if (take(m)) return;
    }
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) utf::append_utf8(out, c);
    return out;
}

constexpr std::size_t letters = ALPHABET.size();

std::vector<Tip> single(const std::vector<Target>& targets) {
    std::vector<Tip> tips;
    tips.reserve(targets.size());
    bool used[letters] = {};
    for (const Target& target : targets) {
        std::size_t chosen = std::u32string_view::npos;
        walk_upper(target.label, [&](char32_t c) {
            const std::size_t i = alphabet_index(c);
            if (i == std::u32string_view::npos || used[i]) return false;
            chosen = i;
            return true;
        });
        if (chosen == std::u32string_view::npos)
            for (std::size_t i = 0; i < letters; ++i)
                if (!used[i]) {
                    chosen = i;
                    break;
                }
        // At most ALPHABET.size() targets come here, so one is always free.
        used[chosen] = true;
        tips.push_back(Tip{target.id, utf8(ALPHABET.substr(chosen, 1))});
    }
    return tips;
}

std::vector<Tip> pairs(const std::vector<Target>& targets) {
    std::vector<Tip> tips;
    tips.reserve(targets.size());
    std::vector<bool> used(letters * letters);
    const std::size_t fallback = alphabet_index(FALLBACK_LEAD);
    for (const Target& target : targets) {
        std::size_t lead = fallback;
        walk_upper(target.label, [&](char32_t c) {
            const std::size_t i = alphabet_index(c);
            if (i == std::u32string_view::npos || is_digit(c)) return false;
            lead = i;
            return true;
        });
        for (std::size_t second = 0; second < letters; ++second) {
            if (used[lead * letters + second]) continue;
            used[lead * letters + second] = true;
            const char32_t tip[] = {ALPHABET[lead], ALPHABET[second]};
            tips.push_back(Tip{target.id, utf8(std::u32string_view(tip, 2))});
            break;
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
    if (auto at = LATIN.find(lower); at != std::u32string_view::npos) return RUSSIAN[at];
    char32_t upper = typed;
    if (typed < 0xB5) {
        if (typed >= U'a' && typed <= U'z') upper = typed - 32;
    } else {
        std::u32string mapped;
        tavrinel_unicode::casing::append_upper(mapped, typed);
        if (!mapped.empty()) upper = mapped[0];
    }
    return upper == U'Ё' ? U'Е' : upper;
}

}  // namespace tavrinel_ui::keytips
