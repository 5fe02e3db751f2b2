// The user's fill lists: the file's text form and its bounded reading, the
// items typed or taken from cells, and the "Списки" dialog as a person uses it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/frame_harness.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace cl = app::custom_lists;
using Lists = cl::Lists;

// A line is one list and tabs part its items; spaces and the "\r" around an item go, and empty
// items are dropped. So "a\t \t\r\n" is the list {"a"}, and a line of tabs gives no list at all,
// not an empty one. One item is enough here, unlike in the dialog, which asks for two.
TEST(ListsFile, TextForm) {
    struct Case {
        std::string text;
        Lists lists;
    } cases[] = {
        {"  север\t\tюг  \r\n", {{"север", "юг"}}}, {"\t\t\n", {}},         {"", {}},
        {"a\tb\n\nc\td", {{"a", "b"}, {"c", "d"}}}, {"один\n", {{"один"}}}, {"a\t \t\r\nb\tc\r\n", {{"a"}, {"b", "c"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(cl::parse_lists(c.text), c.lists) << c.text;
    // A line of 1,200 items keeps the first 1,000, as typing does.
    std::string long_line;
    // Items run from w0 to w1199, so the thousandth is w999. The next line must still be read: the
    // cap cuts one line's items and not the reading.
    for (int i = 0; i < 1200; ++i) long_line += "w" + std::to_string(i) + "\t";
    const auto capped = cl::parse_lists(long_line + "\na\tb\n");
    ASSERT_EQ(capped.size(), 2u);
    ASSERT_EQ(capped[0].size(), cl::MAX_ITEMS);
    EXPECT_EQ(capped[0].back(), "w999");
    EXPECT_EQ(capped[1], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cl::lists_text({}), "");
    EXPECT_EQ(cl::lists_text({{"a", "b"}, {"в"}}), "a\tb\nв\n");
}

// Commas and newlines both part typed items. Repeats are found without regard to case, Cyrillic
// included, and the first spelling stays: "север, юг\nСЕВЕР\nзапад" gives север, юг, запад.
TEST(ListsFile, SplitItemsAndLabels) {
    struct Case {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"Яблоко, груша\nяблоко\n\nслива", {"Яблоко", "груша", "слива"}},
        {"север, юг\nСЕВЕР\nзапад", {"север", "юг", "запад"}},
        {" , ,\n", {}},
        {"a,a,A", {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cl::split_items(c.text), c.items) << c.text;
    std::string many;
    for (int i = 0; i < 1200; ++i) many += "w" + std::to_string(i) + "\n";
    const auto kept = cl::split_items(many);
    ASSERT_EQ(kept.size(), cl::MAX_ITEMS);
    EXPECT_EQ(kept.back(), "w999");
    EXPECT_EQ(cl::list_label({"a", "b", "c", "d"}), "a, b, c…");
    EXPECT_EQ(cl::list_label({"a", "b"}), "a, b");
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns. The folder must exist beforehand, because ofstream makes none.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Sizes are tested on both sides of the caps. Exactly MAX_FILE_BYTES passes the size check and is
// refused as LongLine, being a single line; a line of MAX_LINE_BYTES before its newline is still
// read, one byte more is not. A missing file is no error.
TEST(ListsFile, RefusedFiles) {
    using Kind = cl::LoadError::Kind;
    const fs::path dir = scratch("-lists");
    fs::create_directories(dir);
    // The link's target is a valid file, so that case is refused for being a link and not for its
    // contents.
    const fs::path good = dir / "good.tsv";
    write_file(good, "пн\tвт\n");
    struct Case {
        std::string name;
        // The path does not exist when make runs, as create_symlink and mkfifo need. The FIFO has
        // no writer: a plain blocking open for reading would hang the test, so its type has to be
        // found out without one.
        std::function<void(const fs::path&)> make;
        std::optional<Kind> refused;  // none: read
    } cases[] = {
        {"absent", [](const fs::path&) {}, std::nullopt},
        {"over a MiB", [](const fs::path& p) { write_file(p, std::string(cl::MAX_FILE_BYTES + 1, 'a')); },
         Kind::TooLarge},
        {"exactly a MiB", [](const fs::path& p) { write_file(p, std::string(cl::MAX_FILE_BYTES, 'a')); },
         Kind::LongLine},
        {"64 MiB sparse",
         [](const fs::path& p) {
             write_file(p, "");
             fs::resize_file(p, 64u << 20);
         },
         Kind::TooLarge},
        {"a long line", [](const fs::path& p) { write_file(p, "a\tb\n" + std::string(cl::MAX_LINE_BYTES + 1, 'x')); },
         Kind::LongLine},
        {"a line at the cap", [](const fs::path& p) { write_file(p, std::string(cl::MAX_LINE_BYTES, 'x') + "\n"); },
         std::nullopt},
        {"invalid UTF-8", [](const fs::path& p) { write_file(p, "a\t\xff\xfe\n"); }, Kind::InvalidUtf8},
        {"NUL bytes", [](const fs::path& p) { write_file(p, std::string("a\0b\tc\n", 6)); }, std::nullopt},
        {"a link", [&](const fs::path& p) { fs::create_symlink(good, p); }, Kind::NotRegular},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Kind::NotRegular},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, Kind::NotRegular},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path p = dir / ("case" + std::to_string(n++) + ".tsv");
        c.make(p);
        const auto read = cl::read_lists(p);
        if (!c.refused) {
            // gtest evaluates the streamed message only when the check fails, so error() is not
            // called on a successful read.
            EXPECT_TRUE(read) << c.name << ": " << read.error().text;
            continue;
        }
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().kind, *c.refused) << c.name;
        EXPECT_NE(read.error().text.find(p.string()), std::string::npos) << c.name;
        EXPECT_NE(read.error().text.find(" / "), std::string::npos) << c.name;
        // The window keeps the built-in lists and says why in the notice.
        App a = blank_app();
        // The app starts with a list of its own; on an empty app the check below could not tell
        // cleared lists from untouched ones.
        a.custom_lists = {{"старый", "список"}};
        a.load_custom_lists(p.string());
        EXPECT_TRUE(a.custom_lists.empty()) << c.name;
        ASSERT_TRUE(a.notice) << c.name;
        EXPECT_TRUE(a.notice->error);
        EXPECT_EQ(a.notice->text, read.error().text);
        // The path is kept even when the file is refused, and it is the path OK in the dialog
        // stores to.
        EXPECT_EQ(a.lists_path, p.string());
    }
    fs::remove_all(dir);
}

// Ten thousand lists stored and read back: the same lists, and the file
// the same bytes as their text.
TEST(ListsFile, ManyListsRoundTrip) {
    Lists lists;
    // The number makes the lists differ, so a lost, doubled or moved one shows. Together they take
    // 188,890 bytes, well under the file cap, which the cases above call a MiB.
    for (int i = 0; i < 10'000; ++i) lists.push_back({"пн" + std::to_string(i), "вт", "ср"});
    const fs::path dir = scratch("-many");
    const fs::path path = dir / "vizaza-lists.tsv";
    ASSERT_TRUE(cl::store_lists(path, lists));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, cl::lists_text(lists));
    const auto read = cl::read_lists(path);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, lists);
    fs::remove_all(dir);
}

TEST(ListsFile, StoreReplacesTheFileOrSaysWhy) {
    const fs::path dir = scratch("-store");
    const fs::path path = dir / "profile" / "deeper" / "vizaza-lists.tsv";
    ASSERT_TRUE(cl::store_lists(path, {{"север", "юг"}, {"a", "b", "c"}}));
    EXPECT_EQ(read_all(path), "север\tюг\na\tb\tc\n");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    // Storing no lists empties the file and does not delete it.
    ASSERT_TRUE(cl::store_lists(path, {}));
    EXPECT_EQ(read_all(path), "");
    // A folder that cannot be made: its parent is a file.
    write_file(dir / "plain", "x");
    const auto failed = cl::store_lists(dir / "plain" / "vizaza-lists.tsv", {{"a", "b"}});
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    fs::remove_all(dir);
}

TEST(ListsFile, FromCells) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "север, юг"));
    ASSERT_FALSE(a.input_cell(1, 0, "  "));
    ASSERT_FALSE(a.input_cell(2, 0, "запад"));
    ASSERT_FALSE(a.input_cell(0, 1, "одно"));
    ASSERT_FALSE(a.input_cell(1, 1, "ОДНО"));
    // A cell's text is split as typed items are: A1 gives two, the blank A2 none and A3 one. B1
    // and B2 differ only in case and fold to a single item, which is too few. A1:Z100 is refused
    // by its size, 100 × 26 = 2,600 cells, though nearly all of them are empty.
    struct Case {
        std::string text;
        std::vector<std::string> items;
        std::string error;
    } cases[] = {
        {"=$A$1:$A$3", {"север", "юг", "запад"}, ""},
        {" A1:A3 ", {"север", "юг", "запад"}, ""},
        {"B1:B2", {}, "В списке должно быть хотя бы два элемента"},
        {"A1:Z100", {}, "Не больше 1000 ячеек"},
        {"не ссылка", {}, "«не ссылка» — не диапазон"},
    };
    for (const Case& c : cases) {
        const auto got = a.list_from_cells(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(got) << c.text << ": " << got.error();
            EXPECT_EQ(*got, c.items) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), c.error) << c.text;
        }
    }
}

// Clicks the middle of the named node and draws a frame, in which the window takes the click.
// False means that no such node was found, as for a row scrolled out of view; true does not say
// that the click changed anything.
bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    return true;
}

// Lists and path go into the app before the command runs, because the dialog takes its own copy of
// the lists when it opens. The first frame puts in place the nodes that click_named looks for.
Window lists_window(Lists lists = {}, std::optional<std::string> path = std::nullopt) {
    App a = blank_app();
    a.custom_lists = std::move(lists);
    a.lists_path = std::move(path);
    app::Requests req;
    a.run(app::cmd::CustomLists{}, req);
    EXPECT_TRUE(a.lists_dialog);
    Window w(std::move(a));
    w.frame();
    return w;
}

// Enter goes between the lines and not after the last, so the text ends without a newline. The
// items field must have the focus, as it has when the dialog opens.
void type_lines(Window& w, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) w.key(key::Enter);
        w.frame();
        w.type(lines[i]);
        w.frame();
    }
}

TEST(ListsDialog, AddKeepsTheFirstSpellingOnce) {
    Window w = lists_window();
    type_lines(w, {"север, юг", "СЕВЕР", "запад"});
    EXPECT_EQ(w.app.lists_dialog->items.text, "север, юг\nСЕВЕР\nзапад");
    ASSERT_TRUE(click_named(w, "Добавить"));
    ASSERT_EQ(w.app.lists_dialog->lists, (Lists{{"север", "юг", "запад"}}));
    // Row 0 is НОВЫЙ СПИСОК and rows 1 to 4 are built in, so the user's first list is row 5. Other
    // row numbers in these tests count from the same five.
    EXPECT_EQ(w.app.lists_dialog->selected, 5u);
    w.frame();
    EXPECT_TRUE(node_named(w, "Изменить"));
    EXPECT_TRUE(node_named(w, "Список: север, юг, запад"));
    // Nothing reaches the window before OK.
    EXPECT_TRUE(w.app.custom_lists.empty());
}

TEST(ListsDialog, OneItemIsRefused) {
    Window w = lists_window();
    w.type("одно");
    w.frame();
    ASSERT_TRUE(click_named(w, "Добавить"));
    EXPECT_TRUE(w.app.lists_dialog->lists.empty());
    EXPECT_EQ(w.app.notice->text, "В списке должно быть хотя бы два элемента");
    EXPECT_TRUE(w.app.notice->error);
}

TEST(ListsDialog, BuiltInListsAreReadOnly) {
    Window w = lists_window();
    ASSERT_TRUE(click_named(w, "Список: Пн, Вт, Ср…"));
    EXPECT_EQ(w.app.lists_dialog->items.text, "Пн\nВт\nСр\nЧт\nПт\nСб\nВс");
    w.type("x");
    w.key(key::Backspace);
    w.frame();
    EXPECT_EQ(w.app.lists_dialog->items.text, "Пн\nВт\nСр\nЧт\nПт\nСб\nВс");
    ASSERT_TRUE(click_named(w, "Добавить"));
    EXPECT_TRUE(w.app.lists_dialog->lists.empty());
    ASSERT_TRUE(click_named(w, "Список: Январь, Февраль…"));
    EXPECT_TRUE(w.app.lists_dialog->items.text.starts_with("Январь\nФевраль"));
    // Enter on a read-only list accepts the dialog.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.lists_dialog);
}

// Twelve lists after the five fixed rows make 17, more than the ten the box shows, so it has to
// scroll.
Lists twelve() {
    Lists lists;
    for (int i = 0; i < 12; ++i) lists.push_back({"a" + std::to_string(i), "b" + std::to_string(i)});
    return lists;
}

std::size_t shown_rows(const Window& w) {
    std::size_t n = 0;
    for (const auto& node : w.ia.access_nodes()) n += node.name.starts_with("Список: ");
    return n;
}

TEST(ListsDialog, TheListBoxScrollsWithinItsRows) {
    Window w = lists_window(twelve());
    EXPECT_EQ(shown_rows(w), 10u);
    // The node is the top row, not the whole box. Its place is taken before scrolling, since the
    // row then leaves the view.
    const auto box = node_named(w, "Список: НОВЫЙ СПИСОК");
    ASSERT_TRUE(box);
    for (int i = 0; i < 20; ++i) {
        w.move(box->rect.x + 20, box->rect.y + 40);
        w.wheel(1);
        w.frame();
    }
    // 17 rows less the 10 shown is the last scroll, 7, whose bottom row is 7 + 9 = 16, the list
    // a11, b11. The other 13 of the 20 turns must leave nothing behind, or the three turns back
    // would not end at 4.
    EXPECT_EQ(w.app.lists_dialog->scroll, 7u);
    EXPECT_EQ(shown_rows(w), 10u);
    EXPECT_TRUE(node_named(w, "Список: a11, b11"));
    for (int i = 0; i < 3; ++i) {
        w.move(box->rect.x + 20, box->rect.y + 40);
        w.wheel(-1);
        w.frame();
    }
    EXPECT_EQ(w.app.lists_dialog->scroll, 4u);
}

TEST(ListsDialog, ANewRowIsTheBottomRowShown) {
    Window w = lists_window(twelve());
    type_lines(w, {"x", "y"});
    ASSERT_TRUE(click_named(w, "Добавить"));
    // The new list is row 5 + 12 = 17 of now 18 rows, and the box scrolls to 18 - 10 = 8, showing
    // rows 8 to 17.
    EXPECT_EQ(w.app.lists_dialog->selected, 17u);
    EXPECT_EQ(w.app.lists_dialog->scroll, 8u);
    w.frame();
    EXPECT_TRUE(node_named(w, "Список: x, y"));
}

TEST(ListsDialog, DeleteSelectsTheNewListRow) {
    Window w = lists_window({{"a", "b"}, {"c", "d"}});
    ASSERT_TRUE(click_named(w, "Список: a, b"));
    EXPECT_EQ(w.app.lists_dialog->items.text, "a\nb");
    ASSERT_TRUE(click_named(w, "Удалить"));
    EXPECT_EQ(w.app.lists_dialog->lists, (Lists{{"c", "d"}}));
    // Row 5 now holds c, d. The selection goes to row 0 and not to that list, so another press of
    // "Удалить" cannot take it too.
    EXPECT_EQ(w.app.lists_dialog->selected, 0u);
    EXPECT_EQ(w.app.lists_dialog->items.text, "");
    // Without a user list selected "Удалить" does nothing.
    ASSERT_TRUE(click_named(w, "Удалить"));
    EXPECT_EQ(w.app.lists_dialog->lists.size(), 1u);
}

// A chosen list's caret stands after its last letter, Cyrillic as it is.
TEST(ListsDialog, AChosenListIsEditedAtItsEnd) {
    // север, a newline and юг are 8 characters but 15 bytes; a caret set by the count of
    // characters would stand inside the text. Backspace must take the whole two-byte "г", and
    // "жный" after "ю" then makes южный.
    Window w = lists_window({{"север", "юг"}});
    ASSERT_TRUE(click_named(w, "Список: север, юг"));
    w.key(key::Backspace);
    w.frame();
    EXPECT_EQ(w.app.lists_dialog->items.text, "север\nю");
    w.type("жный");
    w.frame();
    ASSERT_TRUE(click_named(w, "Изменить"));
    EXPECT_EQ(w.app.lists_dialog->lists, (Lists{{"север", "южный"}}));
}

TEST(ListsDialog, CancelRestoresAndOkWithoutAPathKeepsToMemory) {
    {
        // A deletion and an addition are both dropped, because the dialog works on its own copy.
        // After the deletion the new-list row is selected with an empty field, so x and y start a
        // list of their own.
        Window w = lists_window({{"a", "b"}});
        ASSERT_TRUE(click_named(w, "Список: a, b"));
        ASSERT_TRUE(click_named(w, "Удалить"));
        type_lines(w, {"x", "y"});
        ASSERT_TRUE(click_named(w, "Добавить"));
        ASSERT_TRUE(click_named(w, "Отмена"));
        EXPECT_FALSE(w.app.lists_dialog);
        EXPECT_EQ(w.app.custom_lists, (Lists{{"a", "b"}}));
    }
    {
        Window w = lists_window();
        type_lines(w, {"x", "y"});
        ASSERT_TRUE(click_named(w, "Добавить"));
        ASSERT_TRUE(click_named(w, "ОК"));
        EXPECT_FALSE(w.app.lists_dialog);
        EXPECT_EQ(w.app.custom_lists, (Lists{{"x", "y"}}));
        EXPECT_FALSE(w.app.notice && w.app.notice->error);
    }
}

TEST(ListsDialog, ImportFromCellsByEnter) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "север"));
    ASSERT_FALSE(a.input_cell(1, 0, "юг"));
    select(a, 0, 0, 1, 0);
    a.open_custom_lists();
    ASSERT_EQ(a.lists_dialog->import_range.text, "$A$1:$A$2");
    Window w(std::move(a));
    w.frame();
    // Tab moves from the items to the import field. Enter there takes the cells in; in the items
    // field it would start a new line.
    w.key(key::Tab);
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.lists_dialog->lists, (Lists{{"север", "юг"}}));
    EXPECT_EQ(w.app.lists_dialog->items.text, "север\nюг");
    EXPECT_EQ(w.app.lists_dialog->selected, 5u);
    // A single cell leaves the field empty.
    App b = blank_app();
    b.open_custom_lists();
    EXPECT_EQ(b.lists_dialog->import_range.text, "");
}

// The import field holds the selection grown over the merges it cuts.
TEST(ListsDialog, TheImportFieldTakesTheSelectionOverMerges) {
    struct Case {
        grid::Range selected;
        const char* field;
    } cases[] = {
        {{0, 0, 1, 1}, "$A$1:$C$3"},  // A1:B2 cuts B2:C3
        {{1, 1, 1, 1}, "$B$2:$C$3"},  // the merge's own cell is more than one cell
        {{3, 3, 3, 3}, ""},
        {{4, 0, 5, 0}, "$A$5:$A$6"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // Rows and columns count from 0, so this is B2:C3. The merge acts on the selection, so the
        // case's own selection can be made only after it.
        select(a, 1, 1, 2, 2);
        app::Requests req;
        a.run(app::cmd::Merge{2}, req);
        ASSERT_EQ(a.book.merges(0).size(), 1u);
        select(a, c.selected.first_row, c.selected.first_col, c.selected.last_row, c.selected.last_col);
        a.open_custom_lists();
        ASSERT_TRUE(a.lists_dialog);
        EXPECT_EQ(a.lists_dialog->import_range.text, c.field);
        EXPECT_EQ(a.lists_dialog->import_range.caret, a.lists_dialog->import_range.text.size());
    }
}

// OK writes the file, which python reads back, and a fill from a list item
// continues the new list.
TEST(ListsDialog, OkStoresTheFileAndFillsContinueTheList) {
    const fs::path dir = scratch("-okfile");
    const fs::path path = dir / "vizaza-lists.tsv";
    Window w = lists_window({}, path.string());
    type_lines(w, {"север", "юг", "запад"});
    ASSERT_TRUE(click_named(w, "Добавить"));
    ASSERT_TRUE(click_named(w, "ОК"));
    ASSERT_TRUE(fs::exists(path));
    // Python splits the file at newlines and tabs without any of the app's code. The doubled
    // backslashes reach it as \n and \t, since the shell keeps them inside double quotes; print
    // adds the last newline of the expected text.
    const std::string read = command_output(
        "python3 -c \"import sys; print([l.rstrip('\\n').split('\\t') for l in "
        "open(sys.argv[1], encoding='utf-8')])\" " +
        path.string());
    EXPECT_EQ(read, "[['север', 'юг', 'запад']]\n");
    App& a = w.app;
    ASSERT_FALSE(a.input_cell(0, 0, "юг"));
    // A1 is dragged down to A4. юг is the middle item, so запад follows and the list then starts
    // again with север. The fill uses the lists OK has just taken over, without a reload.
    ASSERT_FALSE(a.fill_drop_interactive({0, 0, 0, 0}, {0, 0, 3, 0}, app::fill_kind::AUTO, 0));
    EXPECT_EQ(a.book.text(0, 1, 0), "запад");
    EXPECT_EQ(a.book.text(0, 2, 0), "север");
    EXPECT_EQ(a.book.text(0, 3, 0), "юг");
    // The next window reads them back.
    App b = blank_app();
    b.load_custom_lists(path.string());
    EXPECT_EQ(b.custom_lists, (Lists{{"север", "юг", "запад"}}));
    EXPECT_FALSE(b.notice);
    fs::remove_all(dir);
}

TEST(ListsDialog, AFailedStoreSaysSoAndKeepsTheLists) {
    const fs::path dir = scratch("-badstore");
    fs::create_directories(dir);
    write_file(dir / "plain", "x");
    Window w = lists_window({}, (dir / "plain" / "vizaza-lists.tsv").string());
    type_lines(w, {"a", "b"});
    ASSERT_TRUE(click_named(w, "Добавить"));
    ASSERT_TRUE(click_named(w, "ОК"));
    // OK closes the dialog and keeps the lists in memory even when the file cannot be written; the
    // notice tells the user.
    EXPECT_FALSE(w.app.lists_dialog);
    EXPECT_EQ(w.app.custom_lists, (Lists{{"a", "b"}}));
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_TRUE(w.app.notice->text.starts_with("Списки: ")) << w.app.notice->text;
    fs::remove_all(dir);
}

// The items field shows the last nine of a longer text, and its caret only
// on a line shown: at the start of line 1 of fifteen lines none is drawn.
TEST(ListsDialog, TheCaretOnlyOnALineShown) {
    struct Case {
        std::size_t lines;
        bool caret;
    } cases[] = {{5, true}, {9, true}, {10, false}, {15, false}};
    for (const Case& c : cases) {
        Window w = lists_window();
        std::string text;
        // Two spaces before the letters keep the glyphs off the first column, so what is drawn
        // there can only be the caret.
        for (std::size_t i = 1; i <= c.lines; ++i) text += (i > 1 ? "\n  a" : "  a") + std::to_string(i);
        w.app.lists_dialog->items.text = text;
        w.app.lists_dialog->items.caret = 0;
        w.frame();
        const auto field = node_named(w, "Элементы списка");
        ASSERT_TRUE(field);
        // The caret's column at the first shown line, beside the field's empty corner.
        const std::uint32_t at_caret = w.pixel(field->rect.x + 8, field->rect.y + 14);
        const std::uint32_t ground = w.pixel(field->rect.x + field->rect.w - 10, field->rect.y + field->rect.h - 10);
        EXPECT_EQ(at_caret != ground, c.caret) << c.lines << " lines";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
