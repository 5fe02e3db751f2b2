// Export: the request and its panel, the save dialog it opens, the checks
// on the chosen path, and the copies themselves as outside readers see them
// (qpdf, poppler, python3-odf, zipfile, LibreOffice).
#include "tavrinel-write/app/files/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/files.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace ex = tavrinel_write::app::exporting;
namespace key = tavrinel_platform::key;

// A click in the middle of the named node of the last frame.
void click_node(Window& w, std::string_view name) {
    // A name that was not drawn fails here and leaves this helper only; the calling test goes on,
    // so its later failures may follow from this one.
    const auto r = w.node(name);
    ASSERT_TRUE(r) << name;
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
}

// A new tab holding these paragraphs.
void new_with(App& app, const std::vector<std::string>& paras) {
    app.new_doc();
    for (std::size_t i = 0; i < paras.size(); ++i) {
        // A paragraph is ended between two texts and not after the last, so n texts give n
        // paragraphs. Further down the same key with 2 in place of 0 makes a page break.
        if (i) app.apply([](kernel::KernelDoc& d) { return d.key(3, 0); }, app.now);
        type_into(app, paras[i]);
    }
}

TEST(Export, PdfOfAPlainTabGoesStraightToTheDialog) {
    Window w;
    new_with(w.app, {"Отчёт"});
    w.app.request_export(0);
    // The request turns the file view to the export page by itself, even when it did not come from
    // that page.
    EXPECT_EQ(w.app.backstage_page, 4u);
    // A PDF of a document without a password has nothing to warn about, so the panel is left out.
    EXPECT_FALSE(w.app.export_confirm);
    ASSERT_TRUE(w.app.file_dialog);
    const auto& o = w.app.file_dialog->options;
    EXPECT_EQ(o.title, "Экспорт копии в PDF");
    EXPECT_EQ(o.badge, "W");
    EXPECT_TRUE(o.save);
    EXPECT_EQ(o.filter.label, "PDF");
    EXPECT_EQ(o.filter.extensions, std::vector<std::string>{"pdf"});
    // The suggested name carries no extension; the dialog completes it from the filter.
    EXPECT_EQ(w.app.file_dialog->name, "Документ 1");
    ASSERT_TRUE(w.app.pending_export);
    // The waiting export holds the tab's serial, not its index, so a tab closed meanwhile is
    // noticed and no other tab is exported in its place.
    EXPECT_EQ(w.app.pending_export->tab, w.app.docs[0].serial);
    EXPECT_FALSE(w.app.pending_export->is_protected);
}

// The kind is an index into ex::KINDS: 0 is PDF, 1 is ODT and 2 is OTT. The warnings are one text
// with line breaks, the lines what the panel should show.
struct PanelCase {
    std::uint8_t kind;
    bool is_protected;
    std::string warnings;
    std::vector<std::string> lines;
};

class Panel : public testing::TestWithParam<PanelCase> {};

TEST_P(Panel, ListsTheCopyNoteTheWarningAndTheLosses) {
    const auto& c = GetParam();
    // The lines are a plain function of the three inputs, so the table needs no window. Their
    // order is fixed: the note on the copy, the missing password, the format's own line, then the
    // losses.
    EXPECT_EQ(ex::panel_lines(c.kind, c.is_protected, c.warnings), c.lines);
}

// Held as std::string so that they can stand beside literals in the expected vectors.
const std::string COPY(ex::COPY_LINE), BARE(ex::NO_PASSWORD_LINE), ODT(ex::ODT_LINE), OTT(ex::OTT_LINE);

// The third row shows how the text is split: "\r\n" is one break, and a break at the very end adds
// no empty line, so three losses stay three. An empty line in the middle is kept: "x\n\ny" gives
// x, an empty line and y.
INSTANTIATE_TEST_SUITE_P(
    Table, Panel,
    testing::Values(
        PanelCase{0, true, "", {COPY, BARE}},
        // A PDF has no ODF losses even if some were read.
        PanelCase{0, true, "a\nb", {COPY, BARE}},
        PanelCase{1, false, "потеря 1\nпотеря 2\r\nпотеря 3\n", {COPY, ODT, "потеря 1", "потеря 2", "потеря 3"}},
        PanelCase{1, true, "потеря 1\nпотеря 2\nпотеря 3", {COPY, BARE, ODT, "потеря 1", "потеря 2", "потеря 3"}},
        PanelCase{2, false, "", {COPY, OTT}}, PanelCase{2, false, "x\n\ny", {COPY, OTT, "x", "", "y"}}));

TEST(Export, ProtectedPdfShowsTheTwoLinePanelFirst) {
    Window w;
    new_with(w.app, {"Секрет"});
    // The password alone brings up the panel for a PDF, because the copy will not have one and the
    // user must agree to that first.
    w.app.docs[0].password = "пароль";
    w.app.request_export(0);
    EXPECT_FALSE(w.app.file_dialog);
    ASSERT_TRUE(w.app.export_confirm);
    EXPECT_EQ(w.app.export_confirm->title, "Экспорт PDF: Документ 1");
    EXPECT_EQ(w.app.export_confirm->lines, (std::vector<std::string>{COPY, BARE}));
    // The panel carries the request it was opened for. Confirming passes it on as the pending
    // export; until then none is waiting and no dialog is open.
    ASSERT_TRUE(w.app.export_confirm->request);
    EXPECT_TRUE(w.app.export_confirm->request->is_protected);
    w.frame();
    EXPECT_TRUE(w.has_node("Экспорт PDF: Документ 1"));
    EXPECT_TRUE(w.has_node(BARE));
    EXPECT_TRUE(w.has_node("Отмена"));
    // Letters typed meanwhile reach neither the document nor the panel.
    w.h.type("абв");
    w.frame();
    EXPECT_EQ(joined(w.app, 0), "Секрет");
    // Enter is the same as the continue button: in one frame the panel goes and the save dialog
    // comes.
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.export_confirm);
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.pending_export);
}

TEST(Export, EscapeAndTheLeftButtonEndTheExport) {
    for (const bool click : {false, true}) {
        Window w;
        new_with(w.app, {"x"});
        // An OpenDocument copy has at least the format's line to show, so it goes through the
        // panel even without a password or losses.
        w.app.request_export(1);
        ASSERT_TRUE(w.app.export_confirm);
        EXPECT_EQ(w.app.export_confirm->title, "Экспорт OpenDocument (.odt): Документ 1");
        w.frame();
        if (click)
            click_node(w, "Отмена");
        else
            w.h.key(key::Escape);
        w.frame();
        // All three must be empty after a cancel. A pending export left behind could be picked up
        // by a later path.
        EXPECT_FALSE(w.app.export_confirm);
        EXPECT_FALSE(w.app.file_dialog);
        EXPECT_FALSE(w.app.pending_export);
    }
}

// The notice after opening a foreign file is shown in the same panel state as an export's
// confirmation. It has no export behind it, so continuing only closes it and must not open a save
// dialog.
TEST(Export, TheImportNoticeHasItsOwnButtons) {
    Window w;
    w.app.show_import_notice("a.odt", "Свойство абзаца x");
    w.frame();
    EXPECT_TRUE(w.has_node("Закрыть"));
    EXPECT_TRUE(w.has_node("Продолжить"));
    click_node(w, "Продолжить");
    w.frame();
    EXPECT_FALSE(w.app.export_confirm);
    EXPECT_FALSE(w.app.file_dialog);
}

// A panel closed by a click on its button was still drawn in the click's
// frame: that frame asks for the next one, which draws the page where the
// panel lay (else the window showed it until the next event).
TEST(Export, TheFrameAPanelClosesInAsksForTheNext) {
    // The function opens the panel, so the notice and the confirmation run through the same steps.
    struct Case {
        const char* name;
        std::function<void(App&)> open;
        const char* button;
    };
    const Case cases[] = {
        {"the opening notice, continued", [](App& a) { a.show_import_notice("a.odt", ""); }, "Продолжить"},
        {"the opening notice, closed", [](App& a) { a.show_import_notice("a.odt", ""); }, "Закрыть"},
        {"the export's confirmation, cancelled", [](App& a) { a.request_export(1); }, "Отмена"},
    };
    for (const Case& c : cases) {
        Window w;
        new_with(w.app, {"x"});
        c.open(w.app);
        w.frame();
        ASSERT_TRUE(w.app.export_confirm) << c.name;
        w.h.wait(500);
        click_node(w, c.button);
        // The frame's own answer is kept, since the repaint flag of exactly this frame is what is
        // tested. The state is already closed here while the picture still shows the panel.
        const auto closing = w.frame();
        EXPECT_FALSE(w.app.export_confirm) << c.name;
        EXPECT_TRUE(closing.repaint) << c.name;
        // With nothing else going on, the frame after asks for none.
        EXPECT_FALSE(w.frame().repaint) << c.name;
    }
}

TEST(Export, ManyWarningsScrollWithinTheirRegion) {
    // A low window: 40 warnings cannot fit in a height of 400, so the panel has something to
    // scroll.
    Window w(800, 400);
    new_with(w.app, {"x"});
    w.app.request_export(1);
    std::string many;
    for (int i = 0; i < 40; ++i) many += "предупреждение " + std::to_string(i) + "\n";
    // The lines of the open panel are replaced before its first frame, which spares the test a
    // document with forty real losses.
    w.app.export_confirm->lines = ex::panel_lines(1, false, many);
    w.frame();
    EXPECT_TRUE(w.has_node(std::string(ex::SCROLL_HINT)));
    w.h.key(key::End);
    w.frame();
    // The largest scroll value depends on the layout, so it is read after End and not written
    // down. Down must not go past it, Up takes off exactly one step of 40, and Home returns to 0.
    // With an end of 600, Up would give 560.
    const float end = w.app.export_confirm->scroll;
    EXPECT_GT(end, 0);
    w.h.key(key::Down);
    w.frame();
    EXPECT_EQ(w.app.export_confirm->scroll, end);
    w.h.key(key::Up);
    w.frame();
    EXPECT_EQ(w.app.export_confirm->scroll, end - 40);
    w.h.key(key::Home);
    w.frame();
    EXPECT_EQ(w.app.export_confirm->scroll, 0);
}

// A path or a title, and the name the dialog should suggest for it.
struct NameCase {
    const char* source;
    const char* name;
};

class SuggestedName : public testing::TestWithParam<NameCase> {};

TEST_P(SuggestedName, IsTheStemOfTheLastComponent) {
    // Titles of untitled tabs go through the same function as paths; a text without a slash or an
    // extension comes back unchanged.
    EXPECT_EQ(ex::suggested_name(GetParam().source), GetParam().name);
}

// Only the last extension goes, so x.tar.gz gives x.tar. A leading dot does not start an
// extension, ".." stays whole, and a path ending in a slash has an empty last component. The byte
// 0xff is not valid UTF-8 and becomes U+FFFD, the three bytes ef bf bd.
INSTANTIATE_TEST_SUITE_P(Table, SuggestedName,
                         testing::Values(NameCase{"/a/b.docx", "b"}, NameCase{"Документ 1", "Документ 1"},
                                         NameCase{"/a/.profile", ".profile"}, NameCase{"/a/..", ".."},
                                         NameCase{"x.tar.gz", "x.tar"}, NameCase{"/a/", ""},
                                         NameCase{"bad\xff.docx", "bad\xef\xbf\xbd"}));

TEST(Export, StartsBesideTheFileOrInDocuments) {
    const fs::path dir = test_dir();
    fs::create_directories(dir / "a");
    // The fixture is copied, so the expected folder is one this test made and not the shared data
    // folder.
    fs::copy_file(fixture("letter.docx"), dir / "a" / "b.docx");
    ::setenv("HOME", dir.c_str(), 1);
    // HOME already points to the test's folder here, so the lookup of Documents below cannot
    // depend on the machine.
    Window w;
    ASSERT_TRUE(w.app.open_path(dir / "a" / "b.docx").has_value());
    w.app.request_export(0);
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_EQ(w.app.file_dialog->name, "b");
    // Compared with the canonical folder, because the opened tab holds its path in canonical form.
    EXPECT_EQ(w.app.file_dialog->location, fs::canonical(dir / "a"));
    // Untitled: Documents inside HOME when it is a folder, else here.
    w.app.new_doc();
    // HOME has no Documents folder yet at this point, so the request falls back to the current
    // folder.
    w.app.request_export(0);
    EXPECT_EQ(w.app.file_dialog->location, fs::current_path());
    fs::create_directories(dir / "Documents");
    // A second request for the same tab builds the dialog again and looks for the folder anew, so
    // the one just made is found.
    w.app.request_export(0);
    EXPECT_EQ(w.app.file_dialog->name, w.app.docs.back().title);
    EXPECT_EQ(w.app.file_dialog->location, dir / "Documents");
}

// The name as typed in the dialog, and the file that should exist afterwards.
struct Chosen {
    const char* typed;
    const char* written;
};

class ChosenName : public testing::TestWithParam<Chosen> {};

// The dialog adds the type's extension to other names; ".PDF" stays.
TEST_P(ChosenName, IsWrittenAsTheDialogCompletesIt) {
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"Отчёт"});
    w.app.request_export(0);
    // The dialog is moved to the test's folder and its name field filled directly; from there
    // Enter takes the ordinary path through completion and export.
    w.app.file_dialog->go(dir);
    w.app.file_dialog->name = GetParam().typed;
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.pending_export);
    // Two layers: the outer one tells whether an export was tried, the inner one whether it
    // succeeded and holds the path or the error text. Hence the two stars on the next check.
    ASSERT_TRUE(w.app.export_result && *w.app.export_result) << w.app.export_result->error();
    EXPECT_EQ(**w.app.export_result, dir / GetParam().written);
    // The first bytes are looked at, so a file with the right name but another content fails.
    EXPECT_TRUE(read_file(dir / GetParam().written).starts_with("%PDF-"));
    // The tab is as it was.
    EXPECT_FALSE(w.app.docs[0].path);
    EXPECT_EQ(w.app.docs[0].title, "Документ 1");
    // An export is a copy: the tab gets no path, keeps its title and still counts as modified, so
    // closing it later asks about saving.
    EXPECT_TRUE(w.app.docs[0].modified);
}

// The comparison with the extension ignores case, so report.PDF is left alone. Another extension
// is not replaced but added to: report.odt becomes report.odt.pdf.
INSTANTIATE_TEST_SUITE_P(Table, ChosenName,
                         testing::Values(Chosen{"report.PDF", "report.PDF"}, Chosen{"report", "report.pdf"},
                                         Chosen{"report.odt", "report.odt.pdf"}));

TEST(Export, ChosenPathRefusals) {
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"x"});
    w.app.request_export(0);
    // A path without the kind's extension, sent past the dialog's own completion.
    w.app.export_chosen(dir / "report.odt");
    // This refusal comes before any write is tried, so the result stays empty and the reason
    // stands in the dialog, which remains open.
    EXPECT_EQ(w.app.file_dialog->message, std::string(ex::WRONG_EXTENSION_TEXT));
    EXPECT_FALSE(w.app.export_result);
    EXPECT_FALSE(fs::exists(dir / "report.odt"));
    // A folder that is not there: the kernel's text, and the export waits for another path.
    w.app.export_chosen(dir / "missing" / "r.pdf");
    // Here the write was tried, so there is a result and it holds an error; the dialog shows the
    // same text.
    ASSERT_TRUE(w.app.export_result);
    ASSERT_FALSE(*w.app.export_result);
    EXPECT_EQ(w.app.file_dialog->message, w.app.export_result->error());
    EXPECT_TRUE(w.app.pending_export);
    // The same request is used again with a path that works. A failed write must not use it up,
    // and a successful one closes the dialog.
    w.app.export_chosen(dir / "r.pdf");
    EXPECT_TRUE(fs::exists(dir / "r.pdf"));
    EXPECT_FALSE(w.app.file_dialog);
}

TEST(Export, AnEditAfterTheRequestRefusesThatRequestForEver) {
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"до"});
    w.app.request_export(0);
    // The request remembers the document as it was when made; this edit changes the revision under
    // it.
    type_into(w.app, " после");
    // Tried twice, because a refusal must not refresh the remembered revision: otherwise the
    // second try would write text the user had not asked to export.
    for (int i = 0; i < 2; ++i) {
        w.app.export_chosen(dir / "r.pdf");
        EXPECT_EQ(w.app.file_dialog->message, std::string(ex::CHANGED_TEXT));
        // Unlike the wrong extension, this refusal is also kept as the result.
        ASSERT_TRUE(w.app.export_result);
        EXPECT_EQ(w.app.export_result->error(), ex::CHANGED_TEXT);
    }
    // A password set meanwhile is a change as well.
    w.app.request_export(0);
    // Without this check a document protected after the request would be written out without the
    // panel's warning that the copy has no password.
    w.app.docs[0].password = "p";
    w.app.export_chosen(dir / "r.pdf");
    EXPECT_EQ(w.app.file_dialog->message, std::string(ex::CHANGED_TEXT));
    EXPECT_FALSE(fs::exists(dir / "r.pdf"));
    // A new request has the new revision and succeeds.
    w.app.request_export(1);
    // The ODT request stops at its panel first. Enter confirms it, and only then is there a new
    // pending export for the path that follows.
    w.h.key(key::Enter);
    w.frame();
    w.app.export_chosen(dir / "r.odt");
    EXPECT_TRUE(w.app.export_result && *w.app.export_result);
}

TEST(Export, TheTabClosedMeanwhileOrNoneAtAll) {
    const fs::path dir = test_dir();
    Window w;
    // No tab is open: the page is shown, but there is nothing to ask a path for.
    w.app.request_export(0);
    EXPECT_EQ(w.app.backstage_page, 4u);
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.pending_export);
    new_with(w.app, {"x"});
    w.app.request_export(0);
    // The tab goes while the dialog stays open; the pending export still names its serial, which
    // no tab has now.
    w.app.close_doc(0, w.renderer);
    w.app.export_chosen(dir / "r.pdf");
    EXPECT_EQ(w.app.file_dialog->message, std::string(ex::TAB_CLOSED_TEXT));
    // Nothing was written or tried, so there is no result; the reason is in the dialog only.
    EXPECT_FALSE(w.app.export_result);
    // Cancelling the dialog ends the export.
    w.frame();
    // The refusal above left the dialog open, so the export must still be ended by the user.
    w.h.key(key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.pending_export);
}

TEST(Export, APoisonedLockAtTheRequestIsTheResult) {
    Window w;
    new_with(w.app, {"x"});
    {
        // The guard lives in a block of its own. The request below needs the document too, so the
        // lock has to be released before it.
        auto guard = w.app.docs[0].document->lock();
        guard->poison();
    }
    w.app.request_export(1);
    // The document is already read when the export is requested, for the panel's list of losses. A
    // failure there is the result at once, with no panel and no dialog to wait for.
    ASSERT_TRUE(w.app.export_result);
    EXPECT_EQ(w.app.export_result->error(), kernel::POISONED_TEXT);
    EXPECT_FALSE(w.app.export_confirm);
    EXPECT_FALSE(w.app.file_dialog);
}

TEST(Export, OntoTheDocumentsOwnFileIsRefused) {
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"x"});
    w.app.save_to(0, dir / "own.docx", 1);
    ASSERT_FALSE(w.app.edit.last_error);
    // The file's bytes are kept after a save that reported no error, so the comparison at the end
    // starts from a complete file.
    const std::string before = read_file(dir / "own.docx");
    w.app.request_export(1);
    w.frame();
    w.h.key(key::Enter);
    w.frame();
    // The kernel refuses its own file under any name the kind allows; the
    // check here is only that the source is never overwritten.
    w.app.export_chosen(dir / "own.docx");
    // Whole contents are compared, so a rewrite that changed any byte would show even if the file
    // were still readable.
    EXPECT_EQ(read_file(dir / "own.docx"), before);
}

// The export page at three widths: the button columns and where the
// descriptions sit.
TEST(Export, PageButtonsStandInColumnsByWidth) {
    // The last two numbers are how far the second button lies from the first, across and down.
    struct Row {
        float width;
        float second_dx, second_dy;
    };
    // At 700 and 599 the second button is 200 to the right: a button of 184 and a gap of 16. At
    // 399 the buttons stand in one column, 48 apart.
    for (const Row r : {Row{700, 200, 0}, Row{599, 200, 0}, Row{399, 0, 48}}) {
        Window w;
        // The page is drawn alone into a rectangle of the wanted width, so the window's size and
        // the page column play no part.
        w.h.frame([&](tavrinel_ui::widgets::Ui& ui) { w.app.backstage_export(ui, {10, 0, r.width, 800}, 20); });
        const auto first = w.node("Экспорт в PDF"), second = w.node("Экспорт в ODT");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->x - first->x, r.second_dx) << r.width;
        EXPECT_EQ(second->y - first->y, r.second_dy) << r.width;
        // A button is 184 wide unless the page is narrower; all three widths here are above that.
        EXPECT_EQ(first->w, std::min(r.width, 184.0f));
        EXPECT_TRUE(
            w.has_node("PDF: открыть нет, записать Копия, пароль нет. Фиксированная разметка с встроенными "
                       "шрифтами. Редактируйте исходный KZX/DOCX."));
    }
}

TEST(Export, PageButtonsRequestAndTheResultOffersThePath) {
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"x"});
    // Draws only the export page. Panels and dialogs belong to the window's full frame, so none of
    // them is drawn or gets input here.
    const auto page = [&] {
        w.h.frame([&](tavrinel_ui::widgets::Ui& ui) { w.app.backstage_export(ui, {0, 0, 900, 800}, 0); });
    };
    page();
    click_node(w, "Шаблон OTT");
    page();
    ASSERT_TRUE(w.app.export_confirm);
    EXPECT_EQ(w.app.export_confirm->request->kind, 2);
    // Does by hand what confirming the panel would do, as the panel is not drawn: the request is
    // passed on first, then the panel that holds it is cleared.
    w.app.pick_export(*w.app.export_confirm->request);
    w.app.export_confirm.reset();
    w.app.export_chosen(dir / "t.ott");
    page();
    // The button for the path appears once an export has succeeded, which is why the page is drawn
    // again first.
    EXPECT_TRUE(w.has_node("Копировать путь"));
    click_node(w, "Копировать путь");
    page();
    // Read from the app itself, since these frames do not go through the window's own frame and
    // its requests.
    EXPECT_EQ(w.app.clipboard_out, (dir / "t.ott").string());
}

// A 20-page document as PDF, its ODT and OTT copies, read by the outside
// tools in one run each.
TEST(Export, CopiesReadByOutsideTools) {
    const fs::path dir = test_dir();
    Window w;
    std::vector<std::string> paras;
    // Each page has a text of its own, with its number, so a lost, doubled or misplaced page shows
    // in the comparison.
    for (int p = 0; p < 20; ++p) paras.push_back("Страница " + std::to_string(p + 1) + " отчёта");
    new_with(w.app, {paras[0]});
    for (std::size_t p = 1; p < paras.size(); ++p) {
        // 2 in place of 0 makes this a page break, so 19 breaks between the texts give 20 pages.
        w.app.apply([](kernel::KernelDoc& d) { return d.key(3, 2); }, w.app.now);
        type_into(w.app, paras[p]);
    }
    std::uint32_t pages = 0;
    std::pair<std::int64_t, std::int64_t> size;
    {
        // The page count and size are taken under the lock, in a block that ends before the
        // exports need the document.
        auto guard = w.app.docs[0].document->lock();
        pages = (*guard)->page_count();
        size = (*guard)->page_size(0).value();
    }
    ASSERT_EQ(pages, 20u);
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        w.app.request_export(kind);
        // Without a password the PDF skips the panel, while the ODT and OTT requests have to be
        // confirmed first. The loop handles both in one way.
        if (w.app.export_confirm) {
            w.frame();
            w.h.key(key::Enter);
            w.frame();
        }
        w.app.export_chosen(dir / ("copy." + std::string(ex::KINDS[kind].extension)));
        ASSERT_TRUE(w.app.export_result && *w.app.export_result) << w.app.export_result->error();
    }
    // A page break ends a paragraph in the OpenDocument copies.
    std::string body = texts_of(w.app, 0);
    // The page break shows up as a form feed inside the app's text, while the script joins the
    // copies' paragraphs with "|". After the replacement both sides have the same separators.
    std::replace(body.begin(), body.end(), '\f', '|');
    // The pages are read one at a time, and runs of white space become one space, so the line
    // breaks and form feeds pdftotext adds do not count. Each copy gives two lines: its first
    // archive entry, and its text.
    const auto lines = python_lines(R"(import sys, subprocess, zipfile
pdf, odt, ott = sys.argv[1:4]
print(subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode)
info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
print([l.split(":", 1)[1].strip() for l in info.splitlines() if l.startswith("Pages")][0])
print([l.split(":", 1)[1].strip() for l in info.splitlines() if l.startswith("Page size")][0])
for p in range(1, 21):
    t = subprocess.run(["pdftotext", "-f", str(p), "-l", str(p), pdf, "-"], capture_output=True, text=True).stdout
    print(" ".join(t.split()))
from odf.opendocument import load
from odf import text, teletype
for f in (odt, ott):
    z = zipfile.ZipFile(f)
    first = z.infolist()[0]
    print(first.filename, first.compress_type == zipfile.ZIP_STORED, z.read("mimetype").decode())
    print("|".join(teletype.extractText(p) for p in load(f).getElementsByType(text.P)))
)",
                                    {dir / "copy.pdf", dir / "copy.odt", dir / "copy.ott"}, dir);
    // One line from qpdf, two from pdfinfo, 20 pages, and two for each of the two copies: 1 + 2 +
    // 20 + 4 = 27. The fixed indexes below rest on this count, so another number ends the test
    // here.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(lines[1], "20");
    // pdfinfo rounds points to whole or tenth values; the kernel's EMU agree with it.
    const double wpt = static_cast<double>(size.first) / 12700, hpt = static_cast<double>(size.second) / 12700;
    double pw = 0, ph = 0;
    // Reads the two numbers of a line such as "595 x 842 pts" and leaves the rest. There are 12700
    // EMU in a point, so a width of 7560000 EMU is 595.28 points, within the 0.5 allowed.
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "%lf x %lf", &pw, &ph), 2) << lines[2];
    EXPECT_NEAR(pw, wpt, 0.5);
    EXPECT_NEAR(ph, hpt, 0.5);
    for (std::size_t p = 0; p < 20; ++p) EXPECT_EQ(lines[3 + p], paras[p]);
    // OpenDocument wants the mimetype entry first in the archive and stored uncompressed, so that
    // the type can be read from the file's first bytes. The template differs from the document in
    // this type.
    EXPECT_EQ(lines[23], "mimetype True application/vnd.oasis.opendocument.text");
    EXPECT_EQ(lines[24], body);
    EXPECT_EQ(lines[25], "mimetype True application/vnd.oasis.opendocument.text-template");
    EXPECT_EQ(lines[26], body);
}

// Page 1 of our PDF as poppler draws it at 96 dpi beside the kernel's own
// render at the same resolution; and one office run converting the ODT and
// OTT copies, whose text must hold every word of the document.
TEST(Export, PdfMatchesTheRenderAndTheOfficeReadsTheCopies) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v soffice pdftoppm pdftotext >/dev/null 2>&1") == 0,
                               "soffice, pdftoppm, pdftotext");
    const fs::path dir = test_dir();
    Window w;
    new_with(w.app, {"Квартальный отчёт", "Выручка выросла на двенадцать процентов.", "Расходы остались прежними."});
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        w.app.request_export(kind);
        if (w.app.export_confirm) {
            w.frame();
            w.h.key(key::Enter);
            w.frame();
        }
        // Stems of their own: the office names its PDFs after them.
        w.app.export_chosen(dir /
                            (std::string(kind == 2 ? "tmpl." : "copy.") + std::string(ex::KINDS[kind].extension)));
        ASSERT_TRUE(w.app.export_result && *w.app.export_result) << w.app.export_result->error();
    }
    {
        auto guard = w.app.docs[0].document->lock();
        const auto size = (*guard)->page_size(0).value();
        // EMU to points to pixels at 96 dpi: 914400 EMU is 72 points and so 96 pixels. Rounding
        // here may differ by one pixel from poppler's, which the script allows.
        const auto px = [](std::int64_t emu) {
            return static_cast<std::uint32_t>(std::lround(static_cast<double>(emu) / 12700 * 96 / 72));
        };
        // The scale is pixels per point, the same 96/72 as in the size, so the page fills the
        // picture exactly.
        auto rendered = (*guard)->render(0, 96.0f / 72, px(size.first), px(size.second));
        ASSERT_TRUE(rendered.has_value()) << rendered.error().text;
        const auto png = rendered->encode_png();
        std::ofstream(dir / "ours.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The steps are joined by &&, so one failing tool fails the whole command. The office gets a
    // profile inside the test's folder and shares none with a running instance. Its PDFs go to a
    // folder of their own, or copy.pdf would overwrite the exported one.
    const std::string cmd =
        "cd '" + dir.string() + "' && pdftoppm -r 96 -f 1 -l 1 -png copy.pdf poppler" +
        " && soffice -env:UserInstallation=file://" + dir.string() +
        "/profile --headless --convert-to pdf:writer_pdf_Export --outdir office copy.odt tmpl.ott" +
        " >/dev/null 2>&1 && pdftotext office/copy.pdf odt.txt && pdftotext office/tmpl.pdf ott.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The folder is passed and searched because pdftoppm adds the page number to the name in its
    // own way. Both pictures are cut to their common size before comparing, as ImageChops needs
    // equal areas. Dark means below 128 of 255.
    const auto lines = python_lines(R"(import sys, glob
from PIL import Image, ImageChops, ImageStat
ours = Image.open(sys.argv[1]).convert("L")
poppler = Image.open(glob.glob(sys.argv[2] + "/poppler*.png")[0]).convert("L")
w, h = min(ours.width, poppler.width), min(ours.height, poppler.height)
a, b = ours.crop((0, 0, w, h)), poppler.crop((0, 0, w, h))
print(abs(ours.width - poppler.width) <= 1 and abs(ours.height - poppler.height) <= 1)
print("%.3f" % ImageStat.Stat(ImageChops.difference(a, b)).mean[0])
ink = lambda im: sum(1 for v in im.getdata() if v < 128)
print("%.3f" % (abs(ink(a) - ink(b)) / max(ink(b), 1)))
)",
                                    {dir / "ours.png", dir}, dir);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "True");
    // Anti-aliasing differs between the two rasterisers; the text and its
    // place must not: a mean difference under 1 of 255 and the dark pixel
    // count within 15 %.
    EXPECT_LT(std::stod(lines[1]), 1.0) << lines[1];
    // The measured values are printed on success too, so a slow drift towards the limits can be
    // seen.
    std::printf("page 1 against poppler: mean difference %s, dark pixels off by %s\n", lines[1].c_str(),
                lines[2].c_str());
    // The difference is relative to poppler's count: 1100 dark pixels against 1000 would give
    // 0.100 and pass, 1200 would give 0.200 and fail.
    EXPECT_LT(std::stod(lines[2]), 0.15) << lines[2];
    for (const char* txt : {"odt.txt", "ott.txt"}) {
        // Single words are searched for, since the converted text may break its lines anywhere
        // between them. They come from all three kinds of place: the first, the middle and the
        // last paragraph.
        const std::string text = read_file(dir / txt);
        for (const char* word : {"Квартальный", "двенадцать", "процентов.", "прежними."})
            EXPECT_NE(text.find(word), std::string::npos) << txt << ": " << word;
    }
}

// A picture whose bytes are cut short or garbled after a valid header.
TEST(Export, ADamagedPictureStillGivesASoundPdf) {
    const fs::path dir = test_dir();
    const std::vector<std::uint8_t> png_head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,
                                                0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 40,
                                                0,    0,   0,   30,  8,    6,    0,    0,    0};
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* media;
    };
    std::vector<std::uint8_t> garbled = png_head;
    // The bytes are computed, so each run tests the same data. The cast keeps the low eight bits:
    // i = 7 gives 259, stored as 3.
    for (int i = 0; i < 200; ++i) garbled.push_back(static_cast<std::uint8_t>(i * 37));
    const Bad cases[] = {{"cut", png_head, "image/png"},
                         {"garbled", garbled, "image/png"},
                         {"jpeg-start", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}, "image/jpeg"}};
    std::vector<fs::path> written;
    for (const Bad& c : cases) {
        Window w;
        new_with(w.app, {"До рисунка"});
        bool inserted = false;
        {
            // The picture goes straight to the kernel document, and the block releases the lock
            // before the export. The size is in EMU: 914400 by 685800 is 1 by 0.75 inch.
            auto guard = w.app.docs[0].document->lock();
            inserted = (*guard)->insert_picture(c.bytes, c.media, 914400, 685800, c.name).has_value();
        }
        // A refusal at insertion is a valid outcome; there is then no document with this picture
        // to export, so the case is left out.
        if (!inserted) continue;
        // The app did not make this edit itself, so it has to be told of it before the request
        // reads the document's state.
        w.app.after_edit_pub(0);
        w.app.request_export(0);
        const fs::path target = dir / (std::string(c.name) + ".pdf");
        w.app.export_chosen(target);
        ASSERT_TRUE(w.app.export_result && *w.app.export_result) << c.name << ": " << w.app.export_result->error();
        written.push_back(target);
    }
    // With no file written the loop below would check nothing and pass, so the test reports itself
    // as skipped instead.
    if (written.empty()) GTEST_SKIP() << "the kernel refuses every damaged picture at insertion";
    // qpdf ends with 0 only when it finds neither errors nor warnings, so a PDF it has to repair
    // fails as well.
    for (const auto& f : written)
        EXPECT_EQ(std::system(("qpdf --check '" + f.string() + "' >/dev/null 2>&1").c_str()), 0) << f;
}

TEST(Export, ToAFullDiskLeavesNoFileUnderTheName) {
    const fs::path dir = test_dir();
    const fs::path mnt = dir / "mnt";
    fs::create_directories(mnt);
    const std::string mount = "mount -t tmpfs -o size=1m tmpfs '" + mnt.string() + "' 2>/dev/null";
    // The user is checked first, so the mount is not even tried without root. A small file system
    // of its own makes the disk really full without touching the machine's.
    if (::getuid() != 0 || std::system(mount.c_str()) != 0) GTEST_SKIP() << "needs to mount a 1 MiB tmpfs";
    Window w;
    new_with(w.app, {std::string(16 * 1024, 'n')});
    {
        std::ofstream fill(mnt / "fill", std::ios::binary);
        // Sixteen such blocks make up the 1 MiB. Each is flushed at once, so the stream fails as
        // soon as the space has run out and the loop ends.
        const std::string block(64 * 1024, 'x');
        // Full up to the last block.
        while (fill) fill << block << std::flush;
    }
    std::vector<std::string> errors;
    for (std::uint8_t kind : {0, 1}) {
        w.app.request_export(kind);
        if (w.app.export_confirm) {
            w.frame();
            w.h.key(key::Enter);
            w.frame();
        }
        const fs::path target = mnt / ("big." + std::string(ex::KINDS[kind].extension));
        w.app.export_chosen(target);
        // From the mount to the unmount the checks are EXPECT and not ASSERT: an ASSERT would
        // leave the test at once, with the file system still mounted.
        EXPECT_FALSE(fs::exists(target));
        // A missing result or a success is kept as an empty text, in which the search below finds
        // nothing, so it fails there.
        errors.push_back(w.app.export_result && !*w.app.export_result ? w.app.export_result->error() : "");
    }
    // The names are collected before the unmount, after which the folder's contents can no longer
    // be listed.
    std::vector<std::string> left;
    // The kernel's save locks stay beside a target (seen also after refused saves).
    for (const auto& e : fs::directory_iterator(mnt))
        if (!e.path().filename().string().starts_with(".quobrix-lock-")) left.push_back(e.path().filename().string());
    EXPECT_EQ(std::system(("umount '" + mnt.string() + "'").c_str()), 0);
    for (const auto& e : errors) EXPECT_NE(e.find("No space left on device"), std::string::npos) << e;
    // Besides the lock files only the filler may be left, so a temporary file of a failed export
    // would show here too.
    EXPECT_EQ(left, std::vector<std::string>{"fill"});
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
