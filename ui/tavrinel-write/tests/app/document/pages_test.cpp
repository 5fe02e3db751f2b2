// The page menus: their marks, each entry applied and read back from the
// saved DOCX, and header/footer editing.
#include <gtest/gtest.h>

#include "app/form/forms.h"
#include "tavrinel-write/app/document/pages.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace pages = tavrinel_write::app::pages;
using kernel::SectionSetup;

// A4 upright at 36,000 units to the millimetre: 210 x 297 mm is 7560000 x 10692000, with margins
// of 2 cm above and below, 3 cm left and 1.5 cm right. These are the figures of margin entry 0, so
// the tests below take this setup as a match and shift single fields away from it.
SectionSetup a4() {
    SectionSetup s;
    s.page_width = 7560000;
    s.page_height = 10692000;
    s.margin_top = s.margin_bottom = 720000;
    s.margin_left = 1080000;
    s.margin_right = 540000;
    s.columns = 1;
    return s;
}

TEST(PageMenus, Labels) {
    EXPECT_EQ(pages::entries(0)[0], "Обычные (ГОСТ Р 7.0.97) — верх 2 · низ 2 · левое 3 · правое 1,5 см");
    // The table size is a grid, not a list; the table menu has its eight commands.
    const std::size_t sizes[] = {4, 2, 3, 3, 2, 2, 4, 5, 1, 5, 2, 2, 3, 0, 8};
    // The expected sizes are indexed by menu number, so a new menu needs its own entry here. The
    // number is printed as int because a uint8_t would be streamed as a character.
    for (std::uint8_t m = 0; m < pages::MENU_COUNT; ++m) EXPECT_EQ(pages::entries(m).size(), sizes[m]) << int(m);
    // MENU_COUNT is the first number past the menus and has to give an empty list instead of a
    // read out of range.
    EXPECT_TRUE(pages::entries(pages::MENU_COUNT).empty());
}

TEST(PageMenus, Marks) {
    struct Case {
        std::uint8_t menu;
        SectionSetup section;
        // An empty value means that no entry of the menu is marked.
        std::optional<std::size_t> want;
        const char* what;
    };
    SectionSetup near = a4();
    // The match allows less than 0.1 mm, which is 3600 units: a margin 3599 off still marks the
    // entry, one 3600 off does not.
    near.margin_left += 3599;
    SectionSetup off = a4();
    off.margin_top -= 3600;
    SectionSetup landscape = a4();
    std::swap(landscape.page_width, landscape.page_height);
    landscape.landscape = true;
    SectionSetup a5l = landscape;
    // A5 lying on its side, 210 x 148 mm. It must still be marked as A5, so the paper is
    // recognised whichever side is the longer one.
    a5l.page_width = 7560000;
    a5l.page_height = 5328000;
    SectionSetup letter = a4();
    // 8.5 x 11 inches with the width 3000 over, which is within the 3600 tolerance, so the paper
    // sizes get the same allowance as the margins.
    letter.page_width = 7772400 + 3000;
    letter.page_height = 10058400;
    SectionSetup narrow = a4();
    narrow.margin_top = narrow.margin_right = narrow.margin_bottom = narrow.margin_left = 457200;
    SectionSetup five = a4(), none = a4(), two = a4();
    // Counts with no entry of their own go to the nearest end of the list: five columns mark the
    // last entry, index 2, and a count of zero marks the first.
    five.columns = 5;
    none.columns = 0;
    two.columns = 2;
    SectionSetup odd = a4();
    // The height is still that of A4, so one matching side is not enough for a mark.
    odd.page_width = 5000000;
    const Case cases[] = {
        {0, a4(), 0, "ГОСТ"},     {0, near, 0, "3599 off"},
        {0, off, {}, "3600 off"}, {0, narrow, 1, "narrow"},
        {1, a4(), 0, "portrait"}, {1, landscape, 1, "landscape"},
        {2, a4(), 0, "A4"},       {2, landscape, 0, "A4 across"},
        {2, a5l, 1, "A5 across"}, {2, letter, 2, "Letter"},
        {2, odd, {}, "no paper"}, {3, five, 2, "five columns"},
        {3, none, 0, "no count"}, {3, two, 1, "two"},
        {4, a4(), {}, "header"},  {12, a4(), {}, "breaks"},
    };
    for (const Case& c : cases) EXPECT_EQ(pages::marked(c.menu, c.section, std::nullopt), c.want) << c.what;
    // Menu 9 takes its mark from the third argument and not from the section; without that
    // argument it has no mark.
    EXPECT_EQ(pages::marked(9, a4(), 3), 3u);
    EXPECT_EQ(pages::marked(9, a4(), std::nullopt), std::nullopt);
}

TEST(PageMenus, SizeChoices) {
    SectionSetup landscape = a4();
    std::swap(landscape.page_width, landscape.page_height);
    landscape.landscape = true;
    // Entry 1 is A5, 148 x 210 mm upright. The section is landscape, so the sides come back
    // exchanged, 7560000 wide and 5328000 high, and the flag stays set.
    const auto a5 = pages::with_paper(landscape, 1);
    ASSERT_TRUE(a5);
    EXPECT_EQ(a5->page_width, 7560000);
    EXPECT_EQ(a5->page_height, 5328000);
    EXPECT_TRUE(a5->landscape);
    const auto portrait = pages::with_orientation(landscape, 0);
    EXPECT_EQ(portrait.page_width, 7560000);
    EXPECT_EQ(portrait.page_height, 10692000);
    EXPECT_FALSE(portrait.landscape);
    // Asking for the orientation the section already has must change nothing; swapping the sides
    // without looking first would turn the page over here.
    EXPECT_EQ(pages::with_orientation(a4(), 0), a4());
    // There are three papers and four margin sets, so 3 and 4 are the first indexes past each list
    // and give no result. The column choice below differs: index 7 is brought down to three
    // columns instead of being refused.
    EXPECT_FALSE(pages::with_paper(a4(), 3));
    EXPECT_FALSE(pages::with_margins(a4(), 4));
    EXPECT_EQ(pages::with_columns(a4(), 7).columns, 3u);
}

struct Paged {
    Paged() {
        w.app.new_doc();
        w.frame();
        // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow,
        // hence the lambda. A failure leaves the lambda alone, and the constructor goes on.
        on_doc(w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.insert_text("Первый абзац")); });
        w.frame();
    }
    // One row for each section. The tests read column 1 as width, 2 as height, 3 as orientation, 4
    // to 7 as the top, right, bottom and left margins, and 8 as the column count.
    std::vector<std::vector<std::string>> sections(const std::string& name) {
        return facts_of(forms_facts(w.app, 0, name), "sect");
    }
    Window w{1200, 800};
};

// DOCX holds twentieths of a point: a length reads back within one of them.
void expect_twips(const std::string& got, std::int64_t want, const std::string& what) {
    // A twentieth of a point is 635 units. 720000 is no multiple of it: 1133 of them make 719455
    // and 1134 make 720090, and both pass. Text that is no number reads as 0 and so fails against
    // the lengths wanted here.
    EXPECT_LT(std::llabs(std::atoll(got.c_str()) - want), 635) << what << ": " << got << " for " << want;
}

TEST(PageMenus, SectionEntriesReadBack) {
    struct Case {
        std::uint8_t menu;
        std::size_t index;
        std::array<std::int64_t, 6> want;  // width, height, top, right, bottom, left; 0: not looked at
        const char* orientation;
        const char* columns;
    };
    // The paper rows choose a size alone and still expect "portrait", so they also check that the
    // new document's orientation is kept.
    const Case cases[] = {
        {0, 0, {0, 0, 720000, 540000, 720000, 1080000}, nullptr, nullptr},
        {0, 1, {0, 0, 457200, 457200, 457200, 457200}, nullptr, nullptr},
        {0, 2, {0, 0, 914400, 687600, 914400, 687600}, nullptr, nullptr},
        {0, 3, {0, 0, 914400, 1828800, 914400, 1828800}, nullptr, nullptr},
        {1, 1, {10692000, 7560000, 0, 0, 0, 0}, "landscape", nullptr},
        {1, 0, {7560000, 10692000, 0, 0, 0, 0}, "portrait", nullptr},
        {2, 0, {7560000, 10692000, 0, 0, 0, 0}, "portrait", nullptr},
        {2, 1, {5328000, 7560000, 0, 0, 0, 0}, "portrait", nullptr},
        {2, 2, {7772400, 10058400, 0, 0, 0, 0}, "portrait", nullptr},
        {3, 0, {0, 0, 0, 0, 0, 0}, nullptr, "1"},
        {3, 1, {0, 0, 0, 0, 0, 0}, nullptr, "2"},
        {3, 2, {0, 0, 0, 0, 0, 0}, nullptr, "3"},
    };
    // Turns the order of Case::want into row columns. Column 3 is left out because the orientation
    // stands between the height and the top margin.
    constexpr std::size_t at[] = {1, 2, 4, 5, 6, 7};
    for (const Case& c : cases) {
        // A fresh document for each case, so one entry's result cannot hide what the next one
        // fails to set.
        Paged p;
        p.w.app.choose(c.menu, c.index);
        // gtest evaluates the streamed part on failure alone, so the optional is not dereferenced
        // while it is empty.
        EXPECT_FALSE(p.w.app.edit.last_error) << *p.w.app.edit.last_error;
        const auto s = p.sections("section");
        ASSERT_EQ(s.size(), 1u);
        const std::string what = std::to_string(c.menu) + "/" + std::to_string(c.index);
        for (std::size_t i = 0; i < 6; ++i)
            if (c.want[i] != 0) expect_twips(s[0][at[i]], c.want[i], what + " field " + std::to_string(i));
        if (c.orientation) EXPECT_EQ(s[0][3], c.orientation) << what;
        if (c.columns) EXPECT_EQ(s[0][8], c.columns) << what;
    }
    // Landscape A4, then A5 stays landscape; "Книжная" swaps back.
    Paged p;
    p.w.app.choose(1, 1);
    // Both choices go to the same document, so the paper entry has to respect the orientation the
    // first one set.
    p.w.app.choose(2, 1);
    auto s = p.sections("a5-landscape");
    expect_twips(s[0][1], 7560000, "A5 across, width");
    expect_twips(s[0][2], 5328000, "A5 across, height");
    EXPECT_EQ(s[0][3], "landscape");
    // The portrait entry turns the current A5 upright, 148 x 210 mm; it does not bring A4 back.
    p.w.app.choose(1, 0);
    s = p.sections("a5-portrait");
    expect_twips(s[0][1], 5328000, "A5, width");
    expect_twips(s[0][2], 7560000, "A5, height");
    EXPECT_EQ(s[0][3], "portrait");
}

TEST(PageMenus, HeaderFooterAndPageNumbers) {
    Paged p;
    // Starting from tab 0 makes the jump to tab 8 visible. Closing the header then leads to tab 1
    // and not back to the tab that was open before.
    p.w.app.ribbon_tab = 0;
    p.w.app.choose(4, 0);
    EXPECT_TRUE(p.w.app.hf_mode());
    EXPECT_EQ(p.w.app.ribbon_tab, 8u);
    // In header mode the text goes to the header: below it has to turn up in a header part of the
    // file.
    on_doc(p.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.insert_text("Шапка")); });
    p.w.app.close_hf();
    EXPECT_FALSE(p.w.app.hf_mode());
    EXPECT_EQ(p.w.app.ribbon_tab, 1u);
    auto parts = facts_of(forms_facts(p.w.app, 0, "header"), "part");
    ASSERT_FALSE(parts.empty());
    bool header = false;
    // Column 1 of a part row is its kind, 2 its text and 3 its field codes joined by commas. Other
    // parts may stand beside the header, so one match is enough.
    for (const auto& f : parts) header = header || (f[1] == "header" && f[2] == "Шапка");
    EXPECT_TRUE(header);

    p.w.app.ribbon_tab = 0;
    p.w.app.choose(6, 0);
    EXPECT_EQ(p.w.app.ribbon_tab, 8u);
    const std::pair<std::size_t, std::string> numbers[] = {{0, "PAGE,NUMPAGES"}, {1, "PAGE,NUMPAGES"}, {2, "PAGE"}};
    // The styles are applied one after another to the same document. The field list is compared
    // whole, so a style added behind the former one, giving "PAGE,NUMPAGES,PAGE,NUMPAGES", would
    // not match.
    for (const auto& [index, fields] : numbers) {
        p.w.app.choose(6, index);
        bool found = false;
        for (const auto& f : facts_of(forms_facts(p.w.app, 0, "numbers"), "part"))
            found = found || (f[1] == "footer" && f[3] == fields);
        EXPECT_TRUE(found) << index;
    }
    p.w.app.choose(6, 3);
    EXPECT_EQ(p.w.app.ribbon_tab, 1u);
    // Searching for "PAGE" finds NUMPAGES as well, so one test covers both fields.
    for (const auto& f : facts_of(forms_facts(p.w.app, 0, "no-numbers"), "part"))
        EXPECT_EQ(f[3].find("PAGE"), std::string::npos) << f[1];
    // Removal leads to tab 1 when tab 8 is open, as above; from another tab, here 5, the user is
    // not moved.
    p.w.app.ribbon_tab = 5;
    p.w.app.choose(6, 3);
    EXPECT_EQ(p.w.app.ribbon_tab, 5u);

    p.w.app.ribbon_tab = 8;
    p.w.app.choose(4, 1);
    EXPECT_EQ(p.w.app.ribbon_tab, 1u);
    // A header part may remain in the file after removal, but its text has to be empty.
    for (const auto& f : facts_of(forms_facts(p.w.app, 0, "header-removed"), "part"))
        if (f[1] == "header") EXPECT_EQ(f[2], "");
}

// Page numbers in the footer as LibreOffice lays the saved file out: each
// page's own number and the count, in one office run for both styles.
TEST(PageMenus, PageNumbersInTheOfficesPdf) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v soffice pdftotext >/dev/null 2>&1") == 0, "soffice, pdftotext");
    const auto dir = std::filesystem::path(scratch_dir()) / "page-numbers";
    // Clears the results of an earlier run, so an old PDF cannot stand in for one that this
    // conversion failed to write.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::pair<std::size_t, const char*> styles[] = {{0, "numbers-0"}, {2, "numbers-2"}};
    for (const auto& [style, name] : styles) {
        Paged p;
        on_doc(p.w.app, [](kernel::KernelDoc& d) {
            // Two page breaks make the three pages that the count "из 3" and the page loop below
            // rely on.
            ASSERT_TRUE(d.key(3, 2));
            ASSERT_TRUE(d.insert_text("Вторая"));
            ASSERT_TRUE(d.key(3, 2));
            ASSERT_TRUE(d.insert_text("Третья"));
        });
        p.w.app.choose(6, style);
        ASSERT_FALSE(p.w.app.edit.last_error) << *p.w.app.edit.last_error;
        auto guard = p.w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(dir / (std::string(name) + ".docx")));
    }
    // The profile of its own keeps the run apart from the user's settings and from an office
    // already open. The PDFs land in the current directory, hence the cd.
    const std::string convert = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + dir.string() +
                                "/profile --headless --convert-to pdf numbers-0.docx numbers-2.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    for (int page = 1; page <= 3; ++page) {
        // Extracts a single page to standard output. Error output is joined in, so a tool failure
        // shows up in the test's message.
        const auto text = [&](const char* name) {
            return run_command("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               (dir / (std::string(name) + ".pdf")).string() + "' - 2>&1");
        };
        const std::string full = text("numbers-0"), bare = text("numbers-2");
        EXPECT_NE(full.find("Страница " + std::to_string(page) + " из 3"), std::string::npos) << page << ": " << full;
        EXPECT_NE(bare.find(std::to_string(page)), std::string::npos) << page << ": " << bare;
        // The body text holds neither digits nor "из", so the matches can come from the footer
        // alone. Keep it that way when changing the sample words.
        EXPECT_EQ(bare.find("из"), std::string::npos) << page << ": " << bare;
    }
}

TEST(PageMenus, FooterEntries) {
    Paged p;
    p.w.app.choose(5, 0);
    EXPECT_TRUE(p.w.app.hf_mode());
    on_doc(p.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.insert_text("Подвал")); });
    p.w.app.close_hf();
    bool footer = false;
    for (const auto& f : facts_of(forms_facts(p.w.app, 0, "footer"), "part"))
        footer = footer || (f[1] == "footer" && f[2] == "Подвал");
    EXPECT_TRUE(footer);
    p.w.app.choose(5, 1);
    EXPECT_FALSE(p.w.app.edit.last_error) << *p.w.app.edit.last_error;
    for (const auto& f : facts_of(forms_facts(p.w.app, 0, "footer-removed"), "part"))
        if (f[1] == "footer") EXPECT_EQ(f[2], "");
}

TEST(PageMenus, ReviewPictureAndWrappingEntries) {
    {
        ::setenv("QUOBRIX_USER", "Ревизор", 1);
        // Entry 1 of menu 10 accepts the tracked insertion and entry 1 of menu 11 rejects it.
        const std::pair<std::uint8_t, const char*> cases[] = {{10, "Первый абзац, дописано"}, {11, "Первый абзац"}};
        for (const auto& [menu, want] : cases) {
            Paged p;
            // Tracking starts after Paged has typed its paragraph, so ", дописано" is the one
            // recorded change and rejecting it leaves the first text whole.
            p.w.app.toggle_tracking();
            on_doc(p.w.app, [](kernel::KernelDoc& d) {
                ASSERT_TRUE(d.move(12, false));
                ASSERT_TRUE(d.insert_text(", дописано"));
            });
            p.w.app.choose(menu, 1);
            EXPECT_FALSE(p.w.app.edit.last_error);
            EXPECT_EQ(docx_text(p.w.app, 0, "review-menu"), want) << int(menu);
            EXPECT_TRUE(p.w.app.edit.doc_focus);
        }
        ::unsetenv("QUOBRIX_USER");
    }
    Paged p;
    p.w.app.choose(8, 0);
    ASSERT_TRUE(p.w.app.file_dialog);
    ASSERT_TRUE(p.w.app.file_purpose);
    EXPECT_EQ(p.w.app.file_purpose->kind, tavrinel_write::app::FilePurpose::Kind::Picture);
    // The dialog and its purpose are cleared by hand, as nothing here answers the dialog and the
    // rest of the test goes on with the same window.
    p.w.app.file_dialog.reset();
    p.w.app.file_purpose.reset();
    // Wrapping acts on the selected picture only.
    p.w.app.choose(9, 1);
    EXPECT_FALSE(p.w.app.picture_now());
    auto png = tavrinel_raster::pixmap::Pixmap::create(40, 30)->encode_png();
    const auto path = std::filesystem::path(scratch_dir()) / "wrap.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    ASSERT_TRUE(p.w.app.insert_picture_file(path));
    // The caret stands after the picture: the character before it selected.
    on_doc(p.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.move(1, true)); });
    ASSERT_TRUE(p.w.app.picture_now());
    // The entry index is also the wrap value, and 0 means inline. Ending on 0 checks the way back
    // from floating. The picture has to stay selected between the choices.
    for (std::uint32_t mode : {1u, 3u, 0u}) {
        p.w.app.choose(9, mode);
        const auto picture = p.w.app.picture_now();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->wrap, mode);
        EXPECT_EQ(picture->floating, mode != 0);
    }
}

TEST(PageMenus, BreaksAndCase) {
    {
        // The same document twice, broken once by the menu and once by the key, so that both ways
        // are held to the same paragraphs and text.
        Paged menu, keys;
        menu.w.app.choose(12, 0);
        on_doc(keys.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.key(3, 2)); });
        EXPECT_EQ(menu.w.app.docs[0].page_count, 2u);
        EXPECT_EQ(paragraphs(menu.w.app, 0), paragraphs(keys.w.app, 0));
        EXPECT_EQ(docx_text(menu.w.app, 0, "break-menu"), docx_text(keys.w.app, 0, "break-keys"));
    }
    // Both entries start a new section, which the saved file shows as a second section row.
    for (std::size_t index : {1, 2}) {
        Paged p;
        p.w.app.choose(12, index);
        EXPECT_EQ(p.sections("section-break").size(), 2u) << index;
    }
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "первый абзац"}, {2, "ПЕРВЫЙ АБЗАЦ"}, {3, "Первый Абзац"}, {4, "пЕРВЫЙ АБЗАЦ"}};
    for (const auto& [index, want] : cases) {
        Paged p;
        // The case entries are tried on a selection, here the whole text. In order they give lower
        // case, upper case, a capital for each word, and each letter's case reversed.
        on_doc(p.w.app, [](kernel::KernelDoc& d) { ASSERT_TRUE(d.select_all()); });
        p.w.app.choose(7, index);
        EXPECT_EQ(joined(p.w.app, 0), want) << index;
    }
}

TEST(PageMenus, OpenedAtTheControlAndChosenByClick) {
    Paged p;
    // The anchor is set by hand in place of a drawn control. It ends at 50 + 60 = 110, so a first
    // row at 112 or lower shows that the menu opens beneath it.
    p.w.app.menu_anchor = {100, 50, 40, 60};
    p.w.app.menu_anchor_found = true;
    p.w.app.open_choice(3);
    p.w.frame();
    const auto row = p.w.node("Три");
    ASSERT_TRUE(row);
    EXPECT_GE(row->y, 112);
    p.w.h.click(row->x + row->w / 2, row->y + row->h / 2);
    // The click is handled in the next frame, which also has to close the menu.
    p.w.frame();
    EXPECT_FALSE(p.w.app.page_menu);
    EXPECT_EQ(p.w.app.section_now()->columns, 3u);
    p.w.app.open_choice(3);
    p.w.frame();
    // The current count carries the mark.
    bool marked = false;
    for (const auto& n : p.w.h.nodes()) marked = marked || (n.name.find("Три") != std::string::npos);
    EXPECT_TRUE(marked);
    // Menu 13 has an empty entry list, as the Labels test shows, and still has to open.
    p.w.app.open_choice(13);
    EXPECT_TRUE(p.w.app.page_menu);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
