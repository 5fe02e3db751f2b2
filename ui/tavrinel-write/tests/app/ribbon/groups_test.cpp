// The ribbon's group contents: each control's effect on the document (read
// back from the saved DOCX), the stand-by formatting without a document, the
// font size steps, the table-row buttons and the gallery's card count.
#include "tavrinel-write/app/ribbon/groups.h"

#include <gtest/gtest.h>

#include <map>

#include "ribbon.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace groups = tavrinel_write::app::groups;
using tavrinel_write::kernel::KernelDoc;

// Sizes are in half-points. A step goes to the next listed size in its direction, so 21, which
// lies between two entries, goes up to 22 or down to 20. Sizes outside the list come back to its
// nearest end: 1 goes up to 16 and 200 down to 144. At the ends themselves there is no further
// step, and the answer is nullopt.
TEST(RibbonGroups, SizeSteps) {
    struct Case {
        std::uint32_t half_points;
        bool up;
        std::optional<std::uint32_t> want;
    };
    const Case cases[] = {
        {22, true, 24},
        {22, false, 20},
        {21, true, 22},
        {21, false, 20},
        {144, true, std::nullopt},
        {16, false, std::nullopt},
        {145, false, 144},
        {1, true, 16},
        {0, true, 16},
        {200, false, 144},
        {143, true, 144},
        {17, false, 16},
    };
    for (const auto& c : cases) EXPECT_EQ(groups::step_size(c.half_points, c.up), c.want) << c.half_points << c.up;
    // The text is in whole points, with a decimal comma for an odd number of half-points: 21 / 2
    // gives "10,5", while 22 gives "11" without a fraction.
    EXPECT_EQ(groups::size_text(22), "11");
    EXPECT_EQ(groups::size_text(21), "10,5");
    EXPECT_EQ(groups::size_text(1), "0,5");
}

TEST(RibbonGroups, GalleryCards) {
    // The width is held between 2 and 7 cards. The steps lie 82 px apart: 272 gives 3, 354 gives
    // 4, and 600 = 272 + 4 × 82 gives 7, after which 5000 adds nothing. The pairs 271/272 and
    // 353/354 pin the exact edges.
    const std::pair<float, std::size_t> cases[] = {{0, 2},   {100, 2}, {271, 2}, {272, 3},
                                                   {353, 3}, {354, 4}, {600, 7}, {5000, 7}};
    // The left edge is 10 rather than 0, so the result must come from the difference of the two
    // edges and not from the right one alone.
    for (const auto& [width, want] : cases) EXPECT_EQ(groups::gallery_cards(10, 10 + width), want) << width;
    // A width that is not a number has to give the minimum; converting NaN to an integer is
    // undefined in C++.
    EXPECT_EQ(groups::gallery_cards(10, std::nanf("")), 2u);
}

TEST(RibbonGroups, GalleryInTheWindow) {
    // 900 px collapses the gallery's group; 1920 lets it grow to seven cards.
    for (const auto& [width, cards] : {std::pair{900.0f, 0}, std::pair{1280.0f, 4}, std::pair{1920.0f, 7}}) {
        Window w(width, 400);
        w.frame();
        w.frame();
        // Counts drawn nodes by name, and the limit on y keeps the count to the ribbon.
        int shown = 0;
        // The styles pane below the ribbon has cards of the same names.
        for (const auto& c : groups::CARDS)
            for (const auto& n : w.h.nodes()) shown += n.name == c.name && n.rect.y < 163;
        EXPECT_EQ(shown, cards) << width;
        // The button that opens the full list comes and goes with the cards: a collapsed group
        // shows neither.
        EXPECT_EQ(w.has_node("Все стили"), cards > 0) << width;
    }
}

// With no document open, the character and alignment buttons change values kept in the window,
// ready for later use.
TEST(RibbonGroups, StandByWithoutADocument) {
    Window w(1920, 400);
    w.frame();
    ASSERT_TRUE(click_named(w, "Курсив"));
    ASSERT_TRUE(click_named(w, "Полужирный"));
    ASSERT_TRUE(click_named(w, "Надстрочный знак"));
    // The whole array is compared, so a press that touched a flag it should leave alone would fail
    // here too.
    EXPECT_EQ(w.app.standby_flags, (std::array<bool, 6>{false, true, false, false, false, true}));
    ASSERT_TRUE(click_named(w, "По центру"));
    EXPECT_EQ(w.app.standby_alignment, 1);
    // Steps and lists need a document; the marks do not.
    const std::string size = w.app.font_size_text;
    ASSERT_TRUE(click_named(w, "Увеличить размер шрифта"));
    ASSERT_TRUE(click_named(w, "Маркеры"));
    ASSERT_TRUE(click_named(w, "Увеличить отступ"));
    EXPECT_EQ(w.app.font_size_text, size);
    // The presses must not open a document to have something to act on.
    EXPECT_TRUE(w.app.docs.empty());
    ASSERT_TRUE(click_named(w, "Знаки форматирования"));
    EXPECT_TRUE(w.app.marks_shown);
}

TEST(RibbonGroups, FontAndParagraphBlocksReachTheDocument) {
    Window w(1920, 500);
    w.app.new_doc();
    w.frame();
    // Each word is formatted by one control, so a fact read back has one possible source. The
    // words differ because the text is the key by which run_of and paras find them again.
    const std::pair<std::string, std::string> words[] = {
        {"жирный", "Полужирный"},
        {"курсив", "Курсив"},
        {"черта", "Подчёркнутый"},
        {"зачёркнутый", "Зачёркнутый"},
        {"индекс", "Подстрочный знак"},
        {"степень", "Надстрочный знак"},
        {"крупнее", "Увеличить размер шрифта"},
        {"мельче", "Уменьшить размер шрифта"},
        {"центр", "По центру"},
        {"справа", "По правому краю"},
        {"ширина", "По ширине"},
        {"пункт", "Маркеры"},
        {"номер", "Нумерация"},
    };
    for (const auto& [text, control] : words) {
        word(w.app, text);
        // The frame lets the ribbon take in the newly typed word before its button is pressed.
        w.frame();
        ASSERT_TRUE(click_named(w, control)) << control;
        EXPECT_FALSE(w.app.edit.last_error) << control << ": " << w.app.edit.last_error.value_or("");
    }
    // Read from the saved file and not from the app's state, so a format that shows on screen but
    // is lost on saving would fail.
    const auto facts = docx_facts(w.app, 0, "ribbon-blocks");
    // run|text|b|i|u|strike|sz|color|highlight|shd|font|vertAlign
    EXPECT_EQ(run_of(facts, "жирный").at(2), "1");
    EXPECT_EQ(run_of(facts, "курсив").at(3), "1");
    EXPECT_EQ(run_of(facts, "черта").at(4), "single");
    EXPECT_EQ(run_of(facts, "зачёркнутый").at(5), "1");
    EXPECT_EQ(run_of(facts, "индекс").at(11), "subscript");
    EXPECT_EQ(run_of(facts, "степень").at(11), "superscript");
    // In half-points: 24 and 20 are one step up and one step down from 22, as in SizeSteps.
    EXPECT_EQ(run_of(facts, "крупнее").at(6), "24");
    EXPECT_EQ(run_of(facts, "мельче").at(6), "20");
    // Nothing else changed on the words.
    for (const auto& t : {"курсив", "черта", "индекс"}) EXPECT_EQ(run_of(facts, t).at(2), "") << t;
    // Maps a paragraph's text to its fields: index 2 is the alignment, index 3 the list it belongs
    // to, and both are empty when not set.
    std::map<std::string, std::vector<std::string>> paras;
    for (const auto& l : facts)
        if (const auto f = fields(l); f[0] == "para") paras[f[1]] = f;
    EXPECT_EQ(paras["центр"].at(2), "center");
    EXPECT_EQ(paras["справа"].at(2), "right");
    // DOCX writes justified text as "both".
    EXPECT_EQ(paras["ширина"].at(2), "both");
    EXPECT_EQ(paras["жирный"].at(2), "");
    EXPECT_NE(paras["пункт"].at(3), "");
    EXPECT_NE(paras["номер"].at(3), "");
    // The bulleted and the numbered item must belong to different lists; equal values would mean
    // that one button did the other's work.
    EXPECT_NE(paras["пункт"].at(3), paras["номер"].at(3));
    EXPECT_EQ(paras["справа"].at(3), "");
}

// Follows the step from the button to the caret. At 144 and 16 step_size has nothing to offer, and
// the press has to leave the size as it is without clearing it.
TEST(RibbonGroups, SizeStepsAtTheEnds) {
    Window w(1920, 500);
    w.app.new_doc();
    w.frame();
    const std::tuple<std::uint32_t, std::string, std::uint32_t> cases[] = {
        {144, "Увеличить размер шрифта", 144},
        {16, "Уменьшить размер шрифта", 16},
        {21, "Увеличить размер шрифта", 22},
        {21, "Уменьшить размер шрифта", 20},
    };
    for (const auto& [from, control, want] : cases) {
        word(w.app, "слово");
        // Sets the starting size alone, in half-points; the font argument stays empty.
        w.app.apply([from](KernelDoc& d) { return d.set_font(std::nullopt, from); }, w.app.now);
        w.frame();
        ASSERT_TRUE(click_named(w, control));
        // Guards the reading of caret_state below, which is an optional.
        ASSERT_TRUE(w.app.caret_state);
        EXPECT_EQ(w.app.caret_state->half_points, want) << from << " " << control;
    }
    // The box shows the caret's size the way the list writes it.
    w.app.apply([](KernelDoc& d) { return d.set_font(std::nullopt, 21); }, w.app.now);
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.font_size_text, "10,5");
}

// A keep value of 2 means that the caret is in no table row, which is also when the two row
// buttons are disabled.
TEST(RibbonGroups, TableRowButtonsOnlyInARow) {
    Window w(1920, 500);
    w.app.new_doc();
    w.app.ribbon_tab = 1;
    w.frame();
    w.frame();
    for (const auto* name : {"Не разрывать строку", "Повторять заголовок"}) EXPECT_TRUE(node_disabled(w, name));
    EXPECT_FALSE(node_disabled(w, "Таблица"));
    // The click finds the disabled button by name and succeeds as a click, but neither an error
    // nor a new value may follow.
    ASSERT_TRUE(click_named(w, "Не разрывать строку"));
    EXPECT_FALSE(w.app.edit.last_error);
    EXPECT_EQ(w.app.row_pagination.keep, 2);
    w.app.apply([](KernelDoc& d) { return d.insert_table(2, 2); }, w.app.now);
    w.frame();
    w.frame();
    // Inserting the table leaves the caret in one of its rows, so the value must now be a real
    // setting. The test stops here otherwise, since the press below would show nothing.
    ASSERT_NE(w.app.row_pagination.keep, 2);
    for (const auto* name : {"Не разрывать строку", "Повторять заголовок"}) EXPECT_FALSE(node_disabled(w, name));
    // Compared with the value before the press, so the test holds whichever setting a new row
    // starts with.
    const std::uint8_t before = w.app.row_pagination.keep;
    ASSERT_TRUE(click_named(w, "Не разрывать строку"));
    EXPECT_NE(w.app.row_pagination.keep, before);
}

TEST(RibbonGroups, PlaceholdersAreDimmedAndDoNothing) {
    Window w(1920, 500);
    w.app.new_doc();
    w.frame();
    w.frame();
    EXPECT_TRUE(node_disabled(w, "Формат по образцу"));
    // Built by hand from the control's indexes, while the other lookups go by name. If the control
    // changes its place in the ribbon, these numbers have to follow.
    const auto id = tavrinel_ui::ui::Id::of("group").with(0u).with(0u).with(1u).with(2u);
    EXPECT_EQ(w.app.tooltip_text(w.h.ia, id), "Формат по образцу — Появится в версии 1.0");
    // The count is compared instead of expecting an empty list, so earlier notices do not matter.
    const std::size_t notices = w.app.notices.size();
    ASSERT_TRUE(click_named(w, "Формат по образцу"));
    EXPECT_EQ(w.app.notices.size(), notices);
    EXPECT_FALSE(w.app.popup);
}

// Both colour buttons open a popup of kind 1, and the highlight flag tells them apart. The same
// button pressed again closes the popup; the other one, pressed while it is open, replaces it in a
// single click.
TEST(RibbonGroups, ColourPopupsOpenCloseAndSwitch) {
    Window w(1920, 500);
    w.frame();
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    ASSERT_TRUE(w.app.popup);
    EXPECT_EQ(w.app.popup->kind, 1);
    EXPECT_FALSE(w.app.popup->highlight);
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    EXPECT_FALSE(w.app.popup);
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    ASSERT_TRUE(click_named(w, "Цвет выделения текста"));
    ASSERT_TRUE(w.app.popup);
    EXPECT_TRUE(w.app.popup->highlight);
    // Anywhere else closes it.
    w.h.wait(500);
    // The point lies well below the ribbon in a window 500 px high, so it hits neither colour
    // button.
    w.h.click(1000, 450);
    w.frame();
    EXPECT_FALSE(w.app.popup);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::kernel::KernelDoc;

// After each press the whole recorded state is compared, not just the part the button is meant to
// change, so a button wired to a second action fails too. A new button needs a row in presses and,
// if it changes something, a place in the expectations below.
TEST(RibbonGroups, EachButtonDoesWhatItsActionNames) {
    // The state just before a press. It is taken anew for each one, because the presses share a
    // window and their effects add up.
    struct Before {
        bool ruler, nav, styles, comments, hyphenation;
        std::size_t docs;
        std::uint32_t pages;
        float zoom;
        std::string text;
    };
    Window w(1920, 600);
    w.app.new_doc();
    w.app.apply([](KernelDoc& d) { return d.insert_text("текст"); }, 0);
    w.frame();
    // Pairs a tab index with a control's name. "Расстановка переносов" stands on two tabs and is
    // pressed on both, so the second press switches back what the first switched on or off. "Новый
    // документ" comes last because it adds a document.
    const std::pair<std::uint64_t, std::string_view> presses[] = {
        {6, "Линейка"},
        {6, "Навигация"},
        {6, "Стили"},
        {6, "Режим чтения"},
        {6, "Веб-документ"},
        {6, "Разметка страницы"},
        {6, "Тёмная"},
        {6, "Как в системе"},
        {6, "Светлая"},
        {6, "Масштаб"},
        {6, "Уменьшить"},
        {6, "100 %"},
        {5, "Показать примечания"},
        {5, "Расстановка переносов"},
        {3, "Расстановка переносов"},
        {1, "Разрыв страницы"},
        {1, "Символ"},
        {4, "Вставить сноску"},
        {6, "Палитра команд"},
        {6, "Новый документ"},
    };
    for (const auto& [tab, control] : presses) {
        // A popup or palette left open by the previous press would fail the checks below, which
        // expect them open for their own buttons alone.
        w.app.popup.reset();
        w.app.palette_query.reset();
        w.app.ribbon_tab = tab;
        w.frame();
        w.frame();
        // Taken before the press and used after it, so text and page count are compared for the
        // same document even if the press makes another one active.
        const std::size_t active = w.app.active.value_or(0);
        const Before b{
            w.app.ruler_shown,      w.app.nav_pane_shown, w.app.styles_pane_shown,       w.app.comments_pane_shown,
            w.app.hyphenation_on(), w.app.docs.size(),    w.app.docs[active].page_count, w.app.zoom,
            joined(w.app, active)};
        const std::uint8_t view = w.app.view_mode;
        const auto theme = w.app.theme_choice;
        ASSERT_TRUE(click_named(w, control)) << control;
        App& a = w.app;
        // The maps below have std::string keys and the default comparison, so they cannot be
        // searched with a string_view.
        const std::string c(control);
        // Comparing with != flips the old value for the named button and keeps it for the others:
        // a ruler shown before is expected hidden after "Линейка" (true != true is false) and
        // still shown after "Стили" (true != false is true).
        EXPECT_EQ(a.ruler_shown, b.ruler != (c == "Линейка")) << c;
        EXPECT_EQ(a.nav_pane_shown, b.nav != (c == "Навигация")) << c;
        EXPECT_EQ(a.styles_pane_shown, b.styles != (c == "Стили")) << c;
        EXPECT_EQ(a.comments_pane_shown, b.comments != (c == "Показать примечания")) << c;
        EXPECT_EQ(a.hyphenation_on(), b.hyphenation != (c == "Расстановка переносов")) << c;
        EXPECT_EQ(a.docs.size(), b.docs + (c == "Новый документ")) << c;
        const std::map<std::string, std::uint8_t> views{
            {"Режим чтения", 0}, {"Разметка страницы", 1}, {"Веб-документ", 2}};
        EXPECT_EQ(a.view_mode, views.contains(c) ? views.at(c) : view) << c;
        // "Как в системе" maps to nullopt, an expected value in its own right, so contains has to
        // tell it from a button that is no theme.
        const std::map<std::string, std::optional<std::uint8_t>> themes{
            {"Светлая", 0}, {"Тёмная", 1}, {"Как в системе", std::nullopt}};
        EXPECT_EQ(a.theme_choice, themes.contains(c) ? themes.at(c) : theme) << c;
        const float zoom = c == "Масштаб"     ? b.zoom + 0.25f
                           : c == "Уменьшить" ? b.zoom - 0.25f
                           : c == "100 %"     ? 1
                                              : b.zoom;
        EXPECT_FLOAT_EQ(a.zoom, zoom) << c;
        // The popup's kind is tested as well, since kind 0 belongs to the symbol button and the
        // colour popups use kind 1.
        EXPECT_EQ(a.popup.has_value() && a.popup->kind == 0, c == "Символ") << c;
        EXPECT_EQ(a.palette_query.has_value(), c == "Палитра команд") << c;
        if (c == "Новый документ") continue;
        // Two of the buttons change the document. The others, views, zoom and hyphenation
        // included, must leave both its text and its page count as they were.
        const bool edits = c == "Разрыв страницы" || c == "Вставить сноску";
        // Either difference counts as an edit, because a change may show in the text, in the
        // number of pages or in both.
        EXPECT_EQ(joined(a, active) != b.text || a.docs[active].page_count != b.pages, edits) << c;
        if (c == "Разрыв страницы") EXPECT_EQ(a.docs[active].page_count, b.pages + 1);
        EXPECT_FALSE(a.edit.last_error) << c << ": " << a.edit.last_error.value_or("");
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
