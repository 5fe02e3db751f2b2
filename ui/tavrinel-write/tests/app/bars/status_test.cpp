// The status bar: its segments, the counted nouns, the DOCX summary, the
// view buttons and the zoom control's ends, through frames.
#include <gtest/gtest.h>

#include "app/files.h"
#include "tavrinel-write/app/bars/status.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace st = tavrinel_write::app::status;
namespace cc = codec_ooxml::compat;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;

// Looks a node up by id, since the names of these segments change with their counts. Returns a
// copy, or nothing when the segment is not shown.
std::optional<tavrinel_ui::ui::AccessNode> node_of(const Window& w, Id id) {
    for (const auto& n : w.h.nodes())
        if (n.id == id) return n;
    return std::nullopt;
}

TEST(StatusBar, CountedNouns) {
    // The last two digits decide. 11 to 14 take the form of 0 and 5; otherwise a final 1 takes the
    // singular and a final 2 to 4 the second form. Hence 21 gives "слово" but 111 gives "слов".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 слов"},   {1, "1 слово"},     {2, "2 слова"},    {4, "4 слова"},    {5, "5 слов"},
        {11, "11 слов"}, {12, "12 слов"},    {14, "14 слов"},   {21, "21 слово"},  {22, "22 слова"},
        {25, "25 слов"}, {101, "101 слово"}, {111, "111 слов"}, {112, "112 слов"}, {1001, "1001 слово"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(st::counted(n, st::WORDS), text) << n;
}

TEST(StatusBar, CompatSummary) {
    // A count of zero drops its part along with the separator, and two zeros give an empty text.
    // Each noun agrees with its own number, as in 12 and 22.
    const struct {
        std::uint64_t simplified, lost;
        const char* text;
    } cases[] = {
        {3, 1, "DOCX: 3 упрощения · 1 потеря"},
        {0, 5, "DOCX: 5 потерь"},
        {1, 0, "DOCX: 1 упрощение"},
        {12, 22, "DOCX: 12 упрощений · 22 потери"},
        {0, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(st::compat_text(c.simplified, c.lost), c.text);
}

TEST(StatusBar, WithoutDocumentOnlyReady) {
    Window w(1000, 600);
    w.frame();
    const auto ready = node_of(w, Id::of("status-text").with(0));
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->name, "Готово");
    // The first segment holds the message, and neither a second segment nor the word count follows
    // it.
    EXPECT_FALSE(node_of(w, Id::of("status-text").with(1)));
    EXPECT_FALSE(node_of(w, Id::of("status-words")));
    // The view buttons and the zoom control do not depend on a document.
    for (const char* name : {"Режим чтения", "Разметка страницы", "Веб-документ", "Масштаб"})
        EXPECT_TRUE(w.has_node(name)) << name;
}

TEST(StatusBar, SegmentsOfADocument) {
    Window w(1000, 600);
    w.app.new_doc();
    type_into(w.app, "Один два три");
    w.frame();
    EXPECT_EQ(node_of(w, Id::of("status-text").with(0))->name, "Стр. 1 из 1");
    const auto words = node_of(w, Id::of("status-words"));
    ASSERT_TRUE(words);
    EXPECT_EQ(words->name, "3 слова — статистика");
    EXPECT_EQ(node_of(w, Id::of("status-text").with(2))->name, "Русский");
    // The strip's last 24 px, the words 16 px after the page segment.
    const auto page = node_of(w, Id::of("status-text").with(0));
    EXPECT_EQ(page->rect.x, 12);
    // The segment's clickable rect begins 4 px before that 16 px gap ends, so 12 px after the page
    // segment.
    EXPECT_EQ(words->rect.x, page->rect.x + page->rect.w + 16 - 4);
    // In a window 600 high the strip starts at 576, and the segment 2 px below that.
    EXPECT_EQ(words->rect.y, 576 + 2);
}

TEST(StatusBar, ViewButtonsSetTheMode) {
    Window w(1000, 600);
    w.frame();
    const char* names[] = {"Режим чтения", "Разметка страницы", "Веб-документ"};
    // The last button ends 14 px before the zoom control's 212 px.
    EXPECT_EQ(w.node(names[2])->x + 20, 1000 - 12 - 212 - 14);
    // Buttons 20 px wide at steps of 22 leave 2 px between neighbours.
    EXPECT_EQ(w.node(names[1])->x + 22, w.node(names[2])->x);
    // A mode's number is its button's index in the names. In the order 0, 2, 1 each click asks for
    // a mode other than the one before.
    for (const std::uint8_t mode : {0, 2, 1}) {
        const Rect r = *w.node(names[mode]);
        w.h.click(r.x + 10, r.y + 10);
        w.frame();
        EXPECT_EQ(w.app.view_mode, mode);
    }
}

TEST(StatusBar, ZoomDraggedPastItsEnds) {
    const struct {
        float past;  // how far beyond the track's end the pointer goes
        float zoom;
    } cases[] = {{-300, 0.25f}, {300, 5.0f}};
    // A new window per case, so the second drag does not start from the zoom the first one left.
    for (const auto& c : cases) {
        Window w(1000, 600);
        w.app.new_doc();
        w.frame();
        const Rect track = *w.node("Масштаб");
        // The offset is added to the track's middle, and 300 px either way is far enough to reach
        // the limit.
        const float start = track.x + track.w / 2, cy = track.y + track.h / 2;
        w.h.move(start, cy);
        // Press, move and release get a frame each, so the control sees a drag in progress. The
        // zoom must stop exactly at 0.25 or 5.
        w.h.press(start, cy);
        w.frame();
        w.h.move(start + c.past, cy);
        w.frame();
        w.h.release(start + c.past, cy);
        w.frame();
        EXPECT_EQ(w.app.zoom, c.zoom) << c.past;
    }
}

TEST(StatusBar, CompatSummaryTogglesTheReportPane) {
    const fs::path dir = test_dir();
    fs::path file = dir / "plan.docx";
    {
        // The file is written by a window of its own, gone before the second one opens it, so
        // nothing but the file carries over.
        Window w;
        w.app.new_doc();
        type_into(w.app, "Своё содержание");
        w.app.save_to(0, file, 1);
        ASSERT_FALSE(w.app.edit.last_error);
    }
    Window w(1300, 700);
    ASSERT_TRUE(w.app.open_path(file).has_value());
    // Lets the scans begun by opening the file finish before the report below is put in place.
    settle_scans(w.app);
    cc::Report r;
    for (int i = 0; i < 3; ++i)
        r.items.push_back({.key = "s", .label = "s", .found = 1, .outcome = cc::Outcome::Simplified});
    r.items.push_back({.key = "l", .label = "l", .found = 1, .outcome = cc::Outcome::Lost});
    // An unchanged item is not counted: five items go in, and the summary speaks of three and one.
    r.items.push_back({.key = "u", .label = "u", .found = 1, .outcome = cc::Outcome::Unchanged});
    // The record is found by the document's serial, not by its place in the list.
    w.app.compat_record(w.app.docs.back().serial)->state = tavrinel_write::app::compat::Ready{std::move(r)};
    w.frame();
    const auto summary = node_of(w, Id::of("status-compat"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, "DOCX: 3 упрощения · 1 потеря — совместимость");
    // Compared with the state before the click, so the test holds whether the pane starts shown or
    // hidden.
    const bool before = w.app.report_pane_shown;
    w.h.click(summary->rect.x + 5, summary->rect.y + 5);
    w.frame();
    EXPECT_NE(w.app.report_pane_shown, before);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
