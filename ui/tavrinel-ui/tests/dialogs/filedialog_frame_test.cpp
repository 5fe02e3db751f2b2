// The file dialog's frames through the harness: input as a shell feeds it,
// answers read back from the state, the regions and the pixels.
#include <chrono>
#include <cstring>
#include <map>

#include "dialogs/folder_fixture.h"
#include "harness.h"
#include "tavrinel-ui/dialogs/filedialog.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using namespace tavrinel_ui::filedialog;
namespace slot = tavrinel_ui::widgets::slot;

const Filter pdf = Filter::make("PDF (.pdf)", {"pdf"});

// The 800 × 600 window's box is (24, 24, 752, 552).
constexpr float X = 24, Y = 24, W = 752, H = 552;
// With Y = 24 the rows start at y 141, below the header; they are the same positions the real
// window test clicks.
constexpr float list_x = X + 208, list_y = Y + 117;
constexpr float M = Y + H - 28;

// Middle of row i as shown with no scrolling, rows being 28 high: row 0 is at 155, row 2 at 211.
float row_y(int i) {
    return list_y + 28.0f * static_cast<float>(i) + 14;
}
// A click height inside sidebar place i, places being 32 apart: place 0 is at 118, place 5 at 278.
// The tests below rely on the order: 0 is the recent documents, 1 the home folder, 2 Документы and
// 5 the root.
float place_y(int i) {
    return Y + 79 + 32.0f * static_cast<float>(i) + 15;
}

struct Window {
    Harness h;
    FileDialog d;
    FileDialogOutcome last;
    // Draws one frame at once, so a test can read regions and pixels, or click on what is shown,
    // without a frame of its own.
    Window(FileDialog dialog, float w = 800, float hgt = 600) : h(w, hgt), d(std::move(dialog)) { frame(); }
    FileDialogOutcome frame() {
        h.frame([&](Ui& ui) { last = d.frame(ui, {0, 0, h.canvas.width() / h.scale, h.canvas.height() / h.scale}); });
        return last;
    }
    // Feeds the input and draws the frame that answers it. To put several inputs into a single
    // frame, call h directly and then frame() once.
    FileDialogOutcome click(float x, float y) {
        h.click(x, y);
        return frame();
    }
    FileDialogOutcome key(std::uint32_t code, Mods mods = {}) {
        h.key(code, mods);
        return frame();
    }
    // Reads four bytes per pixel, row by row: on a canvas 800 wide, (400, 300) starts at byte (300
    // * 800 + 400) * 4 = 961600. Fractions are cut off and the range is not checked, so the point
    // must lie on the canvas.
    std::array<std::uint8_t, 4> pixel(float x, float y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * h.canvas.width() + static_cast<std::size_t>(x)) * 4;
        const auto bytes = h.canvas.data();
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
};

std::array<std::uint8_t, 4> rgba(tavrinel_ui::color::Color c) {
    return {c.r, c.g, c.b, c.a};
}
// Expected colours come from this theme, so the pixel checks hold only while Window's harness
// draws in the same look.
const auto& light = tavrinel_ui::widgets::THEMES[0];

// A home folder with one listed folder of three files, so the places and
// the rows are the same on every machine.
struct Tree {
    // Member order matters: home and docs are made through fx, and the HOME override needs home.
    // Destruction runs the other way, so the environment is restored before the folder goes.
    FolderFixture fx;
    Path home = fx.folder("home");
    Path docs = fx.folder("docs");
    EnvOverride h{"HOME", home.native()};
    EnvOverride c{"XDG_CONFIG_HOME", std::nullopt};
    // The listing puts the folder first, so the rows the tests count on are 0 sub, 1 a.pdf and 2
    // b.txt. Another entry in docs would shift these numbers and the end stops checked below.
    Tree() {
        fx.folder("docs/sub");
        fx.file("docs/a.pdf", 10);
        fx.file("docs/b.txt", 20);
    }
};

TEST(FileDialogFrame, BoxGeometry) {
    // The large window holds a box of 1080 × 600 in its middle: (1920 - 1080) / 2 = 420 and (1080
    // - 600) / 2 = 240. The smaller ones leave 24 free on every side: 800 - 48 = 752 and 601 - 48
    // = 553.
    struct Case {
        float w, h;
        Rect box;
    } cases[] = {
        {1920, 1080, {420, 240, 1080, 600}},
        {800, 600, {24, 24, 752, 552}},
        {801, 601, {24, 24, 753, 553}},
    };
    Tree t;
    for (const Case& c : cases) {
        Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}), c.w, c.h);
        EXPECT_EQ(win.h.ia.rect_of(Id::of("filedialog.box")), c.box) << c.w;
    }
}

TEST(FileDialogFrame, ColumnWidths) {
    // The three widths and 72 of spacing add up to d: 278 + 120 + 130 + 72 = 600. As d shrinks,
    // the first column gives way down to 160, then the second from 120 to 80, then the third from
    // 130 to 100. After that the first shrinks again and stops at 0, so at d = 100 the columns are
    // wider than the space.
    struct Case {
        float d;
        Columns want;
    } cases[] = {
        {600, {278, 120, 130}}, {482, {160, 120, 130}}, {462, {160, 100, 130}}, {442, {160, 80, 130}},
        {412, {160, 80, 100}},  {300, {48, 80, 100}},   {100, {0, 80, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(columns(c.d), c.want) << c.d;
}

// The keys before Escape take effect; the frame then ends undrawn.
TEST(FileDialogFrame, EscapeAfterOtherKeys) {
    Tree t;
    // All four keys go in before a single frame(). The two before Escape move the selection from
    // none to 0 and then 1; the Down after it must not make it 2.
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    win.h.key(key::Down);
    win.h.key(key::Down);
    win.h.key(key::Escape);
    win.h.key(key::Down);
    win.frame();
    EXPECT_EQ(win.last.action, Action::Cancel);
    EXPECT_EQ(win.d.selection, 1u);
    // The constructor's frame did register regions, so an empty list shows that the cancelled
    // frame replaced them with none.
    EXPECT_TRUE(win.h.ia.previous_regions().empty());
    EXPECT_EQ(win.pixel(400, 300), rgba(light[slot::field]));  // only the harness's clear
}

TEST(FileDialogFrame, UpAndDownStopAtTheEnds) {
    Tree t;
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    // The first Down selects row 0 because nothing is selected yet. With three rows, index 2 is
    // the last and further presses stay there.
    struct Step {
        std::uint32_t key;
        std::size_t want;
    } steps[] = {{key::Down, 0}, {key::Down, 1}, {key::Down, 2}, {key::Down, 2},
                 {key::Down, 2}, {key::Up, 1},   {key::Up, 0},   {key::Up, 0}};
    for (const Step& s : steps) {
        win.key(s.key);
        EXPECT_EQ(win.d.selection, s.want);
    }
    // Up with nothing selected also lands on row 0, and does not wrap to the last row.
    FileDialog none(Options::open("Открыть", "W", pdf), t.docs, {});
    Window up(std::move(none));
    up.key(key::Up);
    EXPECT_EQ(up.d.selection, 0u);
}

TEST(FileDialogFrame, TypingAndBackspaceInSaveDialog) {
    Tree t;
    Window win(FileDialog(Options::save_as("Сохранить", "W", pdf, ""), t.docs, {}));
    win.h.type("a");
    win.frame();
    EXPECT_EQ(win.d.name, "a");
    win.key(key::Backspace);
    // The second Backspace meets an empty name, which must neither change anything nor raise a
    // message.
    win.key(key::Backspace);
    EXPECT_EQ(win.d.name, "");
    EXPECT_FALSE(win.d.message);
    win.h.type("ё\x01\x7f\u0085\tж");  // control characters are dropped
    win.frame();
    EXPECT_EQ(win.d.name, "ёж");
    win.key(key::Backspace);  // a whole character, not a byte
    EXPECT_EQ(win.d.name, "ё");
    win.key(key::Delete);
    EXPECT_EQ(win.d.name, "");
    EXPECT_EQ(win.d.location, t.docs);  // Backspace edits, it does not go up
}

// The suggested name is selected as the dialog opens: typing replaces it,
// and the filter's extension is added when none is typed.
TEST(FileDialogFrame, TypedNameReplacesTheSuggestion) {
    const Filter xlsx = Filter::make("Книга Excel (.xlsx)", {"xlsx"});
    // The second row adds the extension, the third shows that a selected suggestion goes as a
    // whole, extension included, and the fourth that typing nothing keeps it. In the last, End
    // drops the selection, so the text is appended.
    struct Case {
        const char* suggested;
        std::vector<std::uint32_t> keys;  // before typing
        const char* typed;
        const char* saved;
    } cases[] = {
        {"Книга1", {}, "trial.xlsx", "trial.xlsx"},    {"Книга1", {}, "trial", "trial.xlsx"},
        {"Книга1.xlsx", {}, "итог", "итог.xlsx"},      {"Книга1", {}, "", "Книга1.xlsx"},
        {"Книга1", {key::End}, "-2", "Книга1-2.xlsx"},
    };
    for (const Case& c : cases) {
        Tree t;
        Window win(FileDialog(Options::save_as("Сохранить", "V", xlsx, c.suggested), t.docs, {}));
        for (const std::uint32_t k : c.keys) win.key(k);
        win.h.type(c.typed);
        win.frame();
        // One Enter is enough because no file of these names exists in the new Tree; an existing
        // one would give Pending and a question first.
        EXPECT_EQ(win.key(key::Enter), (FileDialogOutcome{Action::Save, t.docs / c.saved})) << c.typed;
    }
    // Ctrl+A selects the whole name again after the caret moved.
    Tree t;
    // End takes the selection away, so without Ctrl+A the b would be added after Книга1 and not
    // replace it.
    Window win(FileDialog(Options::save_as("Сохранить", "V", xlsx, "Книга1"), t.docs, {}));
    win.key(key::End);
    win.key('a', ctrl);
    win.h.type("b");
    win.frame();
    EXPECT_EQ(win.d.name, "b");
}

// A place with no folder here is drawn disabled and takes no click; the
// icon buttons carry Russian names.
TEST(FileDialogFrame, MissingPlacesAreDisabled) {
    Tree t;  // a home without Documents, Desktop or Downloads
    Window win(FileDialog(Options::save_as("Сохранить", "W", pdf, "a"), t.docs, {}));
    std::map<std::string, bool> disabled;
    // Keyed by the accessible name; if two nodes share a name, the later one decides. The at()
    // calls below throw when a name is absent, which fails the test.
    for (const auto& n : win.h.nodes()) disabled[n.name] = n.disabled;
    EXPECT_FALSE(disabled.at("Домашняя папка"));
    EXPECT_TRUE(disabled.at("Документы"));
    EXPECT_TRUE(disabled.at("Загрузки"));
    for (const char* name : {"Закрыть", "Назад", "На уровень вверх"}) EXPECT_TRUE(disabled.contains(name)) << name;
    // The names of the icon drawings must not reach the accessibility tree in place of the Russian
    // ones.
    for (const char* icon : {"close", "arrow-left", "chevron-up"}) EXPECT_FALSE(disabled.contains(icon)) << icon;
    win.click(100, place_y(2));
    EXPECT_EQ(win.d.location, t.docs);
    EXPECT_TRUE(win.d.back.empty());
    EXPECT_EQ(win.pixel(100, place_y(2)), rgba(light[slot::field]));  // no hover on it either
    // The counterpart to the ignored click: the same x on the place above, whose folder exists,
    // does move the dialog.
    win.click(100, place_y(1));
    EXPECT_EQ(win.d.location, t.home);
}

TEST(FileDialogFrame, BackspaceInOpenDialogGoesUp) {
    Tree t;
    // The root has no folder above it, so Backspace changes nothing and leaves no step for Back.
    Window win(FileDialog(Options::open("Открыть", "W", pdf), Path("/"), {}));
    win.key(key::Backspace);
    EXPECT_EQ(win.d.location, Path("/"));
    EXPECT_TRUE(win.d.back.empty());
    win.d.go(t.docs / "sub");
    win.key(key::Backspace);
    EXPECT_EQ(win.d.location, t.docs);
}

TEST(FileDialogFrame, ReplacementAskedAgainAfterTyping) {
    Tree t;
    // The name a becomes a.pdf through the filter, and that file exists, so the first Enter only
    // asks.
    Window win(FileDialog(Options::save_as("Сохранить", "W", pdf, "a"), t.docs, {}));
    EXPECT_EQ(win.key(key::Enter).action, Action::Pending);
    EXPECT_TRUE(win.d.pending_replace);
    win.key(key::End);  // off the selected suggestion, to type after it
    win.h.type("x");
    win.frame();
    // The name is a again, just as when the question was asked, but the edits withdrew the
    // question. The next Enter therefore asks anew and only the one after it saves.
    win.key(key::Backspace);
    EXPECT_FALSE(win.d.pending_replace);
    EXPECT_EQ(win.key(key::Enter).action, Action::Pending);
    EXPECT_EQ(win.key(key::Enter), (FileDialogOutcome{Action::Save, t.docs / "a.pdf"}));
}

TEST(FileDialogFrame, PastedPaths) {
    Tree t;
    const std::string file = (t.docs / "a.pdf").native();
    struct Case {
        std::string pasted;
        bool save;
        Action action;
        std::optional<Path> location;  // where the dialog then is
        std::string message_or_name;
    } cases[] = {
        {"  \"" + t.home.native() + "\"\n", false, Action::Pending, t.home, ""},
        {"file://" + file, false, Action::Open, t.docs, ""},
        {"file://" + t.docs.native() + "/nothere.txt", false, Action::Pending, t.docs,
         "Нет такой папки или файла: " + t.docs.native() + "/nothere.txt"},
        {"file://" + t.docs.native() + "/%61.pdf", false, Action::Open, t.docs, ""},
        {"file://" + t.docs.native() + "/a%2.pdf", false, Action::Pending, t.docs,
         "Нет такой папки или файла: " + t.docs.native() + "/a%2.pdf"},
        {t.home.native() + "/new name.pdf", true, Action::Pending, t.home, "new name.pdf"},
        {"\"just-a-name\"", true, Action::Pending, t.docs, "just-a-name"},
        {"", false, Action::Pending, t.docs, "Нет такой папки или файла: "},
    };
    for (const Case& c : cases) {
        // The open dialogs filter for txt, yet the pasted a.pdf is opened: a path given outright
        // is not held to the filter.
        Window win(FileDialog(c.save ? Options::save_as("Сохранить", "W", pdf, "old")
                                     : Options::open("Открыть", "W", Filter::make("Текст", {"txt"})),
                              t.docs, {}));
        win.h.paste(c.pasted);
        const FileDialogOutcome o = win.frame();
        EXPECT_EQ(o.action, c.action) << c.pasted;
        if (c.action == Action::Open) {
            EXPECT_EQ(o.path, t.docs / "a.pdf");
        }
        EXPECT_EQ(win.d.location, c.location) << c.pasted;
        // The last column is read as the name in save dialogs and as the message in open ones,
        // where an empty text also means that no message was set.
        EXPECT_EQ(c.save ? win.d.name : win.d.message.value_or(""), c.message_or_name) << c.pasted;
        EXPECT_FALSE(win.h.ia.clipboard);
    }
}

// A pasted megabyte without a slash becomes the name and is shown cut, so
// the frames after it stay quick.
TEST(FileDialogFrame, HugePasteDoesNotStall) {
    Tree t;
    Window win(FileDialog(Options::save_as("Сохранить", "W", pdf, ""), t.docs, {}));
    // 1048576 bytes with one line end inside. The name must keep the full size, so the line end is
    // not dropped from it; only the drawing is shortened.
    std::string big(1 << 20, 'x');
    big[1000] = '\n';
    win.h.paste(big);
    win.frame();
    EXPECT_EQ(win.d.name.size(), big.size());
    // Timing starts after the paste is taken in, so it covers only the five redraws with the long
    // name. The bound is loose, to catch a stall and not a slow machine.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) win.frame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Window open(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    open.h.paste(big);
    open.frame();
    open.frame();
    EXPECT_TRUE(open.d.message);
}

TEST(FileDialogFrame, WheelStopsAtTheEnds) {
    Tree t;
    // Numbers from 100 to 139 have the same length, so order by name is order by number and row i
    // is file 100 + i.
    for (int i = 0; i < 40; ++i) t.fx.file("docs/many/f" + std::to_string(100 + i) + ".pdf");
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs / "many", {}));
    // 40 rows of 28 are 1120 high and the list shows 552 - 181 = 371 of them, so scrolling ends at
    // 749. A step of 100000 is cut to that, and -30 from there gives 719.
    const float largest = 28 * 40 - (H - 181);
    struct Step {
        float x, dy, want;
    } steps[] = {
        {400, 100, 100},          {400, 100000, largest},  {400, 5, largest},
        {400, -30, largest - 30}, {100, 50, largest - 30},  // over the sidebar: the list does not scroll
        {400, -100000, 0},
    };
    for (const Step& s : steps) {
        win.h.move(s.x, 300);
        win.h.wheel(0, s.dy);
        win.frame();
        // The wheel distance is cleared by hand so that none of it is left for the next step.
        win.h.ia.wheel_dy = 0;
        EXPECT_EQ(win.d.scroll, s.want) << s.dy;
    }
    // Only the rows in view are registered.
    std::size_t rows = 0;
    // Adds 1 for each list item. At scroll 0 a view of 371 holds 13 whole rows of 28 and part of
    // another, hence 14.
    for (const auto& n : win.h.nodes()) rows += n.role == tavrinel_ui::ui::Role::ListItem;
    EXPECT_EQ(rows, 14u);
}

TEST(FileDialogFrame, SelectionScrolledIntoView) {
    Tree t;
    for (int i = 0; i < 40; ++i) t.fx.file("docs/many/f" + std::to_string(100 + i) + ".pdf");
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs / "many", {}));
    // Set directly, so the next frame has to bring the row into view: row 39 ends at 1120, and
    // 1120 - 371 = 749.
    win.d.selection = 39;
    win.frame();
    EXPECT_EQ(win.d.scroll, 28 * 40 - (H - 181));
    // Going up, the row's top becomes the top of the view, 3 * 28 = 84, so the list moves no
    // further than it must.
    win.d.selection = 3;
    win.frame();
    EXPECT_EQ(win.d.scroll, 84);
}

TEST(FileDialogFrame, CurrentPlaceWhileRecentShown) {
    Tree t;  // the home folder has no Documents
    Window win(FileDialog(Options::open("Открыть", "W", pdf), std::nullopt, {}));
    // Exactly one place carries the selection colour. The loop checks the other five, so a second
    // highlighted place would fail here.
    EXPECT_EQ(win.pixel(180, place_y(0)), rgba(light[slot::selection]));
    for (int i = 1; i < 6; ++i) EXPECT_EQ(win.pixel(180, place_y(i)), rgba(light[slot::field])) << i;
    win.d.go(t.home);
    win.frame();
    EXPECT_EQ(win.pixel(180, place_y(0)), rgba(light[slot::field]));
    EXPECT_EQ(win.pixel(180, place_y(1)), rgba(light[slot::selection]));
}

TEST(FileDialogFrame, PlacesChosenByClick) {
    Tree t;
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    win.click(100, place_y(2));  // "Документы" without a folder: ignored
    EXPECT_EQ(win.d.location, t.docs);
    win.click(100, place_y(1));
    EXPECT_EQ(win.d.location, t.home);
    win.click(100, place_y(0));
    EXPECT_FALSE(win.d.location);
    win.click(100, place_y(5));
    EXPECT_EQ(win.d.location, Path("/"));
    // Three steps were left behind: docs, the home folder and the recent documents. The ignored
    // click on Документы added none, and the recent documents count as a step although they have
    // no folder.
    EXPECT_EQ(win.d.back.size(), 3u);
    win.click(X + 220, Y + 67);  // Back
    EXPECT_FALSE(win.d.location);
    win.d.go(t.docs / "sub");
    // Draws the new folder first, so the click on Up meets the buttons as they are for sub and not
    // for the recent documents.
    win.frame();
    win.click(X + 250, Y + 67);  // Up
    EXPECT_EQ(win.d.location, t.docs);
}

TEST(FileDialogFrame, OpenButtonNeedsAcceptableSelection) {
    Tree t;
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    // A point 10 inside the button's right edge, on its middle line. The colour is read 12 higher,
    // within the button's fill.
    const float bx = X + W - 16 - 10, by = M;
    const auto primary = rgba(light[slot::strong_accent]);
    EXPECT_NE(win.pixel(bx, by - 12), primary);
    EXPECT_EQ(win.click(bx, by).action, Action::Pending);
    EXPECT_EQ(win.d.location, t.docs);
    EXPECT_FALSE(win.d.message);
    // A refused file can still be selected, so the button must look at the filter as well as at
    // whether a row is selected.
    win.click(300, row_y(2));  // b.txt: refused by the filter
    EXPECT_EQ(win.d.selection, 2u);
    EXPECT_NE(win.pixel(bx, by - 12), primary);
    win.click(300, row_y(1));  // a.pdf
    EXPECT_EQ(win.pixel(bx, by - 12), primary);
    EXPECT_EQ(win.click(bx, by), (FileDialogOutcome{Action::Open, t.docs / "a.pdf"}));
}

TEST(FileDialogFrame, CopyRequest) {
    Tree t;
    // On a Russian keyboard layout the C key gives these letters, so Ctrl+C must know them besides
    // the Latin c and C.
    const std::uint32_t cyrillic_es = 0x0421, cyrillic_es_small = 0x0441;
    // A selected row gives its own path, otherwise the shown folder is copied. The recent
    // documents have no folder, so without a selection nothing is requested.
    struct Case {
        std::uint32_t key;
        std::optional<std::size_t> selection;
        bool recent;
        std::optional<std::string> want;
    } cases[] = {
        {'c', 1, false, (t.docs / "a.pdf").native()},
        {'C', std::nullopt, false, t.docs.native()},
        {cyrillic_es, 0, false, (t.docs / "sub").native()},
        {cyrillic_es_small, std::nullopt, false, t.docs.native()},
        {'c', std::nullopt, true, std::nullopt},
        {'c', 7, false, t.docs.native()},  // a selection past the end is none
    };
    for (const Case& c : cases) {
        Window win(FileDialog(Options::open("Открыть", "W", pdf), c.recent ? std::nullopt : std::optional(t.docs), {}));
        win.d.selection = c.selection;
        win.key(c.key, ctrl);
        EXPECT_EQ(win.d.copy_request, c.want) << c.key;
    }
    Window plain(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    plain.key('c');
    EXPECT_FALSE(plain.d.copy_request);
}

// A double click selects and activates the row once all rows are drawn.
TEST(FileDialogFrame, DoubleClickActivates) {
    Tree t;
    Window win(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    // Each click gets its own frame, and with no wait between them the second counts as a double
    // click and enters sub. Backspace then returns to docs, where row 1 is a.pdf again.
    win.click(300, row_y(0));
    win.click(300, row_y(0));
    EXPECT_EQ(win.d.location, t.docs / "sub");
    win.key(key::Backspace);
    win.click(300, row_y(1));
    const FileDialogOutcome o = win.click(300, row_y(1));
    EXPECT_EQ(o, (FileDialogOutcome{Action::Open, t.docs / "a.pdf"}));
    win.h.wait(1000);
    win.click(300, row_y(2));
    win.h.wait(1000);
    EXPECT_EQ(win.click(300, row_y(2)).action, Action::Pending);  // too slow: two clicks
}

TEST(FileDialogFrame, SaveDialogClicksAndTypes) {
    Tree t;
    Options o = Options::save_as("Сохранить", "W", pdf, "Отчёт.pdf");
    o.types = {pdf, Filter::make("Текст (.txt)", {"txt"})};
    Window win(FileDialog(o, t.docs, {}));
    win.click(300, row_y(1));  // a.pdf is accepted: its name is taken
    EXPECT_EQ(win.d.name, "a.pdf");
    win.click(300, row_y(2));  // b.txt is not
    EXPECT_EQ(win.d.name, "a.pdf");
    // The type buttons start right of the name box.
    const float x0 = X + std::min(0.4f * W, 380.0f) + 28;
    // The width depends on the label, so it is taken from the drawn region. The next button starts
    // 6 further on, and the click below lands 5 inside it.
    const float first = win.h.ia.rect_of(Id::of("filedialog.types").with(0))->w;
    EXPECT_EQ(win.h.ia.rect_of(Id::of("filedialog.types").with(0))->x, x0);
    win.click(x0 + first + 6 + 5, M);
    EXPECT_EQ(win.d.options.filter.label, "Текст (.txt)");
    // Choosing another type swaps the extension of the name already there, a.pdf to a.txt.
    EXPECT_EQ(win.d.name, "a.txt");
    // With a folder selected, Enter goes into it and does not save. The name survives the move, so
    // the second Enter saves a.txt in sub, which is empty and raises no question.
    win.d.selection = 0;
    EXPECT_EQ(win.key(key::Enter).action, Action::Pending);  // into the folder
    EXPECT_EQ(win.d.location, t.docs / "sub");
    EXPECT_EQ(win.key(key::Enter), (FileDialogOutcome{Action::Save, t.docs / "sub" / "a.txt"}));
    bool named = false;
    for (const auto& n : win.h.nodes())
        named |= n.role == tavrinel_ui::ui::Role::Edit && n.name == "Имя файла" && n.value == "a.txt";
    EXPECT_TRUE(named);
}

TEST(FileDialogFrame, CloseAndCancel) {
    Tree t;
    Window a(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    EXPECT_EQ(a.click(X + W - 22, Y + 22).action, Action::Cancel);
    Window b(FileDialog(Options::open("Открыть", "W", pdf), t.docs, {}));
    // Taken from the frame the constructor drew; the region must exist, as the result is
    // dereferenced unchecked.
    const Rect cancel = *b.h.ia.rect_of(Id::of("filedialog.cancel"));
    EXPECT_EQ(b.click(cancel.cx(), cancel.cy()).action, Action::Cancel);
    // A place clicked in a frame that cancels is not visited.
    EXPECT_EQ(b.d.location, t.docs);
}

TEST(FileDialogFrame, EmptyAndUnreadableFolderTexts) {
    Tree t;
    const Path empty = t.fx.folder("empty");
    // One region carries all three texts: a folder without entries, no recent documents, and a
    // folder that was not made, where the reason it can't be listed stands in place of the rows.
    struct Case {
        std::optional<Path> where;
        std::string text;
    } cases[] = {
        {empty, "Папка пуста"},
        {std::nullopt, "Недавних документов пока нет"},
        {t.docs / "gone", (t.docs / "gone").native() + ": нет такой папки / no such folder"},
    };
    for (const Case& c : cases) {
        Window win(FileDialog(Options::open("Открыть", "W", pdf), c.where, {}));
        EXPECT_EQ(win.h.ia.name_of(Id::of("filedialog.empty")), c.text);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
