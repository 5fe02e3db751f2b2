// The link dialog as the window's frame draws it: storing, removing, the
// kinds of address it warns about, and what a saved file keeps.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
namespace vz = tavrinel_vizaza::app;
namespace key = tavrinel_platform::key;

// Reads the field from the drawn frame rather than from the dialog's state, so it shows what the
// last frame() displayed. A missing field gives a text that matches no expected address, and the
// comparison fails legibly.
std::string field_value(const Window& w) {
    const auto n = node_named(w, "Адрес ссылки");
    return n ? n->value : "<no field>";
}

// B2 links to a web page, A1 has no link.
App with_link() {
    // Storing a link records an undo step, so the stack is cleared: tests begin with the link in
    // place and nothing to undo.
    App a = blank_app();
    EXPECT_FALSE(a.set_link(1, 1, "https://example.org/"));
    a.undo.clear();
    return a;
}

// The command names no cell, so the cursor has to be placed first. The last frame draws the
// dialog, and lookups by name depend on it. A failed ASSERT here leaves only this helper, not the
// test that called it.
void open_at(Window& w, std::uint32_t row, std::uint32_t col) {
    w.app.anchor = w.app.cursor = {row, col};
    vz::Requests req;
    w.app.run(vz::cmd::Link{}, req);
    ASSERT_TRUE(w.app.link_dialog);
    w.frame();
}

// Folds the two halves of a stored link into one text. A target comes back as it is and a place
// gets "#" in front, so a place stored as "Лист1!C9" reads "#Лист1!C9" and cannot pass for an
// address.
std::string link_of(const App& a, std::uint32_t row, std::uint32_t col) {
    const auto l = a.book.hyperlink(0, row, col);
    if (!l) return "-";
    return l->target.empty() ? "#" + l->location : l->target;
}

TEST(LinkDialog, TitleAndField) {
    Window w(with_link());
    open_at(w, 1, 1);
    EXPECT_TRUE(node_named(w, "Ссылка — B2"));
    EXPECT_EQ(field_value(w), "https://example.org/");
    EXPECT_FALSE(node_named(w, std::string(vz::validation::LINK_NEVER_OPENS_TEXT)));
}

// The notice is checked along with the link, because removing where no link exists leaves the cell
// as it was and shows only in the notice.
TEST(LinkDialog, Outcomes) {
    struct Case {
        const char* name;
        std::uint32_t row, col;
        std::function<void(Window&)> act;
        bool open_after;
        std::string link;    // the cell's link afterwards, "-" for none
        std::string notice;  // empty: no notice
    } cases[] = {
        {"a web address", 0, 0,
         [](Window& w) {
             // The spaces at both ends are trimmed before storing; neither the link nor the notice
             // has them.
             w.type("  https://tavrinel.example/a?b=1 ");
             w.key(key::Enter);
             w.frame();
         },
         false, "https://tavrinel.example/a?b=1", "Ссылка: https://tavrinel.example/a?b=1"},
        {"a place by ОК", 0, 0,
         [](Window& w) {
             // No "#" is typed: the text alone makes it a place. link_of adds the "#" seen in the
             // expected link, while the notice shows the place without it.
             w.type("Лист1!C9");
             w.frame();
             click_named(w, "ОК");
         },
         false, "#Лист1!C9", "Ссылка: Лист1!C9"},
        {"removing where there is no link", 0, 0, [](Window& w) { click_named(w, "Удалить ссылку"); }, false, "-",
         "Ссылка удалена"},
        {"removing a link", 1, 1, [](Window& w) { click_named(w, "Удалить ссылку"); }, false, "-", "Ссылка удалена"},
        {"spaces remove the link", 1, 1,
         [](Window& w) {
             for (int i = 0; i < 20; ++i) w.key(key::Backspace);
             w.frame();
             w.type("   ");
             w.key(key::Enter);
             w.frame();
         },
         false, "-", "Ссылка удалена"},
        {"only a pasted first line", 0, 0,
         [](Window& w) {
             w.paste("mailto:a@b.example\r\nnext");
             w.key(key::Enter);
             w.frame();
         },
         false, "mailto:a@b.example", "Ссылка: mailto:a@b.example"},
        {"Home and End are no keys here", 0, 0,
         [](Window& w) {
             // Home is ignored, so "c" goes to the end and gives "abc". Two steps left put the
             // caret after "a", and "-" makes "a-bc". If Home moved the caret, the result would be
             // "-cab".
             w.type("ab");
             w.key(key::Home);
             w.frame();
             w.type("c");
             w.key(key::Left);
             w.key(key::Left);
             w.frame();
             w.type("-");
             w.key(key::Enter);
             w.frame();
         },
         false, "a-bc", "Ссылка: a-bc"},
        {"Escape keeps the link", 1, 1,
         [](Window& w) {
             w.type("x");
             w.key(key::Escape);
             w.frame();
         },
         false, "https://example.org/", ""},
        {"Escape wins over removing in the same frame", 1, 1,
         [](Window& w) {
             // No frame runs between the key and the click, so both are pending together and
             // Escape has to win.
             w.key(key::Escape);
             click_named(w, "Удалить ссылку");
         },
         false, "https://example.org/", ""},
        {"a click outside keeps it", 1, 1,
         [](Window& w) {
             w.click(4, 4);
             w.frame();
         },
         true, "https://example.org/", ""},
    };
    for (const auto& c : cases) {
        // A fresh window for each case, so no link, notice or open dialog carries over.
        Window w(with_link());
        open_at(w, c.row, c.col);
        c.act(w);
        EXPECT_EQ(w.app.link_dialog.has_value(), c.open_after) << c.name;
        EXPECT_EQ(link_of(w.app, c.row, c.col), c.link) << c.name;
        if (c.notice.empty()) {
            // No notice and a notice with empty text both pass. The message reads the notice only
            // on failure, and the check can fail only when there is one.
            EXPECT_TRUE(!w.app.notice || w.app.notice->text.empty()) << c.name << ": " << w.app.notice->text;
        } else {
            ASSERT_TRUE(w.app.notice) << c.name;
            EXPECT_EQ(w.app.notice->text, c.notice) << c.name;
            EXPECT_FALSE(w.app.notice->error) << c.name;
        }
    }
}

// Such addresses are stored as typed; following them later is refused.
TEST(LinkDialog, WarnsOfAddressesThatWillNotOpen) {
    // Empty text and spaces mean removal, so they bring no warning. The scheme is matched without
    // regard to case, and "docs/plan.xlsx" is warned about because it has neither a web or mail
    // scheme nor the form of a place.
    struct Case {
        const char* text;
        bool warned;
    } cases[] = {
        {"https://example.org/", false},
        {"HTTP://example.org/", false},
        {"mailto:a@b.example", false},
        {"#Лист1!A1", false},
        {"Лист2!B3", false},
        {"", false},
        {"   ", false},
        {"javascript:alert(1)", true},
        {"file:///etc/passwd", true},
        {"docs/plan.xlsx", true},
        {"ftp://example.org/", true},
    };
    for (const auto& c : cases) {
        Window w(blank_app());
        open_at(w, 0, 0);
        w.type(c.text);
        w.frame();
        // Looked for before Enter: the warning appears while typing and does not stop the address
        // from being stored.
        EXPECT_EQ(node_named(w, std::string(vz::validation::LINK_NEVER_OPENS_TEXT)).has_value(), c.warned) << c.text;
        if (!c.warned) continue;
        w.key(key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.link_dialog) << c.text;
        // link_of puts "#" before a place, so equality with the typed text also proves it was
        // stored as an address.
        EXPECT_EQ(link_of(w.app, 0, 0), c.text) << c.text;
        std::optional<std::string> opened;
        // follow_link hands back the address to open through its second argument; left empty,
        // there is nothing to open.
        w.app.follow_link(*w.app.book.hyperlink(0, 0, 0), opened);
        EXPECT_FALSE(opened) << c.text;
    }
}

TEST(LinkDialog, WaitsUnderAnOpenValidationDialog) {
    Window w(with_link());
    open_at(w, 1, 1);
    w.type("x");
    w.frame();
    w.app.open_validation_dialog();
    w.frame();
    w.type("typed");
    w.paste("pasted");
    w.frame();
    EXPECT_FALSE(node_named(w, "Адрес ссылки"));
    ASSERT_TRUE(w.app.link_dialog);
    // Neither "typed" nor "pasted" reached the covered field, though the dialog's state lives on
    // while it is not drawn.
    EXPECT_EQ(w.app.link_dialog->field.text, "https://example.org/x");
    w.app.validation_dialog.reset();
    w.frame();
    EXPECT_EQ(field_value(w), "https://example.org/x");
}

TEST(LinkDialog, AHugeAddressWithLineBreaks) {
    Window w(blank_app());
    open_at(w, 0, 0);
    std::string big;
    // Each line is 20 + 40 characters and a break. The paste must keep just the first 60
    // characters of the 1024 lines.
    for (int i = 0; i < 1024; ++i) big += "https://example.org/" + std::string(40, 'q') + "\n";
    w.paste(big);
    w.frame();
    EXPECT_EQ(w.app.link_dialog->field.text, "https://example.org/" + std::string(40, 'q'));
    // Set directly on the field, past the paste that cuts at a line break, to get 65,536 bytes in.
    w.app.link_dialog->field.set_text(std::string(64 << 10, 'w'));
    w.frame();
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.notice);
    // Two outcomes are accepted: the dialog stays open with an error, or it closes with all 65,536
    // bytes stored. A shortened address fails.
    if (w.app.link_dialog)
        EXPECT_TRUE(w.app.notice->error);
    else
        EXPECT_EQ(link_of(w.app, 0, 0).size(), 64u << 10);
}

TEST(LinkDialog, TheSavedFileKeepsEachKind) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "openpyxl");
    Window w(blank_app());
    const std::pair<std::uint32_t, const char*> typed[] = {
        {0, "https://example.org/путь"}, {1, "mailto:anna@example.org"}, {2, "'Лист1'!D4"}};
    for (const auto& [row, text] : typed) {
        open_at(w, row, 0);
        w.type(text);
        w.key(key::Enter);
        w.frame();
        ASSERT_FALSE(w.app.link_dialog) << text;
    }
    const fs::path file = app_test::scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    const std::string out =
        app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                 "/ui/tavrinel-vizaza/tests/app/read_rules.py '" + file.string() + "' '' 2>&1");
    // Removed before the checks, so a mismatch leaves no file behind.
    fs::remove(file);
    // The target is printed first and the place second, with None for the half that is absent; A3,
    // a place, has them the other way round.
    EXPECT_NE(out.find("link A1 https://example.org/путь None\n"), std::string::npos) << out;
    EXPECT_NE(out.find("link A2 mailto:anna@example.org None\n"), std::string::npos) << out;
    EXPECT_NE(out.find("link A3 None 'Лист1'!D4\n"), std::string::npos) << out;
}

}  // namespace TAVRINEL_FILE_LOCAL
