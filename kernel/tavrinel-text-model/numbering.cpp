/*
 * Resolves the effective list level of a paragraph, advances the running counter for it and
 * renders the label text. Overrides of an instance take precedence over the abstract definition,
 * both when a full level is copied out and in the lighter table of starts and formats used for
 * labels. Counters are kept per list key, which several instances may share through an outline
 * link or a continued count. Paragraphs must be passed in reading order, because each call builds
 * on the counters left by the one before.
 */
#include "tavrinel-text-model/numbering.h"

#include <algorithm>
#include <limits>

#include "tavrinel-unicode/casing.h"

namespace tavrinel_text_model::numbering {

namespace {

// Indexed by the enum's numeric value, so the order must follow the enum; the same goes for the
// suffix names.
constexpr std::string_view FORMAT_NAMES[] = {
    "Decimal",    "DecimalZero",  "LowerLetter",  "UpperLetter", "LowerRoman",
    "UpperRoman", "RussianLower", "RussianUpper", "Bullet",      "None",
};
constexpr std::string_view SUFFIX_NAMES[] = {"Tab", "Space", "Nothing"};

constexpr std::string_view LATIN[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

// U+0430..U+0438, U+043A..U+0449, U+044D..U+044F: without й, ъ, ы, ь and ё.
constexpr std::string_view RUSSIAN[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н", "о",
                                        "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "э", "ю", "я"};

// Must stay in descending order with the subtractive pairs included, since the conversion greedily
// takes the largest value that fits.
constexpr std::pair<std::uint32_t, std::string_view> ROMAN[] = {
    {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
};

// A label never repeats a letter more often than this.
constexpr std::uint32_t MAX_LETTER_REPEATS = 64;

std::string upper(std::string_view text) {
    return tavrinel_unicode::casing::to_upper_utf8(text);
}

}  // namespace

std::string_view name_of(NumFormat f) {
    return FORMAT_NAMES[static_cast<std::size_t>(f)];
}
std::string_view name_of(Suffix s) {
    return SUFFIX_NAMES[static_cast<std::size_t>(s)];
}

// An instance's level override replaces the abstract level whole, and the abstract definition is
// then not even looked up.
std::optional<Level> NumberingDefs::level(std::uint32_t num, std::uint8_t index) const {
    auto n = nums.find(num);
    if (n == nums.end()) return std::nullopt;
    std::optional<Level> found;
    if (auto o = n->second.level_overrides.find(index); o != n->second.level_overrides.end()) {
        found = o->second;
    } else {
        auto a = abstracts.find(n->second.abstract_id);
        if (a == abstracts.end()) return std::nullopt;
        auto l = a->second.levels.find(index);
        if (l == a->second.levels.end()) return std::nullopt;
        found = l->second;
    }
    // Applied last, so a start override wins even over the start of an overriding level. It
    // changes the copy, not the definitions.
    if (auto s = n->second.start_overrides.find(index); s != n->second.start_overrides.end()) found->start = s->second;
    return found;
}

OutlineBase NumberingDefs::outline_base(std::uint32_t num) const {
    auto n = nums.find(num);
    if (n == nums.end() || !n->second.outline) return {false, num};
    std::uint32_t b = n->second.outline->base;
    if (b == 0) return {false, b};
    auto base = nums.find(b);
    if (base == nums.end()) return {false, b};
    const Num& bn = base->second;
    // The target must name itself as its base and share the abstract definition, so a chain of
    // links through another base is refused.
    bool valid = bn.outline && bn.outline->base == b && bn.abstract_id == n->second.abstract_id;
    return {valid, b};
}

// 1994 gives m, cm, xc, iv, so "mcmxciv"; zero gives an empty string.
std::string roman(std::uint32_t value) {
    if (value > ROMAN_MAX) return std::to_string(value);
    std::string out;
    for (const auto& [v, text] : ROMAN) {
        while (value >= v) {
            out += text;
            value -= v;
        }
    }
    return out;
}

// Letters repeat rather than combine: in the Latin alphabet 28 gives index 27 % 26 = 1 and 27 / 26
// + 1 = 2 repeats, so "bb". Zero has no letter and returns early, which also keeps the subtraction
// from wrapping.
std::string letters(std::uint32_t value, std::span<const std::string_view> alphabet) {
    if (value == 0 || alphabet.empty()) return {};
    std::uint32_t m = static_cast<std::uint32_t>(alphabet.size());
    std::string_view letter = alphabet[(value - 1) % m];
    std::uint32_t repeats = std::min((value - 1) / m, MAX_LETTER_REPEATS - 1) + 1;
    std::string out;
    out.reserve(letter.size() * repeats);
    for (std::uint32_t i = 0; i < repeats; ++i) out += letter;
    return out;
}

std::string format_number(std::uint32_t v, NumFormat format) {
    switch (format) {
        case NumFormat::Decimal:
            return std::to_string(v);
        case NumFormat::DecimalZero:
            // 7 becomes "07", while 10 and above are left unpadded.
            return v < 10 ? std::string{'0', static_cast<char>('0' + v)} : std::to_string(v);
        case NumFormat::LowerLetter:
            return letters(v, LATIN);
        case NumFormat::UpperLetter:
            return upper(letters(v, LATIN));
        case NumFormat::LowerRoman:
            return roman(v);
        case NumFormat::UpperRoman:
            return upper(roman(v));
        case NumFormat::RussianLower:
            return letters(v, RUSSIAN);
        case NumFormat::RussianUpper:
            return upper(letters(v, RUSSIAN));
        case NumFormat::Bullet:
        case NumFormat::None:
            return {};
    }
    return {};
}

namespace {

// The defaults stand in for levels that have no definition, so a label can still refer to them.
struct LevelInfo {
    std::uint32_t start = 1;
    NumFormat format = NumFormat::Decimal;
};

// What NumberingDefs::level gives for start and format, without copying levels.
std::array<LevelInfo, Numberer::LEVELS> level_infos(const NumberingDefs& defs, const Num& num) {
    // Follows the same precedence as the level lookup; a change to one must be made in the other,
    // or labels would disagree with the level returned.
    std::array<LevelInfo, Numberer::LEVELS> infos{};
    auto abstract = defs.abstracts.find(num.abstract_id);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        auto index = static_cast<std::uint8_t>(i);
        const Level* found = nullptr;
        if (auto o = num.level_overrides.find(index); o != num.level_overrides.end()) {
            found = &o->second;
        } else if (abstract != defs.abstracts.end()) {
            if (auto l = abstract->second.levels.find(index); l != abstract->second.levels.end()) found = &l->second;
        }
        if (!found) continue;
        infos[i] = {found->start, found->format};
        if (auto s = num.start_overrides.find(index); s != num.start_overrides.end()) infos[i].start = s->second;
    }
    return infos;
}

std::string build_label(const Level& level, std::size_t counter_index, const Numberer::Counters& counters,
                        const std::array<LevelInfo, Numberer::LEVELS>& infos) {
    const std::string& text = level.text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        // A percent sign without a digit after it, including one at the very end, is kept as plain
        // text.
        bool placeholder = ch == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        if (!placeholder) {
            out += ch;  // bytes of other characters pass through whole
            continue;
        }
        // "%1" to "%9" name levels 0 to 8 and "%0" the tenth, 9.
        int digit = text[i + 1] - '0';
        std::size_t lv = digit == 0 ? Numberer::LEVELS - 1 : static_cast<std::size_t>(digit - 1);
        // A level not counted yet shows its start value, but its counter stays unset. "%1.%2" with
        // decimal counters 2 and 3 gives "2.3".
        std::uint32_t value = counters[lv].value_or(infos[lv].start);
        // Legal numbering shows the levels above the current one in decimal, so an upper roman 4
        // appears as "4" instead of "IV".
        NumFormat format = level.legal && lv < counter_index ? NumFormat::Decimal : infos[lv].format;
        out += format_number(value, format);
        ++i;
    }
    return out;
}

}  // namespace

// Each failing exit comes before the counter entry is created or changed, so a refused paragraph
// leaves the state as it was.
std::optional<Numbered> Numberer::next(const NumberingDefs& defs, std::uint32_t num, std::uint8_t k) {
    std::optional<Level> level = defs.level(num, k);
    if (!level) return std::nullopt;
    std::size_t c = std::min<std::size_t>(k, LEVELS - 1);
    const Num& instance = defs.nums.at(num);

    std::uint32_t key = instance.counts_with.value_or(num);
    std::optional<std::uint32_t> restart;
    if (instance.outline) {
        OutlineBase link = defs.outline_base(num);
        if (!link.valid) return std::nullopt;
        // A valid outline link overrides any shared count, and all instances linked to this base
        // advance the same counters.
        key = link.base;
        if (auto s = instance.start_overrides.find(k); s != instance.start_overrides.end())
            if (instance.outline->restart_each || !applied_starts.contains({num, k})) restart = s->second;
    }
    auto infos = level_infos(defs, instance);

    auto existing = counters.find(key);
    // Incrementing past the maximum would wrap to zero. A restart overwrites the counter, so it is
    // exempt. The lookup uses find because indexing would insert an entry.
    if (!restart && existing != counters.end() && existing->second[c] == std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    Counters& list = counters[key];
    if (restart) {
        list[c] = *restart;
        applied_starts.insert({num, k});
    } else if (list[c]) {
        ++*list[c];
    } else {
        list[c] = infos[c].start;
    }
    // Moving on at one level restarts those below it: after 1, 1.1, 1.2 and 2, the next
    // second-level item is 2.1 when its start is 1.
    for (std::size_t i = c + 1; i < LEVELS; ++i) list[i].reset();

    // Bullet text is used as it is, without expanding placeholders, though its counter has still
    // advanced.
    std::string label = level->format == NumFormat::Bullet ? level->text : build_label(*level, c, list, infos);
    return Numbered{std::move(*level), std::move(label)};
}

}  // namespace tavrinel_text_model::numbering
