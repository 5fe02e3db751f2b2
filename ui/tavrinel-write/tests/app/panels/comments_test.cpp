// The comments pane: dates in the local zone, the meta and author lines,
// card sizes and buttons, and resolve and delete by click read back from
// the saved file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "../files.h"
#include "tavrinel-write/app/form/form.h"
#include "tavrinel-write/app/panels/comments.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace cp = tavrinel_write::app::comments_pane;
namespace form = tavrinel_write::app::form;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::ui::Id;

// The zone the clock is read in, for one scope.
struct Zone {
    // The flag beside the old value tells a TZ that was not set from one set to an empty string,
    // so the destructor can restore either case exactly.
    std::string old;
    bool had = false;
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive the change. The variable belongs to the whole process, so scopes may nest but
    // must not overlap across threads.
    explicit Zone(const char* tz) {
        if (const char* v = std::getenv("TZ")) {
            old = v;
            had = true;
        }
        setenv("TZ", tz, 1);
        // The C library keeps its own zone data; tzset makes it read the new TZ at once.
        tzset();
    }
    ~Zone() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        // Without this second call the library could go on using the scope's zone after the
        // variable is restored.
        tzset();
    }
};

TEST(CommentsPane, DateTexts) {
    // Text that cannot be read as a date comes back unchanged, such as month 13 or the unpadded
    // "2024-1-05". An offset is applied before the local zone: 10:00 at +03:00 is 07:00 in UTC. A
    // date without a time keeps its day in any zone, and a time with an unknown suffix is shown as
    // written, so "14:07:00 local" stays 14:07 in Moscow.
    const struct {
        const char* tz;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"UTC", "2024-03-05T14:07:00Z", "5 мар 2024, 14:07"},
        {"UTC", "2024-05-31", "31 мая 2024"},
        {"UTC", "2024-13-05T14:07:00Z", "2024-13-05T14:07:00Z"},
        {"UTC", "вчера", "вчера"},
        {"UTC", "2024-1-05", "2024-1-05"},
        {"UTC", "", ""},
        {"UTC", "2024-01-09T08:30", "9 янв 2024, 08:30"},
        {"UTC", "2024-12-01T10:00:00+03:00", "1 дек 2024, 07:00"},
        {"Europe/Moscow", "2024-03-05T14:07:00Z", "5 мар 2024, 17:07"},
        // Late in the evening in Moscow is past midnight nowhere but here.
        {"Europe/Moscow", "2024-03-05T22:30:00Z", "6 мар 2024, 01:30"},
        {"Europe/Moscow", "2024-03-05", "5 мар 2024"},
        // A day the month lacks is not checked and not moved.
        {"Europe/Moscow", "2024-02-31T10:00:00Z", "31 фев 2024, 10:00"},
        {"Europe/Moscow", "2024-03-05T14:07:00 local", "5 мар 2024, 14:07"},
    };
    for (const auto& c : cases) {
        // Each case gets its own zone, and the previous one is restored before the next starts.
        Zone zone(c.tz);
        EXPECT_EQ(cp::date_text(c.stored), c.shown) << c.tz << " " << c.stored;
    }
}

TEST(CommentsPane, MetaAuthorAndHint) {
    // The fixed zone keeps the expected 14:07 the same on any machine.
    Zone zone("UTC");
    kernel::CommentInfo c;
    c.date = "2024-03-05T14:07:00Z";
    EXPECT_EQ(cp::meta_text(c), "5 мар 2024, 14:07");
    c.done = true;
    // With a date, the resolved mark follows it in lower case after a dot; alone, it stands
    // capitalised. With neither, the line is empty.
    EXPECT_EQ(cp::meta_text(c), "5 мар 2024, 14:07 · решено");
    c.date.clear();
    EXPECT_EQ(cp::meta_text(c), "Решено");
    c.done = false;
    EXPECT_EQ(cp::meta_text(c), "");
    EXPECT_EQ(cp::author_text(c), "Автор не указан");
    c.body = "первая\nвторая";
    // The form takes the raw author, not the pane's fallback text, so an empty author leaves a
    // hint that begins with a colon. The line break in the body becomes a space to keep the hint
    // on one line.
    EXPECT_EQ(form::reply_form(1, c.author, c.body).hint, ": первая вторая");
    c.author = "Анна";
    EXPECT_EQ(cp::author_text(c), "Анна");
    EXPECT_EQ(form::reply_form(1, c.author, c.body).hint, "Анна: первая вторая");
}

struct Commented {
    Window w{1280, 900};
    // All the text is selected before each comment, so every comment is anchored to the whole
    // paragraph. The cards can be looked up only after a frame is drawn, which is why the
    // constructor ends with frames.
    explicit Commented(const std::vector<std::string>& bodies) {
        w.app.new_doc();
        type_into(w.app, "Текст, к которому пишут примечания.");
        for (const auto& b : bodies) {
            w.app.apply([](kernel::KernelDoc& d) { return d.select_all(); }, 1);
            w.app.apply([&](kernel::KernelDoc& d) { return d.add_comment(b, "Анна", "А"); }, 1);
        }
        w.frame();
        w.frame();
    }
    // Finds a card by rebuilding the pane's own id from the tab's serial, the current generation
    // and the card's index. The chain has to match the pane's step for step, or nothing is found.
    // It reads the first tab whichever tab is active, and the result is empty when that card was
    // not drawn.
    std::optional<tavrinel_ui::ui::AccessNode> card(std::size_t i) const {
        const auto& d = w.app.docs[0];
        const Id id = Id::of("comments-pane-card")
                          .with(d.serial)
                          .with("generation")
                          .with(w.app.comment_generation)
                          .with("card")
                          .with(i);
        for (const auto& n : w.h.nodes())
            if (n.id == id) return n;
        return std::nullopt;
    }
    // A button's id is its card's id extended by "act" and a kind. As the tests below use them, 0
    // replies, 1 resolves or reopens and 2 deletes. An empty result means the button, or its whole
    // card, is absent.
    std::optional<Rect> button(std::size_t i, unsigned kind) const {
        const auto c = card(i);
        if (!c) return std::nullopt;
        const auto& d = w.app.docs[0];
        const Id id = Id::of("comments-pane-card")
                          .with(d.serial)
                          .with("generation")
                          .with(w.app.comment_generation)
                          .with("card")
                          .with(i)
                          .with("act")
                          .with(kind);
        for (const auto& n : w.h.nodes())
            if (n.id == id) return n.rect;
        return std::nullopt;
    }
    // The action runs after the cards are drawn: the next frame shows its outcome.
    void click(const Rect& r) {
        w.h.click(r.x + r.w / 2, r.y + r.h / 2);
        w.frame();
        w.frame();
    }
};

TEST(CommentsPane, PlaceSizesAndButtons) {
    // The second body is long enough to wrap over several lines, so its card must come out taller
    // than the first: 192 px against 102.
    Commented c({"коротко", std::string(20, ' ') + [] {
                     std::string s;
                     for (int i = 0; i < 120; ++i) s += "слово ";
                     return s;
                 }()});
    ASSERT_EQ(c.w.app.docs[0].comments.size(), 2u);
    const auto first = c.card(0), second = c.card(1);
    ASSERT_TRUE(first && second);
    // 300 px at the right edge, body 12 px in and 46 px down.
    EXPECT_EQ(first->rect.x, 1280 - 300 + 12);
    // The first card starts at 163 + 46 = 209. Its width of 276 is the pane's 300 less 12 on both
    // sides, and the second card starts at 209 + 102 + 8 = 319.
    EXPECT_EQ(first->rect.y, 163 + 46);
    EXPECT_EQ(first->rect.w, 276);
    EXPECT_EQ(first->rect.h, 18 + 84);
    EXPECT_EQ(second->rect.h, 192);
    EXPECT_EQ(second->rect.y, first->rect.y + first->rect.h + 8);
    // A search for the last match limited to position 0 is a prefix test; the rest of the name,
    // which depends on the date, is left open.
    EXPECT_EQ(first->name.rfind("Примечание: Анна, ", 0), 0u) << first->name;
    for (const unsigned kind : {0u, 1u, 2u, 3u}) EXPECT_TRUE(c.button(0, kind)) << kind;
    // Every button inside its card, the last one ("Удалить") too.
    for (const unsigned kind : {0u, 1u, 2u, 3u}) {
        const auto b = c.button(0, kind);
        ASSERT_TRUE(b) << kind;
        EXPECT_LE(b->x + b->w, first->rect.x + first->rect.w) << kind;
        EXPECT_GE(b->x, first->rect.x) << kind;
    }
    // The pane takes the styles pane's place.
    EXPECT_FALSE(c.w.node_by(Id::of("style-card").with(0)));
}

TEST(CommentsPane, ReplyIndentAndResolvedButtons) {
    Commented c({"вопрос"});
    c.w.app.apply([](kernel::KernelDoc& d) { return d.reply_comment(0, "ответ", "Борис", "Б"); }, 1);
    c.w.frame();
    c.w.frame();
    ASSERT_EQ(c.w.app.docs[0].comments.size(), 2u);
    const auto top = c.card(0), reply = c.card(1);
    ASSERT_TRUE(top && reply);
    // The reply moves right by 16 px and is narrower by the same amount, so both cards end at the
    // same right edge.
    EXPECT_EQ(reply->rect.x, top->rect.x + 16);
    EXPECT_EQ(reply->rect.w, top->rect.w - 16);
    // A reply cannot be replied to, but it keeps the button that resolves.
    EXPECT_FALSE(c.button(1, 0));
    EXPECT_TRUE(c.button(1, 1));
    // Resolving by click: the reply button goes, "Открыть снова" comes.
    c.click(*c.button(0, 1));
    ASSERT_TRUE(c.w.app.docs[0].comments[0].done);
    EXPECT_TRUE(c.w.app.docs[0].modified);
    EXPECT_FALSE(c.button(0, 0));
    EXPECT_TRUE(c.w.has_node("Открыть снова"));
    // The same kind of button now reopens the comment, and the reply button returns with it.
    c.click(*c.button(0, 1));
    EXPECT_FALSE(c.w.app.docs[0].comments[0].done);
    EXPECT_TRUE(c.button(0, 0));
}

TEST(CommentsPane, ResolveAndDeleteReadBackFromTheFile) {
    Commented c({"первое", "второе", "третье"});
    ASSERT_EQ(c.w.app.docs[0].comments.size(), 3u);
    // The second comment is resolved first, then the first is deleted. The resolved one moves from
    // index 1 to 0, so the file shows whether the mark followed the comment or stayed with the
    // index.
    c.click(*c.button(1, 1));
    c.click(*c.button(0, 2));
    ASSERT_EQ(c.w.app.docs[0].comments.size(), 2u);
    const fs::path dir = test_dir();
    const fs::path file = dir / "comments.docx";
    {
        auto guard = c.w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        ASSERT_TRUE((*guard)->save_docx(file));
    }
    // The resolved mark is not stored with the comment itself. The script maps paragraph ids to
    // their done values from the extended part, then looks up the paragraphs of each comment. The
    // last value found counts, and a comment without one is printed as 0.
    const std::string script = R"(import sys, zipfile
from lxml import etree
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
root = etree.fromstring(z.read('word/comments.xml'))
done = {}
for name in z.namelist():
    if name == 'word/commentsExtended.xml':
        ext = etree.fromstring(z.read(name))
        for e in ext:
            done[e.get('{http://schemas.microsoft.com/office/word/2012/wordml}paraId')] = e.get('{http://schemas.microsoft.com/office/word/2012/wordml}done')
for c in root.findall(W + 'comment'):
    text = ''.join(c.itertext())
    ids = [p.get('{http://schemas.microsoft.com/office/word/2010/wordml}paraId') for p in c.findall(W + 'p')]
    flag = [done.get(i) for i in ids if done.get(i) is not None]
    print(c.get(W + 'author') + '|' + text + '|' + (flag[-1] if flag else '0'))
)";
    const auto lines = python_lines(script, {file}, dir);
    const std::vector<std::string> want = {"Анна|второе|1", "Анна|третье|0"};
    EXPECT_EQ(lines, want);
    // Deleting the rest removes the pane from the next frame on.
    c.click(*c.button(0, 2));
    // Index 0 again: after the first deletion the remaining comment has moved up.
    c.click(*c.button(0, 2));
    EXPECT_TRUE(c.w.app.docs[0].comments.empty());
    c.w.frame();
    // With no comments left, the styles pane takes its place back and the scroll position is
    // reset.
    EXPECT_TRUE(c.w.node_by(Id::of("style-card").with(0)));
    EXPECT_EQ(c.w.app.comments_scroll, 0);
}

TEST(CommentsPane, CardClickScrollsToTheAnchor) {
    Commented c({"здесь"});
    const auto& info = c.w.app.docs[0].comments[0];
    ASSERT_TRUE(info.anchor);
    // The document's text is kept to prove that a click on a card only scrolls and edits nothing.
    const std::string before = joined(c.w.app, 0);
    c.w.app.docs[0].scroll_y = 0;
    c.w.frame();
    const auto card = c.card(0);
    ASSERT_TRUE(card);
    c.w.h.click(card->rect.x + card->rect.w / 2, card->rect.y + 10);
    c.w.frame();
    const auto& d = c.w.app.docs[0];
    const float z = 96.0f / 72.0f;
    // The anchor should land a third of the canvas height below the top. The 24 px lie above the
    // first page and 16 follow each page. An anchor y of 914400 gives 72 points, which is 96 px;
    // on page 0 that is 24 + 96 = 120 less a third of the canvas, so a canvas taller than 360 px
    // gives a negative value and the scroll stays at 0.
    const float want = 24 + static_cast<float>(info.anchor->page) * (d.page_h * z + 16) +
                       static_cast<float>(static_cast<double>(info.anchor->y) / 12700) * z - c.w.app.canvas_rect.h / 3;
    // Near the first page's top the scroll clamps at 0.
    EXPECT_EQ(d.scroll_y, std::max(want, 0.0f));
    EXPECT_EQ(joined(c.w.app, 0), before);
}

TEST(CommentsPane, WheelScrollsAndStopsAtTheEnd) {
    std::vector<std::string> many(12, "примечание");
    Commented c(many);
    const auto first = c.card(0);
    ASSERT_TRUE(first);
    const float canvas_scroll = c.w.app.docs[0].scroll_y;
    // The wheel goes to whatever lies under the pointer, so it is placed over a card first.
    c.w.h.move(first->rect.x + 20, first->rect.y + 20);
    c.w.h.wheel(0, 100000);
    c.w.frame();
    // Twelve cards of 102 px with a gap of 8 after each make 1320. The body is 900 - 163 - 24 - 56
    // = 657, so the scroll stops at 663 however far the wheel turns.
    const float total = 12 * (18 + 84 + 8.0f);
    const float body = 900 - 163 - 24 - 56;
    EXPECT_EQ(c.w.app.comments_scroll, total - body);
    // The wheel was the pane's: the canvas did not scroll with it.
    EXPECT_EQ(c.w.app.docs[0].scroll_y, canvas_scroll);
    c.w.h.wheel(0, -100000);
    c.w.frame();
    EXPECT_EQ(c.w.app.comments_scroll, 0);
}

TEST(CommentsPane, SwitchingTabsRenewsTheCards) {
    Commented c({"в первой"});
    const std::uint64_t first = c.w.app.comment_generation;
    c.w.app.new_doc();
    type_into(c.w.app, "другой текст");
    c.w.app.apply([](kernel::KernelDoc& d) { return d.select_all(); }, 1);
    c.w.app.apply([](kernel::KernelDoc& d) { return d.add_comment("во второй", "Борис", "Б"); }, 1);
    c.w.frame();
    EXPECT_GT(c.w.app.comment_generation, first);
    const std::uint64_t second = c.w.app.comment_generation;
    // A frame without a change must keep the generation; if it rose every frame, no card would
    // keep its id from one frame to the next.
    c.w.frame();
    EXPECT_EQ(c.w.app.comment_generation, second);
    c.w.app.active = 0;
    c.w.frame();
    // Returning to a tab renews the generation too, although its comments are the same.
    EXPECT_GT(c.w.app.comment_generation, second);
    // The first tab's card again, under an identity it never had.
    EXPECT_TRUE(c.card(0));
    EXPECT_NE(c.w.app.comment_generation, first);
}

TEST(CommentsPane, HostileComments) {
    Window w(1280, 900);
    w.app.new_doc();
    type_into(w.app, "текст");
    std::vector<kernel::CommentInfo> list(10000);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].body = "примечание " + std::to_string(i);
        list[i].date = i % 2 ? "не дата" : "2024-99-99T99:99";
        list[i].author = "А";
    }
    list[0].body = std::string(1 << 20, 'x');
    // The list is put straight into the tab's snapshot, past the kernel, so the pane has to cope
    // with values no edit produced: bad dates, ten thousand entries and a body of 1 MiB.
    w.app.docs[0].comments = list;
    w.frame();
    w.frame();
    // Only the third frame is timed, after two have done the first-time work.
    const auto start = std::chrono::steady_clock::now();
    w.frame();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Far from a frame's budget in a sanitised build, but no freeze either.
    EXPECT_LT(ms.count(), 5000);
    bool seen = false;
    // A date that cannot be read must still appear in the card's name just as it is stored.
    for (const auto& n : w.h.nodes())
        if (n.name.rfind("Примечание: А, не дата. ", 0) == 0) seen = true;
    EXPECT_TRUE(seen);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
