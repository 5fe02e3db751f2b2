// The file view: which page entries act and which select, the deferred
// save pages, the page column's colour, the theme buttons, a window too
// narrow for the content, and reference frames of every page.
#include "tavrinel-write/app/files/backstage.h"

#include <gtest/gtest.h>

#include <tuple>

#include "app/files.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace bs = tavrinel_write::app::backstage;
using tavrinel_ui::widgets::Look;

// Finds the node by name among those of the last drawn frame, so a frame must have run first. The
// tests draw one more frame after it before they look at what the click did.
void click_node(Window& w, std::string_view name) {
    const auto r = w.node(name);
    ASSERT_TRUE(r) << name;
    w.h.click(r->x + r->w / 2, r->y + r->h / 2);
}

// The first three channels of a canvas pixel. A point with no pixel gives -1 three times, which no
// real colour can equal, so a wrong coordinate fails the comparison instead of passing as black.
std::tuple<int, int, int> pixel(const Window& w, int x, int y) {
    const auto p = w.h.canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    if (!p) return {-1, -1, -1};
    return {(*p)[0], (*p)[1], (*p)[2]};
}

TEST(Backstage, WithoutATab) {
    Window w;
    w.app.backstage_page = bs::INFO_PAGE;
    w.frame();
    EXPECT_TRUE(w.has_node("Документ: "));
    EXPECT_TRUE(w.has_node("Страниц: 0"));
    EXPECT_TRUE(w.has_node("Ядро Quobrix: 0.9.4 (C ABI tavrinel-ffi v0.12)"));
    // Encrypting needs a document, so the entry is absent while no tab is open.
    EXPECT_FALSE(w.has_node("Зашифровать паролем…"));
    // "Сохранить как" only closes.
    click_node(w, "Сохранить как");
    w.frame();
    // The click's frame only moves the selection to the save page. The action waits for the next
    // frame, which, finding no tab, closes the view and opens no dialog.
    EXPECT_EQ(w.app.backstage_page, bs::SAVE_AS_PAGE);
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
    EXPECT_FALSE(w.app.file_dialog);
    // A card still makes a document.
    w.app.backstage_page = 0;
    w.frame();
    click_node(w, "Резюме");
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
    EXPECT_EQ(w.app.docs.size(), 1u);
}

TEST(Backstage, OpenAndHistoryActWithoutMovingTheHighlight) {
    Window w;
    w.app.new_doc();
    w.app.backstage_page = bs::EXPORT_PAGE;
    w.frame();
    // The new document has no file and so no history: the click leaves a notice. The selected page
    // must stay the export page, because this entry acts and is not a page to show.
    click_node(w, "История версий");
    w.frame();
    EXPECT_EQ(w.app.backstage_page, bs::EXPORT_PAGE);
    EXPECT_EQ(w.app.notices, std::vector<std::string>{"Сначала сохраните документ."});
    click_node(w, "Открыть");
    w.frame();
    EXPECT_EQ(w.app.backstage_page, bs::EXPORT_PAGE);
    EXPECT_TRUE(w.app.file_dialog);
}

TEST(Backstage, SaveIsHighlightedForOneFrameThenSaves) {
    const fs::path dir = test_dir();
    Window w;
    w.app.new_doc();
    // Saving first gives the tab a path, so the later click needs no dialog. The typing after it
    // sets the modified flag again, which is what shows below whether the save has happened.
    w.app.save_to(0, dir / "s.kzx", 1);
    type_into(w.app, "ещё");
    ASSERT_TRUE(w.app.docs[0].modified);
    w.app.backstage_page = 0;
    w.frame();
    click_node(w, "Сохранить");
    w.frame();
    EXPECT_EQ(w.app.backstage_page, bs::SAVE_PAGE);
    // Still modified: the click's frame draws the highlight, and the write comes with the frame
    // after it.
    EXPECT_TRUE(w.app.docs[0].modified);
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
    EXPECT_FALSE(w.app.docs[0].modified);
}

TEST(Backstage, ThePageColumnColour) {
    for (const Look look : {Look::Light, Look::Dark, Look::HighContrast}) {
        Window w(900, 600, 1, look);
        w.app.backstage_page = 0;
        w.frame();
        const auto p = pixel(w, 10, 500);
        if (look == Look::Light) {
            // The light look takes its colour from the theme table, the other two share one fixed
            // colour. The int braces widen the channels to the tuple's type.
            const auto want = tavrinel_ui::widgets::THEMES[0][21];
            EXPECT_EQ(p, std::tuple(int{want.r}, int{want.g}, int{want.b}));
        } else {
            EXPECT_EQ(p, std::tuple(0x17, 0x26, 0x92)) << static_cast<int>(look);
        }
    }
}

TEST(Backstage, ThemeButtonsShowTheNewChoiceInTheSameFrame) {
    // Collects a strip of pixels from the left edge of the "Светлая" button to x = 699, over that
    // button's height, so that two windows can be compared point by point.
    const auto row = [](Window& w) {
        const auto r = *w.node("Светлая");
        std::vector<std::tuple<int, int, int>> px;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < 700; ++x) {
                px.push_back(pixel(w, x, y));
            }
        return px;
    };
    // Both windows get the same click, so pointer effects are equal. Only b has the choice set
    // beforehand; if a drew the old choice in the click's frame, the strips would differ.
    Window a(900, 600), b(900, 600);
    for (Window* w : {&a, &b}) {
        w->app.theme_choice = 0;
        w->app.backstage_page = bs::SETTINGS_PAGE;
        w->frame();
    }
    click_node(a, "Тёмная");
    a.frame();
    EXPECT_EQ(a.app.theme_choice, 1);
    b.app.theme_choice = 1;
    const auto dark = *b.node("Тёмная");
    b.h.click(dark.x + dark.w / 2, dark.y + dark.h / 2);
    b.frame();
    EXPECT_EQ(row(a), row(b));
    click_node(a, "Как в системе");
    a.frame();
    // Following the system is an empty choice, not a number of its own; 0 is a real choice here.
    EXPECT_FALSE(a.app.theme_choice);
}

TEST(Backstage, ANarrowWindowStillDrawsEveryPage) {
    Window w(280, 500);
    w.app.new_doc();
    for (std::uint64_t page = 0; page < bs::PAGES.size(); ++page) {
        // A save page set here would be carried out and cleared by the frame, so the check that
        // the page stays selected could not hold for it.
        if (page == bs::SAVE_PAGE || page == bs::SAVE_AS_PAGE || page == bs::OPEN_PAGE) continue;
        w.app.backstage_page = page;
        w.frame();
        EXPECT_EQ(w.app.backstage_page, page);
    }
    EXPECT_TRUE(w.has_node(bs::BACK_NAME));
}

TEST(Backstage, InformationOfAProtectedAndAPlainDocument) {
    Window w;
    w.app.new_doc();
    w.app.backstage_page = bs::INFO_PAGE;
    w.frame();
    EXPECT_TRUE(w.has_node("Документ: Документ 1"));
    EXPECT_TRUE(w.has_node("Страниц: 1"));
    EXPECT_TRUE(w.has_node(bs::NO_PASSWORD));
    // The password is set on the document directly; the next frame must pick it up, with no event
    // to announce it.
    w.app.docs[0].password = "секрет";
    w.frame();
    EXPECT_TRUE(w.has_node(bs::HAS_PASSWORD));
    click_node(w, "Зашифровать паролем…");
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
    EXPECT_TRUE(w.app.password_prompt);
}

TEST(Backstage, BackRowAndEscapeClose) {
    Window w;
    w.app.backstage_page = 5;
    w.frame();
    click_node(w, "Назад к документу");
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
    w.app.backstage_page = 5;
    w.frame();
    w.h.key(tavrinel_platform::key::Escape);
    w.frame();
    EXPECT_FALSE(w.app.backstage_page);
}

TEST(Backstage, ReferenceFrames) {
    const std::pair<Look, const char*> looks[] = {
        {Look::Light, "light"}, {Look::Dark, "dark"}, {Look::HighContrast, "contrast"}};
    for (const auto& [look, look_name] : looks)
        for (std::uint64_t page = 0; page < bs::PAGES.size(); ++page) {
            if (page == bs::SAVE_PAGE || page == bs::SAVE_AS_PAGE) continue;
            // A new window for each page and look, so no state of one picture reaches the next.
            // The number in the reference's name is the page's index, so a change in the order of
            // pages changes which reference belongs to which.
            Window w(840, 560, 1, look);
            w.app.new_doc();
            w.app.backstage_page = page;
            w.frame();
            w.frame();
            check_reference(w.h.canvas, node_text(w.h),
                            "backstage-" + std::to_string(page) + "-" + std::string(look_name));
        }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
