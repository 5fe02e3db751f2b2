#include "tavrinel-hub/model/template_catalog.h"

#include "tavrinel-base/ascii.h"

namespace tavrinel_hub::template_catalog {

namespace {

constexpr std::string_view SOURCE_NAMES[SOURCES] = {"Встроенные", "Мои шаблоны", "Корпоративные"};
constexpr std::string_view FORMAT_NAMES[FORMATS] = {"Docx", "Dotx", "Odt",  "Ott", "Xlsx", "Xltx", "Ods",
                                                    "Ots",  "Pptx", "Potx", "Odp", "Otp",  "Kzx",  "Kzt"};
constexpr std::uint8_t FORMAT_APPS[FORMATS] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0};
constexpr std::string_view ISSUE_TEXTS[ISSUE_KINDS] = {
    "Не удалось прочитать источник",
    "Файл повреждён",
    "Формат не поддерживается",
    "Файл защищён паролем",
    "Превышен допустимый размер каталога или файла",
    "Источник изменился во время чтения",
    "Ссылка пропущена; выберите папку с исходными файлами",
};

}  // namespace

std::string_view source_name(Source s) {
    const auto i = static_cast<std::uint8_t>(s);
    return i < SOURCES ? SOURCE_NAMES[i] : std::string_view();
}

std::string_view format_name(Format f) {
    const auto i = static_cast<std::uint8_t>(f);
    return i < FORMATS ? FORMAT_NAMES[i] : std::string_view();
}

std::string format_upper(Format f) {
    std::string out(format_name(f));
    for (char& c : out) c = tavrinel_base::ascii::upper(c);
    return out;
}

std::uint8_t format_app(Format f) {
    const auto i = static_cast<std::uint8_t>(f);
    return i < FORMATS ? FORMAT_APPS[i] : 2;
}

std::string_view issue_text(IssueKind k) {
    const auto i = static_cast<std::uint8_t>(k);
    return i < ISSUE_KINDS ? ISSUE_TEXTS[i] : std::string_view();
}

Root Root::user(std::filesystem::path profile) {
    return Root{std::move(profile) / "templates", static_cast<std::uint8_t>(Source::User)};
}

}  // namespace tavrinel_hub::template_catalog
