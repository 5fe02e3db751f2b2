// The protected ranges dialog as the window's frame draws it: its rows and
// size, adding and deleting, its keys, the protected sheet's line, and a
// saved file that keeps hashes and no clear password.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/app_support.h"
#include "app/bars/bars_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using bars_test::click_named;
using bars_test::rect_of;
namespace vz = tavrinel_vizaza::app;
namespace protect = vz::protect;
namespace key = tavrinel_platform::key;

constexpr char TITLE[] = "Разрешить изменение диапазонов";
// It is passed to shell commands between single quotes below, so it must not contain one itself.
constexpr char PASSWORD[] = "Бюджет-2027";

std::string notice_text(const App& a) {
    return a.notice ? a.notice->text : "";
}

std::string value_of(const Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    return n ? n->value : "<none>";
}

// `n` ranges R1… over rows of column B, every other one with a password.
App with_ranges(int n) {
    App a = blank_app();
    for (int i = 1; i <= n; ++i)
        EXPECT_TRUE(a.book.add_protected_range(0, "R" + std::to_string(i), "B" + std::to_string(i),
                                               i % 2 == 0 ? PASSWORD : ""));
    return a;
}

void open(Window& w) {
    vz::Requests req;
    // Runs the command as the window would. The frame after it draws the dialog, without which its
    // nodes could not be found by name.
    w.app.run(vz::cmd::AllowEditRanges{}, req);
    ASSERT_TRUE(w.app.ranges_dialog);
    w.frame();
}

// The box's height, from its buttons' row below its title.
float box_height(const Window& w) {
    // The box itself is not looked up: its top is taken as 10 above the title and its bottom as 50
    // below the top of the close button, so a change of those margins has to be made here too.
    // Without either node the result is -1, which matches no expected height.
    const auto t = rect_of(w, TITLE);
    const auto close = rect_of(w, "Закрыть");
    if (!t || !close) return -1;
    return close->y + 50 - (t->y - 10);
}

// Each row adds 30 to the empty dialog's 330: one range gives 360 and six give 330 + 180 = 510.
// Beyond six the box stops growing, so eight ranges give 510 as well.
TEST(RangesDialog, RowsAndSize) {
    struct Case {
        int ranges;
        float height;
        int rows;
    } cases[] = {{0, 330, 0}, {1, 360, 1}, {6, 510, 6}, {8, 510, 6}};
    for (const auto& c : cases) {
        Window w(with_ranges(c.ranges), 1200, 800);
        open(w);
        EXPECT_EQ(box_height(w), c.height) << c.ranges;
        // A range has a delete button only if its row is drawn: with eight ranges, R7 and R8 have
        // none.
        for (int i = 1; i <= c.ranges; ++i)
            EXPECT_EQ(node_named(w, "Удалить R" + std::to_string(i)).has_value(), i <= c.rows) << c.ranges << " " << i;
        EXPECT_EQ(node_named(w, protect::NO_RANGES_TEXT).has_value(), c.ranges == 0) << c.ranges;
    }
}

TEST(RangesDialog, APasswordRangeShowsALock) {
    Window w(with_ranges(2));
    open(w);
    EXPECT_TRUE(node_named(w, "R1"));
    EXPECT_TRUE(node_named(w, "🔒 R2"));
    EXPECT_FALSE(node_named(w, "🔒 R1"));
}

TEST(RangesDialog, FieldsOnOpening) {
    Window w(with_ranges(2));
    w.app.anchor = {1, 1};
    w.app.cursor = {3, 2};
    open(w);
    // The proposed number is one more than the count of ranges, whatever they are called: R1 and
    // R2 lead to 3.
    EXPECT_EQ(value_of(w, "Имя"), "Диапазон3");
    EXPECT_EQ(value_of(w, "Ячейки"), "B2:C4");
    EXPECT_EQ(value_of(w, "Пароль (необязательно)"), "");
}

// The system's tree walks nodes by identity: two nodes of one identity make
// every node after the first of them read as that one.
TEST(RangesDialog, EachNodeHasAnIdentityOfItsOwn) {
    Window w(with_ranges(2));
    open(w);
    std::map<std::uint64_t, std::string> seen;
    for (const auto& n : w.ia.access_nodes()) {
        // emplace leaves an existing entry alone, so on a repeated identity `at` still holds the
        // name of the node that had it first, and the message can show both.
        const auto [at, fresh] = seen.emplace(n.id.value, n.name);
        EXPECT_TRUE(fresh) << "«" << n.name << "» shares its identity with «" << at->second << "»";
    }
    // The loop above would pass on an empty tree, so the dialog's fields and buttons are looked up
    // as well.
    for (const char* name : {"Имя", "Ячейки", "Пароль (необязательно)", "Добавить", "Закрыть"})
        EXPECT_TRUE(node_named(w, name)) << name;
}

TEST(RangesDialog, AddingTheThirdRange) {
    Window w(with_ranges(2));
    // Row 4, column 3 is D5, the cell that the dialog proposes again after the addition.
    w.app.anchor = w.app.cursor = {4, 3};
    open(w);
    // "Диапазон3" is nine characters long, and the dialog opens with the focus on the name, so
    // nine presses empty the field.
    for (int i = 0; i < 9; ++i) w.key(key::Backspace);
    w.frame();
    w.type("Итоги");
    // From the name past the cells to the password.
    w.key(key::Tab);
    w.key(key::Tab);
    w.frame();
    w.type(PASSWORD);
    w.frame();
    // The typed password must not show in the accessibility tree. That the field did receive it is
    // proved further down, by has_password on the new range.
    EXPECT_EQ(value_of(w, "Пароль (необязательно)"), "");
    click_named(w, "Добавить");
    w.frame();
    ASSERT_TRUE(w.app.ranges_dialog);
    EXPECT_EQ(notice_text(w.app), "Диапазон «Итоги» добавлен");
    EXPECT_EQ(value_of(w, "Имя"), "Диапазон4");
    EXPECT_EQ(value_of(w, "Ячейки"), "D5");
    EXPECT_EQ(w.app.ranges_dialog->password.text, "");
    const auto ranges = w.app.book.protected_ranges(0);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[2].name, "Итоги");
    EXPECT_TRUE(ranges[2].has_password);
    EXPECT_TRUE(node_named(w, "🔒 Итоги"));
    EXPECT_TRUE(w.app.dirty);
    // Adding a range marks the book as changed but records no step to undo.
    EXPECT_TRUE(w.app.undo.empty());
}

// Each case starts from a new window with the single range R1, so a count of 2 means that
// something was added. Focus counts the fields from 0: name, cells, password.
TEST(RangesDialog, Keys) {
    struct Case {
        const char* name;
        std::function<void(Window&)> act;
        bool open_after;
        std::size_t ranges;
        std::size_t focus;  // while open
    } cases[] = {
        {"Enter adds",
         [](Window& w) {
             w.key(key::Enter);
             w.frame();
         },
         true, 2, 0},
        {"Tab from the password returns to the name",
         [](Window& w) {
             // Two presses reach the password, the last field; the third, in a frame of its own,
             // has to wrap round to the name.
             w.key(key::Tab);
             w.key(key::Tab);
             w.frame();
             w.key(key::Tab);
             w.frame();
         },
         true, 1, 0},
        {"a click gives a field the focus", [](Window& w) { click_named(w, "Ячейки"); }, true, 1, 1},
        {"Enter and Escape in one frame close without adding",
         [](Window& w) {
             // Escape wins over an Enter that arrives in the same frame: the dialog closes and the
             // count stays 1.
             w.key(key::Enter);
             w.key(key::Escape);
             w.frame();
         },
         false, 1, 0},
        {"Escape closes",
         [](Window& w) {
             w.key(key::Escape);
             w.frame();
         },
         false, 1, 0},
        {"Закрыть", [](Window& w) { click_named(w, "Закрыть"); }, false, 1, 0},
        {"a paste is not taken",
         [](Window& w) {
             // Enter then adds the range under its proposed name, and the check of "Диапазон2" at
             // the end of the loop shows that the pasted text did not get into it.
             w.paste("вставка");
             w.key(key::Enter);
             w.frame();
         },
         true, 2, 0},
        {"a name taken in another case is refused",
         [](Window& w) {
             for (int i = 0; i < 9; ++i) w.key(key::Backspace);
             w.frame();
             // Spaces at the ends and the letters' case don't count when names are compared, so
             // this is R1 again. The field still keeps what was typed, spaces included.
             w.type(" r1 ");
             w.key(key::Enter);
             w.frame();
             w.frame();
             EXPECT_TRUE(node_named(w, "Диапазон с таким именем уже есть"));
             EXPECT_EQ(value_of(w, "Имя"), " r1 ");
         },
         true, 1, 0},
    };
    for (const auto& c : cases) {
        Window w(with_ranges(1));
        open(w);
        c.act(w);
        EXPECT_EQ(w.app.ranges_dialog.has_value(), c.open_after) << c.name;
        EXPECT_EQ(w.app.book.protected_ranges(0).size(), c.ranges) << c.name;
        // A closed dialog has no focus to read, so the number in those cases is not used.
        if (w.app.ranges_dialog) EXPECT_EQ(w.app.ranges_dialog->focus, c.focus) << c.name;
        if (c.ranges == 2) EXPECT_EQ(w.app.book.protected_ranges(0)[1].name, "Диапазон2") << c.name;
    }
}

TEST(RangesDialog, DeletingARow) {
    Window w(with_ranges(3));
    open(w);
    // The middle row goes, so the checks below show both that the right range was deleted and that
    // the others kept their order.
    click_named(w, "Удалить R2");
    w.frame();
    ASSERT_TRUE(w.app.ranges_dialog);
    const auto ranges = w.app.book.protected_ranges(0);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].name, "R1");
    EXPECT_EQ(ranges[1].name, "R3");
    EXPECT_FALSE(node_named(w, "Удалить R2"));
    EXPECT_TRUE(w.app.dirty);
}

TEST(RangesDialog, AProtectedSheetSaysSoAndRefuses) {
    App a = with_ranges(1);
    // The range is already there when the protection goes on, which leaves the dialog one row to
    // try to delete.
    ASSERT_FALSE(a.protect_sheet("", 3));
    Window w(std::move(a));
    open(w);
    EXPECT_TRUE(node_named(w, protect::RANGES_PROTECTED_TEXT));
    // Enter tries to add and the click tries to delete. Both must be refused, so the count stays 1
    // with the dialog still open.
    w.key(key::Enter);
    w.frame();
    click_named(w, "Удалить R1");
    w.frame();
    EXPECT_EQ(w.app.book.protected_ranges(0).size(), 1u);
    ASSERT_TRUE(w.app.ranges_dialog);
    EXPECT_TRUE(w.app.ranges_dialog->error);
    // The protection's line stands in for the refusal's.
    EXPECT_TRUE(node_named(w, protect::RANGES_PROTECTED_TEXT));
}

TEST(RangesDialog, TenThousandRangesShowSix) {
    App a = blank_app();
    // Names count from 0 here and cells from 1, so the six rows drawn are R0 to R5, while the
    // proposed name still counts all 10,000 ranges.
    for (int i = 0; i < 10'000; ++i)
        ASSERT_TRUE(a.book.add_protected_range(0, "R" + std::to_string(i), "A" + std::to_string(i + 1), ""));
    Window w(std::move(a));
    open(w);
    w.frame();
    EXPECT_TRUE(node_named(w, "Удалить R5"));
    EXPECT_FALSE(node_named(w, "Удалить R6"));
    EXPECT_EQ(value_of(w, "Имя"), "Диапазон10001");
}

// The ranges added through the dialog, as the saved file keeps them: a
// hash for the password range, and the password nowhere in the file.
TEST(RangesDialog, TheSavedFileKeepsHashesOnly) {
    TAVRINEL_REQUIRE_REFERENCE(app_test::have_openpyxl(), "openpyxl");
    Window w(blank_app());
    // Row 1, column 2 is C2, which is what the first range covers in the output checked below.
    w.app.anchor = w.app.cursor = {1, 2};
    open(w);
    // Adds the proposed range as it stands, without a password, to be the one saved with no hash.
    w.key(key::Enter);
    w.frame();
    click_named(w, "Ячейки");
    // The field proposes "C2" again, so two presses empty it.
    for (int i = 0; i < 2; ++i) w.key(key::Backspace);
    w.frame();
    w.type("D2:D9");
    w.key(key::Tab);
    w.frame();
    w.type(PASSWORD);
    // Enter adds from the password field too, not just from the name.
    w.key(key::Enter);
    w.frame();
    ASSERT_EQ(w.app.book.protected_ranges(0).size(), 2u) << notice_text(w.app);
    const fs::path file = app_test::scratch(".xlsx");
    ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
    const std::string out = app_test::command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                                     "/ui/tavrinel-vizaza/tests/app/read_rules.py '" + file.string() +
                                                     "' '" + PASSWORD + "' 2>&1");
    // Every part of the package, unpacked, searched for the password.
    const std::string clear = app_test::command_output(
        "/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "print(sum(sys.argv[2].encode() in z.read(n) for n in z.namelist()), len(z.namelist()))' '" +
        file.string() + "' '" + PASSWORD + "'");
    // Both commands have read the file by now, and removing it before the checks means that a
    // failed one leaves nothing behind.
    fs::remove(file);
    EXPECT_NE(out.find("range Диапазон1 C2 no-hash\n"), std::string::npos) << out;
    EXPECT_NE(out.find("range Диапазон2 D2:D9 salt16 spins100000 match\n"), std::string::npos) << out;
    // The first number counts the parts that contain the password's UTF-8 bytes, the second counts
    // all parts. Parts are read unpacked, since compressed data would hide the text from a plain
    // search. If python fails it prints no count, and the check fails with it.
    EXPECT_TRUE(clear.starts_with("0 ")) << clear;
}

}  // namespace TAVRINEL_FILE_LOCAL
