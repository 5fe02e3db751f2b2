// The Current page through the headless driver, over the recording launcher.
#include <gtest/gtest.h>

#include "main/hub_window.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

// Makes a live document with fixed first two fields, since these tests tell documents apart by id,
// application, title and path. Leaving out the path stands for a document that has no file yet.
app::LiveDocument live(std::string id, std::string app, std::string title, std::optional<std::string> path = {},
                       bool dirty = false) {
    // The values are matched to the members by position, so a change in the member order of
    // LiveDocument has to be repeated here.
    return app::LiveDocument{"s", "w", std::move(id), std::move(app), std::move(title), std::move(path), dirty};
}

// Opens the app on the Current page with the given documents already listed. The set-up callback
// runs after the page is chosen, so a test can add a filter or query, or override the page itself.
struct Current {
    Driven d;
    explicit Current(std::vector<app::LiveDocument> docs, double h = 900,
                     const std::function<void(app::App&)>& set_up = {})
        : d(1440, h, 1, [&](app::App& a) {
              a.page = app::Page::Current;
              if (set_up) set_up(a);
          }) {
        d.launcher->live = std::move(docs);
        // The launcher got its documents only after the app was built. A second is more than the
        // half-second refresh interval, so the next frame is sure to read the new list.
        d.driver->advance(1000);
        d.driver->frame();
    }
    // Recognises cards by their left edge alone, in the order of the nodes. If the layout moves
    // that edge, this returns an empty list, and the tests that expect cards fail here first.
    std::vector<std::string> cards() const {
        std::vector<std::string> out;
        for (const auto& n : d.driver->nodes())
            if (n.rect.x == 302) out.push_back(n.name);
        return out;
    }
};

TEST(CurrentPage, FilterAndSearch) {
    const std::vector<app::LiveDocument> docs = {
        live("1", "write", "Отчёт", "/home/u/Проект Альфа/Отчёт.docx", true),
        live("2", "write", "Без имени 1"),
        live("3", "unknown-app", "Заметки", "/home/u/notes.docx"),
    };
    struct Row {
        std::optional<std::uint8_t> filter;
        std::string query;
        std::vector<std::string> cards;
        std::string empty;
    };
    // Queries are trimmed and ignore case: " альфа " finds "Проект Альфа" in a path. The last row
    // shows a subtle rule: "Заметки" comes from an unknown application and is labelled Duver like
    // the others, yet filter 0 does not take it in, so "зам" finds nothing.
    const Row rows[] = {
        {std::nullopt,
         "",
         {"Отчёт — Duver · есть несохранённые изменения", "Без имени 1 — Duver", "Заметки — Duver"},
         ""},
        // The path alone matches.
        {std::nullopt, " альфа ", {"Отчёт — Duver · есть несохранённые изменения"}, ""},
        // No path: the title alone.
        {std::nullopt, "имени", {"Без имени 1 — Duver"}, ""},
        {std::nullopt, "home", {"Отчёт — Duver · есть несохранённые изменения", "Заметки — Duver"}, ""},
        // Spreadsheets only, none open, another document is.
        {1, "", {}, "По текущему фильтру документов нет"},
        {0, "зам", {}, "По текущему фильтру документов нет"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        Current c(docs, 900, [&](app::App& a) {
            a.kind_filter = r.filter;
            a.query = r.query;
        });
        EXPECT_EQ(c.cards(), r.cards);
        if (!r.empty.empty()) EXPECT_TRUE(c.d.has(r.empty)) << c.d.names();
        // The header counts all open documents, so it says 3 even where the filter or the query
        // leaves no card.
        EXPECT_TRUE(c.d.has("Открыто сейчас: 3 · выберите документ, чтобы вернуться к его окну"));
    }
    // An empty list has its own text, different from the one for a filter that hides everything.
    Current none({});
    EXPECT_TRUE(none.d.has("Открытых документов пока нет"));
}

// An asynchronous launcher has no list before its worker's first answer:
// the page says it is asking, never that nothing is open.
TEST(CurrentPage, BusyUntilTheFirstAnswer) {
    Driven d(1440, 900, 1, [](app::App& a) { a.page = app::Page::Current; });
    d.launcher->async = true;
    d.driver->advance(1000);
    d.driver->frame();
    EXPECT_TRUE(d.has("Узнаём, какие документы открыты…")) << d.names();
    EXPECT_FALSE(d.has("Открытых документов пока нет"));
    // In this mode the list comes as an event, not from a read of the launcher, and the frame
    // after it takes it in.
    d.launcher->events.push_back(
        app::LauncherEvent{app::event::Live{{live("1", "write", "Отчёт"), live("2", "vizaza", "Бюджет")}}});
    d.driver->frame();
    EXPECT_TRUE(d.has("Открыто сейчас: 2 · выберите документ, чтобы вернуться к его окну")) << d.names();
    // A later answer of none is known: nothing open.
    d.launcher->events.push_back(app::LauncherEvent{app::event::Live{{}}});
    d.driver->frame();
    EXPECT_TRUE(d.has("Открытых документов пока нет")) << d.names();
}

TEST(CurrentPage, NineDocumentsSixCards) {
    std::vector<app::LiveDocument> docs;
    for (int i = 1; i <= 9; ++i) docs.push_back(live(std::to_string(i), "vizaza", "Книга " + std::to_string(i)));
    // A page bottom of 520: the sixth card ends at 480 + 54 within 512, the seventh does not.
    Current c(docs, 546);
    // Cards that do not fit are left out whole, while the header below still counts all nine
    // documents.
    EXPECT_EQ(c.cards().size(), 6u);
    EXPECT_EQ(c.cards().back(), "Книга 6 — Vizaza");
    EXPECT_TRUE(c.d.has("Открыто сейчас: 9 · выберите документ, чтобы вернуться к его окну"));
}

TEST(CurrentPage, ContinueNoticesAndAFailedFocus) {
    struct Row {
        bool async;
        std::optional<std::string> error;
        std::string notice;
        std::size_t left;
    };
    // A direct launcher can say at once that the document is opening. An asynchronous one has only
    // taken the request, so the notice says no more than that.
    const Row rows[] = {
        {false, std::nullopt, "Открывается: Отчёт", 3},
        {true, std::nullopt, "Запрос на продолжение: Отчёт", 3},
        // Both records of one id leave with one failure.
        {false, "документ уже закрыт / document is no longer open", "документ уже закрыт / document is no longer open",
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.notice);
        Current c({live("7", "write", "Отчёт"), live("7", "write", "Отчёт"), live("8", "vizaza", "Бюджет")});
        // Switched only after Current has loaded its list, so that the mode affects the focus
        // request and not the reading of documents.
        c.d.launcher->async = r.async;
        c.d.launcher->focus_error = r.error;
        ASSERT_TRUE(c.d.driver->click_named("Продолжить"));
        EXPECT_EQ(c.d.launcher->focused, std::vector<std::string>{"7"});
        EXPECT_EQ(c.d.app().notice, r.notice);
        // A failed focus drops every record with that id: of the ids 7, 7 and 8 only 8 is left,
        // hence 1.
        EXPECT_EQ(c.d.app().live.size(), r.left);
    }
}

// The rows build on one another, as the clock and the launcher run on through the loop.
// LiveChanged at 100 ms forces a read and restarts the interval. The next two rows reach 100 and
// 200 ms after it, too soon for another. The last adds 500, which makes 700, and the list is read
// again.
TEST(CurrentPage, RefreshEveryHalfSecondOrOnLiveChanged) {
    Current c({live("1", "write", "Отчёт")});
    const std::size_t reads = c.d.launcher->live_reads;
    ASSERT_GE(reads, 1u);
    struct Row {
        std::uint64_t after_ms;
        std::optional<app::LauncherEvent> event;
        bool refreshed;
    };
    const Row rows[] = {
        {100, app::LauncherEvent{app::event::LiveChanged{}}, true},
        {100, app::LauncherEvent{app::event::Focused{}}, false},
        {100, std::nullopt, false},
        {500, std::nullopt, true},
    };
    std::size_t before = reads;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.after_ms);
        c.d.driver->advance(r.after_ms);
        if (r.event) c.d.launcher->events.push_back(*r.event);
        c.d.driver->frame();
        // Compares with the count after the previous row, so a frame that reads the list twice
        // fails as well.
        EXPECT_EQ(c.d.launcher->live_reads - before, r.refreshed ? 1u : 0u);
        before = c.d.launcher->live_reads;
    }
    // Leaving the page stops the refresh and keeps the list.
    c.d.app().page = app::Page::Home;
    // Twice the refresh interval, so a page that still refreshed after being left would be caught.
    c.d.driver->advance(1000);
    c.d.driver->frame();
    EXPECT_EQ(c.d.launcher->live_reads, before);
    EXPECT_EQ(c.d.app().live.size(), 1u);
}

TEST(CurrentPage, AThousandDocumentsWithLongTitles) {
    std::vector<app::LiveDocument> docs;
    // Titles repeat one letter, from 'a' to 'z' in turn, so "ccc" matches the documents with i %
    // 26 == 2, which are 39 of the 1000. All of those have an even i and so carry the unknown
    // application id with a direction-changing character in it.
    for (int i = 0; i < 1000; ++i)
        docs.push_back(live(std::to_string(i), i % 2 ? "vizaza" : "bogus\u202e", std::string(4096, 'a' + i % 26),
                            std::string(4096, '/')));
    Current c(docs, 900, [](app::App& a) { a.query = "ccc"; });
    // Only the cards that fit, each title cut before shaping.
    const auto cards = c.cards();
    // Without this an empty list would pass both the upper bound and the loop over the names.
    ASSERT_FALSE(cards.empty());
    EXPECT_LE(cards.size(), 12u);
    for (const auto& name : cards) EXPECT_LT(name.size(), 2048u);
    EXPECT_TRUE(c.d.has("Открыто сейчас: 1000 · выберите документ, чтобы вернуться к его окну"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
