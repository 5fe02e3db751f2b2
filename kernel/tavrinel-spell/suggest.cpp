/*
 * Finds corrections for a misspelt word by generating nearby texts and keeping those the
 * dictionary accepts. `Dictionary::suggest` runs the stages in order: case forms, replacement
 * tables, keyboard neighbours, single edits, splits and, if nothing was found, double edits. They
 * share one `Out`, which holds the accepted texts and counts the work spent on checks; a stage
 * returning true ends the search because the list is full or the work budget is spent. Candidates
 * are largely built from the lower-cased word, so `finish` puts the input's case back at the end.
 */
#include "tavrinel-spell/suggest.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tavrinel-spell/text.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell::suggest {

namespace props = tavrinel_unicode::props;

// Each row works one way, so a pair that is confused in both directions has two rows; ы to и has
// one. Rows are tried from first to last, and an earlier hit takes an earlier place in the list.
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
        // With a space in it, a candidate passes only if each piece is a word by itself. A
        // leading, trailing or doubled space yields an empty piece and refuses the whole.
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

// True means the list is full and the caller must stop, not that the candidate was kept.
// Duplicates are dropped before `ok`, so they cost no work.
bool Out::try_add(std::u32string_view candidate) {
    if (full()) return true;
    if (candidate.empty()) return false;
    if (holds(list, candidate)) return false;
    if (ok(candidate)) {
        list.push_back(text::utf8(candidate));
    } else if (restore_case) {
        // For a title-case or upper-case input the candidate is usually lower case, so a name
        // listed only as Paris is refused as paris and needs this second check.
        std::u32string titled = text::title(candidate);
        if (!holds(list, titled) && ok(titled)) list.push_back(text::utf8(titled));
    }
    return full();
}

// Changing case can make two held texts equal: us and US both become US for an upper-case input.
// The first is kept, so the order by likelihood holds and the result may be shorter than `list`.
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

// Calls `visit` with the texts one edit away: neighbour swaps, deletions, insertions,
// substitutions, then swaps two and three apart. For five letters, all in an alphabet of ten, that
// is 4 + 5 + 60 + 45 + 3 + 2 = 119 calls. Equal texts can come up more than once, and the view
// points into a buffer that the next edit overwrites, so a visitor must copy what it keeps.
// Returns true as soon as `visit` does.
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

// Gives the letters that insertions and substitutions try, in that order; `double_edits` uses just
// the front part. Without `try_chars` the word's own letters serve, sorted, so wrold gives dlorw.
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

// Shared neighbour pairs minus the difference in length. For helo, hello shares he, el and lo and
// is one longer, so 3 - 1 = 2; help shares he and el at equal length, also 2.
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
    // An empty pattern matches at each position without moving `pos`, so the loop would not end. A
    // pattern that was ^ alone arrives here empty.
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

// Tells whether `suggest` may rule out edits by length alone. That holds only while an edited text
// has to be one root with affixes; digits, hyphens, spaces, ignored letters or characters that
// stop being letters in another case could let a longer text pass, so they make it false.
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
    // The form equal to `w` is skipped because `suggest` has already seen it refused. Input paris
    // tries Paris, then PARIS.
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
            // In a group qwerty, w tries q and then e, while q has only w. The first key is
            // handled apart because k - 1 would wrap.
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
    // `ok` instead of `try_add` keeps the list from filling in edit order: the accepted edits are
    // gathered first, then ranked by `score`.
    bool stopped = each_edit(l, alphabet, [&](std::u32string_view c) {
        if (!seen.emplace(c).second) return false;
        if (out.ok(c)) scored.emplace_back(score(l, c), std::u32string(c));
        return out.exhausted();
    });
    if (stopped) return true;
    // The sort is stable, so candidates of equal score stay in the order `each_edit` made them,
    // neighbour swaps before deletions.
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

}  // namespace

namespace {

// The letter-pair class of a character as checking sees it, or NONE where a
// pair with it cannot refuse a candidate: unjudged, or a hyphen or full stop
// (checking also tries the parts between hyphens and the word without a
// final full stop).
constexpr std::uint8_t NONE = LetterPairs::UNJUDGED;

// Refuses, before building, the candidates checking would refuse for a pair
// two neighbours never form. Only where that verdict is certain for every
// candidate of the call: each character of the word and the alphabet keeps
// one character through normalising, is no digit, no white space, lower case,
// and its title form is one character of the same class.
class PairJudge {
  public:
    // All or nothing: one character that fails a condition leaves the judge inactive, and
    // `double_edits` then builds and checks each candidate.
    PairJudge(const Dictionary& d, std::u32string_view l, std::u32string_view alphabet) : d_(d) {
        const LetterPairs& pairs = d.pairs();
        if (!pairs.active()) return;
        auto judged_class = [&](char32_t c, std::uint8_t& out) {
            std::u32string_view one(&c, 1);
            std::u32string normal = d.norm(one);
            if (normal.size() != 1 || (c >= U'0' && c <= U'9') || text::trim(one).empty() || text::lower(one) != one)
                return false;
            std::u32string titled = text::title(one);
            if (titled.size() != 1) return false;
            std::u32string titled_normal = d.norm(titled);
            if (titled_normal.size() != 1) return false;
            std::uint8_t k = pairs.class_of(normal[0]);
            // `try_add` may check the title form as well, so a refusal by class is certain only if
            // both forms share it.
            if (pairs.class_of(titled_normal[0]) != k) return false;
            out = normal[0] == U'-' || normal[0] == U'.' ? NONE : k;
            return true;
        };
        for (std::u32string_view chars : {l, alphabet})
            for (char32_t c : chars) {
                std::uint8_t k = NONE;
                if (!judged_class(c, k)) return;
                known_.emplace_back(c, k);
            }
        active_ = true;
    }

    bool active() const { return active_; }

    // Takes the single edit the second edits start from.
    void start(std::u32string_view first) {
        n_ = first.size();
        classes_.resize(n_);
        std::size_t letters = 0;
        for (std::size_t k = 0; k < n_; ++k) {
            classes_[k] = class_of(first[k]);
            letters += props::is_alphabetic(first[k]);
        }
        // A candidate with no letter at all is accepted by checking; one
        // edit removes at most one.
        usable_ = letters >= 2;
        // Running counts let `kept_bad` test any stretch with one comparison. For four characters
        // where only the pair (1, 2) is refused, the entries are 0, 0, 1, 1, 1; the last repeats
        // its neighbour because no pair starts at the last character.
        bad_before_.assign(n_ + 1, 0);
        for (std::size_t k = 0; k + 1 < n_; ++k)
            bad_before_[k + 1] = bad_before_[k] + (refuses(classes_[k], classes_[k + 1]) ? 1 : 0);
        if (n_ > 0) bad_before_[n_] = bad_before_[n_ - 1];
    }

    std::uint8_t class_of(char32_t c) const {
        for (const auto& [known, k] : known_)
            if (known == c) return k;
        return NONE;
    }

    // Whether a second edit surely makes a refused candidate.
    bool deletion_refused(std::size_t i) const {
        if (!usable_) return false;
        if (kept_bad(0, i) || kept_bad(i + 1, n_)) return true;
        return i >= 1 && i + 1 < n_ && refuses(classes_[i - 1], classes_[i + 1]);
    }
    bool insertion_refused(std::size_t p, std::uint8_t a) const {
        if (!usable_) return false;
        // The pair across p is left out of both ranges, since the inserted character parts it and
        // can turn a refused text into a possible one.
        if (kept_bad(0, p) || kept_bad(p, n_)) return true;
        return (p >= 1 && refuses(classes_[p - 1], a)) || (p < n_ && refuses(a, classes_[p]));
    }
    bool substitution_refused(std::size_t i, std::uint8_t a) const {
        if (!usable_) return false;
        if (kept_bad(0, i) || kept_bad(i + 1, n_)) return true;
        return (i >= 1 && refuses(classes_[i - 1], a)) || (i + 1 < n_ && refuses(a, classes_[i + 1]));
    }
    bool swap_refused(std::size_t i, std::size_t j) const {
        if (!usable_) return false;
        if (kept_bad(0, i) || kept_bad(i + 1, j) || kept_bad(j + 1, n_)) return true;
        auto at = [&](std::size_t k) { return k == i ? classes_[j] : k == j ? classes_[i] : classes_[k]; };
        // These are the pairs a swap can change. For i = 0, i - 1 wraps to the largest value and k
        // + 1 becomes 0, so `k < n_` is the test that stops it.
        for (std::size_t k : {i - 1, i, j - 1, j})
            if (k + 1 < n_ && k < n_ && refuses(at(k), at(k + 1))) return true;
        return false;
    }

  private:
    bool refuses(std::uint8_t a, std::uint8_t b) const { return a != NONE && b != NONE && !d_.pairs().allowed(a, b); }
    // A refusing pair among the untouched characters [from, to) of the edit.
    bool kept_bad(std::size_t from, std::size_t to) const {
        // Pairs inside [from, to) start at from up to to - 2. In the example of `start`,
        // kept_bad(1, 3) compares entries 2 and 1, 1 against 0, and finds the pair; kept_bad(2, 4)
        // compares 1 with 1 and finds none.
        if (to <= from + 1) return false;
        return bad_before_[to - 1] != bad_before_[from];
    }

    const Dictionary& d_;
    bool active_ = false;
    bool usable_ = false;
    std::vector<std::pair<char32_t, std::uint8_t>> known_;
    std::vector<std::uint8_t> classes_;
    // bad_before_[k]: the refusing pairs (j, j + 1) with j < k.
    std::vector<std::uint32_t> bad_before_;
    std::size_t n_ = 0;
};

// The single edits of `word` in the order of `each_edit`, each judged before
// its text is built; a refused one only counts the work checking it (and
// its title form) would have cost.
bool each_judged_edit(Out& out, const PairJudge& judge, std::u32string_view word, std::u32string_view alphabet,
                      std::span<const std::uint8_t> alphabet_classes) {
    const std::size_t n = word.size();
    // A refused candidate is checked twice by `try_add` when case is restored, so it costs double:
    // length 6 adds (6 + 1) * 2 = 14. Counting this for skipped candidates keeps the budget ending
    // where it would if they were built.
    const std::size_t forms = out.restore_case ? 2 : 1;
    std::u32string c;
    auto refused = [&](std::size_t length) {
        out.work += (length + 1) * forms;
        return out.exhausted();
    };
    auto visit = [&]() { return out.try_add(c) || out.exhausted(); };
    auto swap_at = [&](std::size_t gap) {
        for (std::size_t i = 0; i + gap < n; ++i) {
            if (judge.swap_refused(i, i + gap)) {
                if (refused(n)) return true;
                continue;
            }
            c.assign(word);
            std::swap(c[i], c[i + gap]);
            if (visit()) return true;
        }
        return false;
    };
    // The order must stay that of `each_edit`, or a full list could hold other suggestions with
    // the judge than without it.
    if (swap_at(1)) return true;
    for (std::size_t i = 0; i < n; ++i) {
        if (judge.deletion_refused(i)) {
            if (refused(n - 1)) return true;
            continue;
        }
        c.assign(word.substr(0, i));
        c.append(word.substr(i + 1));
        if (visit()) return true;
    }
    for (std::size_t p = 0; p <= n; ++p) {
        for (std::size_t k = 0; k < alphabet.size(); ++k) {
            if (judge.insertion_refused(p, alphabet_classes[k])) {
                if (refused(n + 1)) return true;
                continue;
            }
            c.assign(word.substr(0, p));
            c += alphabet[k];
            c.append(word.substr(p));
            if (visit()) return true;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < alphabet.size(); ++k) {
            if (alphabet[k] == word[i]) continue;
            if (judge.substitution_refused(i, alphabet_classes[k])) {
                if (refused(n)) return true;
                continue;
            }
            c.assign(word);
            c[i] = alphabet[k];
            if (visit()) return true;
        }
    }
    if (n > 2 && swap_at(2)) return true;
    if (n > 3 && swap_at(3)) return true;
    return false;
}

}  // namespace

// Applies a second edit to each single edit. Five letters and an alphabet of twelve that holds
// them give 141 first edits and over twenty thousand texts, which is why the alphabet is cut and
// the judge tries to refuse texts before they are built.
bool double_edits(Out& out, std::u32string_view l, std::u32string_view alphabet, PairJudging judging) {
    std::u32string_view twelve = alphabet.substr(0, std::min(alphabet.size(), DOUBLE_EDIT_ALPHABET));
    PairJudge judge(*out.dictionary, l, twelve);
    if (judging == PairJudging::BuildEvery || !judge.active()) {
        return each_edit(l, twelve, [&](std::u32string_view e) {
            std::u32string first(e);
            return each_edit(first, twelve, [&](std::u32string_view e2) { return out.try_add(e2) || out.exhausted(); });
        });
    }
    std::vector<std::uint8_t> classes;
    for (char32_t a : twelve) classes.push_back(judge.class_of(a));
    return each_edit(l, twelve, [&](std::u32string_view e) {
        std::u32string first(e);
        judge.start(first);
        return each_judged_edit(out, judge, first, twelve, classes);
    });
}

}  // namespace tavrinel_spell::suggest

namespace tavrinel_spell {

std::vector<std::string> Dictionary::suggest(std::string_view word) const {
    using namespace suggest;
    std::u32string all = text::chars(word);
    std::u32string w(text::trim(all));
    // AcceptAll counts a NOSUGGEST word as correct, so it gets an empty answer; candidates are
    // checked with `suggestible()`, which refuses roots that carry the flag.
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
        // The shortest single edit has n - 1 characters. If the word is plain and `length_bound()`
        // is below that, none can pass: n = 20 with bound 18 skips the stage, as 18 < 19. The test
        // for n == 0 keeps the subtraction from wrapping.
        if (!(plain && bound < (n == 0 ? 0 : n - 1)) && scored_edits(out, l, alphabet)) return;
        if (splits(out, l)) return;
        // The costliest stage runs only when the others found nothing. Two deletions leave n - 2
        // characters, so the same 20-letter word still gets here with bound 18 but not with 17.
        if (out.list.empty() && (!plain || bound >= (n < 2 ? 0 : n - 2))) double_edits(out, l, alphabet);
    };
    run();
    return finish(out.list, kind);
}

}  // namespace tavrinel_spell
