// The notice bar and the report pane of the DOCX check, through frames.
#include <gtest/gtest.h>

#include "app/files.h"
#include "tavrinel-write/app/compat/compat.h"
#include "tavrinel-write/app/compat/compat_bar.h"
#include "tavrinel-write/app/compat/compat_pane.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace compat = tavrinel_write::app::compat;
namespace bar = tavrinel_write::app::compat_bar;
namespace cp = tavrinel_write::app::compat_pane;
namespace cc = codec_ooxml::compat;

// Leaves a DOCX on disk and nothing else: the window that typed and saved it is gone on return, so
// each test opens the file in a window of its own. The wording matters, since
// GroupsRowsPlacesAndCopy later expects its first three words to be selected.
fs::path own_docx(const fs::path& dir, const std::string& name) {
    Window w;
    w.app.new_doc();
    type_into(w.app, "Своё содержание здесь и там");
    w.app.save_to(0, dir / name, 1);
    EXPECT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    return dir / name;
}

// The default of two found pieces differs from the one item it makes, so a text that summed
// amounts instead of counting items would show up: one Simplified item must read as 1, not 2.
cc::Item item(cc::Outcome outcome, std::string_view label = "Пункт", std::uint64_t found = 2,
              cc::Unit unit = cc::Unit::Pieces) {
    return {.key = "x", .label = label, .found = found, .outcome = outcome, .unit = unit};
}

// Returns void because gtest's fatal assertions need that. The tab just opened is the last one, so
// calling this repeatedly fills tabs in order.
void open_with(Window& w, const fs::path& file, std::vector<cc::Item> items) {
    ASSERT_TRUE(w.app.open_path(file).has_value());
    // The real scan is settled first; a result that arrived later could otherwise replace the
    // report planted below.
    settle_scans(w.app);
    cc::Report r;
    r.items = std::move(items);
    w.app.compat_record(w.app.docs.back().serial)->state = compat::Ready{std::move(r)};
}

// Looks the text up by its id, as the wording changes with the report. An empty optional means the
// drawn nodes held no bar, so a frame has to be drawn before calling.
std::optional<std::string> banner(const Window& w) {
    for (const auto& n : w.h.nodes())
        if (n.id == tavrinel_ui::ui::Id::of("compatbanner-text")) return n.name;
    return std::nullopt;
}

TEST(CompatBar, Texts) {
    // The Russian noun has two forms here: the singular for 1 and 21, the plural for 2 and 11. 11
    // ends in 1 yet takes the plural, so testing the last digit alone is not enough. Zero has a
    // wording of its own.
    const std::vector<std::pair<std::uint64_t, const char*>> simplified = {{0, "Открыт без упрощений"},
                                                                           {1, "Открыт с 1 упрощением"},
                                                                           {11, "Открыт с 11 упрощениями"},
                                                                           {21, "Открыт с 21 упрощением"},
                                                                           {2, "Открыт с 2 упрощениями"}};
    for (const auto& [n, text] : simplified) EXPECT_EQ(bar::simplified_text(n), text);
    // Three noun forms are needed here: 1 and 21, then 2 and 22, then 5, 11 and 12. The pair 12
    // and 22 shows that the teens are an exception to the last-digit rule. The verb is singular
    // only with the first form.
    const std::vector<std::pair<std::uint64_t, const char*>> lost = {
        {1, "1 свойство будет потеряно при сохранении в DOCX"},
        {11, "11 свойств будут потеряны при сохранении в DOCX"},
        {21, "21 свойство будет потеряно при сохранении в DOCX"},
        {2, "2 свойства будут потеряны при сохранении в DOCX"},
        {5, "5 свойств будут потеряны при сохранении в DOCX"},
        {12, "12 свойств будут потеряны при сохранении в DOCX"},
        {22, "22 свойства будут потеряны при сохранении в DOCX"}};
    for (const auto& [n, text] : lost) EXPECT_EQ(bar::lost_text(n), text);
    // With nothing lost the text is empty, which lets the bar show the simplified half alone,
    // without a separator.
    EXPECT_EQ(bar::lost_text(0), "");
}

struct Presence {
    std::vector<cc::Outcome> outcomes;
    // Empty when no bar is expected at all, as opposed to a bar with some text.
    std::optional<std::string> text;
};

class CompatBarPresence : public testing::TestWithParam<Presence> {};

TEST_P(CompatBarPresence, ShownForSimplifiedOrLost) {
    const fs::path dir = test_dir();
    Window w;
    std::vector<cc::Item> items;
    for (const auto o : GetParam().outcomes) items.push_back(item(o));
    open_with(w, own_docx(dir, "a.docx"), items);
    w.frame();
    EXPECT_EQ(banner(w), GetParam().text);
    // The layout must set space aside exactly when the text is drawn; otherwise there would be an
    // empty strip or a bar without a place.
    EXPECT_EQ(w.app.layout_for(1280, 800).notice_bar.has_value(), GetParam().text.has_value());
}

using enum cc::Outcome;
// Losses alone still bring the "without simplifications" half, and two Lost items give 2 although
// each has found = 2. Unchanged items never raise the bar, however many there are, and neither
// does an empty report.
INSTANTIATE_TEST_SUITE_P(
    Reports, CompatBarPresence,
    testing::Values(Presence{{Lost, Lost}, "Открыт без упрощений · 2 свойства будут потеряны при сохранении в DOCX"},
                    Presence{{Simplified, Unchanged}, "Открыт с 1 упрощением"},
                    Presence{{Simplified, Lost},
                             "Открыт с 1 упрощением · 1 свойство будет потеряно при сохранении в DOCX"},
                    Presence{{Unchanged, Unchanged}, std::nullopt}, Presence{{}, std::nullopt}));

TEST(CompatBar, PendingGivesNoBarAndHideIsPerDocument) {
    const fs::path dir = test_dir();
    Window w;
    ASSERT_TRUE(w.app.open_path(own_docx(dir, "p.docx")).has_value());
    EXPECT_FALSE(w.app.compat_bar_wanted());  // still scanning, or clean
    // This file was written by the program itself and keeps its real report, while the next two
    // tabs get a planted loss.
    settle_scans(w.app);
    open_with(w, own_docx(dir, "b.docx"), {item(Lost)});
    open_with(w, own_docx(dir, "c.docx"), {item(Lost)});
    // Tabs are numbered in opening order: 0 is p.docx, 1 is b.docx and 2 is c.docx.
    w.app.active = 1;
    w.frame();
    ASSERT_TRUE(banner(w));
    const auto hide = w.node(bar::HIDE_LABEL);
    ASSERT_TRUE(hide);
    w.h.click(hide->x + 4, hide->y + 4);
    w.frame();
    // The second frame makes sure that the nodes read next were drawn after the click had taken
    // effect.
    w.frame();
    EXPECT_FALSE(banner(w));
    // The other tab has the same kind of loss and was not hidden, so its bar must still be there.
    w.app.active = 2;
    w.frame();
    EXPECT_TRUE(banner(w));
    const auto more = w.node(bar::MORE_LABEL);
    ASSERT_TRUE(more);
    w.h.click(more->x + 4, more->y + 4);
    w.frame();
    EXPECT_TRUE(w.app.report_pane_shown);
}

TEST(CompatPane, WidthAndGivingWay) {
    Window w;
    w.app.new_doc();
    w.app.report_pane_shown = true;
    // 1000 is the narrowest width that still gets the report pane; one unit less and the pane
    // gives way.
    EXPECT_NE(w.app.layout_for(999, 800).right, tavrinel_write::app::Layout::Right::Report);
    const auto l = w.app.layout_for(1000, 800);
    EXPECT_EQ(l.right, tavrinel_write::app::Layout::Right::Report);
    EXPECT_EQ(l.right_pane->w, 330);
    // With both panes wanted the report wins, even at 1600, so extra width does not change which
    // one takes the right side.
    w.app.styles_pane_shown = true;
    EXPECT_EQ(w.app.layout_for(1600, 800).right, tavrinel_write::app::Layout::Right::Report);
}

TEST(CompatPane, Details) {
    // 111 ends in 1 but belongs with the teens, so it takes the same form as 25, while 21 takes
    // the form of 1.
    for (const auto& [n, text] : std::vector<std::pair<std::uint64_t, const char*>>{
             {1, "1 место"}, {21, "21 место"}, {22, "22 места"}, {25, "25 мест"}, {111, "111 мест"}})
        EXPECT_EQ(cp::detail({.found = n, .unit = cc::Unit::Places}), text);
    // NoAmount drops the count even though found is 1, leaving the markup alone. With a countable
    // unit the amount comes first and the markup follows after a semicolon.
    EXPECT_EQ(cp::detail({.markup = "w:vba", .found = 1, .unit = cc::Unit::NoAmount}), "w:vba");
    EXPECT_EQ(cp::detail({.markup = "w:p", .found = 2, .unit = cc::Unit::Paragraphs}), "2 абзаца; w:p");
    // Runs of spaces and tabs collapse to one space, the leading ones go, and words after the
    // third are cut. A blank sample gives an empty excerpt, so there is nothing to search for.
    EXPECT_EQ(cp::excerpt("  один  два\tтри четыре"), "один два три");
    EXPECT_EQ(cp::excerpt(" "), "");
}

TEST(CompatPane, GroupsRowsPlacesAndCopy) {
    const fs::path dir = test_dir();
    Window w(1280, 800);
    cc::Item placed = item(Simplified, "С местом");
    // The first three words match the text own_docx typed and the fourth does not. A search for
    // the whole sample would find nothing.
    placed.sample = "Своё содержание здесь ИЗМЕНЕНО";
    cc::Item long_detail = item(Unchanged, "Длинный");
    std::string markup;
    // 360 characters cannot fit on one line of a pane 330 wide, so the height checked below is
    // that of a wrapped row.
    for (int i = 0; i < 60; ++i) markup += "слово ";
    long_detail.markup = markup;
    open_with(w, own_docx(dir, "r.docx"), {long_detail, placed, item(Unchanged, "Без места")});
    w.app.report_pane_shown = true;
    w.frame();
    // A group's heading is drawn even when it has no items.
    EXPECT_TRUE(w.has_node("Будет потеряно при сохранении в DOCX: 0"));
    EXPECT_TRUE(w.has_node("Без изменений: 2"));
    std::optional<tavrinel_ui::geom::Rect> row, unplaced;
    for (const auto& n : w.h.nodes()) {
        // A row's name is its label, a dash and the detail, so matching the prefix avoids spelling
        // out the detail.
        if (n.name.starts_with("Длинный — ")) row = n.rect;
        if (n.name.starts_with("Без места — ")) unplaced = n.rect;
    }
    ASSERT_TRUE(row);
    EXPECT_EQ(row->h, 86);
    // No place: a click moves nothing.
    ASSERT_TRUE(unplaced);
    w.h.click(unplaced->x + 40, unplaced->y + 10);
    w.frame();
    EXPECT_EQ(w.app.selected_text().value_or(""), "");
    // A changed place is still found by its first three words.
    std::optional<tavrinel_ui::geom::Rect> at;
    // The rectangle is read again because frames have been drawn since the first loop.
    for (const auto& n : w.h.nodes())
        if (n.name.starts_with("С местом — ")) at = n.rect;
    ASSERT_TRUE(at);
    w.h.click(at->x + 40, at->y + 10);
    w.frame();
    EXPECT_EQ(w.app.selected_text().value_or(""), "Своё содержание здесь");

    const auto copy = w.node(cp::COPY_LABEL);
    ASSERT_TRUE(copy);
    w.h.click(copy->x + 4, copy->y + 4);
    w.frame();
    ASSERT_TRUE(w.last.clipboard);
    // The copied text is titled with the bare file name, not the full path.
    EXPECT_EQ(*w.last.clipboard, w.app.compat_report(0)->to_text("r.docx"));
    const auto close = w.node(cp::CLOSE_LABEL);
    ASSERT_TRUE(close);
    w.h.click(close->x + 4, close->y + 4);
    w.frame();
    EXPECT_FALSE(w.app.report_pane_shown);
}

TEST(CompatPane, MessagesWithoutAReport) {
    Window w(1280, 800);
    w.app.new_doc();
    w.app.report_pane_shown = true;
    w.frame();
    EXPECT_TRUE(w.has_node(cp::NO_REPORT));
    // Records are tied to a tab by serial, not by index. A new document has none, so one is added
    // by hand to move the pane from "no report" to "failed".
    w.app.compat_docs.push_back({.state = compat::Failed{"x"}, .serial = w.app.docs[0].serial});
    w.frame();
    EXPECT_TRUE(w.has_node(cp::FAILED));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::widgets::Look;

// The bar, the pane and the dialog each drawn alone, in the three themes.
TEST(CompatFrames, ReferenceFrames) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "plan.docx");
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    // One item is unchanged, one simplified and two lost, so every group of the pane has a row. Of
    // the two losses, one is of content and one of formatting.
    std::vector<cc::Item> items = {
        item(Unchanged, "Текст", 12, cc::Unit::Paragraphs), item(Simplified, "Диаграмма", 1, cc::Unit::Objects),
        item(Lost, "Таблицы", 3, cc::Unit::Tables), item(Lost, "Выделение цветом", 7, cc::Unit::Characters)};
    items[0].key = "text";
    items[1].note = "показана пустой рамкой; в DOCX сохранится как была";
    items[2].key = "tables";
    items[3].key = "highlight";
    for (const auto& [look, look_name] : looks) {
        // Each part gets a fresh window of exactly its own size, so no state passes from one
        // picture to the next. Three looks by three parts make nine comparisons.
        const auto draw = [&](float width, float height, const char* part, auto&& pass) {
            Window w(width, height, 1, look);
            open_with(w, file, items);
            // The confirmation is set directly rather than through a save, so content_loss has to
            // be given by hand; it agrees with the lost tables above.
            w.app.docx_confirm =
                compat::DocxConfirm{.path = file, .serial = w.app.docs[0].serial, .content_loss = true};
            for (int i = 0; i < 2; ++i) w.h.frame([&](tavrinel_ui::widgets::Ui& ui) { pass(w.app, ui); });
            // The canvas and the node text are compared under one name, such as compat-bar-light.
            // It is taken after the second frame, so what the first one left behind is part of the
            // picture.
            check_reference(w.h.canvas, node_text(w.h), std::string("compat-") + part + "-" + look_name);
        };
        draw(1280, 34, "bar", [](auto& app, auto& ui) { app.compat_bar_pass(ui, {0, 0, 1280, 34}); });
        draw(330, 640, "pane", [](auto& app, auto& ui) { app.compat_pane_pass(ui, {0, 0, 330, 640}); });
        draw(720, 640, "dialog", [](auto& app, auto& ui) { app.docx_confirm_step(ui, 720, 640); });
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
