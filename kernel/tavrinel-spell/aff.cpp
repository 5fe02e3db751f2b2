#include "tavrinel-spell/aff.h"

#include <algorithm>

#include "tavrinel-spell/text.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_spell::aff {

namespace props = tavrinel_unicode::props;

std::size_t U32Hash::operator()(std::u32string_view s) const noexcept {
    // FNV-1a over whole characters.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char32_t c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // FNV's low bits see only the characters' low bits; the table masks them.
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {

// Unsigned decimal with an optional "+"; nothing when it does not read or
// does not fit `limit`.
std::optional<std::uint64_t> read_unsigned(std::u32string_view s, std::uint64_t limit) {
    if (!s.empty() && s[0] == U'+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char32_t c : s) {
        if (c < U'0' || c > U'9') return std::nullopt;
        std::uint64_t d = c - U'0';
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::vector<Flag> parse_flags(FlagMode mode, std::u32string_view text) {
    std::vector<Flag> out;
    append_flags(mode, text, out);
    return out;
}

void append_flags(FlagMode mode, std::u32string_view text, std::vector<Flag>& out) {
    switch (mode) {
        case FlagMode::Char:
        case FlagMode::Utf8:
            out.insert(out.end(), text.begin(), text.end());
            break;
        case FlagMode::Long:
            for (std::size_t i = 0; i < text.size(); i += 2) {
                Flag second = i + 1 < text.size() ? text[i + 1] : 0;
                out.push_back(static_cast<Flag>(text[i]) << 16 | second);
            }
            break;
        case FlagMode::Num: {
            std::size_t start = 0;
            while (start <= text.size()) {
                std::size_t end = text.find(U',', start);
                if (end == std::u32string_view::npos) end = text.size();
                auto v = read_unsigned(text::trim(text.substr(start, end - start)), 0xFFFFFFFFull);
                if (v) out.push_back(static_cast<Flag>(*v));
                start = end + 1;
            }
            break;
        }
    }
}

Condition Condition::parse(std::u32string_view text) {
    Condition cond;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        CondPart part;
        if (c == U'.') {
            part.kind = CondPart::Kind::Any;
        } else if (c == U'[') {
            part.kind = CondPart::Kind::Set;
            ++i;
            if (i < text.size() && text[i] == U'^') {
                part.negated = true;
                ++i;
            }
            std::size_t close = text.find(U']', i);
            if (close == std::u32string_view::npos) close = text.size();
            part.members = std::u32string(text.substr(i, close - i));
            i = close;
        } else {
            part.kind = CondPart::Kind::Char;
            part.c = c;
        }
        cond.parts.push_back(std::move(part));
    }
    if (cond.parts.size() == 1 && cond.parts[0].kind == CondPart::Kind::Any) cond.parts.clear();
    return cond;
}

bool Condition::matches_prefix(std::u32string_view root) const {
    if (root.size() < parts.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].matches(root[i])) return false;
    return true;
}

bool Condition::matches_suffix(std::u32string_view root) const {
    if (root.size() < parts.size()) return false;
    std::size_t base = root.size() - parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].matches(root[base + i])) return false;
    return true;
}

bool Condition::matches_suffix(std::u32string_view head, std::u32string_view tail) const {
    std::size_t k = parts.size(), n = head.size() + tail.size();
    if (n < k) return false;
    for (std::size_t i = 0; i < k; ++i) {
        std::size_t at = n - k + i;
        char32_t c = at < head.size() ? head[at] : tail[at - head.size()];
        if (!parts[i].matches(c)) return false;
    }
    return true;
}

encoding::Encoding detect_encoding(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::u32string line = text::chars(bytes.substr(start, end - start));
        start = end + 1;
        std::u32string_view s = line;
        while (!s.empty() && s.front() == U'\uFEFF') s.remove_prefix(1);
        s = text::trim(s);
        // "Longer than three bytes": SET is ASCII, so the fourth character exists.
        if (s.size() < 4 || s.substr(0, 3) != U"SET" || !props::is_white_space(s[3])) continue;
        auto name = encoding::from_name(text::utf8(text::trim(s.substr(3))));
        return name.value_or(encoding::Encoding::Utf8);
    }
    return encoding::Encoding::Utf8;
}

namespace {

std::optional<Flag> first_flag(FlagMode mode, std::u32string_view text) {
    auto flags = parse_flags(mode, text);
    if (flags.empty()) return std::nullopt;
    return flags.front();
}

std::u32string zero_is_empty(std::u32string_view s) {
    return s == U"0" ? std::u32string() : std::u32string(s);
}

std::string underscores_to_spaces(std::u32string_view s) {
    std::string out = text::utf8(s);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

struct Line {
    std::u32string chars;
    std::vector<std::u32string_view> tokens;
};

Line split(std::string_view raw) {
    Line line{text::chars(raw), {}};
    std::u32string_view s = line.chars;
    while (!s.empty() && s.front() == U'\uFEFF') s.remove_prefix(1);
    line.tokens = text::tokens(s);
    return line;
}

AffixEntry entry_of(const Line& line, Flag flag, bool cross, FlagMode mode) {
    const auto& t = line.tokens;
    AffixEntry e;
    e.strip = zero_is_empty(t[2]);
    std::u32string_view add = t[3];
    std::size_t slash = add.find(U'/');
    if (slash != std::u32string_view::npos) {
        e.continuation = parse_flags(mode, add.substr(slash + 1));
        add = add.substr(0, slash);
    }
    e.add = zero_is_empty(add);
    if (t.size() > 4) e.condition = Condition::parse(t[4]);
    e.flag = flag;
    e.cross_product = cross;
    return e;
}

FlagMode flag_mode_of(const std::vector<std::string_view>& lines) {
    FlagMode mode = FlagMode::Char;
    for (auto raw : lines) {
        // Read as the line stands: a byte-order mark hides the directive.
        std::u32string line = text::chars(raw);
        auto t = text::tokens(line);
        if (t.empty() || t[0] != U"FLAG") continue;
        std::u32string_view arg = t.size() > 1 ? t[1] : U"";
        mode = arg == U"long"                       ? FlagMode::Long
               : arg == U"num"                      ? FlagMode::Num
               : arg == U"UTF-8" || arg == U"utf-8" ? FlagMode::Utf8
                                                    : FlagMode::Char;
    }
    return mode;
}

void build_index(const std::vector<AffixEntry>& entries, AffixIndex& index, std::size_t& longest) {
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        index[entries[i].add].push_back(i);
        longest = std::max(longest, entries[i].add.size());
    }
}

}  // namespace

Aff Aff::parse(std::string_view source) {
    Aff aff;
    auto lines = text::lines(source);
    aff.flag_mode = flag_mode_of(lines);
    const FlagMode mode = aff.flag_mode;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line line = split(lines[i]);
        const auto& t = line.tokens;
        if (t.empty()) continue;
        std::u32string_view head = t[0];
        std::u32string_view arg = t.size() > 1 ? t[1] : U"";
        if (head == U"TRY") {
            aff.try_chars = arg;
        } else if (head == U"KEY") {
            aff.key_groups.clear();
            std::size_t start = 0;
            while (true) {
                std::size_t bar = arg.find(U'|', start);
                aff.key_groups.emplace_back(
                    arg.substr(start, bar == std::u32string_view::npos ? arg.npos : bar - start));
                if (bar == std::u32string_view::npos) break;
                start = bar + 1;
            }
        } else if (head == U"REP") {
            if (t.size() >= 3) aff.replacements.emplace_back(underscores_to_spaces(t[1]), underscores_to_spaces(t[2]));
        } else if (head == U"PFX" || head == U"SFX") {
            if (t.size() < 4) continue;
            auto count = read_unsigned(t[3], ~std::uint64_t{0});
            if (!count || *count == 0) continue;
            Flag flag = first_flag(mode, t[1]).value_or(0);
            bool cross = t[2] == U"Y";
            auto& list = head == U"PFX" ? aff.prefixes : aff.suffixes;
            std::u32string tag(head);
            std::uint64_t limit = std::min<std::uint64_t>(*count, MAX_BLOCK_ENTRIES);
            for (std::uint64_t n = 0; n < limit && i + 1 < lines.size(); ++n) {
                Line entry = split(lines[i + 1]);
                if (entry.tokens.size() < 4 || entry.tokens[0] != tag) break;
                list.push_back(entry_of(entry, flag, cross, mode));
                ++i;
            }
        } else if (head == U"LANG") {
            aff.lang = text::utf8(arg);
        } else if (head == U"IGNORE") {
            aff.ignore = arg;
        } else if (head == U"WORDCHARS") {
            aff.word_chars = arg;
        } else if (head == U"KEEPCASE") {
            aff.keep_case_flag = first_flag(mode, arg);
        } else if (head == U"NOSUGGEST") {
            aff.no_suggest_flag = first_flag(mode, arg);
        } else if (head == U"NEEDAFFIX" || head == U"PSEUDOROOT") {
            aff.need_affix_flag = first_flag(mode, arg);
        } else if (head == U"FORBIDDENWORD") {
            aff.forbidden_flag = first_flag(mode, arg);
        }
    }
    build_index(aff.suffixes, aff.suffix_index, aff.longest_suffix_add);
    build_index(aff.prefixes, aff.prefix_index, aff.longest_prefix_add);
    aff.suffix_first_chars.assign(aff.longest_suffix_add + 1, 0);
    for (const auto& e : aff.suffixes)
        if (!e.add.empty()) aff.suffix_first_chars[e.add.size()] |= std::uint64_t{1} << (e.add.front() & 63);
    aff.prefix_last_chars.assign(aff.longest_prefix_add + 1, 0);
    for (const auto& e : aff.prefixes)
        if (!e.add.empty()) aff.prefix_last_chars[e.add.size()] |= std::uint64_t{1} << (e.add.back() & 63);
    for (const auto& e : aff.suffixes)
        aff.continued_flags.insert(aff.continued_flags.end(), e.continuation.begin(), e.continuation.end());
    std::sort(aff.continued_flags.begin(), aff.continued_flags.end());
    aff.continued_flags.erase(std::unique(aff.continued_flags.begin(), aff.continued_flags.end()),
                              aff.continued_flags.end());
    return aff;
}

}  // namespace tavrinel_spell::aff
