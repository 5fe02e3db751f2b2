/*
 * Answers a formula editor's questions through C calls: how many functions there are, what the one
 * at an index is, and which function and argument the caret is in. Each call turns its locale code
 * into a Locale and takes that locale's sorted list, so an index from the hint call fits the info
 * call as long as both pass the same language. Results go into fixed-size records of the caller's,
 * with longer texts cut at a character boundary. Bad arguments are refused through render::fail
 * before anything is written to the record.
 */
#include "tavrinel-ffi/help/formula_help.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::formula_help {

namespace {

namespace help = tavrinel_calc::functions::help;
namespace utf = tavrinel_unicode::utf;

struct CategoryName {
    std::string_view english;
    std::string_view russian;
};

// The position is the category number stored in a help record, so number 3 is "Text". A new entry
// in the middle would rename the categories after it.
constexpr CategoryName CATEGORY_NAMES[] = {
    {"Math & Trig", "Математические"},
    {"Statistical", "Статистические"},
    {"Logical", "Логические"},
    {"Text", "Текстовые"},
    {"Information", "Проверка свойств и значений"},
    {"Lookup & Reference", "Ссылки и массивы"},
    {"Date & Time", "Дата и время"},
    {"Financial", "Финансовые"},
    {"Engineering", "Инженерные"},
    {"Database", "Работа с базой данных"},
};

// Compares addresses, not contents: a copy of the RU locale would count as English.
bool is_russian(const Locale& loc) {
    return &loc == &tavrinel_calc::locale::RU;
}

std::string replace_invalid(std::string_view text) {
    if (utf::valid_utf8(text)) return std::string(text);
    std::string out;
    // next_utf8 moves pos forward itself, which is what ends the loop; the text is rebuilt from
    // the characters it yields.
    for (std::size_t pos = 0; pos < text.size();) utf::append_utf8(out, utf::next_utf8(text, pos));
    return out;
}

// Upper-cases each name once, not at every comparison. Records with equal keys keep their order in
// help::all(), so positions do not depend on the sort. The list points at those records and copies
// none.
std::vector<const FunctionHelp*> make_sorted(const Locale& loc) {
    struct Keyed {
        std::string key;
        const FunctionHelp* record;
    };
    std::vector<Keyed> keyed;
    for (const FunctionHelp& record : help::all()) {
        keyed.push_back({tavrinel_unicode::casing::to_upper_utf8(record.local_name(loc)), &record});
    }
    // std::string compares as unsigned bytes through char_traits<char>.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<const FunctionHelp*> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(k.record);
    return out;
}

template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
    // One byte is kept for the terminator, so a field of 64 takes at most 63 bytes of text.
    std::string_view kept = cut(text, N - 1);
    std::memcpy(field, kept.data(), kept.size());
    field[kept.size()] = '\0';
}

}  // namespace

const Locale& locale(const char* code) {
    if (code == nullptr) return tavrinel_calc::locale::RU;
    std::string text = replace_invalid(code);
    // The length test also guards the reads of text[0] and text[1]: an empty code or "r" fails
    // here and gives English, while "ru", "RU-ru" and "rus" give Russian.
    bool starts_char = text.size() == 2 || (text.size() > 2 && (static_cast<unsigned char>(text[2]) & 0xC0) != 0x80);
    if (starts_char && (text[0] == 'r' || text[0] == 'R') && (text[1] == 'u' || text[1] == 'U')) {
        return tavrinel_calc::locale::RU;
    }
    return tavrinel_calc::locale::EN;
}

std::span<const FunctionHelp* const> sorted(const Locale& loc) {
    // Both lists are built on the first call, whichever language it asks for, and the spans given
    // out stay valid because the vectors are static.
    static const std::vector<const FunctionHelp*> russian = make_sorted(tavrinel_calc::locale::RU);
    static const std::vector<const FunctionHelp*> english = make_sorted(tavrinel_calc::locale::EN);
    return is_russian(loc) ? russian : english;
}

std::string_view category_name(std::uint8_t category, const Locale& loc) {
    // A number past the table gives an empty name, not an error.
    if (category >= std::size(CATEGORY_NAMES)) return {};
    return is_russian(loc) ? CATEGORY_NAMES[category].russian : CATEGORY_NAMES[category].english;
}

std::string_view cut(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // The text is longer than max_bytes here, so text[end] is in range. With a one-byte letter,
    // then a two-byte one, and a limit of 2, text[2] is a continuation byte, end steps back to 1
    // and only the first letter is kept.
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace tavrinel_ffi::formula_help

namespace fh = tavrinel_ffi::formula_help;
namespace render = tavrinel_ffi::render;

// Indices for tavrinel_function_info run from 0 to one less than this count, for the same locale.
extern "C" int tavrinel_function_count(const char* locale) noexcept {
    return static_cast<int>(fh::sorted(fh::locale(locale)).size());
}

extern "C" int tavrinel_function_info(const char* locale, int index, TavrinelFunctionInfo* out) noexcept {
    if (out == nullptr) {
        render::fail(fh::NULL_OUT_TEXT);
        return render::BAD_ARGUMENT;
    }
    const fh::Locale& loc = fh::locale(locale);
    auto list = fh::sorted(loc);
    // A negative index turns into a large unsigned one, so a single comparison refuses both ends;
    // -1 is reported as 4294967295.
    auto at = static_cast<std::uint32_t>(index);
    if (at >= list.size()) {
        std::string n = std::to_string(at);
        render::fail("нет функции " + n + " / no function " + n);
        return render::BAD_ARGUMENT;
    }
    const fh::FunctionHelp& record = *list[at];
    // put writes only the text and its terminator, so this clears whatever the caller's record
    // held after them.
    std::memset(out, 0, sizeof *out);
    fh::put(out->name, record.local_name(loc));
    fh::put(out->signature, record.signature(loc));
    fh::put(out->category, fh::category_name(record.category, loc));
    fh::put(out->description, record.description);
    return render::OK;
}

extern "C" int tavrinel_formula_hint(const char* locale, const char* text, size_t length, size_t caret,
                                     TavrinelFormulaHint* out) noexcept {
    // A null text is accepted with length 0 and stands for an empty formula.
    if (out == nullptr || (text == nullptr && length > 0)) {
        render::fail(fh::NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    std::string_view formula = length == 0 ? std::string_view() : std::string_view(text, length);
    if (!tavrinel_unicode::utf::valid_utf8(formula)) {
        render::fail(fh::NOT_UTF8_TEXT);
        return render::BAD_ARGUMENT;
    }
    const fh::Locale& loc = fh::locale(locale);
    auto hint = tavrinel_calc::functions::help::formula_hint(formula, caret, loc);
    std::memset(out, 0, sizeof *out);
    // The cleared value 0 would name the first function in the list, so -1 marks that no listed
    // function was found.
    out->function_index = -1;
    out->argument_index = static_cast<std::int32_t>(hint.argument);
    if (hint.function) {
        auto list = fh::sorted(loc);
        // Matches on the record's name, not the local one the list is sorted by; the position
        // found is the index to report.
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const fh::FunctionHelp* r) { return r->name == *hint.function; });
        if (found != list.end()) {
            out->function_index = static_cast<std::int32_t>(found - list.begin());
            fh::put(out->function, (*found)->local_name(loc));
        } else {
            // A function without a help record still shows its name, and the index stays -1.
            fh::put(out->function, *hint.function);
        }
    }
    fh::put(out->prefix, hint.prefix);
    return render::OK;
}

// Pins the record layout that C callers are built against: 64 bytes of name, 512 of signature, 64
// of category and 256 of description make 896. Changing a field's size stops the build here.
static_assert(sizeof(TavrinelFunctionInfo) == 896);
static_assert(offsetof(TavrinelFunctionInfo, name) == 0);
static_assert(offsetof(TavrinelFunctionInfo, signature) == 64);
static_assert(offsetof(TavrinelFunctionInfo, category) == 576);
static_assert(offsetof(TavrinelFunctionInfo, description) == 640);
static_assert(sizeof(TavrinelFormulaHint) == 136);
static_assert(offsetof(TavrinelFormulaHint, function) == 0);
static_assert(offsetof(TavrinelFormulaHint, function_index) == 64);
static_assert(offsetof(TavrinelFormulaHint, argument_index) == 68);
static_assert(offsetof(TavrinelFormulaHint, prefix) == 72);
