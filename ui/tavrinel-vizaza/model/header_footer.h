#pragma once
// The header and footer language (ampersand codes as XLSX stores them):
// its preview with values put in, the editor's three fields with tokens in
// place of the codes and back, the ready-made texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel_vizaza::print {

// The kernel keeps at most 255 characters (1,020 bytes); anything longer
// reached us from a damaged caller and is read only this far, so a code
// that expands cannot blow the preview up.
inline constexpr std::size_t MAX_HF_READ_BYTES = 4096;

struct HfSections {
    std::string left;
    std::string centre;
    std::string right;
    bool operator==(const HfSections&) const = default;
};

struct HfValues {
    std::uint64_t pages = 1;
    std::string_view sheet;
    std::string_view date;
    std::string_view time;
};

struct HfField {
    std::string_view label;
    std::string_view token;
    std::string_view code;
};

inline constexpr std::array<HfField, 5> HF_FIELDS = {{
    {"Номер страницы", "&[Страница]", "&P"},
    {"Число страниц", "&[Страниц]", "&N"},
    {"Дата", "&[Дата]", "&D"},
    {"Время", "&[Время]", "&T"},
    {"Имя листа", "&[Лист]", "&A"},
}};

struct HfPreset {
    std::string_view label;
    std::string_view text;
};

inline constexpr std::array<HfPreset, 6> HF_PRESETS = {{
    {"Нет", ""},
    {"Страница 1", "&CСтраница &P"},
    {"Страница 1 из N", "&CСтраница &P из &N"},
    {"Имя листа", "&C&A"},
    {"Дата справа", "&R&D"},
    {"Лист слева, страница справа", "&L&A&RСтраница &P из &N"},
}};

// What may follow "&" in a stored code: fields, fonts, sizes, styles,
// colours, a literal "&"; digits too (font sizes).
inline constexpr std::string_view HF_CODE_CHARS = "PNDTAFZGBIUSEXYKH&\"+-";

// The three sections as a page shows them; the page number is 1.
HfSections hf_parts(std::string_view text, const HfValues& values);
// The same with today's date and time in the local zone.
HfSections hf_parts(std::string_view text, std::uint64_t pages, std::string_view sheet);
// The editor's left, centre and right texts, codes as tokens; the pairs it
// does not know are kept as written.
HfSections hf_fields(std::string_view text);
// The stored text the editor's three fields make, tokens back as codes; an
// "&" that starts no code is doubled.
std::string hf_join(const HfSections& fields);
std::optional<std::size_t> hf_preset_index(std::string_view text);

}  // namespace tavrinel_vizaza::print
