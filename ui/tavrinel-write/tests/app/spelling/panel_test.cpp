// The spelling panel, the marks on pages and the document context menu,
// driven through the App's frames with the committed small dictionaries.
#include "tavrinel-write/app/spelling/panel.h"

#include <gtest/gtest.h>

#include "../window.h"
#include "support.h"
#include "tavrinel-platform/keys.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

using namespace spell_test;
using tavrinel_write::kernel::KernelDoc;
namespace key = tavrinel_platform::key;

// A tab holding these paragraphs, with the committed pair loaded.
void document(Window& w, const std::vector<std::string>& paras) {
    w.app.new_doc();
    w.frame();  // laid out first, so the edits below keep the view at the top
    // The new document's own empty paragraph takes the first text, so a break is made only before
    // the second and later ones. The caret ends up after the last text.
    for (std::size_t i = 0; i < paras.size(); ++i) {
        if (i > 0) w.app.apply([](KernelDoc& d) { return d.key(3, 0); }, w.app.now);
        w.app.apply([&](KernelDoc& d) { return d.insert_text(paras[i]); }, w.app.now);
    }
    auto loaded = loaded_speller();
    w.app.speller.load_rx.reset();  // the default load of the first frame is not waited for
    w.app.speller.dicts = loaded.dicts;
    // Assigning the dictionaries directly does not step the generation as ignoring a word does, so
    // it is stepped by hand to show that earlier marks are out of date.
    ++w.app.speller.generation;
    w.frame();
}

// Frames until the panel's scan and suggestions are done.
void settle_panel(Window& w) {
    // At least one frame is drawn before the first check, so that something just done is taken up.
    // The scan and the suggestions arrive between frames, hence the short sleep. The limit of 500
    // rounds turns a hang into a failure.
    for (int i = 0; i < 500; ++i) {
        w.frame();
        const auto& p = w.app.spell_panel;
        // A panel that has closed counts as settled too.
        if (!p || (p->scanned() && !p->pending)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the panel never settled";
}

std::vector<std::string> words_of(const tavrinel_write::app::spell::SpellPanel& p) {
    std::vector<std::string> out;
    for (const auto& m : p.misses) out.push_back(m.word);
    return out;
}

void click_node(Window& w, std::string_view name) {
    const auto r = w.node(name);
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(r.has_value()) << name;
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
    w.frame();
    w.frame();  // drawn with the action's outcome
}

// Empty if no node starts with this text, so a comparison then fails with a clear message.
std::string count_line(const Window& w) {
    for (const auto& n : w.h.nodes())
        if (n.name.starts_with("Ошибка ")) return n.name;
    return {};
}

TEST(SpellPanel, NothingWithoutATab) {
    Window w;
    // Without a tab there is no document to check, and the call does nothing.
    w.app.open_spelling();
    EXPECT_FALSE(w.app.spell_panel);
    w.frame();
    EXPECT_FALSE(w.has_node("Орфография  F7"));
}

TEST(SpellPanel, ViewsBeforeAndWithoutDictionaries) {
    Window w;
    w.app.new_doc();
    // A load that never ends.
    auto [tx, rx] = tavrinel_write::app::spell::Channel<tavrinel_write::app::spell::Loaded>::make();
    // The sending end, tx, stays in scope to the end of the test and sends nothing, so the load
    // neither finishes nor breaks off.
    w.app.speller.load_rx.emplace(std::move(rx));
    w.app.open_spelling();
    w.frame();
    EXPECT_TRUE(w.has_node("Загружаем словари…"));
    // The panel asks for another frame within 30 while it waits, as no input would otherwise bring
    // the loaded dictionaries to the screen.
    EXPECT_TRUE(w.last.wake_after && *w.last.wake_after <= 30);
    w.app.speller.load_rx.reset();
    // An empty set of dictionaries is a finished load that found none, and it has a view of its
    // own. It differs from having no answer yet.
    w.app.speller.dicts = std::make_shared<const tavrinel_write::app::spell::Dicts>();
    w.frame();
    EXPECT_TRUE(w.has_node("Словари ещё не установлены"));
    EXPECT_TRUE(w.has_node("Словари ru/en появятся после решения о лицензии: русский (BSD-3), английский (SCOWL)."));
    EXPECT_TRUE(w.has_node(
        "Проверка ничего не подчёркивает и не трогает текст. Документ можно править и сохранять как обычно."));
    // With no dictionaries the document is not scanned, so the panel cannot claim that there are
    // no mistakes.
    EXPECT_EQ(w.app.spell_panel->revision, tavrinel_write::app::spell::NOT_SCANNED);
    EXPECT_TRUE(w.app.spell_hits.empty());
}

TEST(SpellPanel, WalksAndWraps) {
    Window w;
    document(w, {"Превет мир", "Helo world", "Это ошибко"});
    w.app.open_spelling();
    settle_panel(w);
    ASSERT_EQ(words_of(*w.app.spell_panel), (std::vector<std::string>{"Превет", "Helo", "ошибко"}));
    EXPECT_EQ(count_line(w), "Ошибка 1 из 3");
    EXPECT_TRUE(w.has_node("Нет в словаре: Превет"));
    EXPECT_TRUE(w.has_node("Словари: ru_RU, en_US"));
    // The miss is selected in the document.
    EXPECT_EQ(w.app.selected_text().value_or(""), "Превет");
    // From the first miss, back goes round to the last; the step forward below goes round the
    // other way.
    click_node(w, "Предыдущая ошибка");
    EXPECT_EQ(count_line(w), "Ошибка 3 из 3");
    click_node(w, "Следующая ошибка");
    settle_panel(w);
    EXPECT_EQ(count_line(w), "Ошибка 1 из 3");
    // Reopening starts over with fresh counters.
    w.app.spell_act("ignore");
    EXPECT_EQ(w.app.spell_panel->skipped, 1u);
    // Called while the panel is already open. The ignored miss returns too, since the text is
    // scanned again.
    w.app.open_spelling();
    settle_panel(w);
    EXPECT_EQ(w.app.spell_panel->skipped, 0u);
    EXPECT_EQ(w.app.spell_panel->misses.size(), 3u);
}

TEST(SpellPanel, EditsRestartTheScan) {
    Window w;
    document(w, {"Превет мир"});
    w.app.open_spelling();
    settle_panel(w);
    ASSERT_EQ(w.app.spell_panel->misses.size(), 1u);
    const auto before = w.app.spell_panel->revision;
    // The panel has selected "Превет" in the document. Without moving the caret away, the inserted
    // text would replace the selected word.
    w.app.apply([](KernelDoc& d) { return d.move(12, false); }, w.app.now);
    w.app.apply([](KernelDoc& d) { return d.insert_text(" и ошибко"); }, w.app.now);
    settle_panel(w);
    EXPECT_NE(w.app.spell_panel->revision, before);
    EXPECT_EQ(words_of(*w.app.spell_panel), (std::vector<std::string>{"Превет", "ошибко"}));
}

TEST(SpellPanel, IgnoreOnTheLastAndTheOnlyMiss) {
    Window w;
    document(w, {"Превет", "Helo", "ошибко"});
    w.app.open_spelling();
    settle_panel(w);
    // Puts the walk on the last miss, "ошибко", without clicking through the list.
    w.app.spell_panel->current = 2;
    w.app.spell_act("ignore");
    // Nothing follows the dropped miss, so the index steps back from 2 to the new last entry, 1.
    EXPECT_EQ(w.app.spell_panel->current, 1u);
    EXPECT_EQ(words_of(*w.app.spell_panel), (std::vector<std::string>{"Превет", "Helo"}));
    // Takes "Helo", which leaves 0 as the current index, and the next call takes "Превет" and
    // empties the list.
    w.app.spell_act("ignore");
    w.app.spell_act("ignore");
    settle_panel(w);
    EXPECT_TRUE(w.has_node("Проверка завершена. Ошибок нет."));
    EXPECT_TRUE(w.has_node("Исправлено: 0 · пропущено: 3 · добавлено в словарь: 0"));
    // Recheck finds them again and zeroes the counters.
    click_node(w, "Проверить заново");
    settle_panel(w);
    // Ignoring once takes the entry off the panel's list and leaves the speller as it was, so a
    // new scan finds all three.
    EXPECT_EQ(w.app.spell_panel->misses.size(), 3u);
    EXPECT_EQ(w.app.spell_panel->skipped, 0u);
}

TEST(SpellPanel, IgnoreAllOfFiveAndTheMarksGo) {
    Window w;
    document(w, {"Превет Helo", "превет превет", "wrold превет", "Превет"});
    w.app.open_spelling();
    settle_panel(w);
    // Five of them are "превет" in one case or another; the other two are "Helo" and "wrold".
    ASSERT_EQ(w.app.spell_panel->misses.size(), 7u);
    w.app.spell_panel->current = 2;  // the first "превет" of the second paragraph
    w.app.spell_act("ignore-all");
    const auto& p = *w.app.spell_panel;
    EXPECT_EQ(words_of(p), (std::vector<std::string>{"Helo", "wrold"}));
    // One dropped entry came before the current one, so 2 becomes 1.
    EXPECT_EQ(p.current, 1u);  // still on "wrold", which followed
    // The counter goes up once for the action, not five times for the entries.
    EXPECT_EQ(p.skipped, 1u);
    w.frame();
    // The marks on the page follow the same rule as the list: the word is ignored in any case.
    for (const auto& [r, sq] : w.app.spell_hits) EXPECT_NE(tavrinel_write::app::spell::lower(sq.word), "превет");
    // Another process starts without the ignored word.
    Window again;
    document(again, {"Превет"});
    again.frame();
    // The ignored word lives in the first window's speller, and this window has its own.
    ASSERT_EQ(again.app.spell_hits.size(), 1u);
    EXPECT_EQ(again.app.spell_hits[0].second.word, "Превет");
}

TEST(SpellPanel, ChangeChecksTheRangeFirst) {
    Window w;
    document(w, {"Превет мир"});
    w.app.open_spelling();
    settle_panel(w);
    // With suggestions at hand, a refusal below can only come from the changed text.
    ASSERT_TRUE(w.app.spell_panel->current_suggestions());
    // The text under the miss changes without the panel seeing a new revision.
    {
        // The kernel is edited directly under its lock, around the app's own way of applying
        // edits. The guard ends with the block, before the panel acts on the document.
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->select_para(0, 0, 1));
        ASSERT_TRUE((*guard)->insert_text("Х"));
    }
    w.app.spell_act("change");
    EXPECT_EQ(w.app.spell_panel->note.value_or(""), "Текст изменился — проверка обновлена");
    // Only the edit made above is in the text; no suggestion was written over a range that no
    // longer holds the word.
    EXPECT_EQ(joined(w.app, 0), "Хревет мир");
    // The list is marked as not scanned, so that the positions are worked out again and not used
    // once more.
    EXPECT_EQ(w.app.spell_panel->revision, tavrinel_write::app::spell::NOT_SCANNED);
    w.frame();
    EXPECT_TRUE(w.has_node("Текст изменился — проверка обновлена"));
}

TEST(SpellPanel, ChangeMovesToTheNextMissOfTheParagraph) {
    Window w;
    document(w, {"Превет и ошибко здесь", "Helo"});
    w.app.open_spelling();
    settle_panel(w);
    ASSERT_EQ(words_of(*w.app.spell_panel), (std::vector<std::string>{"Превет", "ошибко", "Helo"}));
    const auto* list = w.app.spell_panel->current_suggestions();
    ASSERT_TRUE(list && !list->empty());
    // Copied, because the list belongs to the current miss and the change moves on to another one.
    const std::string first = list->front();
    w.h.key(key::Enter);  // the panel has the focus: Enter changes
    w.frame();
    const auto& p = *w.app.spell_panel;
    EXPECT_EQ(p.fixed, 1u);
    EXPECT_EQ(words_of(p), (std::vector<std::string>{"ошибко", "Helo"}));
    // The index stays at 0 and the list moves up: "ошибко", later in the same paragraph, is now
    // current.
    EXPECT_EQ(p.current, 0u);
    EXPECT_EQ(paragraphs(w.app, 0)[0], first + " и ошибко здесь");
    EXPECT_EQ(docx_text(w.app, 0, "spell-change"), first + " и ошибко здесь\nHelo");
}

TEST(SpellPanel, EnterWithoutSuggestionsSkips) {
    Window w;
    document(w, {"Щщщщщщщщщщ мир"});
    w.app.open_spelling();
    settle_panel(w);
    ASSERT_EQ(w.app.spell_panel->misses.size(), 1u);
    // A pointer to an empty list is an answer without suggestions; null would mean that there is
    // no answer.
    ASSERT_TRUE(w.app.spell_panel->current_suggestions());
    ASSERT_TRUE(w.app.spell_panel->current_suggestions()->empty());
    EXPECT_TRUE(w.has_node("(нет вариантов)"));
    // Without a suggestion "change" does nothing.
    w.app.spell_act("change");
    EXPECT_EQ(w.app.spell_panel->misses.size(), 1u);
    // With nothing to change to, Enter ignores the miss, so the key still moves the walk on.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.spell_panel->misses.empty());
    EXPECT_EQ(w.app.spell_panel->skipped, 1u);
    EXPECT_EQ(joined(w.app, 0), "Щщщщщщщщщщ мир");
}

TEST(SpellPanel, ChangeAllReplacesWholeWordsOfTheSameCase) {
    Window w;
    document(w, {"Helo and helo", "Helo, Heloo, Helo"});
    w.app.open_spelling();
    settle_panel(w);
    const auto* list = w.app.spell_panel->current_suggestions();
    ASSERT_TRUE(list && !list->empty());
    // Copied before the action, which gives up the list it comes from.
    const std::string to = list->front();
    w.app.spell_act("change-all");
    // Same case, whole words only.
    EXPECT_EQ(w.app.spell_panel->fixed, 3u);
    // The replacements fall in several paragraphs, and "helo" and "Heloo" are still in the text,
    // so the list waits for a new scan.
    EXPECT_EQ(w.app.spell_panel->revision, tavrinel_write::app::spell::NOT_SCANNED);
    EXPECT_EQ(docx_text(w.app, 0, "spell-change-all"), to + " and helo\n" + to + ", Heloo, " + to);
}

TEST(SpellPanel, ClosingTheTabClosesThePanel) {
    Window w;
    document(w, {"Превет"});
    // A second tab is made so that one remains after the closing below. The panel then closes
    // because its own document went, not because there are no tabs left.
    w.app.new_doc();
    w.app.active = 0;
    w.app.open_spelling();
    settle_panel(w);
    w.app.close_doc(0, w.renderer);
    w.frame();
    EXPECT_FALSE(w.app.spell_panel);
    EXPECT_FALSE(w.has_node("Орфография  F7"));
}

TEST(SpellPanel, EscapeClosesAndGivesFocusBack) {
    Window w;
    document(w, {"Превет"});
    w.app.open_spelling();
    settle_panel(w);
    // The open panel takes the keyboard from the document, so Escape has to give it back for
    // typing to go on.
    EXPECT_FALSE(w.app.edit.doc_focus);
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.spell_panel);
    EXPECT_TRUE(w.app.edit.doc_focus);
}

TEST(SpellMarks, MarksFollowEditsAndClosedTabs) {
    Window w;
    document(w, {"Превет мир, helo world, https://wrnog.org"});
    w.frame();
    std::vector<std::string> marked;
    for (const auto& [r, sq] : w.app.spell_hits) marked.push_back(sq.word);
    // "wrnog" is part of a web address and gets no mark.
    EXPECT_EQ(marked, (std::vector<std::string>{"Превет", "helo"}));
    for (const auto& [r, sq] : w.app.spell_hits) {
        EXPECT_GT(r.w, 4);
        EXPECT_GT(r.h, 4);
        EXPECT_TRUE(w.app.canvas_rect.contains(r.x, r.y));
    }
    // The caret is still after the last paragraph's text, so this adds a third miss at the end.
    w.app.apply([](KernelDoc& d) { return d.insert_text(" ошибко"); }, w.app.now);
    w.frame();
    EXPECT_EQ(w.app.spell_hits.size(), 3u);
    // Kept before the tab closes: the tabs after it move up, so index 0 will then be another
    // document, while the serial still names this one.
    const auto serial = w.app.docs[0].serial;
    EXPECT_TRUE(w.app.squiggle_cache.contains({serial, 0}));
    w.app.new_doc();
    w.app.close_doc(0, w.renderer);
    // The closed tab's marks are dropped by the next frame at the latest, so the cache does not
    // grow with every tab opened.
    w.frame();
    EXPECT_FALSE(w.app.squiggle_cache.contains({serial, 0}));
}

// The hit rectangle of the first mark of `word`.
std::optional<tavrinel_ui::geom::Rect> mark_of(const Window& w, std::string_view word) {
    for (const auto& [r, sq] : w.app.spell_hits)
        if (sq.word == word) return r;
    return std::nullopt;
}

// Works on the middle of the rectangle. The pointer is moved there first, then the context menu is
// asked for at the same point.
void right_click(Window& w, const tavrinel_ui::geom::Rect& r) {
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    w.h.move(x, y);
    w.h.context_menu(tavrinel_ui::ui::Point{x, y});
    w.frame();
    w.frame();  // the menu shows from the frame after the click
}

TEST(SpellMenu, SuggestionReplacesTheWord) {
    Window w;
    document(w, {"Превет мир"});
    const auto r = mark_of(w, "Превет");
    ASSERT_TRUE(r);
    right_click(w, *r);
    ASSERT_TRUE(w.app.spell_menu);
    ASSERT_FALSE(w.app.spell_menu->suggestions.empty());
    // A double click takes the space after the word too; it survives the replacement.
    EXPECT_EQ(w.app.selected_text().value_or(""), "Превет ");
    // Copied, as the click below closes the menu that holds the list.
    const std::string first = w.app.spell_menu->suggestions.front();
    EXPECT_TRUE(w.has_node(first));
    EXPECT_TRUE(w.has_node("Пропустить все"));
    click_node(w, first);
    EXPECT_FALSE(w.app.spell_menu);
    EXPECT_FALSE(w.app.doc_menu_open);
    EXPECT_EQ(docx_text(w.app, 0, "spell-menu"), first + " мир");
}

TEST(SpellMenu, WithoutSuggestionsAndDismissed) {
    Window w;
    document(w, {"Щщщщщщщщщщ мир"});
    const auto r = mark_of(w, "Щщщщщщщщщщ");
    ASSERT_TRUE(r);
    right_click(w, *r);
    ASSERT_TRUE(w.app.spell_menu);
    // The line is a label for the menu and stands in the place of the suggestions.
    EXPECT_EQ(w.app.spell_menu_labels(), std::vector<std::string>{"(нет вариантов)"});
    w.h.key(key::Escape);
    w.frame();
    // The spelling part and the menu itself are separate states, and Escape must clear both.
    EXPECT_FALSE(w.app.spell_menu);
    EXPECT_FALSE(w.app.doc_menu_open);
}

TEST(SpellMenu, AwayFromMarksThePlainMenu) {
    Window w;
    document(w, {"Щщщщщщщщщщ мир"});
    // A right-click away from the marks: the plain menu, cut and copy disabled.
    w.app.apply([](KernelDoc& d) { return d.move(12, false); }, w.app.now);
    // The point is half way across the page and 300 down, well below the only line of text.
    const auto page = w.app.page_rect(0, 0);
    right_click(w, {page.x + page.w / 2, page.y + 300, 1, 1});
    EXPECT_TRUE(w.app.doc_menu_open);
    EXPECT_FALSE(w.app.spell_menu);
    EXPECT_FALSE(w.has_node("Пропустить все"));
    EXPECT_TRUE(w.has_node("Вставить"));
}

TEST(SpellMenu, IgnoreAllIsIndexTwoWithoutSuggestions) {
    Window w;
    document(w, {"Щщщщщщщщщщ мир"});
    const auto r = mark_of(w, "Щщщщщщщщщщ");
    ASSERT_TRUE(r);
    right_click(w, *r);
    // The menu is "(нет вариантов)" at 0, a separator at 1 and this item at 2; the generation
    // shows that the click reached the speller.
    const auto g = w.app.speller.generation;
    click_node(w, "Пропустить все");
    // A step of the generation tells the pages that their marks are out of date, and the next
    // frame draws them without the word.
    EXPECT_EQ(w.app.speller.generation, g + 1);
    w.frame();
    EXPECT_FALSE(mark_of(w, "Щщщщщщщщщщ"));
}

TEST(SpellMenu, ChangedSelectionIsNotReplaced) {
    Window w;
    document(w, {"Превет мир"});
    const auto r = mark_of(w, "Превет");
    ASSERT_TRUE(r);
    right_click(w, *r);
    ASSERT_TRUE(w.app.spell_menu);
    {
        auto guard = w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        // Selects "мир" behind the open menu: "Превет" takes characters 0 to 5, the space 6 and
        // "мир" 7 to 9.
        ASSERT_TRUE((*guard)->select_para(0, 7, 10));
    }
    // The call names the word it expects to replace. The selection does not begin with it, so the
    // app reports an error and leaves the text alone; otherwise "мир" would be overwritten.
    w.app.replace_misspelt("Превет", w.app.spell_menu->suggestions.front());
    EXPECT_EQ(w.app.edit.last_error.value_or(""), "Слово «Превет» не выделено");
    EXPECT_EQ(joined(w.app, 0), "Превет мир");
}

TEST(SpellMenu, AddedWordUnmarksEveryTab) {
    Folder profile;
    const fs::path user = profile / "dictionaries";
    Window w;
    document(w, {"Квобрикс мир"});
    // Set before the word is added, so that it is written to this test's own folder. The second
    // call of document changes the dictionaries but leaves the folder as it is.
    w.app.speller.user_folder = user;
    document(w, {"и Квобрикс"});
    w.frame();
    const auto r = mark_of(w, "Квобрикс");
    ASSERT_TRUE(r);
    right_click(w, *r);
    click_node(w, "Добавить в словарь");
    w.frame();
    EXPECT_FALSE(mark_of(w, "Квобрикс"));
    // The word was added from the second tab. The first shares the same speller, and its marks
    // must go as well once it is shown.
    w.app.active = 0;
    w.frame();
    EXPECT_FALSE(mark_of(w, "Квобрикс"));
    // The file is written apart from the frames, so the test waits for the speller before it reads
    // it.
    ASSERT_TRUE(settle(w.app.speller));
    EXPECT_EQ(read_file(user / "custom.dic"), "Квобрикс\n");
}

TEST(SpellPanel, ReferenceFrames) {
    using tavrinel_ui::widgets::Look;
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    for (const auto& [look, name] : looks) {
        SCOPED_TRACE(name);
        Window w(1280, 800, 1, look);
        document(w, {"Превет мир! Hello wrold, это ошибко.", "Helo and helo"});
        w.app.open_spelling();
        settle_panel(w);
        w.frame();
        // "Превет", "wrold", "ошибко", "Helo" and "helo". The count is checked first, so that a
        // picture without all its marks is not compared.
        ASSERT_EQ(w.app.spell_hits.size(), 5u);
        check_reference(w.h.canvas, node_text(w.h), std::string("spell-panel-") + name);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
