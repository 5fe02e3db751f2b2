// The confirmation before a DOCX file is overwritten with losses, driven
// through frames: its rows, the preselected way on, the consent a content
// loss needs, and what each choice writes.
#include <gtest/gtest.h>

#include "app/files.h"
#include "tavrinel-write/app/compat/compat.h"
#include "tavrinel-write/app/compat/compat_dialog.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace compat = tavrinel_write::app::compat;
namespace cd = tavrinel_write::app::compat_dialog;
namespace cc = codec_ooxml::compat;
namespace key = tavrinel_platform::key;

// Saving through the program gives a file it can rewrite without loss, so the losses in these
// tests come only from the reports planted afterwards.
fs::path own_docx(const fs::path& dir, const std::string& name) {
    Window w;
    w.app.new_doc();
    type_into(w.app, "Исходный текст");
    w.app.save_to(0, dir / name, 1);
    EXPECT_FALSE(w.app.edit.last_error) << *w.app.edit.last_error;
    return dir / name;
}

// Found 3 and kept 0 make the whole amount lost. With the Characters unit such an item reads as "3
// знака" in its row.
cc::Item lost(std::string_view key, std::string_view label, cc::Unit unit = cc::Unit::Places) {
    return {.key = key, .label = label, .found = 3, .kept = 0, .outcome = cc::Outcome::Lost, .unit = unit};
}

// A modified tab of a DOCX file whose report holds these items, with Ctrl+S
// pressed: the confirmation is open.
void asked(Window& w, const fs::path& file, std::vector<cc::Item> items) {
    // Opening and settling come before the report is planted, so the real scan cannot overwrite
    // it. Index 0 is right only for a window with no earlier tabs.
    ASSERT_TRUE(w.app.open_path(file).has_value());
    settle_scans(w.app);
    cc::Report r;
    r.items = std::move(items);
    w.app.compat_record(w.app.docs[0].serial)->state = compat::Ready{std::move(r)};
    // The edit makes the tab modified and lands at the start of the text, which is how later
    // checks recognise a saved file by its prefix.
    type_into(w.app, "Правка. ");
    w.frame();
    w.h.key('s', {.ctrl = true});
    w.frame();
    ASSERT_TRUE(w.app.docx_confirm);
}

// Compares the whole name, not a prefix. The check for the hidden seventh row relies on this,
// since its bare label is also the beginning of the visible rows' names.
bool named(const Window& w, std::string_view name) {
    for (const auto& n : w.h.nodes())
        if (n.name == name) return true;
    return false;
}

TEST(CompatDialog, CountedNouns) {
    // 11 and 12 take the form of 5, whereas 21 goes back to the form of 1: the teens have to be
    // tested before the last digit.
    const std::vector<std::pair<std::uint64_t, const char*>> cases = {{1, "1 свойство"},  {3, "3 свойства"},
                                                                      {11, "11 свойств"}, {21, "21 свойство"},
                                                                      {12, "12 свойств"}, {5, "5 свойств"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(cd::properties_count(n), text);
    EXPECT_EQ(cd::intro(1), "Quobrix пока записывает в DOCX не всё. В этом документе 1 свойство не попадут в DOCX:");
}

TEST(CompatDialog, SevenItemsShowSixRowsAndTheRest) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "seven.docx");
    Window w;
    std::vector<cc::Item> items;
    for (int i = 0; i < 7; ++i) items.push_back(lost("highlight", "Выделение цветом", cc::Unit::Characters));
    // Without an amount the seventh row would be the bare label, unlike the six before it, so its
    // absence can be checked by name.
    items[6].unit = cc::Unit::NoAmount;
    asked(w, file, items);
    EXPECT_TRUE(named(w, "Сохранение «seven.docx»"));
    EXPECT_TRUE(named(w, cd::intro(7)));
    EXPECT_TRUE(named(w, "Выделение цветом — 3 знака"));
    EXPECT_TRUE(named(w, cd::overflow_line(1)));
    EXPECT_FALSE(named(w, "Выделение цветом"));  // the seventh, past the six rows
    // Seven items take six rows plus the overflow line, each 22 high: 7 * 22 = 154 more than an
    // empty list. Any further item would join the overflow line.
    EXPECT_EQ(cd::box_height(7, false) - cd::box_height(0, false), 7 * 22);
    EXPECT_FALSE(named(w, cd::UNDERSTOOD_LABEL));
}

TEST(CompatDialog, FormattingLossesReplaceOnEnter) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "fmt.docx");
    Window w;
    asked(w, file, {lost("highlight", "Выделение цветом")});
    // With formatting losses only, replacing is already selected and needs no consent, so a single
    // Enter writes the file.
    EXPECT_EQ(w.app.docx_confirm->choice, compat::SaveChoice::Replace);
    EXPECT_FALSE(named(w, cd::UNDERSTOOD_LABEL));
    EXPECT_TRUE(named(w, "Заменить «fmt.docx» с потерями"));
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_FALSE(w.app.docs[0].modified);
    // The report follows the file: once it is rewritten, what was lost is no longer in it, and the
    // next save has nothing to ask about.
    EXPECT_EQ(w.app.compat_report(0)->lost_count(), 0u);
    const auto texts = python_lines(DOCX_TEXTS, {file}, dir);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("Правка. ")) << texts[0];
}

TEST(CompatDialog, ContentLossesBlockReplacingUntilTicked) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "content.docx");
    const std::string before = read_file(file);
    Window w;
    // One content loss is enough to move the preselection to the native format, even beside a
    // formatting loss.
    asked(w, file, {lost("tables", "Таблицы", cc::Unit::Tables), lost("highlight", "Выделение цветом")});
    EXPECT_EQ(w.app.docx_confirm->choice, compat::SaveChoice::Native);
    EXPECT_TRUE(named(w, cd::UNDERSTOOD_LABEL));
    // The choices run native, copy, replace, so two steps down reach the last one.
    w.h.key(key::Down);
    w.h.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.docx_confirm->choice, compat::SaveChoice::Replace);
    w.frame();
    const auto primary = tavrinel_ui::ui::Id::of("compatprimary");
    EXPECT_NE(std::ranges::find(w.app.disabled_controls, primary), w.app.disabled_controls.end());
    // Enter must not get round the disabled button: the dialog stays open, the hint appears as the
    // error and the bytes on disk do not change.
    w.h.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.docx_confirm);
    EXPECT_EQ(w.app.edit.last_error, cd::BLOCKED_HINT);
    EXPECT_EQ(read_file(file), before);
    // Space ticks the box on the replace choice; then Enter replaces.
    w.h.type(" ");
    w.frame();
    EXPECT_TRUE(w.app.docx_confirm->understood);
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_NE(read_file(file), before);
    EXPECT_FALSE(w.app.docs[0].modified);
}

TEST(CompatDialog, TickingSelectsReplace) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "tick.docx");
    Window w;
    asked(w, file, {lost("images", "Рисунки", cc::Unit::Objects)});
    const auto box = w.node(cd::UNDERSTOOD_LABEL);
    ASSERT_TRUE(box);
    // The click lands while the native choice is still selected. Ticking the consent therefore has
    // to move the choice as well, because consent has a meaning only for replacing.
    w.h.click(box->x + 10, box->y + 10);
    w.frame();
    EXPECT_TRUE(w.app.docx_confirm->understood);
    EXPECT_EQ(w.app.docx_confirm->choice, compat::SaveChoice::Replace);
}

TEST(CompatDialog, NativeChoiceNeverOverwritesAPackage) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "plan.docx");
    {
        Window w;
        asked(w, file, {lost("tables", "Таблицы", cc::Unit::Tables)});
        // Enter takes the preselected native choice. The name is free, so the package is written
        // at once and the tab now belongs to it.
        w.h.key(key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.docx_confirm);
        EXPECT_TRUE(fs::exists(dir / "plan.kzx"));
        EXPECT_EQ(w.app.docs[0].path, dir / "plan.kzx");
    }
    // Kept to prove that the second round leaves the package as it was.
    const std::string package = read_file(dir / "plan.kzx");
    Window w;
    asked(w, file, {lost("tables", "Таблицы", cc::Unit::Tables)});
    // The same keys now meet an existing package. The confirmation closes, but the save dialog
    // opens with the name filled in, and nothing is written, so the tab stays modified.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.docx_confirm);
    ASSERT_TRUE(w.app.save_dialog_shown());
    EXPECT_EQ(w.app.file_dialog->name, "plan.kzx");
    EXPECT_EQ(read_file(dir / "plan.kzx"), package);
    EXPECT_TRUE(w.app.docs[0].modified);
}

TEST(CompatDialog, CopyAndEscape) {
    const fs::path dir = test_dir();
    const fs::path file = own_docx(dir, "memo.docx");
    const std::string before = read_file(file);
    Window w;
    asked(w, file, {lost("tables", "Таблицы", cc::Unit::Tables)});
    EXPECT_TRUE(named(w, "Сохранить копию «memo (Quobrix).docx»"));
    // Escape drops the save altogether. The tab remains modified, which is why the same shortcut
    // below can ask again.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_TRUE(w.app.docs[0].modified);
    EXPECT_EQ(read_file(file), before);
    w.h.key('s', {.ctrl = true});
    w.frame();
    ASSERT_TRUE(w.app.docx_confirm);
    // One step down from the native choice is the copy.
    w.h.key(key::Down);
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.docx_confirm);
    EXPECT_TRUE(fs::exists(dir / "memo (Quobrix).docx"));
    EXPECT_EQ(read_file(file), before);
    // A copy is not the tab's own file, so the edit still counts as unsaved.
    EXPECT_TRUE(w.app.docs[0].modified);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
