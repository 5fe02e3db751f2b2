#pragma once
// Creating, opening, saving and exporting text documents, recovery
// snapshots and the document properties: the texts and rules the C
// functions share, open to the tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "tavrinel-render/pdf.h"
#include "tavrinel-text-model/sections.h"

namespace tavrinel_ffi::doc {

inline constexpr char LOCALE_NOT_UTF8_TEXT[] = "локаль не UTF-8 / locale is not UTF-8";
inline constexpr char NULL_DIGEST_TEXT[] = "SHA256 NULL / null SHA256";
inline constexpr char NULL_TOKEN_TEXT[] = "токен отмены NULL / null cancel token";
inline constexpr char TEMPLATE_CHANGED_TEXT[] =
    "Шаблон изменился после выбора. Обновите галерею и выберите его снова. / Template changed; refresh the gallery.";
inline constexpr char EMPTY_PASSWORD_TEXT[] = "пустой пароль / empty password";
inline constexpr char FONTS_UNAVAILABLE_TEXT[] = "шрифты не загружены / fonts unavailable";
inline constexpr char LEFT_OUT_TEXT[] = "Рисунок не вошёл в PDF / picture left out of the PDF: ";

inline constexpr char ODT_MIMETYPE[] = "application/vnd.oasis.opendocument.text";
inline constexpr char OTT_MIMETYPE[] = "application/vnd.oasis.opendocument.text-template";

// The property functions' own failures; a NULL handle is the frame's NULL_DOC_TEXT.
inline constexpr char PROPERTY_NULL_OUT_TEXT[] = "указатель вывода NULL / null output pointer";
inline constexpr char PROPERTY_SMALL_TEXT[] = "буфер XML свойств слишком мал / property XML buffer too small";
inline constexpr char PROPERTY_FORMAT_TEXT[] =
    "неизвестный формат свойств или непустая очистка / unknown property format or nonempty clear";
inline constexpr char PROPERTY_TOO_LARGE_TEXT[] = "XML свойств больше 32 МиБ / property XML exceeds 32 MiB";
inline constexpr char PROPERTY_MISSING_TEXT[] = "нет XML свойств / missing property XML";
inline constexpr char PROPERTY_NULL_XML_TEXT[] = "XML свойств NULL / null property XML";
inline constexpr std::size_t MAX_PROPERTY_XML = 33'554'432;

// The page a new document of this locale starts with: Letter in the
// regions that use it, A4 elsewhere, with Russian margins on an A4 page.
tavrinel_text_model::SectionProps page_for_locale(std::string_view locale);

// Whether the file lies inside the profile's recovery folder, links
// resolved: only such a file is one of the program's own recovery copies.
bool in_recovery_folder(const std::filesystem::path& path);

// Today in UTC; a clock before 1970 counts as 1 January 1970.
tavrinel_render::pdf::Date today();

namespace testing {
// Seconds since 1970 that `today` reads instead of the clock; none for the clock.
void set_clock(std::function<std::int64_t()> clock);
}  // namespace testing

}  // namespace tavrinel_ffi::doc
