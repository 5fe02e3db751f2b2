/*
 * Builds the application menus as data and turns a chosen entry's number back into an App command.
 * Both directions read one fixed table: the menu builder copies a slot's number, label and
 * shortcut into each item, and the lookup takes that number back to the same slot. So an entry's
 * label, key and command are changed in one place.
 */
#include "tavrinel-vizaza/main/menu.h"

#include <array>
#include <string>

namespace tavrinel_vizaza::menu {

namespace {

namespace cmd = app::cmd;
constexpr char32_t NO_KEY = MenuItem::NO_KEY;
constexpr std::uint8_t LIGHT = 0, DARK = 1, SYSTEM = 255;

struct Entry {
    std::string_view label;  // empty: the slot is free
    char32_t key = NO_KEY;
    bool shift = false;
    app::Cmd command{cmd::NewBook{}};
};

const std::array<Entry, SLOTS>& table() {
    // Built on the first call and kept for the life of the process; later calls only read it.
    static const std::array<Entry, SLOTS> slots = [] {
        std::array<Entry, SLOTS> t{};
        const auto put = [&](std::uint32_t n, std::string_view label, char32_t key, bool shift, app::Cmd c) {
            // Numbers start at 1 and the array at 0, so number 30 fills t[29], the last element.
            // The index is not checked: a higher number needs a larger SLOTS first.
            t[n - 1] = Entry{label, key, shift, std::move(c)};
        };
        put(1, "Создать книгу", U'n', false, cmd::NewBook{});
        put(2, "Открыть…", U'o', false, cmd::Open{});
        put(3, "Сохранить", U's', false, cmd::Save{});
        put(4, "Новый лист", NO_KEY, false, cmd::InsertSheet{});
        put(5, "Сохранить как…", U's', true, cmd::SaveAs{});
        put(6, "Отменить", U'z', false, cmd::Undo{});
        put(7, "Повторить", U'z', true, cmd::Redo{});
        put(12, "Увеличить", NO_KEY, false, cmd::ZoomBy{0.1f});
        put(13, "Уменьшить", NO_KEY, false, cmd::ZoomBy{-0.1f});
        put(14, "Реальный размер", NO_KEY, false, cmd::Zoom{1.0f});
        put(15, "Сетка", NO_KEY, false, cmd::Gridlines{});
        put(16, "Заголовки", NO_KEY, false, cmd::Headings{});
        put(20, "Светлая тема", NO_KEY, false, cmd::SetTheme{LIGHT});
        put(21, "Тёмная тема", NO_KEY, false, cmd::SetTheme{DARK});
        put(22, "Тема как в системе", NO_KEY, false, cmd::SetTheme{SYSTEM});
        put(30, "История версий…", NO_KEY, false, cmd::VersionHistory{});
        return t;
    }();
    return slots;
}

MenuItem item(std::uint32_t number) {
    const Entry& e = table()[number - 1];
    return MenuItem{number, std::string(e.label), MenuItem::Kind::Item, 0, e.key, e.shift};
}

}  // namespace

std::vector<MenuModel> menus(std::string_view title) {
    const MenuItem line = MenuItem::separator();
    auto standard = MenuItem::standard;
    // The order shown is the order written here, not that of the numbers: entry 30 stands right
    // after 2.
    return {
        {std::string(title), {standard(0), line, standard(1), standard(2), standard(3), line, standard(4)}},
        {"Файл", {item(1), item(2), item(30), line, item(3), item(5), line, item(4)}},
        {"Правка", {item(6), item(7), line, standard(7), standard(8), standard(9), standard(10)}},
        {"Вид", {item(12), item(13), item(14), line, item(15), item(16), line, item(20), item(21), item(22)}},
        {"Окно", {standard(11), standard(12)}},
    };
}

std::optional<app::Cmd> command(std::uint32_t number) {
    // Must come before the subtraction below, where number 0 would wrap round to a huge index.
    if (number < 1 || number > SLOTS) return std::nullopt;
    const Entry& e = table()[number - 1];
    // A free slot still holds the default NewBook command, so without this test number 8 would
    // create a workbook.
    if (e.label.empty()) return std::nullopt;
    return e.command;
}

}  // namespace tavrinel_vizaza::menu
