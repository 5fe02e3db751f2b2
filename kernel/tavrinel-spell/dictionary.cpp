#include "tavrinel-spell/dictionary.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tavrinel-spell/text.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_spell {

namespace props = tavrinel_unicode::props;

std::string_view describe(LoadError e) {
    switch (e) {
        case LoadError::TooLarge:
            return "словарь больше 64 МиБ / dictionary over 64 MiB";
        case LoadError::NoWords:
            return "в словаре нет слов / dictionary has no words";
    }
    return "ошибка словаря / dictionary error";
}

namespace {

std::size_t saturating_add(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

bool has_flag(std::span<const Flag> set, Flag flag) {
    return std::binary_search(set.begin(), set.end(), flag);
}

bool has_flag(std::span<const Flag> set, const std::optional<Flag>& flag) {
    return flag && has_flag(set, *flag);
}

// The word of a word-list token: "\/" is a slash in the word, the first other
// slash (not at the start) begins the flags.
void split_entry(std::u32string_view token, std::u32string& word, std::u32string_view& flags) {
    word.clear();
    flags = {};
    for (std::size_t i = 0; i < token.size(); ++i) {
        char32_t c = token[i];
        if (c == U'\\') {
            if (i + 1 < token.size() && token[i + 1] == U'/') {
                word += U'/';
                ++i;
            } else {
                word += c;
            }
        } else if (c == U'/' && !word.empty()) {
            flags = token.substr(i + 1);
            return;
        } else {
            word += c;
        }
    }
}

}  // namespace

bool Suggestible::operator()(std::span<const Flag> set) const {
    return !has_flag(set, no_suggest);
}

CaseKind case_of(std::u32string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !props::is_alphabetic(text[i])) ++i;
    if (i == text.size()) return CaseKind::Lower;
    bool first_upper = props::is_uppercase(text[i]);
    std::size_t later = 0, later_upper = 0;
    for (++i; i < text.size(); ++i) {
        if (!props::is_alphabetic(text[i])) continue;
        ++later;
        if (props::is_uppercase(text[i])) ++later_upper;
    }
    if (first_upper) {
        if (later_upper == 0) return CaseKind::Title;
        return later_upper == later ? CaseKind::Upper : CaseKind::Mixed;
    }
    return later_upper > 0 ? CaseKind::Mixed : CaseKind::Lower;
}

CaseKind case_of(std::string_view text) {
    return case_of(text::chars(text));
}

std::string title(std::string_view s) {
    return text::utf8(text::title(text::chars(s)));
}

std::expected<Dictionary, LoadError> Dictionary::from_bytes(std::string_view aff_bytes, std::string_view dic_bytes) {
    if (aff_bytes.size() > INPUT_LIMIT || dic_bytes.size() > INPUT_LIMIT) return std::unexpected(LoadError::TooLarge);
    Dictionary d;
    auto enc = aff::detect_encoding(aff_bytes);
    d.aff_ = aff::Aff::parse(encoding::decode(enc, aff_bytes));
    const auto& a = d.aff_;
    d.russian_ = a.lang.starts_with("ru") || a.try_chars.find(U'\u0451') != std::u32string::npos ||
                 a.try_chars.find(U'\u044B') != std::u32string::npos;
    std::size_t p = a.longest_prefix_add, s = a.longest_suffix_add;
    d.max_affix_growth_ = std::max(saturating_add(p, s), saturating_add(s, s));

    // UTF-8 is read in place: reading each line's characters replaces
    // ill-formed bytes exactly as decoding the whole list would, and no
    // ill-formed sequence swallows a line feed or a TAB.
    std::string decoded;
    std::string_view rest = dic_bytes;
    if (enc != encoding::Encoding::Utf8) {
        decoded = encoding::decode(enc, dic_bytes);
        rest = decoded;
    }
    d.word_table_.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1, rest.size());
    std::u32string line, word, key;
    std::vector<Flag> flags;
    LetterPairs::Builder pairs(d.aff_);
    bool first = true;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // The count line is skipped unread; a "\r" before "\n" is white space the trim removes.
        if (std::exchange(first, false)) continue;
        raw = raw.substr(0, raw.find('\t'));
        text::assign_chars(line, raw);
        std::u32string_view entry = text::trim(line);
        entry = entry.substr(0, entry.find(U' '));
        if (entry.empty() || entry[0] == U'#') continue;
        std::u32string_view flag_text;
        split_entry(entry, word, flag_text);
        flags.clear();
        aff::append_flags(a.flag_mode, flag_text, flags);
        if (flags.size() > 1) {
            std::sort(flags.begin(), flags.end());
            flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
        }
        d.norm_into(word, key);
        d.max_word_chars_ = std::max(d.max_word_chars_, key.size());
        d.word_table_.add(key, flags);
        pairs.add_root(key, flags);
    }
    if (d.word_table_.size() == 0) return std::unexpected(LoadError::NoWords);
    d.pairs_ = pairs.finish();
    d.word_table_.seal();
    return d;
}

std::size_t Dictionary::length_bound() const {
    return saturating_add(max_word_chars_, max_affix_growth_);
}

std::u32string Dictionary::norm(std::u32string_view word) const {
    std::u32string out;
    norm_into(word, out);
    return out;
}

void Dictionary::norm_into(std::u32string_view word, std::u32string& out) const {
    out.clear();
    const auto& ignore = aff_.ignore;
    for (char32_t c : word) {
        if (!ignore.empty() && ignore.find(c) != std::u32string::npos) continue;
        if (c == U'\u00AD' || c == U'\u0301') continue;
        if (russian_ && c == U'\u0401') c = U'\u0415';
        if (russian_ && c == U'\u0451') c = U'\u0435';
        if (c == U'\u2019') c = U'\'';
        out += c;
    }
}

bool Dictionary::check(std::string_view word) const {
    return check_with(word, AcceptAll{});
}

bool Dictionary::check_with(std::string_view word, FlagTest test) const {
    return check_chars(text::chars(word), test);
}

bool Dictionary::check_chars(std::u32string_view word, FlagTest test) const {
    std::u32string w = norm(text::trim(word));
    if (w.empty()) return true;
    if (std::none_of(w.begin(), w.end(), [](char32_t c) { return props::is_alphabetic(c); })) return true;
    if (std::any_of(w.begin(), w.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })) return true;
    std::u32string_view v = w;
    if (check_cased(v, test)) return true;
    if (v.size() > 1 && v.back() == U'.' && check_cased(v.substr(0, v.size() - 1), test)) return true;
    if (v.find(U'-') == std::u32string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dash = v.find(U'-', start);
        std::u32string_view part = v.substr(start, dash == v.npos ? v.npos : dash - start);
        if (part.empty() || !check_cased(part, test)) return false;
        if (dash == v.npos) return true;
        start = dash + 1;
    }
}

bool Dictionary::check_cased(std::u32string_view w, FlagTest test) const {
    // Most edits of a long word meet two letters no word holds side by side;
    // they are refused before any lookup.
    if (!pairs_.may_hold(w)) return false;
    if (derives(w, test)) return true;
    auto keep_case = aff_.keep_case_flag;
    auto wrapped = [&](std::span<const Flag> set) { return test(set) && !has_flag(set, keep_case); };
    switch (case_of(w)) {
        case CaseKind::Title:
            return derives(text::lower(w), wrapped);
        case CaseKind::Upper:
            return derives(text::title(w), wrapped) || derives(text::lower(w), wrapped);
        case CaseKind::Lower:
        case CaseKind::Mixed:
            return false;
    }
    return false;
}

bool Dictionary::derives(std::u32string_view w, FlagTest test) const {
    if (aff_.forbidden_flag) {
        auto homonyms = word_table_.find(w);
        for (std::size_t i = 0; i < homonyms.size(); ++i)
            if (has_flag(homonyms[i], *aff_.forbidden_flag)) return false;
    }
    if (w.size() > length_bound()) return false;
    if (root_has(w, {}, test)) return true;

    auto by_suffix = [&](const aff::AffixEntry& e, std::u32string_view r1) {
        if (root_has(r1, std::span(&e.flag, 1), test)) return true;
        if (!has_flag(aff_.continued_flags, e.flag)) return false;
        auto inner = [&](const aff::AffixEntry& e2, std::u32string_view r2) {
            return std::find(e2.continuation.begin(), e2.continuation.end(), e.flag) != e2.continuation.end() &&
                   root_has(r2, std::span(&e2.flag, 1), test);
        };
        return each_suffix(r1, inner);
    };
    if (each_suffix(w, by_suffix)) return true;

    if (aff_.prefix_index.empty()) return false;
    std::u32string root;
    std::size_t last = std::min(w.size(), aff_.longest_prefix_add);
    for (std::size_t c = 0; c <= last; ++c) {
        if (!aff_.may_be_prefix(w.substr(0, c))) continue;
        auto found = aff_.prefix_index.find(w.substr(0, c));
        if (found == aff_.prefix_index.end()) continue;
        for (std::uint32_t index : found->second) {
            const aff::AffixEntry& p = aff_.prefixes[index];
            root.assign(p.strip);
            root.append(w.substr(c));
            if (!p.condition.matches_prefix(root)) continue;
            if (root_has(root, std::span(&p.flag, 1), test)) return true;
            if (!p.cross_product) continue;
            auto crossed = [&](const aff::AffixEntry& e2, std::u32string_view r2) {
                Flag both[2] = {p.flag, e2.flag};
                return e2.cross_product && root_has(r2, both, test);
            };
            if (each_suffix(root, crossed)) return true;
        }
    }
    return false;
}

bool Dictionary::each_suffix(std::u32string_view word, SuffixTest test) const {
    if (aff_.suffix_index.empty()) return false;
    std::u32string root;
    std::size_t n = word.size();
    // Suffix texts longer than every `add` cannot be in the index.
    std::size_t first = n > aff_.longest_suffix_add ? n - aff_.longest_suffix_add : 0;
    for (std::size_t c = first; c <= n; ++c) {
        if (!aff_.may_be_suffix(word.substr(c))) continue;
        auto found = aff_.suffix_index.find(word.substr(c));
        if (found == aff_.suffix_index.end()) continue;
        std::u32string_view head = word.substr(0, c);
        for (std::uint32_t index : found->second) {
            const aff::AffixEntry& e = aff_.suffixes[index];
            if (!e.condition.matches_suffix(head, e.strip)) continue;
            root.assign(head);
            root.append(e.strip);
            if (test(e, root)) return true;
        }
    }
    return false;
}

bool Dictionary::root_has(std::u32string_view root, std::span<const Flag> required, FlagTest test) const {
    auto homonyms = word_table_.find(root);
    for (std::size_t i = 0; i < homonyms.size(); ++i) {
        std::span<const Flag> set = homonyms[i];
        if (!std::all_of(required.begin(), required.end(), [&](Flag f) { return has_flag(set, f); })) continue;
        if (has_flag(set, aff_.forbidden_flag)) continue;
        if (required.empty() && has_flag(set, aff_.need_affix_flag)) continue;
        if (test(set)) return true;
    }
    return false;
}

}  // namespace tavrinel_spell
