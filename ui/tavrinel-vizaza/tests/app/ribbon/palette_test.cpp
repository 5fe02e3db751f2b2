// The command palette: its score, its ranking over the ribbon's commands and
// the sheets, and the card's keys, text and clicks in frames of the window.
#include <gtest/gtest.h>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/ribbon/palette.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cmd = app::cmd;
namespace palette = app::cmd_palette;
using app::Cmd;

// The expected scores fit one point for each matched letter, two more at the start of a word and
// one more right after the previous match. "жир" inside "Полужирный" is 1 + 2 + 2 = 5, "ПОЛ" at
// its start is 3 + 2 + 2 = 7, and "вст" over the two words "верхнюю строку" is 3 + 3 + 2 = 8.
TEST(PaletteScore, Cases) {
    // A score of 0 means no match, which happens as soon as one letter of the query can't be found
    // in order. An empty or blank query scores 1, so it matches everything.
    struct Case {
        const char* text;
        const char* query;
        std::uint32_t score;
    } cases[] = {
        {"Формат ячеек…", "фор", 7},
        {"Формат ячеек…", "фя", 6},
        {"Формат ячеек…", "фх", 0},
        {"Формат ячеек…", "   ", 1},
        {"Полужирный", "жир", 5},
        {"Полужирный", "", 1},
        {"Полужирный", "ПОЛ", 7},
        {"Анализ «что если»", "ч", 3},
        {"Главная › Шрифт Курсив", "шк", 6},
        {"abc", "abcd", 0},
        {"", "а", 0},
        {"Закрепить верхнюю строку", "вст", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(palette::score(c.text, c.query), c.score) << c.text << " / " << c.query;
}

TEST(PaletteResults, Ranking) {
    App a = frame_app();
    const auto vst = palette::results(a, "вст");
    ASSERT_FALSE(vst.empty());
    // Initials of two words beat one unbroken run: this label scores 8, while "Вставить" scores 3
    // + 2 + 2 = 7 and comes second.
    EXPECT_EQ(vst[0].label, "Закрепить верхнюю строку");
    EXPECT_EQ(vst[1].label, "Вставить");
    // Only the hint matches: every entry of the tab, in list order.
    const auto review = palette::results(a, "рецензирование");
    ASSERT_EQ(review.size(), 12u);
    EXPECT_EQ(review[0].label, "Орфография");
    for (const auto& e : review) EXPECT_TRUE(e.hint.starts_with("Рецензирование")) << e.label;
    // No match gives an empty list, unlike an empty query, which matches every entry.
    EXPECT_TRUE(palette::results(a, "щщщщщщ").empty());
    // A query of a mebibyte ranks like any other that matches nothing.
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "вставить ";
    EXPECT_TRUE(palette::results(a, huge).empty());
    // Sheets join under their names.
    const auto sheets = palette::results(a, "лист «" + a.book.sheet_name(0));
    ASSERT_FALSE(sheets.empty());
    // The label alone could belong to a command, so the kind of action is checked too.
    EXPECT_TRUE(std::holds_alternative<palette::GoToSheet>(sheets[0].action));
}

TEST(PaletteResults, MenuRowsJoinTheirButtons) {
    App a = frame_app();
    std::vector<std::string> first;
    // An empty query shows what the palette offers before anything is typed. The whole vector is
    // compared below, so the list must also end after these twelve labels. The rows of the paste
    // menu come right after their button, "Вставить".
    for (const auto& e : palette::results(a, "")) first.push_back(e.label);
    const std::vector<std::string> want_first = {"Вставить",
                                                 "Формулы",
                                                 "Значения",
                                                 "Форматирование",
                                                 "Транспонировать",
                                                 "Вставить связь",
                                                 "Специальная вставка…",
                                                 "Буфер обмена",
                                                 "Вырезать",
                                                 "Копировать",
                                                 "Формат по образцу",
                                                 "Вставить ячейки…"};
    EXPECT_EQ(first, want_first);
    std::vector<std::string> vst;
    for (const auto& e : palette::results(a, "вст")) vst.push_back(e.label);
    // The comparison below takes an iterator five steps from the start, which is valid only if
    // there are that many results.
    ASSERT_GE(vst.size(), 5u);
    const std::vector<std::string> want_vst = {"Закрепить верхнюю строку", "Вставить", "Вставить связь",
                                               "Специальная вставка…", "Вставить ячейки…"};
    EXPECT_EQ(std::vector(vst.begin(), vst.begin() + 5), want_vst);
    // The hint of a menu row is the path to it: tab, group and then the button that opens the
    // menu.
    struct Case {
        const char* label;
        const char* hint;
    } cases[] = {
        {"Формулы", "Главная › Буфер обмена › Вставить"},
        {"Вставить ячейки…", "Главная › Ячейки › Вставить"},
        {"Сумма", "Главная › Редактирование › Автосумма"},
        {"Мгновенное заполнение", "Главная › Редактирование › Заполнить"},
        {"Формат ячеек…", "Главная › Ячейки › Формат"},
    };
    // The full list is searched here, because results() stops at MAX_RESULTS.
    const auto all = palette::entries(a);
    for (const Case& c : cases) {
        std::vector<std::string> hints;
        // The label may also belong to a sheet or a function, so only other commands count. The
        // check for Cmd comes first because std::get throws when the entry holds something else.
        for (const auto& e : all)
            if (e.label == c.label && std::holds_alternative<Cmd>(e.action) &&
                !std::holds_alternative<cmd::InsertFunctionAt>(std::get<Cmd>(e.action)))
                hints.push_back(e.hint);
        ASSERT_FALSE(hints.empty()) << c.label;
        // Only the first hint is pinned; the same label may turn up again under another path.
        EXPECT_EQ(hints[0], c.hint) << c.label;
    }
    // The fourteen letters of the query match in one run from the start of the hint: 3 for the
    // first and 2 for each of the other thirteen make 29, and less one that is 28. The equal
    // scores are why the entries of this tab stay in list order.
    for (const auto& e : palette::results(a, "рецензирование"))
        EXPECT_EQ(palette::score(e.hint + " " + e.label, "рецензирование") - 1, 28u) << e.label;
}

TEST(PaletteResults, FunctionsFollowTheCommands) {
    App a = frame_app();
    const auto all = palette::entries(a);
    const auto& catalog = book::function_catalog("ru-RU");
    std::size_t commands = 0;
    // Counts the entries before the first sheet or function. The sheet check has to come first,
    // since std::get<Cmd> throws on an entry that holds a sheet.
    while (commands < all.size() && !std::holds_alternative<palette::GoToSheet>(all[commands].action) &&
           !std::holds_alternative<cmd::InsertFunctionAt>(std::get<Cmd>(all[commands].action)))
        ++commands;
    // This number is kept by hand, so adding or removing a palette command means changing it. A
    // mismatch doesn't stop the test, and the functions are still checked from the position
    // actually found.
    EXPECT_EQ(commands, 185u);  // with the PDF export
    // Guards the indexing in the loop below.
    ASSERT_GE(all.size(), commands + catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const auto& e = all[commands + i];
        EXPECT_EQ(e.label, catalog[i].name);
        EXPECT_EQ(e.hint, "Функция · " + catalog[i].category);
        // The command carries the function's position in the catalogue as 16 bits, so the entries
        // must keep the catalogue's order or a row would insert a different function.
        EXPECT_TRUE(Cmd::eq(std::get<Cmd>(e.action), cmd::InsertFunctionAt{static_cast<std::uint16_t>(i)}));
    }
}

// A function entry starts a formula with its name, or goes into the one
// being typed.
TEST(PaletteResults, FunctionEntryStartsOrExtendsAFormula) {
    App a = blank_app();
    const auto found = palette::results(a, "суммесли");
    ASSERT_FALSE(found.empty());
    ASSERT_EQ(found[0].label, "СУММЕСЛИ");
    Requests requests;
    // The palette is marked as open by hand, so that the check after run_entry can see it close.
    a.command_search = App::CommandSearch{};
    palette::run_entry(a, found[0], requests);
    EXPECT_FALSE(a.command_search);
    ASSERT_TRUE(a.cell_editor);
    EXPECT_EQ(a.cell_editor->text, "=СУММЕСЛИ(");
    EXPECT_EQ(a.recent_functions.front(), "СУММЕСЛИ");
    // The same entry again, now with the editor open: the name goes in after the bracket instead
    // of starting a new formula.
    palette::run_entry(a, found[0], requests);
    ASSERT_TRUE(a.cell_editor);
    EXPECT_EQ(a.cell_editor->text, "=СУММЕСЛИ(СУММЕСЛИ(");
}

// A sheet entry moves only to another visible sheet that still exists.
TEST(PaletteResults, SheetEntries) {
    // sheet is the index the entry points to, active the sheet expected to be shown afterwards,
    // and moved tells whether the view should have gone back to the top left.
    struct Case {
        const char* what;
        std::uint32_t sheet;
        std::uint32_t active;
        bool moved;
    } cases[] = {
        {"another sheet", 1, 1, true},
        {"the active sheet", 0, 0, false},
        {"a sheet deleted since", 7, 0, false},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.add_sheet("Второй"));
        a.reload_vizaza();
        // The cursor and scroll start away from zero, so a reset can be told from a view left as
        // it was.
        a.cursor = {5, 3};
        a.scroll = {120, 40};
        a.command_search = App::CommandSearch{};
        Requests requests;
        palette::run_entry(a, {"Лист", "Перейти к листу", palette::GoToSheet{c.sheet}, "table"}, requests);
        // The palette closes in all three cases, even when the entry has nowhere to go.
        EXPECT_FALSE(a.command_search) << c.what;
        EXPECT_EQ(a.active_sheet, c.active) << c.what;
        EXPECT_EQ(a.scroll.first == 0 && a.scroll.second == 0, c.moved) << c.what;
        EXPECT_EQ(a.cursor.row == 0 && a.cursor.col == 0, c.moved) << c.what;
    }
}

// Each entry once by label and command; the duplicates of the ribbon drop out.
TEST(PaletteResults, EntriesAreUnique) {
    App a = frame_app();
    const auto all = palette::entries(a);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            // get_if gives null for a sheet entry, so sheets are left out of this comparison. Two
            // commands may share a label as long as they differ themselves.
            const auto* x = std::get_if<Cmd>(&all[i].action);
            const auto* y = std::get_if<Cmd>(&all[j].action);
            if (x && y && all[i].label == all[j].label) EXPECT_FALSE(Cmd::eq(*x, *y)) << all[i].label;
        }
    for (const auto& e : all)
        if (const auto* c = std::get_if<Cmd>(&e.action))
            EXPECT_FALSE(std::holds_alternative<cmd::RibbonMenu>(*c)) << e.label;
}

Window open_palette(float width = 1200) {
    Window w(frame_app(), width, 800);
    w.frame();
    w.key('q', alt);
    w.frame();
    // gtest's ASSERT macros work only in functions that return void, so this one can only use
    // EXPECT.
    EXPECT_TRUE(w.app.command_search);
    return w;
}

TEST(PaletteFrame, TypingAndBackspace) {
    Window w = open_palette();
    w.type("вст");
    w.frame();
    w.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.command_search->selected, 1u);
    // Backspace removes one whole letter, which is two bytes of UTF-8 here. Changing the query
    // also puts the selection back on the first row, since the old index referred to another list.
    w.key(key::Backspace);
    w.frame();
    EXPECT_EQ(w.app.command_search->query, "вс");
    EXPECT_EQ(w.app.command_search->selected, 0u);
}

// A tab or an escape code typed with letters stays out of the query.
TEST(PaletteFrame, ControlCharactersAreDropped) {
    // Only the control character itself goes: of an escape sequence the "[A" stays as ordinary
    // text. The last case is U+0085, a control character that takes two bytes in UTF-8, so a
    // filter looking at single bytes below 0x20 would let it through.
    struct Case {
        const char* typed;
        const char* query;
    } cases[] = {{"в\tс", "вс"}, {"\x1b[Aфор", "[Aфор"}, {"\t\x1b", ""}, {"\xc2\x85z", "z"}};
    for (const auto& c : cases) {
        Window w = open_palette();
        w.type(c.typed);
        w.frame();
        EXPECT_EQ(w.app.command_search->query, c.query) << c.typed;
    }
}

TEST(PaletteFrame, PasteTakesTheFirstLine) {
    Window w = open_palette();
    w.type("ф");
    w.frame();
    // The paste joins the text already typed and is cut at the line break, with neither the \r nor
    // the \n kept.
    w.paste("ор\r\nвторая");
    w.frame();
    EXPECT_EQ(w.app.command_search->query, "фор");
}

TEST(PaletteFrame, SelectionStopsAtTheEnds) {
    Window w = open_palette();
    w.type("вст");
    w.frame();
    const std::size_t n = palette::results(w.app, "вст").size();
    // Five presses more than there are rows, all in one frame: the selection must stop at the last
    // row and not wrap round to the first.
    for (std::size_t i = 0; i < n + 5; ++i) w.key(key::Down);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.command_search->selected, n - 1);
    for (std::size_t i = 0; i < n + 5; ++i) w.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.command_search->selected, 0u);
}

TEST(PaletteFrame, NothingFound) {
    Window w = open_palette();
    w.type("щщщщщщ");
    w.frame();
    w.frame();
    const auto field = node_named(w, palette::FIELD_NAME);
    ASSERT_TRUE(field);
    // Enter with no row to run must leave the command count as it is and keep the palette open for
    // another query.
    const std::uint64_t before = w.app.command_count;
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.command_count, before);
    EXPECT_TRUE(w.app.command_search);
}

TEST(PaletteFrame, CardWidth) {
    // The card leaves 24 on each side until it reaches 640: 600 - 48 = 552 and 688 - 48 = 640, and
    // from there on it stops growing.
    for (const auto& [window, card] :
         {std::pair{600.0f, 552.0f}, std::pair{688.0f, 640.0f}, std::pair{689.0f, 640.0f}, std::pair{3840.0f, 640.0f}})
        EXPECT_EQ(palette::card_width(window), card) << window;
    Window w = open_palette(600);
    w.frame();
    const auto field = node_named(w, palette::FIELD_NAME);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->rect.w, 552);
    // The card is centred: (600 - 552) / 2 = 24.
    EXPECT_EQ(field->rect.x, 24);
}

TEST(PaletteFrame, EnterRunsAndAnOutsideClickDoesNot) {
    Window w = open_palette();
    // The query matches across hint and label: "вид" comes from the tab's name and "100" from the
    // label "100 %".
    w.type("вид100");
    w.frame();
    // Moves the zoom away from 1, so that running the command shows.
    w.app.zoom = 2;
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.command_search);
    EXPECT_EQ(w.app.zoom, 1.0f);

    Window o = open_palette();
    o.type("вид100");
    o.frame();
    o.app.zoom = 2;
    const std::uint64_t before = o.app.command_count;
    // The card is 640 wide in a window of 1200, so it starts at x = 280 and this point in the
    // lower left corner is outside it.
    o.click(10, 790);
    o.frame();
    EXPECT_FALSE(o.app.command_search);
    EXPECT_EQ(o.app.command_count, before);
    EXPECT_EQ(o.app.zoom, 2.0f);
}

TEST(PaletteFrame, ClickOnARowRunsIt) {
    Window w = open_palette();
    w.type("вид100");
    w.frame();
    w.frame();
    w.app.zoom = 2;
    const auto row = node_named(w, "100 %");
    ASSERT_TRUE(row);
    w.click(row->rect.x + 10, row->rect.y + 10);
    w.frame();
    EXPECT_FALSE(w.app.command_search);
    EXPECT_EQ(w.app.zoom, 1.0f);
}

TEST(PaletteFrame, EscapeAndAltQClose) {
    // The second pair is Alt+Q on the Russian layout, where the same key types "й"; the shortcut
    // has to close the palette there too.
    for (const auto& k : {std::pair{key::Escape, Mods{}}, std::pair{std::uint32_t{U'й'}, alt}}) {
        Window w = open_palette();
        w.type("в");
        w.frame();
        w.key(k.first, k.second);
        w.frame();
        EXPECT_FALSE(w.app.command_search) << k.first;
    }
}

TEST(PaletteFrame, OpeningCommitsTheEdit) {
    Window w(frame_app(), 1200, 800);
    w.frame();
    w.type("77");
    w.frame();
    ASSERT_TRUE(w.app.cell_editor);
    Requests r;
    // Runs the command directly instead of through the key, so the commit must come from the
    // command itself. Otherwise the typed 77 would be lost or would stay in an editor behind the
    // card.
    w.app.run(cmd::Palette{}, r);
    EXPECT_FALSE(w.app.cell_editor);
    EXPECT_TRUE(w.app.command_search);
    EXPECT_EQ(w.app.book.input(0, 0, 0), "77");
}

TEST(PaletteFrame, MegabyteQuery) {
    Window w = open_palette();
    w.type(std::string(1 << 20, 'a'));
    w.frame();
    w.frame();
    // The limit is in bytes. The letter typed takes one byte, so the text is far over it.
    EXPECT_LE(w.app.command_search->query.size(), palette::MAX_QUERY_BYTES);
}

TEST(PaletteFrame, FiveThousandSheets) {
    App many = blank_app();
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(many.book.add_sheet("Л" + std::to_string(i)));
    many.reload_vizaza();
    Window big(std::move(many), 1200, 800);
    big.frame();
    // Opens the palette by setting its state, without the shortcut that open_palette uses.
    big.app.command_search = App::CommandSearch{};
    big.type("лист");
    big.frame();
    // Thousands of entries match, and the list must still stop at exactly MAX_RESULTS.
    EXPECT_EQ(palette::results(big.app, "лист").size(), palette::MAX_RESULTS);
}

}  // namespace TAVRINEL_FILE_LOCAL
