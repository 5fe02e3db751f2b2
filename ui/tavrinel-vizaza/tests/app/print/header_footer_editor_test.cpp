// The header and footer editor as a user works it: typing, the field
// buttons, Tab, paste, and what "ОК" stores.
#include <gtest/gtest.h>

#include "app/dialog_clicks.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace hf = tavrinel_vizaza::header_footer;

// Drives the header and footer editor through a test window: labels are clicked, text and keys are
// sent, and the outcome is read from the dialog, the notice, the undo history and the workbook.
// The fixture puts a starting text straight into the book, which leaves the undo history empty,
// then opens the dialog and draws one frame so that its labels can be clicked. After sending keys
// or text a test draws another frame before it looks at the state. The last test follows a stored
// text out to an .xlsx and a PDF.
struct Editor {
    Window w;
    explicit Editor(std::uint8_t kind = hf::HEADER, std::string stored = {}) : w(blank_app(), 1200, 800) {
        EXPECT_TRUE(w.app.book.set_header_footer(0, kind, stored));
        w.app.open_hf_dialog(kind);
        w.frame();
    }
    // Types into the part with that label after clicking it.
    void type_in(std::string_view label, const std::string& text) {
        // The dialog's own kind gives the title word, so the same helper finds "Верхний
        // колонтитул: Слева" in a header and the matching label in a footer.
        const std::string title(hf::title_word(w.app.hf_dialog->kind));
        EXPECT_TRUE(click_and_settle(w, title + ": " + std::string(label))) << label;
        w.type(text);
        w.frame();
    }
    // This reads the member kind, which is HEADER until a test sets it; the constructor's argument
    // of the same name reaches only the book and the dialog.
    std::string stored() const { return w.app.book.header_footer(0, kind); }
    std::uint8_t kind = hf::HEADER;
};

TEST(HeaderFooterEditor, WhatOkStores) {
    struct Case {
        const char* name;
        const char* left;
        const char* centre;
        const char* right;
        const char* stored;
    };
    // An empty part writes no section mark, so text at the right alone is stored from "&R" on. An
    // ampersand that begins a known code such as &P stays single; one before a space, a lower-case
    // p or the end is doubled to stay literal.
    const Case cases[] = {
        {"an ampersand between spaced words doubled", "", "Иванов & сын", "", "&CИванов && сын"},
        {"a typed page code kept", "", "", "стр. &P", "&Rстр. &P"},
        {"before a lower-case p doubled", "", "&p", "", "&C&&p"},
        {"a final ampersand", "конец&", "", "", "&Lконец&&"},
        {"three parts", "лево", "центр", "право", "&Lлево&Cцентр&Rправо"},
    };
    for (const Case& c : cases) {
        Editor e;
        if (*c.left) e.type_in("Слева", c.left);
        if (*c.centre) e.type_in("В центре", c.centre);
        if (*c.right) e.type_in("Справа", c.right);
        ASSERT_TRUE(click_and_settle(e.w, "ОК")) << c.name;
        EXPECT_FALSE(e.w.app.hf_dialog) << c.name;
        EXPECT_EQ(e.stored(), c.stored) << c.name;
        ASSERT_TRUE(e.w.app.notice);
        EXPECT_EQ(e.w.app.notice->text, "Верхний колонтитул изменён") << c.name;
        EXPECT_EQ(e.w.app.undo.size(), 1u) << c.name;
    }
}

TEST(HeaderFooterEditor, FieldButtonsInsertTokensThatStoreAsCodes) {
    Editor e;
    // No part is clicked first: the centre has the focus on opening, so both tokens and the typed
    // text between them land in fields[1].
    ASSERT_TRUE(click_and_settle(e.w, "Номер страницы"));
    e.w.type(" из ");
    e.w.frame();
    ASSERT_TRUE(click_and_settle(e.w, "Число страниц"));
    EXPECT_EQ(e.w.app.hf_dialog->fields[1].text, "&[Страница] из &[Страниц]");
    const auto nodes = e.w.ia.access_nodes();
    const auto sample = std::ranges::find_if(nodes, [](const auto& n) { return n.name.starts_with("Образец: "); });
    ASSERT_NE(sample, nodes.end());
    // The sample shows the tokens already replaced by numbers, here page 1 of 1.
    EXPECT_EQ(sample->name, "Образец: 1 из 1");
    ASSERT_TRUE(click_and_settle(e.w, "ОК"));
    EXPECT_EQ(e.stored(), "&C&P из &N");
}

TEST(HeaderFooterEditor, ThreeEmptyPartsRemoveTheFooter) {
    Editor e(hf::FOOTER, "&Lстарый&Rтекст");
    // Without this, stored() would read the header, which is empty anyway, and the check below
    // would prove nothing about the footer.
    e.kind = hf::FOOTER;
    ASSERT_TRUE(click_and_settle(e.w, "Очистить"));
    // Enter does the work of "ОК" here.
    e.w.key(key::Enter);
    e.w.frame();
    EXPECT_FALSE(e.w.app.hf_dialog);
    EXPECT_EQ(e.stored(), "");
    ASSERT_TRUE(e.w.app.notice);
    EXPECT_EQ(e.w.app.notice->text, "Нижний колонтитул убран");
}

TEST(HeaderFooterEditor, TabWrapsBothWays) {
    Editor e;
    EXPECT_EQ(e.w.app.hf_dialog->focus, 1u);
    e.w.key(key::Tab);
    e.w.frame();
    EXPECT_EQ(e.w.app.hf_dialog->focus, 2u);
    e.w.key(key::Tab);
    e.w.frame();
    EXPECT_EQ(e.w.app.hf_dialog->focus, 0u);
    // Stepping back from part 0 must land on part 2, not below zero.
    e.w.key(key::Tab, shift);
    e.w.frame();
    EXPECT_EQ(e.w.app.hf_dialog->focus, 2u);
}

TEST(HeaderFooterEditor, ControlCharactersAndPastedLines) {
    Editor e;
    // A tab arriving as text, unlike the Tab key, must add nothing to the part.
    e.w.type("\t");
    e.w.frame();
    EXPECT_EQ(e.w.app.hf_dialog->fields[1].text, "");
    e.w.paste("первая\r\nвторая\nтретья");
    e.w.frame();
    EXPECT_EQ(e.w.app.hf_dialog->fields[1].text, "первая");
}

TEST(HeaderFooterEditor, CancelStoresNothing) {
    Editor e(hf::HEADER, "&Cбыло");
    e.type_in("В центре", " и стало");
    e.w.key(key::Escape);
    e.w.frame();
    EXPECT_FALSE(e.w.app.hf_dialog);
    EXPECT_EQ(e.stored(), "&Cбыло");
    // The text the fixture stored is no step of its own, so an empty history means Escape added
    // none.
    EXPECT_TRUE(e.w.app.undo.empty());
}

TEST(HeaderFooterEditor, ARefusedTextKeepsTheEditorOpen) {
    Editor e;
    // 300 characters are over the limit of 255 even before the "&L" mark is added.
    e.type_in("Слева", std::string(300, 'x'));
    ASSERT_TRUE(click_and_settle(e.w, "ОК"));
    ASSERT_TRUE(e.w.app.hf_dialog);
    ASSERT_TRUE(e.w.app.notice);
    EXPECT_TRUE(e.w.app.notice->error);
    EXPECT_EQ(e.stored(), "");
    EXPECT_TRUE(e.w.app.undo.empty());
}

TEST(HeaderFooterEditor, TheCommandOpensTheHeaderInThePageLayoutView) {
    Window w(blank_app(), 1200, 800);
    // Starting in the break preview shows that the command leaves that view as well as entering
    // the page layout.
    w.app.page_break_preview = true;
    app::Requests r;
    w.app.run(app::cmd::OpenHeaderFooter{}, r);
    ASSERT_TRUE(w.app.hf_dialog);
    EXPECT_EQ(w.app.hf_dialog->kind, hf::HEADER);
    EXPECT_TRUE(w.app.page_layout_view);
    EXPECT_FALSE(w.app.page_break_preview);
    w.frame();
    EXPECT_TRUE(node_named(w, "Верхний колонтитул: В центре"));
}

TEST(HeaderFooterEditor, StoredCodesReadByOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "python3-openpyxl");
    TAVRINEL_REQUIRE_REFERENCE(std::system("pdftotext -v >/dev/null 2>&1") == 0, "poppler-utils (pdftotext)");
    Editor e;
    e.type_in("Слева", "Стр. &P");
    e.type_in("В центре", "Отчёт & итоги");
    ASSERT_TRUE(click_and_settle(e.w, "ОК"));
    ASSERT_TRUE(e.w.app.book.set_input(0, 0, 0, "данные"));
    const fs::path path = scratch(".xlsx"), pdf = scratch(".pdf");
    ASSERT_TRUE(e.w.app.book.save_xlsx(path.string()));
    const auto lines = vizaza_test::run_reference("bridge/saved_page_setup.py", read_all(path));
    // openpyxl gives the section's text with the doubled ampersand as stored.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Лист1 header Отчёт && итоги"), lines.end())
        << testing::PrintToString(lines);
    // The program's own export prints the codes as their page: one ampersand, the page's number.
    const std::string said = app_test::command_output(std::string(TAVRINEL_VIZAZA_PROGRAM) + " '" + path.string() +
                                                      "' --export-pdf '" + pdf.string() + "' 2>&1");
    EXPECT_TRUE(said.starts_with("pdf saved: ")) << said;
    // "-l 1" stops after the first page, and "-" sends the text to standard output.
    const std::string printed = app_test::command_output("pdftotext -l 1 '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(printed.find("Стр. 1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Отчёт & итоги"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("&&"), std::string::npos) << printed;
    fs::remove(path);
    fs::remove(pdf);
}

}  // namespace TAVRINEL_FILE_LOCAL
