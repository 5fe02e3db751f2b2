// The ribbon's pop-ups: where the symbol panel lands, the size text's
// reading, the lists' selection, and every symbol, colour, family and size
// reaching the saved DOCX.
#include "tavrinel-write/app/ribbon/popups.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "../files.h"
#include "ribbon.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace popups = tavrinel_write::app::popups;
using tavrinel_ui::geom::Rect;
using tavrinel_write::app::Popup;

// The panel measures 300 by 156 and hangs 4 px below its anchor, left edges aligned: 50 + 20 + 4
// gives 74. Where it would cross the right or bottom edge it is pulled back to leave 4 px there.
TEST(RibbonPopups, SymbolPanelStaysInTheWindow) {
    struct Case {
        Rect anchor;
        float w, h;
        float x, y;
    };
    // In a 1280 by 800 window the furthest corner is 1280 - 300 - 4 = 976 by 800 - 156 - 4 = 640.
    // When the window leaves no room for both margins, the left and top one wins: 304 - 300 - 4 is
    // 0, yet x stays 4.
    const Case cases[] = {
        {{100, 50, 40, 20}, 1280, 800, 100, 74},
        {{1200, 50, 40, 20}, 1280, 800, 976, 74},   // pulled back 4 px from the right
        {{100, 780, 40, 20}, 1280, 800, 100, 640},  // and from the bottom
        {{-50, -90, 0, 0}, 1280, 800, 4, -86},
        {{500, 500, 10, 10}, 200, 100, 4, 4},  // smaller than the panel
        {{1280, 800, 0, 0}, 304, 160, 4, 4},
    };
    for (const auto& c : cases) {
        const Rect p = popups::symbols_panel(c.anchor, c.w, c.h);
        EXPECT_EQ(p, (Rect{c.x, c.y, 300, 156})) << c.anchor.x << " " << c.anchor.y << " " << c.w;
    }
}

// The result counts half points, so "11" gives 22, and comma and point both mark decimals. Numbers
// out of range are clamped to 0 or the largest uint32_t, while text that is not wholly a number
// gives nullopt, "nan" included.
TEST(RibbonPopups, SizeText) {
    const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
        {"11", 22},
        {"10,5", 21},
        {"10.5", 21},
        {"10,25", 21},  // 20.5 rounds away from zero
        {"0", 0},
        {"-3", 0},
        {"72", 144},
        {"3000000000", std::numeric_limits<std::uint32_t>::max()},
        {"1e400", std::numeric_limits<std::uint32_t>::max()},
        {"-1e400", 0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"11pt", std::nullopt},
        {"nan", std::nullopt},
        {",", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(popups::half_points(text), want) << text;
}

// The top is again 4 px under the box, 20 + 24 + 4 = 48. The width is at least 180 and follows a
// wider box. The height does not stay in proportion to the entries: eight take 252, but fourteen
// take 320 rather than 441.
TEST(RibbonPopups, ListPanels) {
    EXPECT_EQ(popups::list_panel({10, 20, 128, 24}, 8), (Rect{10, 48, 180, 252}));
    EXPECT_EQ(popups::list_panel({10, 20, 240, 24}, 14), (Rect{10, 48, 240, 320}));
}

// The fill under a list entry's right end, clear of its text.
tavrinel_ui::widgets::Color entry_fill(const Window& w, std::string_view name) {
    // A missing entry or a point outside the canvas gives a value-initialised colour. A caller
    // that expects inequality therefore does not learn from it whether the entry is on screen.
    const auto r = w.node(name);
    if (!r) return {};
    const auto px =
        w.h.canvas.pixel(static_cast<std::uint32_t>(r->x + r->w - 8), static_cast<std::uint32_t>(r->y + 15));
    if (!px) return {};
    return {(*px)[0], (*px)[1], (*px)[2], (*px)[3]};
}

// The highlighted entry follows the text in the size box, which starts as "11". Pop-up kind 3 is
// the size list and kind 2 the family list.
TEST(RibbonPopups, SizeListShowsTheBoxText) {
    Window w(1280, 700);
    w.frame();
    ASSERT_TRUE(click_named(w, "Размер шрифта"));
    ASSERT_TRUE(w.app.popup);
    EXPECT_EQ(w.app.popup->kind, 3);
    const auto theme = tavrinel_ui::widgets::THEMES[0];
    EXPECT_EQ(entry_fill(w, "11"), theme[tavrinel_ui::widgets::slot::selection]);
    EXPECT_NE(entry_fill(w, "12"), theme[tavrinel_ui::widgets::slot::selection]);
    // The list shows its first ten entries in full.
    EXPECT_TRUE(w.has_node("24"));
    // "10,5" is a valid size but not an entry of the list, so no entry may be highlighted.
    w.app.font_size_text = "10,5";
    w.frame();
    for (const auto& s : popups::SIZES) EXPECT_NE(entry_fill(w, s), theme[tavrinel_ui::widgets::slot::selection]) << s;
    // The font box replaces it, and closes its own list.
    ASSERT_TRUE(click_named(w, "Шрифт"));
    ASSERT_TRUE(w.app.popup);
    EXPECT_EQ(w.app.popup->kind, 2);
    ASSERT_TRUE(click_named(w, "Шрифт"));
    EXPECT_FALSE(w.app.popup);
    ASSERT_TRUE(click_named(w, "Шрифт"));
    // With the family list still open, one click on the size box must be enough to swap the lists.
    ASSERT_TRUE(click_named(w, "Размер шрифта"));
    ASSERT_TRUE(w.app.popup);
    EXPECT_EQ(w.app.popup->kind, 3);
    // Without a document a pick changes the box alone.
    ASSERT_TRUE(click_named(w, "14"));
    EXPECT_FALSE(w.app.popup);
    EXPECT_EQ(w.app.font_size_text, "14");
}

// A pick changes the selected word and the remembered colour, but the two entries that take colour
// off must leave the remembered one alone. The word stays selected between picks, so each one acts
// on the same run.
TEST(RibbonPopups, RememberedHighlight) {
    Window w(1280, 700);
    w.app.new_doc();
    w.frame();
    word(w.app, "пометка");
    w.frame();
    ASSERT_TRUE(click_named(w, "Цвет выделения текста"));
    ASSERT_TRUE(click_named(w, "Зелёный"));
    EXPECT_FALSE(w.app.popup);
    EXPECT_EQ(w.app.highlight_colour, 0x008000u);
    ASSERT_TRUE(click_named(w, "Цвет выделения текста"));
    ASSERT_TRUE(click_named(w, "Нет цвета"));
    EXPECT_EQ(w.app.highlight_colour, 0x008000u);
    // Field 8 of a run's facts is the highlight name and field 9 the shading fill. A highlight may
    // be stored as either, so both have to be empty or hold their "no colour" word.
    const auto facts = docx_facts(w.app, 0, "ribbon-no-highlight");
    const auto run = run_of(facts, "пометка");
    ASSERT_FALSE(run.empty());
    EXPECT_TRUE(run[8] == "" || run[8] == "none") << run[8];
    EXPECT_TRUE(run[9] == "" || run[9] == "auto") << run[9];
    // "Авто" takes the run's own colour off; the remembered one stays.
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    ASSERT_TRUE(click_named(w, "Синий"));
    // Field 7 is the text colour. A run that was not found comes back empty, and at() then throws,
    // which fails the test instead of reading past the end.
    EXPECT_EQ(run_of(docx_facts(w.app, 0, "ribbon-blue"), "пометка").at(7), "0070C0");
    ASSERT_TRUE(click_named(w, "Цвет шрифта"));
    ASSERT_TRUE(click_named(w, "Авто"));
    EXPECT_EQ(w.app.text_colour, 0x0070C0u);
    EXPECT_EQ(run_of(docx_facts(w.app, 0, "ribbon-auto"), "пометка").at(7), "");
}

// Zero padding matters because the file's colours have six digits: 0x0070C0 must become "0070C0".
// The buffer holds seven characters and the terminator, so rgb has to stay within 24 bits.
std::string hex(std::uint32_t rgb) {
    char b[8];
    std::snprintf(b, sizeof b, "%06X", rgb);
    return b;
}

// Highlight names a DOCX may use for the palette's colours.
const std::map<std::string, std::string> HIGHLIGHT_NAMES{
    {"yellow", "FFFF00"},    {"green", "00FF00"},       {"cyan", "00FFFF"},     {"magenta", "FF00FF"},
    {"blue", "0000FF"},      {"red", "FF0000"},         {"darkBlue", "000080"}, {"darkCyan", "008080"},
    {"darkGreen", "008000"}, {"darkMagenta", "800080"}, {"darkRed", "800000"},  {"darkYellow", "808000"},
    {"darkGray", "808080"},  {"lightGray", "C0C0C0"},   {"black", "000000"},    {"white", "FFFFFF"},
};

// Each colour gets a word of its own, such as "цвет3" or "фон3", so one saved file at the end can
// be checked run by run. run_of compares whole texts, so "цвет1" is not mistaken for "цвет10".
TEST(RibbonPopups, EveryColourReachesTheFile) {
    Window w(1000, 600);
    w.app.new_doc();
    w.frame();
    for (const bool highlight : {false, true}) {
        const auto& palette = highlight ? popups::HIGHLIGHTS : popups::TEXT_COLOURS;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            word(w.app, (highlight ? "фон" : "цвет") + std::to_string(i));
            // Setting the pop-up directly skips the ribbon button. The second member picks the
            // palette: true lists the highlights, false the text colours.
            w.app.popup = Popup{1, highlight, {100, 100, 20, 24}};
            w.frame();
            ASSERT_TRUE(click_named(w, palette[i].name)) << palette[i].name;
            EXPECT_FALSE(w.app.edit.last_error);
        }
    }
    const auto facts = docx_facts(w.app, 0, "ribbon-colours");
    for (std::size_t i = 0; i < popups::TEXT_COLOURS.size(); ++i) {
        const auto run = run_of(facts, "цвет" + std::to_string(i));
        ASSERT_FALSE(run.empty()) << i;
        EXPECT_EQ(run[7], hex(popups::TEXT_COLOURS[i].rgb)) << i;
    }
    for (std::size_t i = 0; i < popups::HIGHLIGHTS.size(); ++i) {
        const auto run = run_of(facts, "фон" + std::to_string(i));
        ASSERT_FALSE(run.empty()) << i;
        // A highlight stored by name is translated to its RGB digits, so "green" becomes 00FF00.
        // With any other name, or none, the shading fill in field 9 is compared instead.
        const auto named = HIGHLIGHT_NAMES.find(run[8]);
        const std::string got = named != HIGHLIGHT_NAMES.end() ? named->second : run[9];
        EXPECT_EQ(got, hex(popups::HIGHLIGHTS[i].rgb)) << i << " " << run[8] << " " << run[9];
    }
}

// The font box shows the face the run at the caret names: its own w:rFonts,
// not the document's theme default (python-docx's template: Cambria).
TEST(RibbonFontBox, ShowsTheRunsOwnFace) {
    Window w(1000, 600);
    // The test opens a copy in its own directory, so the shared sample document is not the one
    // being edited.
    const fs::path dir = test_dir();
    fs::copy_file(fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-render/tests/data/office/three-fonts.docx",
                  dir / "three-fonts.docx");
    ASSERT_TRUE(w.app.open_path(dir / "three-fonts.docx").has_value());
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.font_family_text, "Times New Roman");
    // Ctrl+End puts the caret at the end of the document, in a run that names another face, and
    // the box has to follow it without a click.
    w.h.key(tavrinel_platform::key::End, {.ctrl = true});
    w.frame();
    w.frame();
    EXPECT_EQ(w.app.font_family_text, "Arial");
}

// Families and sizes are applied to separate words and read from one saved file: field 10 holds
// the family, field 6 the size in half points.
TEST(RibbonPopups, EveryFamilyAndSizeReachesTheFile) {
    Window w(1000, 600);
    w.app.new_doc();
    w.frame();
    for (std::size_t i = 0; i < popups::FAMILIES.size(); ++i) {
        word(w.app, "шрифт" + std::to_string(i));
        w.app.popup = Popup{2, false, {100, 80, 128, 24}};
        w.frame();
        ASSERT_TRUE(click_named(w, popups::FAMILIES[i]));
        EXPECT_EQ(w.app.font_family_text, popups::FAMILIES[i]);
    }
    for (std::size_t i = 0; i < popups::SIZES.size(); ++i) {
        word(w.app, "кегль" + std::to_string(i));
        w.app.popup = Popup{3, false, {100, 80, 52, 24}};
        w.frame();
        // The list shows ten entries; the larger sizes are a step up from the one before.
        if (w.has_node(popups::SIZES[i])) {
            // A size visible in the list is picked there. Any other is reached through the enlarge
            // button below.
            ASSERT_TRUE(click_named(w, popups::SIZES[i]));
            continue;
        }
        // The first ten sizes must be visible, so the detour is allowed from index 10 on. This
        // also keeps SIZES[i - 1] within the array.
        ASSERT_GE(i, 10u);
        w.app.popup.reset();
        const auto before = popups::half_points(popups::SIZES[i - 1]);
        // The selected word gets the previous size with its family left unset, so one step of the
        // enlarge button must land exactly on SIZES[i].
        w.app.apply([&](tavrinel_write::kernel::KernelDoc& d) { return d.set_font(std::nullopt, *before); }, w.app.now);
        w.frame();
        ASSERT_TRUE(click_named(w, "Увеличить размер шрифта"));
    }
    const auto facts = docx_facts(w.app, 0, "ribbon-fonts");
    for (std::size_t i = 0; i < popups::FAMILIES.size(); ++i)
        EXPECT_EQ(run_of(facts, "шрифт" + std::to_string(i)).at(10), popups::FAMILIES[i]) << i;
    for (std::size_t i = 0; i < popups::SIZES.size(); ++i) {
        const auto run = run_of(facts, "кегль" + std::to_string(i));
        ASSERT_FALSE(run.empty());
        // The list is in points and the file in half points, so "24" must be stored as 48.
        // std::stoi stops at a comma, so this holds for whole sizes.
        EXPECT_EQ(run[6], std::to_string(2 * std::stoi(std::string(popups::SIZES[i])))) << i;
    }
}

// A pick closes the panel, so it is opened afresh for each symbol. The symbols land side by side
// in list order, and the open document and the saved file must both hold that same string.
TEST(RibbonPopups, EverySymbolIsInserted) {
    Window w(800, 500);
    w.app.new_doc();
    w.frame();
    std::string want;
    for (const auto& s : popups::SYMBOLS) {
        w.app.show_symbols();
        w.frame();
        // The accessible name joins the symbol and its spoken name with a dash, so both parts must
        // match the table.
        ASSERT_TRUE(click_named(w, std::string(s.text) + " — " + std::string(s.spoken))) << s.text;
        EXPECT_FALSE(w.app.popup);
        want += s.text;
    }
    EXPECT_EQ(joined(w.app, 0), want);
    EXPECT_EQ(docx_text(w.app, 0, "ribbon-symbols"), want);
}

// Without a document the pick has nothing to format, yet a colour is still remembered, and no
// document may be created by it.
TEST(RibbonPopups, WithoutADocumentPicksOnlyClose) {
    Window w(800, 500);
    w.frame();
    w.app.show_symbols();
    w.frame();
    ASSERT_TRUE(click_named(w, "№ — знак номера"));
    EXPECT_FALSE(w.app.popup);
    w.app.popup = Popup{1, false, {10, 10, 20, 20}};
    w.frame();
    ASSERT_TRUE(click_named(w, "Коричневый"));
    EXPECT_EQ(w.app.text_colour, 0x833C0Bu);
    EXPECT_FALSE(w.app.popup);
    EXPECT_TRUE(w.app.docs.empty());
}

// The family name comes from the document, so the box must cope with any bytes: a name of 1 MiB,
// and one with invalid UTF-8, where FF and FE cannot occur and C3 lacks its second byte.
TEST(RibbonPopups, ElidedHostileNames) {
    Window w(1280, 500);
    w.app.new_doc();
    w.frame();
    const std::string huge(1 << 20, 'W');
    const std::string broken = "Шрифт\xff\xfe\xc3";
    for (const auto& name : {huge, broken}) {
        w.app.apply([&](tavrinel_write::kernel::KernelDoc& d) { return d.set_font(name, 0); }, w.app.now);
        w.frame();
        w.frame();
        const auto box = w.node("Шрифт");
        ASSERT_TRUE(box);
        // The box keeps its 128 px whatever the length of the name.
        EXPECT_EQ(box->w, 128);
        // The family list is also drawn once while the current name matches none of its entries.
        w.app.popup = Popup{2, false, *box};
        w.frame();
        w.app.popup.reset();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// A pop-up over the styles pane closed by a click on one of its items was
// still drawn in the click's frame: that frame asks for the next one, which
// draws the pane again where the pop-up lay.
TEST(RibbonPopups, TheFrameAPopupClosesInAsksForTheNext) {
    struct Case {
        const char* name;
        std::function<void(Window&)> open;
        std::string item;
    };
    const std::string symbol = std::string(popups::SYMBOLS[0].text) + " — " + std::string(popups::SYMBOLS[0].spoken);
    const std::vector<Case> cases = {
        {"symbols",
         [](Window& w) {
             // In a window 1400 wide the panel's left edge goes to 1400 - 300 - 4 = 1096, which
             // puts it over the right side of the window.
             w.app.popup = Popup{0, false, {1100, 140, 40, 20}};
         },
         symbol},
        {"context menu", [](Window& w) { w.app.open_doc_menu(1000, 400); }, "Выделить всё"},
    };
    for (const Case& c : cases) {
        Window w(1400, 900);
        w.app.new_doc();
        w.frame();
        c.open(w);
        w.frame();
        std::optional<Rect> r;
        // The loop keeps the last node of that name, the topmost one, which belongs to the pop-up.
        for (const auto& n : w.h.nodes())
            if (n.name == c.item) r = n.rect;
        ASSERT_TRUE(r) << c.name;
        w.h.wait(500);
        // click_named would run two frames and hide the result of the first, so the click is made
        // by hand and the closing frame's own answer is kept.
        w.h.click(r->x + r->w / 2, r->y + r->h / 2);
        const auto closing = w.frame();
        // The context menu is opened through another call than the symbol panel, so popup_shown()
        // is asked here rather than the popup member.
        EXPECT_FALSE(w.app.popup_shown()) << c.name;
        EXPECT_TRUE(closing.repaint) << c.name;
        // With nothing else going on, the frame after asks for none.
        EXPECT_FALSE(w.frame().repaint) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
