/*
 * Builds the home page's Russian phrases from plain numbers: an hour, a count, a time or a tip
 * index. `date_line` joins the local date with a count and takes the noun's form from
 * `documents_word`.
 */
#include "tavrinel-hub/model/home.h"

#include <array>
#include <ctime>

namespace tavrinel_hub::home {

namespace {

// Sunday comes first because `tm_wday` counts from 0 at Sunday.
constexpr std::array<std::string_view, 7> WEEKDAYS = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                                      "Четверг",     "Пятница",     "Суббота"};
constexpr std::array<std::string_view, 12> MONTHS = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                                     "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
constexpr std::array<std::string_view, TIP_COUNT> TIPS = {
    "Нажмите ⌘F и начните печатать — список документов сузится сразу.",
    "Правый клик по документу → «Закрепить»: он всегда будет наверху Главной.",
    "Перетащите .docx или .xlsx на окно Vav — файл откроется в Duver или Vizaza.",
    "После сбоя Vav предложит восстановить несохранённые документы из автокопии.",
    "Shift+F10 или клавиша Menu открывают меню выбранного документа с клавиатуры.",
};

}  // namespace

std::string_view greeting(int hour) {
    if (hour >= 5 && hour <= 11) return "Доброе утро";
    if (hour >= 12 && hour <= 17) return "Добрый день";
    if (hour >= 18 && hour <= 22) return "Добрый вечер";
    return "Доброй ночи";
}

std::string_view documents_word(std::uint64_t n) {
    // The last digit picks the form, except that 11 to 14 take the last one: 1 and 21 give
    // "документ", 3 and 22 "документа", while 0, 5, 11 and 112 give "документов".
    if (n % 10 == 1 && n % 100 != 11) return "документ";
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return "документа";
    return "документов";
}

std::string date_line(std::uint64_t now, std::uint64_t today_count) {
    ::tzset();
    // `now` is taken as whole seconds since the epoch, not milliseconds.
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return std::string(WEEKDAYS[static_cast<std::size_t>(tm.tm_wday)]) + ", " + std::to_string(tm.tm_mday) + " " +
           std::string(MONTHS[static_cast<std::size_t>(tm.tm_mon)]) + " · сегодня изменено " +
           std::to_string(today_count) + " " + std::string(documents_word(today_count));
}

std::string tip_text(std::uint64_t tip) {
    // Any number is accepted, as it wraps round the table: 7 shows the third tip.
    std::string text(TIPS[tip % TIP_COUNT]);
    // The loop ends because "Ctrl+F" does not contain the text it replaces; the length is in
    // bytes, as `replace` counts them.
    for (std::size_t at; (at = text.find("⌘F")) != std::string::npos;)
        text.replace(at, std::string("⌘F").size(), "Ctrl+F");
    return text;
}

}  // namespace tavrinel_hub::home
