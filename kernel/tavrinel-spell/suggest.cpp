#include "tavrinel-spell/suggest.h"

#include <algorithm>
#include <utility>

#include "tavrinel-spell/text.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell::suggest {

namespace props = tavrinel_unicode::props;

const Confusion RUSSIAN_CONFUSIONS[23] = {
    {"а", "о"},      {"о", "а"},  {"е", "и"},  {"и", "е"}, {"я", "е"}, {"е", "я"}, {"ы", "и"}, {"ться", "тся"},
    {"тся", "ться"}, {"сч", "щ"}, {"щ", "сч"}, {"з", "с"}, {"с", "з"}, {"д", "т"}, {"т", "д"}, {"б", "п"},
    {"п", "б"},      {"г", "к"},  {"к", "г"},  {"в", "ф"}, {"ф", "в"}, {"ж", "ш"}, {"ш", "ж"},
};

bool Out::ok(std::u32string_view candidate) {
    work += candidate.size() + 1;
    auto test = dictionary->suggestible();
    if (candidate.find(U' ') == std::u32string_view::npos) return dictionary->check_chars(candidate, test);
    std::size_t start = 0;
    while (true) {
        std::size_t space = candidate.find(U' ', start);
        auto piece = candidate.substr(start, space == candidate.npos ? candidate.npos : space - start);
        if (piece.empty() || !dictionary->check_chars(piece, test)) return false;
        if (space == candidate.npos) return true;
        start = space + 1;
    }
}

namespace {

// Whether a held suggestion spells `candidate`: compared as characters, so
// the many candidates that are refused are never encoded.
bool holds(const std::vector<std::string>& list, std::u32string_view candidate) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& held) {
        std::size_t pos = 0, i = 0;
        for (; pos < held.size(); ++i)
            if (i == candidate.size() || tavrinel_unicode::utf::next_utf8(held, pos) != candidate[i]) return false;
        return i == candidate.size();
    });
}

}  // namespace

bool Out::try_add(std::u32string_view candidate) {
    if (full()) return true;
    if (candidate.empty()) return false;
    if (holds(list, candidate)) return false;
    if (ok(candidate)) {
        list.push_back(text::utf8(candidate));
    } else if (restore_case) {
        std::u32string titled = text::title(candidate);
        if (!holds(list, titled) && ok(titled)) list.push_back(text::utf8(titled));
    }
    return full();
}

std::vector<std::string> finish(const std::vector<std::string>& list, CaseKind kind) {
    std::vector<std::string> out;
    for (const auto& s : list) {
        std::string t = s;
        if (kind == CaseKind::Title) {
            auto c = text::chars(s);
            if (!text::has_uppercase(c)) t = text::utf8(text::title(c));
        } else if (kind == CaseKind::Upper) {
            t = text::utf8(text::upper(text::chars(s)));
        }
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
    }
    return out;
}

bool each_edit(std::u32string_view word, std::u32string_view alphabet, FunctionRef<bool(std::u32string_view)> visit) {
    const std::size_t n = word.size();
    std::u32string c;
    auto swap_at = [&](std::size_t gap) {
        for (std::size_t i = 0; i + gap < n; ++i) {
            c.assign(word);
            std::swap(c[i], c[i + gap]);
            if (visit(c)) return true;
        }
        return false;
    };
    if (swap_at(1)) return true;
    for (std::size_t i = 0; i < n; ++i) {
        c.assign(word.substr(0, i));
        c.append(word.substr(i + 1));
        if (visit(c)) return true;
    }
    for (std::size_t p = 0; p <= n; ++p) {
        for (char32_t a : alphabet) {
            c.assign(word.substr(0, p));
            c += a;
            c.append(word.substr(p));
            if (visit(c)) return true;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (char32_t a : alphabet) {
            if (a == word[i]) continue;
            c.assign(word);
            c[i] = a;
            if (visit(c)) return true;
        }
    }
    if (n > 2 && swap_at(2)) return true;
    if (n > 3 && swap_at(3)) return true;
    return false;
}

std::vector<std::u32string> edits1(std::u32string_view word, std::u32string_view alphabet) {
    std::vector<std::u32string> out;
    each_edit(word, alphabet, [&](std::u32string_view e) {
        out.emplace_back(e);
        return false;
    });
    return out;
}

std::u32string alphabet_of(const Dictionary& d, std::u32string_view lower) {
    std::u32string raw;
    if (!d.aff().try_chars.empty()) {
        for (char32_t c : d.aff().try_chars) raw += text::lower(std::u32string_view(&c, 1));
    } else {
        raw.assign(lower);
        std::sort(raw.begin(), raw.end());
    }
    std::u32string out;
    for (char32_t c : raw) {
        if (d.russian() && c == U'\u0451') continue;
        if (out.find(c) == std::u32string::npos) out += c;
    }
    return out;
}

std::int64_t score(std::u32string_view misspelt, std::u32string_view candidate) {
    std::size_t n = misspelt.size();
    std::vector<bool> used(n > 0 ? n - 1 : 0, false);
    std::int64_t count = 0;
    for (std::size_t j = 0; j + 1 < candidate.size(); ++j) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (!used[i] && misspelt[i] == candidate[j] && misspelt[i + 1] == candidate[j + 1]) {
                used[i] = true;
                ++count;
                break;
            }
        }
    }
    auto m = static_cast<std::int64_t>(candidate.size()), l = static_cast<std::int64_t>(n);
    return count - (m > l ? m - l : l - m);
}

namespace {

// Each occurrence of `from` in `lower`, left to right without overlap,
// replaced on its own. True when the stage must stop.
bool replace_each(Out& out, const std::string& lower, std::string_view from, std::string_view to, bool at_start,
                  bool at_end) {
    if (from.empty()) return false;
    for (std::size_t pos = lower.find(from); pos != std::string::npos; pos = lower.find(from, pos + from.size())) {
        if (at_start && pos != 0) continue;
        if (at_end && pos + from.size() != lower.size()) continue;
        std::string candidate = lower.substr(0, pos);
        candidate += to;
        candidate += lower.substr(pos + from.size());
        if (out.try_add(text::chars(candidate)) || out.exhausted()) return true;
    }
    return false;
}

bool is_plain(const Dictionary& d, std::u32string_view lower, std::u32string_view alphabet) {
    auto has_alpha = [](const std::u32string& s) { return std::any_of(s.begin(), s.end(), props::is_alphabetic); };
    for (char32_t c : lower) {
        std::u32string_view one(&c, 1);
        if (!props::is_alphabetic(c) || !has_alpha(text::upper(one)) || !has_alpha(text::lower(one))) return false;
    }
    const auto& ignore = d.aff().ignore;
    if (std::any_of(ignore.begin(), ignore.end(), props::is_alphabetic)) return false;
    return !std::any_of(alphabet.begin(), alphabet.end(),
                        [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U' ' || c == U'-'; });
}

// Each stage returns true when collection is over.
bool case_forms(Out& out, std::u32string_view w, const std::u32string& lower) {
    for (const std::u32string& form : {text::title(lower), lower, text::upper(w)}) {
        if (form != w && (out.try_add(form) || out.exhausted())) return true;
    }
    return false;
}

bool replacements(Out& out, const std::string& lower) {
    for (const auto& [raw_from, to] : out.dictionary->aff().replacements) {
        std::string_view from = raw_from;
        bool at_start = from.starts_with('^'), at_end = false;
        if (at_start) from.remove_prefix(1);
        if (from.ends_with('$')) {
            at_end = true;
            from.remove_suffix(1);
        }
        if (replace_each(out, lower, from, to, at_start, at_end)) return true;
    }
    return false;
}

bool russian_confusions(Out& out, const std::string& lower) {
    if (!out.dictionary->russian()) return false;
    for (const auto& row : RUSSIAN_CONFUSIONS)
        if (replace_each(out, lower, row.from, row.to, false, false)) return true;
    return false;
}

bool key_neighbours(Out& out, std::u32string_view l) {
    std::u32string c;
    auto try_at = [&](std::size_t i, char32_t k) {
        c.assign(l);
        c[i] = k;
        return out.try_add(c) || out.exhausted();
    };
    for (std::size_t i = 0; i < l.size(); ++i) {
        for (const auto& group : out.dictionary->aff().key_groups) {
            std::size_t k = group.find(l[i]);
            if (k == std::u32string::npos) continue;
            if (k == 0) {
                if (group.size() > 1 && try_at(i, group[1])) return true;
            } else {
                if (try_at(i, group[k - 1])) return true;
                if (k + 1 < group.size() && try_at(i, group[k + 1])) return true;
            }
        }
    }
    return false;
}

bool scored_edits(Out& out, std::u32string_view l, std::u32string_view alphabet) {
    std::vector<std::pair<std::int64_t, std::u32string>> scored;
    // Refused texts are remembered too: the answer cannot change within a call.
    std::unordered_set<std::u32string, aff::U32Hash, aff::U32Equal> seen;
    bool stopped = each_edit(l, alphabet, [&](std::u32string_view c) {
        if (!seen.emplace(c).second) return false;
        if (out.ok(c)) scored.emplace_back(score(l, c), std::u32string(c));
        return out.exhausted();
    });
    if (stopped) return true;
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [s, c] : scored)
        if (out.try_add(c) || out.exhausted()) return true;
    return false;
}

bool splits(Out& out, std::u32string_view l) {
    std::u32string c;
    for (std::size_t k = 1; k < l.size(); ++k) {
        c.assign(l.substr(0, k));
        c += U' ';
        c.append(l.substr(k));
        if (out.try_add(c) || out.exhausted()) return true;
    }
    return false;
}

bool double_edits(Out& out, std::u32string_view l, std::u32string_view alphabet) {
    std::u32string_view twelve = alphabet.substr(0, std::min(alphabet.size(), DOUBLE_EDIT_ALPHABET));
    return each_edit(l, twelve, [&](std::u32string_view e) {
        std::u32string first(e);
        return each_edit(first, twelve, [&](std::u32string_view e2) { return out.try_add(e2) || out.exhausted(); });
    });
}

}  // namespace

}  // namespace tavrinel_spell::suggest

namespace tavrinel_spell {

std::vector<std::string> Dictionary::suggest(std::string_view word) const {
    using namespace suggest;
    std::u32string all = text::chars(word);
    std::u32string w(text::trim(all));
    if (check_chars(w, AcceptAll{})) return {};
    CaseKind kind = case_of(w);
    std::u32string l = text::lower(w);
    std::string lower8 = text::utf8(l);
    Out out{{}, this, kind == CaseKind::Title || kind == CaseKind::Upper, 0};

    auto run = [&]() {
        if (case_forms(out, w, l) || replacements(out, lower8) || russian_confusions(out, lower8) ||
            key_neighbours(out, l))
            return;
        std::u32string alphabet = alphabet_of(*this, l);
        bool plain = is_plain(*this, l, alphabet);
        std::size_t n = l.size(), bound = length_bound();
        if (!(plain && bound < (n == 0 ? 0 : n - 1)) && scored_edits(out, l, alphabet)) return;
        if (splits(out, l)) return;
        if (out.list.empty() && (!plain || bound >= (n < 2 ? 0 : n - 2))) double_edits(out, l, alphabet);
    };
    run();
    return finish(out.list, kind);
}

}  // namespace tavrinel_spell
