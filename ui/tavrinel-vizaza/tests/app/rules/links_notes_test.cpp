// Links and notes from the window's side: what a typed link stores and
// how it looks, following a place or an address, the author of a new note,
// storing a note's text and stepping from note to note.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace v = tavrinel_vizaza::app::validation;
namespace notes = tavrinel_vizaza::app::notes;

// Counts the real snapshots still allowed. It lives outside the function below, which receives
// nothing but the book, and must be set before that function is installed.
int snapshots_left = 0;
// Starting from 1, the first call finds 1, lowers it to 0 and takes a real snapshot; the second
// finds 0 and returns null, as if the copy had failed.
TavrinelBookSnapshot* first_snapshot_only(const TavrinelBook* b) noexcept {
    if (snapshots_left-- > 0) return tavrinel_book_snapshot(b);
    return nullptr;
}

// Goes back to the first sheet at the end, so a place on "Лист2" names a sheet other than the
// active one.
App two_sheets() {
    App a = blank_app();
    EXPECT_TRUE(a.add_sheet());
    EXPECT_TRUE(a.book.rename_sheet(1, "Лист2"));
    a.switch_sheet(0);
    return a;
}

// The range is a single cell, so its style is the first element; at() throws if the list comes
// back empty. The sheet is the active one, not always the first.
book::CellStyle style_at(const App& a, std::uint32_t row, std::uint32_t col) {
    return a.book.range_styles(a.active_sheet, row, col, row, col).at(0);
}

TEST(Links, TheTextDecidesPlaceOrAddress) {
    struct Row {
        const char* typed;
        const char* target;
        const char* location;
    } rows[] = {
        {"Лист2!A1", "", "Лист2!A1"},         {"  #A5 ", "", "A5"},
        {"##Лист2!B3", "", "Лист2!B3"},       {"https://example.org/a!b", "https://example.org/a!b", ""},
        {"mailto:a@b.c", "mailto:a@b.c", ""}, {"C:\\files\\book.xlsx", "C:\\files\\book.xlsx", ""},
    };
    for (const Row& r : rows) {
        App a = two_sheets();
        // Building the sheets may already have left undo steps, so the count is compared with this
        // start and not with zero. The link and its look together must add exactly one.
        const std::size_t steps = a.undo.size();
        ASSERT_FALSE(a.set_link(0, 0, r.typed)) << r.typed;
        const auto link = a.book.hyperlink(0, 0, 0);
        ASSERT_TRUE(link) << r.typed;
        EXPECT_EQ(link->target, r.target) << r.typed;
        EXPECT_EQ(link->location, r.location) << r.typed;
        EXPECT_EQ(a.undo.size(), steps + 1);
    }
    EXPECT_EQ(v::link_kind(""), v::LinkKind::Removal);
}

// Blue and underline are given only to a cell without a colour of its own, and removal takes back
// only what the link gave. The red cell therefore gets no underline and is still red after both
// calls.
TEST(Links, TheLookComesAndGoesButAUsersColourStays) {
    App a = blank_app();
    ASSERT_FALSE(a.set_link(0, 0, "https://example.org/"));
    EXPECT_EQ(style_at(a, 0, 0).color, v::LINK_BLUE);
    EXPECT_TRUE(style_at(a, 0, 0).underline);
    ASSERT_FALSE(a.set_link(0, 0, ""));
    // A link with an empty target counts as removed too, just like no link at all.
    EXPECT_FALSE(a.book.hyperlink(0, 0, 0) && !a.book.hyperlink(0, 0, 0)->target.empty());
    EXPECT_FALSE(style_at(a, 0, 0).color);
    EXPECT_FALSE(style_at(a, 0, 0).underline);

    book::CellStyle red;
    red.color = 0xFF0000;
    ASSERT_TRUE(a.book.set_style(0, 1, 0, 1, 0, red));
    ASSERT_FALSE(a.set_link(1, 0, "https://example.org/"));
    EXPECT_EQ(style_at(a, 1, 0).color, 0xFF0000u);
    EXPECT_FALSE(style_at(a, 1, 0).underline);
    ASSERT_FALSE(a.set_link(1, 0, ""));
    EXPECT_EQ(style_at(a, 1, 0).color, 0xFF0000u);
    // Undo takes back the removal, look and all.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.hyperlink(0, 1, 0)->target, "https://example.org/");
}

// The failure comes halfway, after one snapshot has succeeded. The cell must end up with neither
// link nor blue, and no undo step may stay for an edit that did not happen.
TEST(Links, AFailedSecondSnapshotLeavesNoLink) {
    KernelGuard guard;
    App a = blank_app();
    snapshots_left = 1;
    book::kernel().snapshot = first_snapshot_only;
    // set_link returns the error text on failure and nothing on success, which is why other tests
    // expect false from it.
    EXPECT_EQ(a.set_link(0, 0, "https://example.org/"), std::string(app::NO_COPY_TEXT));
    // Puts the default kernel functions back before the book is read again.
    book::kernel() = book::Kernel{};
    const auto link = a.book.hyperlink(0, 0, 0);
    EXPECT_TRUE(!link || link->target.empty());
    EXPECT_FALSE(style_at(a, 0, 0).color);
    EXPECT_TRUE(a.undo.empty());
}

TEST(Links, TheDialogShowsTheAddressOrThePlace) {
    App a = two_sheets();
    // Stored straight in the book as a pure place, with an empty target, so the dialog has to fall
    // back to the location.
    ASSERT_TRUE(a.book.set_hyperlink(0, 2, 1, "", "Лист2!C4"));
    a.anchor = a.cursor = {2, 1};
    a.open_link_dialog();
    ASSERT_TRUE(a.link_dialog);
    EXPECT_EQ(a.link_dialog->field.text, "Лист2!C4");
    EXPECT_EQ(a.link_dialog->row, 2u);
    a.link_dialog->field.text = "https://example.org/";
    // A false result means success here. The same dialog is edited and confirmed again below, so
    // confirm_link must leave it in place.
    EXPECT_FALSE(a.confirm_link(*a.link_dialog));
    EXPECT_EQ(a.notice->text, "Ссылка: https://example.org/");
    a.link_dialog->field.text = " ";
    EXPECT_FALSE(a.confirm_link(*a.link_dialog));
    EXPECT_EQ(a.notice->text, v::LINK_REMOVED_TEXT);
}

// Cells count from zero, so $B$7 lands on {6, 1}. A place without a sheet name is taken on the
// active sheet, and a range such as A1:B5 is refused. A refused link leaves the cursor at {0, 0},
// where the new book had it.
TEST(Links, FollowingGoesWhereThePlaceSays) {
    struct Row {
        const char* target;
        const char* location;
        std::uint32_t sheet;
        app::Cell lands;
        std::optional<std::string> notice;
        bool error;
        std::optional<std::string> opened;
    } rows[] = {
        {"", "'Мой лист'!$B$7", 1, {6, 1}, std::nullopt, false, std::nullopt},
        {"", "#A5", 0, {4, 0}, std::nullopt, false, std::nullopt},
        {"", "Лист9!A1", 0, {0, 0}, "Лист «Лист9» не найден", true, std::nullopt},
        {"", "Лист2!A1:B5", 0, {0, 0}, "Неверное место ссылки: Лист2!A1:B5", true, std::nullopt},
        // A hidden sheet stays hidden: the address is taken on this sheet.
        {"", "Скрытый!C3", 0, {2, 2}, std::nullopt, false, std::nullopt},
        {"https://example.org/", "", 0, {0, 0}, "Открывается: https://example.org/", false, "https://example.org/"},
        {"javascript:alert(1)", "", 0, {0, 0}, std::string(v::LINK_REFUSED_TEXT), true, std::nullopt},
        {"file:///etc/passwd", "", 0, {0, 0}, std::string(v::LINK_REFUSED_TEXT), true, std::nullopt},
        {"smb://host/share", "", 0, {0, 0}, std::string(v::LINK_REFUSED_TEXT), true, std::nullopt},
        {"https://a\nb/", "", 0, {0, 0}, std::string(v::LINK_REFUSED_TEXT), true, std::nullopt},
    };
    for (const Row& r : rows) {
        App a = blank_app();
        ASSERT_TRUE(a.add_sheet());
        // The space in this name is why the place in the first row quotes it.
        ASSERT_TRUE(a.book.rename_sheet(1, "Мой лист"));
        ASSERT_TRUE(a.add_sheet());
        ASSERT_TRUE(a.book.rename_sheet(2, "Скрытый"));
        ASSERT_TRUE(book::set_sheet_hidden(a.book, 2, true));
        a.switch_sheet(0);
        std::optional<std::string> opened;
        // The link is passed in without being stored in the book, so the table can hold any
        // target, even one with a line break.
        a.follow_link(book::Hyperlink{r.target, r.location, ""}, opened);
        EXPECT_EQ(a.active_sheet, r.sheet) << r.location;
        EXPECT_EQ(a.cursor, r.lands) << r.location;
        EXPECT_EQ(a.anchor, r.lands) << r.location;
        // Only the https row hands back an address; the refused ones must leave it empty besides
        // showing the error.
        EXPECT_EQ(opened, r.opened) << r.target;
        if (r.notice) {
            ASSERT_TRUE(a.notice) << r.location;
            EXPECT_EQ(a.notice->text, *r.notice);
            EXPECT_EQ(a.notice->error, r.error);
        }
    }
    // Addresses of 64 KiB and one byte, or of one line break, start nothing.
    App a = blank_app();
    // The first address is 8 + 65,530 = 65,538 bytes, above 64 KiB; the last has no scheme at all.
    for (const std::string& address :
         {"https://" + std::string(65'530, 'a'), std::string("https://x/\r\n"), std::string("h")}) {
        std::optional<std::string> opened;
        a.follow_link(book::Hyperlink{address, "", ""}, opened);
        EXPECT_FALSE(opened);
    }
}

// Saves both variables and restores them on leaving the scope, also when a failed ASSERT ends the
// test early. The optional keeps an unset variable apart from an empty one.
struct Env {
    std::optional<std::string> user, username;
    Env() {
        // Copied into a string at once, since a later setenv may invalidate the pointer getenv
        // returned.
        if (const char* u = std::getenv("USER")) user = u;
        if (const char* u = std::getenv("USERNAME")) username = u;
    }
    ~Env() {
        put("USER", user);
        put("USERNAME", username);
    }
    static void put(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
};

// USER wins when it is set, even if empty: the second row gives an empty author, not "bob". Bytes
// that are not valid UTF-8 are passed over as if the variable were unset.
TEST(Notes, AuthorFromTheEnvironment) {
    Env keep;
    struct Row {
        std::optional<std::string> user, username;
        std::string author;
    } rows[] = {
        {"анна", "bob", "анна"},
        {"", "bob", ""},
        {std::nullopt, "bob", "bob"},
        {"\xff\xfe", "bob", "bob"},
        {std::nullopt, std::nullopt, "Quobrix"},
    };
    for (const Row& r : rows) {
        Env::put("USER", r.user);
        Env::put("USERNAME", r.username);
        EXPECT_EQ(notes::author(), r.author);
    }
}

TEST(Notes, StoringTheEditorsText) {
    Env keep;
    ::setenv("USER", "тест", 1);
    ::setenv("USERNAME", "other", 1);
    App a = blank_app();
    // White space on a cell without a note: nothing at all.
    EXPECT_FALSE(a.set_note_text(0, 0, "  "));
    // Removing a note that is not there must not leave an empty undo step.
    EXPECT_TRUE(a.undo.empty());
    EXPECT_FALSE(a.set_note_text(0, 0, " Проверить \n"));
    // The text is trimmed at both ends before it is stored, so the editor's closing line break is
    // lost.
    EXPECT_EQ(a.book.comment(0, 0, 0)->text, "Проверить");
    EXPECT_EQ(a.book.comment(0, 0, 0)->author, "тест");
    EXPECT_EQ(a.undo.size(), 1u);
    // The same text again records nothing.
    EXPECT_FALSE(a.set_note_text(0, 0, "Проверить"));
    EXPECT_EQ(a.undo.size(), 1u);
    // White space removes it.
    EXPECT_FALSE(a.set_note_text(0, 0, "  "));
    EXPECT_FALSE(a.book.comment(0, 0, 0));
    // Removal is an edit like any other: the first note made one step and this makes the second.
    EXPECT_EQ(a.undo.size(), 2u);
    // Another's note keeps its author.
    ASSERT_TRUE(a.book.set_comment(0, 1, 1, "старое", "Иван"));
    EXPECT_FALSE(a.set_note_text(1, 1, "новое"));
    // The author is taken from the environment only for a new note; changing the text here does
    // not put "тест" in place of the first writer.
    EXPECT_EQ(a.book.comment(0, 1, 1)->author, "Иван");
    EXPECT_EQ(a.book.comment(0, 1, 1)->text, "новое");

    a.anchor = a.cursor = {1, 1};
    a.open_note_editor();
    ASSERT_TRUE(a.note_editor);
    EXPECT_EQ(a.note_editor->field.text, "новое");
    // The caret counts bytes, as size() does: "новое" is 5 letters but 10 bytes in UTF-8.
    EXPECT_EQ(a.note_editor->field.caret, a.note_editor->field.text.size());
    // Each line break character turns into one space, so "\r\n" leaves two and "\n" one.
    EXPECT_EQ(notes::pasted("раз\r\nдва\nтри"), "раз  два три");
}

// Notes are visited row by row, then by column: {1, 1}, {1, 3}, {4, 2}. From {1, 2}, which has no
// note, forward gives {1, 3}; from {4, 4} it wraps to {1, 1}, and back from {1, 1} wraps to {4,
// 2}.
TEST(Notes, SteppingWrapsAndSkipsTheActiveCell) {
    struct Row {
        app::Cell from;
        bool forward;
        app::Cell to;
    } rows[] = {
        {{0, 0}, true, {1, 1}},  {{1, 1}, true, {1, 3}},  {{1, 2}, true, {1, 3}},
        {{4, 4}, true, {1, 1}},  {{4, 4}, false, {4, 2}}, {{4, 2}, false, {1, 3}},
        {{0, 0}, false, {4, 2}}, {{1, 1}, false, {4, 2}}, {{9, 9}, false, {4, 2}},
    };
    for (const Row& r : rows) {
        App a = blank_app();
        // Added out of order on purpose of the check: the steps must follow position, not the
        // order of adding.
        for (auto [row, col] : {std::pair{4u, 2u}, std::pair{1u, 3u}, std::pair{1u, 1u}})
            ASSERT_TRUE(a.book.set_comment(0, row, col, "n", "a"));
        a.anchor = a.cursor = r.from;
        EXPECT_FALSE(a.note_step(r.forward));
        EXPECT_EQ(a.cursor, r.to) << r.from.row << "," << r.from.col << " " << r.forward;
        EXPECT_EQ(a.anchor, r.to);
    }
    App one = blank_app();
    EXPECT_EQ(one.note_step(true), std::string(notes::NO_NOTES_TEXT));
    ASSERT_TRUE(one.book.set_comment(0, 2, 2, "n", "a"));
    one.anchor = one.cursor = {2, 2};
    // The only note is under the cursor, so the step wraps round to the same cell and still counts
    // as success.
    EXPECT_FALSE(one.note_step(false));
    EXPECT_EQ(one.cursor, (app::Cell{2, 2}));
}

TEST(Notes, ManyAndHugeNotesStayBounded) {
    App a = blank_app();
    const std::string big(1 << 20, 'x');
    const auto stored = a.set_note_text(0, 0, big);
    if (!stored) EXPECT_TRUE(a.book.comment(0, 0, 0));
    // Starts at row 1 to leave A1 to the big note, and writes to the book directly, not through
    // set_note_text.
    for (std::uint32_t r = 1; r <= 2000; ++r) ASSERT_TRUE(a.book.set_comment(0, r, 1, "n", "a"));
    // The last note in row order, so one step forward has to wrap past all the others to A1.
    a.anchor = a.cursor = {2000, 1};
    EXPECT_FALSE(a.note_step(true));
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
}

}  // namespace TAVRINEL_FILE_LOCAL
