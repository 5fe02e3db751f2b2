// The notices view over the real App in the headless driver, and the
// shipped notices text: its components and its form, checked by python3.
#include <gtest/gtest.h>

#include <fstream>

#include "main/hub_window.h"
#include "tavrinel-hub/model/about.h"
#include "tavrinel-platform/keys.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
using tavrinel_ui::ui::KeyPress;

// Every line ends in a line feed, and that last feed opens no further line: a count of 100 is
// shown as "из 100".
std::string numbered_lines(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "line " + std::to_string(i) + "\n";
    return out;
}

// Opens the view over a given text. The order of the members matters: text is initialised before
// d, whose setup function reads it.
struct Open {
    std::string text;
    Driven d;
    Open(std::string t, double w = 1440, double h = 900, std::size_t first = 0)
        : text(std::move(t)), d(w, h, 1, [&](app::App& a) {
              a.notices = text;
              a.notices_open = true;
              a.notices_first = first;
          }) {
        // The first frame builds the nodes the helpers search, and it also corrects a first line
        // that lies past the end.
        d.driver->frame();
    }
    // Matches on the start of the name, since the rest holds the line range and changes with
    // scrolling.
    std::optional<tavrinel_ui::geom::Rect> area() const {
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Уведомления о стороннем ПО")) return n.rect;
        return std::nullopt;
    }
    std::string area_name() const {
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Уведомления о стороннем ПО")) return n.name;
        return "";
    }
    // Queues all the codes before drawing one frame, so that several keys meet in the same frame.
    void keys(std::vector<std::uint32_t> codes) {
        for (auto c : codes) d.driver->host().interaction().keys.push_back(KeyPress{c});
        d.driver->frame();
    }
    void wheel(float dy) {
        d.driver->host().interaction().wheel_dy = dy;
        d.driver->frame();
    }
};

// The box keeps 24 from the sides and 40 from top and bottom, up to a width of 820: 500 × 300
// gives 452 × 220, and at 2000 the left edge is (2000 − 820) / 2 = 590. At 200 high the margins
// would leave 120, so the minimum of 200 applies.
TEST(NoticesView, Geometry) {
    struct Row {
        double w, h;
        float box_x, box_y, box_w, box_h;
        std::string name;
    };
    const Row rows[] = {
        {500, 300, 24, 40, 452, 220, "Уведомления о стороннем ПО, строки 1–6 из 100"},
        {2000, 1200, 590, 40, 820, 1120, "Уведомления о стороннем ПО, строки 1–59 из 100"},
        // Never lower than 200: the box leaves the window.
        {400, 200, 24, 0, 352, 200, "Уведомления о стороннем ПО, строки 1–5 из 100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + " × " + std::to_string(r.h));
        Open o(numbered_lines(100), r.w, r.h);
        const auto a = o.area();
        ASSERT_TRUE(a);
        // The text area lies 20 inside the box at left and right, 50 below its top and 60 above
        // its bottom, hence the 40 and the 110 in these sums.
        EXPECT_EQ(a->w + 40, r.box_w);
        EXPECT_EQ(a->x - 20, r.box_x);
        // The bounds are inclusive, so the 400 × 200 row, whose box spans 0 to 200 exactly, is
        // checked too.
        if (r.box_y >= 0 && r.box_y + r.box_h <= r.h) {
            EXPECT_EQ(a->h + 110, r.box_h);
            EXPECT_EQ(a->y - 50, r.box_y);
        }
        EXPECT_EQ(o.area_name(), r.name);
        const auto close = o.d.rect_of("Закрыть");
        ASSERT_TRUE(close);
        // The button's left edge is 130 in from the box's right one: 24 + 452 − 130 = 346 in the
        // first row.
        EXPECT_EQ(close->x, r.box_x + r.box_w - 130);
    }
}

TEST(NoticesView, KeysAndWheel) {
    // 1440 × 900: a box 820 high, 41 lines shown of 100, the last first line 59.
    struct Row {
        const char* name;
        std::size_t first;
        std::function<void(Open&)> act;
        // The expected first line, counted from 0 and held between 0 and 100 − 41 = 59. From 30,
        // PageDown would reach 71 and stops at 59; from 50, PageUp gives 50 − 41 = 9.
        std::size_t after;
        bool open = true;
    };
    // The wheel moves three lines for every started 20: 20 gives 3, 21 gives 6, 120 gives 18. A
    // turn of 0.4 moves nothing in either direction.
    const Row rows[] = {
        // A positive dy is the wheel turned towards the user: down the text.
        {"wheel +120", 0, [](Open& o) { o.wheel(120); }, 18},
        {"wheel +20", 0, [](Open& o) { o.wheel(20); }, 3},
        {"wheel +21", 0, [](Open& o) { o.wheel(21); }, 6},
        {"wheel +0.4", 0, [](Open& o) { o.wheel(0.4f); }, 0},
        {"wheel −0.4", 5, [](Open& o) { o.wheel(-0.4f); }, 5},
        {"wheel −120", 30, [](Open& o) { o.wheel(-120); }, 12},
        {"wheel −120 near the top", 5, [](Open& o) { o.wheel(-120); }, 0},
        {"wheel +120 near the end", 50, [](Open& o) { o.wheel(120); }, 59},
        {"Up at the top", 0, [](Open& o) { o.keys({key::Up}); }, 0},
        {"Up", 5, [](Open& o) { o.keys({key::Up}); }, 4},
        {"Down at the end", 59, [](Open& o) { o.keys({key::Down}); }, 59},
        {"PageDown", 0, [](Open& o) { o.keys({key::PageDown}); }, 41},
        {"PageDown past the end", 30, [](Open& o) { o.keys({key::PageDown}); }, 59},
        {"PageUp past the top", 30, [](Open& o) { o.keys({key::PageUp}); }, 0},
        {"PageUp", 50, [](Open& o) { o.keys({key::PageUp}); }, 9},
        {"Home", 40, [](Open& o) { o.keys({key::Home}); }, 0},
        {"End", 0, [](Open& o) { o.keys({key::End}); }, 59},
        {"a letter", 7, [](Open& o) { o.keys({'a'}); }, 7},
        {"Up, Escape, Down in one frame", 5,
         [](Open& o) {
             // The expected 5 fits both moves being taken (5 to 4 and back to 5) or neither, but
             // not just one of them. Escape must close the view even with another key behind it.
             o.keys({key::Up, key::Escape, key::Down});
         },
         5, false},
        {"a first line past the end", 500, [](Open&) {}, 59},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Open o(numbered_lines(100), 1440, 900, r.first);
        r.act(o);
        // Reads the stored position, not the drawn one: for the row starting at 500 the app's own
        // value must have been brought down to 59.
        EXPECT_EQ(o.d.app().notices_first, r.after);
        EXPECT_EQ(o.d.app().notices_open, r.open);
    }
}

// Ten lines fit into the 41 shown, so the last first line is 0. The position is unsigned, and a
// plain 10 − 41 would wrap to a huge value.
TEST(NoticesView, AShortTextStaysAtTheTop) {
    for (std::uint32_t code : {key::End, key::PageDown, key::Down}) {
        Open o(numbered_lines(10));
        o.keys({code});
        EXPECT_EQ(o.d.app().notices_first, 0u);
    }
    Open o(numbered_lines(10));
    o.wheel(120);
    EXPECT_EQ(o.d.app().notices_first, 0u);
    // The range ends at the last line there is, not at the 41 that would fit.
    EXPECT_EQ(o.area_name(), "Уведомления о стороннем ПО, строки 1–10 из 10");
}

TEST(NoticesView, CloseKeepsThePositionAndThePageGetsNoKeys) {
    Open o(numbered_lines(100), 1440, 900, 20);
    // The home page lies under the view. Its selection must stay at 0 while the Down key moves the
    // text from 20 to 21.
    o.d.app().page = app::Page::Home;
    o.keys({key::Down});
    EXPECT_EQ(o.d.app().selected, 0u);
    ASSERT_TRUE(o.d.driver->click_named("Закрыть"));
    EXPECT_FALSE(o.d.app().notices_open);
    EXPECT_EQ(o.d.app().notices_first, 21u);
}

TEST(NoticesView, TheSettingsButtonOpensAtTheTop) {
    Driven d(1440, 900, 1, [](app::App& a) {
        a.page = app::Page::Settings;
        // A position left from earlier reading; the button has to reset it, not merely open the
        // view.
        a.notices_first = 300;
    });
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Сторонние компоненты и лицензии"));
    d.driver->frame();
    EXPECT_TRUE(d.app().notices_open);
    EXPECT_EQ(d.app().notices_first, 0u);
}

TEST(NoticesView, ShippedTextEndAndItsNumbers) {
    const std::string_view shipped = tavrinel_hub::about::notices_text();
    const auto total = static_cast<std::size_t>(std::count(shipped.begin(), shipped.end(), '\n'));
    // Counting line feeds gives the number of lines only if the last line ends with one too.
    ASSERT_TRUE(shipped.ends_with('\n'));
    // 500 × 300: six lines shown.
    Driven d(500, 300, 1, [](app::App& a) { a.notices_open = true; });
    d.driver->key(key::End);
    // The position counts from 0 and the name from 1. With 100 lines, End would give 94 and the
    // name would read 95–100.
    EXPECT_EQ(d.app().notices_first, total - 6);
    const std::string name = "Уведомления о стороннем ПО, строки " + std::to_string(total - 5) + "–" +
                             std::to_string(total) + " из " + std::to_string(total);
    EXPECT_TRUE(d.has(name)) << d.names();
}

TEST(NoticesView, ALongLineAndCarriageReturns) {
    // Three lines in all: a carriage return before a line feed adds none, and the 65,536
    // characters count as one line however wide they are.
    std::string text = "a\r\n" + std::string(65'536, 'x') + "\nb\r\n";
    Open o(text);
    EXPECT_EQ(o.area_name(), "Уведомления о стороннем ПО, строки 1–3 из 3");
    // Open has drawn a frame already, so this times a repeated one, the cost paid each time the
    // view is redrawn.
    const auto before = std::chrono::steady_clock::now();
    o.d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

TEST(ShippedNotices, ComponentsOfTheInstaller) {
    const auto components = tavrinel_hub::about::product_components(tavrinel_hub::about::notices_text());
    // Fatal on a mismatch, because front() below needs a list that isn't empty.
    ASSERT_EQ(components.size(), 12u);
    for (const auto& c : components) EXPECT_FALSE(c.licence.empty()) << c.name;
    EXPECT_EQ(components.front().name, "Caladea (Debian fonts-crosextra-caladea 20200211-1)");
    EXPECT_EQ(components.front().licence, "OFL-1.1");
}

TEST(ShippedNotices, FormCheckedByPython) {
    tavrinel_testing::TempDir dir("hub-notices");
    const fs::path file = dir / "notices.txt";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // python3 reads the file. Binary mode keeps the bytes as shipped.
    std::ofstream(file, std::ios::binary) << tavrinel_hub::about::notices_text();
    const auto checked =
        run("/usr/bin/python3", {TAVRINEL_HUB_TESTS_DIR "/app/dialogs/notices_form.py", file.string()});
    EXPECT_EQ(checked.status, 0) << checked.err << checked.out;
    // The exact counts tie this line to the notices text: adding or removing a component there
    // changes them.
    EXPECT_EQ(checked.out, "headings 3, bullets 12, separators 17\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
