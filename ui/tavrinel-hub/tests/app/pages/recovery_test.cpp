// The recovery page over a hand-driven recovery view: its texts for each of
// the view's states, the rows, the buttons and their refusals, the geometry.
#include <gtest/gtest.h>

#include <chrono>

#include "app/hand_recovery.h"
#include "main/hub_window.h"
#include "recovery_store.h"
#include "tavrinel-hub/app/pages/recovery/recovery.h"
#include "testing/temp_dir.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

using tavrinel_hub::recovery::CopyKind;
using tavrinel_ui::ui::Id;

// FIXED_CLOCK counts seconds: 120 back is drawn as "2 мин назад" and 7'200 back as "2 ч назад".
constexpr std::uint64_t TWO_MINUTES_AGO = FIXED_CLOCK - 120;
constexpr std::uint64_t TWO_HOURS_AGO = FIXED_CLOCK - 7'200;

// Two copies, newest first: a saved document and a workbook never saved.
std::vector<rw::Record> two() {
    // The fifth argument is the document's own path. The second record leaves it out, and its row
    // then says that the document was never saved.
    return {HandRecovery::record("a.kzx", "Акт", TWO_MINUTES_AGO, CopyKind::Text, "/d/Акт.kzx"),
            HandRecovery::record("b.tzx", "Бюджет", TWO_HOURS_AGO, CopyKind::Sheets)};
}

// Titles run "Д0", "Д1" and so on, each record one second older than the one before, so the list
// is already newest first. The oldest is numbered n - 1, which DeleteRefusals uses to find the
// last button.
std::vector<rw::Record> many(std::size_t n) {
    std::vector<rw::Record> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(HandRecovery::record(std::to_string(i) + ".kzx", "Д" + std::to_string(i), FIXED_CLOCK - i));
    return out;
}

// A result of 0 means the copy was deleted, as DeleteTwiceQueuesOneAndTheReplyRemovesTheRow shows,
// so a refusal is told by this one field. The rest of the reply keeps its defaults.
rw::Reply refused(rw::Removal why) {
    rw::Reply r;
    r.result = static_cast<std::uint8_t>(why);
    return r;
}

// Two copies listed, the first one's deletion refused for `why`.
void refused_head(app::App& a, HandRecovery& h, rw::Removal why) {
    // The order matters: a deletion has to be asked for before it can be refused, and the view
    // takes the reply in when polled. Afterwards both copies are still listed, the refused
    // deletion waits at the head of the queue, and the view holds a message and its
    // failed-deletion flag.
    h.install(a, two());
    ASSERT_TRUE(a.recovery_view->remove(a.recovery_view->copies()[0]));
    h.answer(refused(why));
    a.recovery_view->poll();
}

// Joins the page with the hand that answers in place of its worker. A test acts through `hand` or
// the driver, draws a frame, and reads the result from the drawn nodes.
struct Shown {
    // Must stay declared before `d`: members are built in this order, and the setup run while `d`
    // is built already uses `hand`. It also makes `hand` outlive `d`.
    HandRecovery hand;
    Driven d;
    explicit Shown(std::function<void(app::App&, HandRecovery&)> set_up, double w = 1440, double h = 900)
        : d(w, h, 1, [&](app::App& a) {
              a.page = app::Page::Recovery;
              set_up(a, hand);
          }) {
        // The lookups below read drawn nodes, so a frame comes before the first of them.
        d.driver->frame();
    }
    // A vector is not callable and a lambda is no vector, so a call cannot confuse this overload
    // with the one above.
    explicit Shown(std::vector<rw::Record> records, double w = 1440, double h = 900)
        : Shown([&](app::App& a, HandRecovery& h) { h.install(a, records); }, w, h) {}

    // Dereferences without a check: the setup has to leave a view in the app, through install() or
    // by assigning one itself.
    rw::RecoveryView& view() { return *d.app().recovery_view; }
    // Returns a copy of the first node with this id, so the result stays usable after later
    // frames.
    std::optional<tavrinel_ui::ui::AccessNode> by_id(Id id) const {
        for (const auto& n : d.driver->nodes())
            if (n.id == id) return n;
        return std::nullopt;
    }
    // A missing node reads as an empty string, which lets the tables write "" for a state with no
    // note drawn.
    std::string note() const {
        auto n = by_id(Id::of("rec-status"));
        return n ? n->name : "";
    }
    // Keeps the order of the driver's nodes, and the tests take that as the order of the rows.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Копия: ")) out.push_back(n.name);
        return out;
    }
};

// Each state is checked three ways: the subtitle function, the note function, and the note as
// drawn. The last catches a page that has the right note but does not show it.
TEST(RecoveryPage, SubtitleAndNoteFollowTheView) {
    struct Row {
        const char* name;
        std::function<void(app::App&, HandRecovery&)> set_up;
        std::string subtitle;
        std::string note;
    };
    const Row rows[] = {
        {"no folder",
         [](app::App& a, HandRecovery& h) {
             a.recovery_view = h.view();
             a.recovery_view->activate(std::nullopt, true);
         },
         "Доступных копий восстановления нет", ""},
        {"listing asked, no answer yet",
         [](app::App& a, HandRecovery& h) {
             // The folder is set and no reply is given, so the page is drawn while the answer is
             // still outstanding.
             a.recovery_dir = "/r";
             a.recovery_view = h.view();
         },
         "Проверка доступных копий восстановления…", "Чтение копий выполняется в фоне…"},
        {"listed, none", [](app::App& a, HandRecovery& h) { h.install(a, {}); }, "Доступных копий восстановления нет",
         ""},
        {"listed, two", [](app::App& a, HandRecovery& h) { h.install(a, two()); },
         "Эти документы остались несохранёнными, когда окно закрылось с ошибкой", ""},
        {"a description unreadable",
         [](app::App& a, HandRecovery& h) {
             // The final `false` marks the description as unreadable. The copy is listed all the
             // same, so the subtitle is that of a non-empty list and the note explains the limit
             // on deletion.
             h.install(a, {HandRecovery::record("a.kzx", "Документ", 5, CopyKind::Text, std::nullopt, false)});
         },
         "Эти документы остались несохранёнными, когда окно закрылось с ошибкой",
         "Некоторые описания недоступны. Копии показаны; удаление требует исправного описания."},
        {"a deletion in flight",
         [](app::App& a, HandRecovery& h) {
             h.install(a, two());
             // Nothing answers this request, so the frame is drawn with the deletion outstanding
             // and the copy still listed.
             ASSERT_TRUE(a.recovery_view->remove(a.recovery_view->copies()[0]));
         },
         "Эти документы остались несохранёнными, когда окно закрылось с ошибкой", "Удаление копий выполняется в фоне…"},
        {"a refused deletion", [](app::App& a, HandRecovery& h) { refused_head(a, h, rw::Removal::Busy); },
         "Эти документы остались несохранёнными, когда окно закрылось с ошибкой",
         "Хранилище занято или удаление не выполнено; повторите действие."},
        {"the listing failed",
         [](app::App& a, HandRecovery& h) {
             a.recovery_dir = "/r";
             a.recovery_view = h.view();
             // No list has ever arrived when this request fails, so the subtitle keeps the
             // checking text and the note alone carries the error.
             a.recovery_view->activate(a.recovery_dir, true);
             rw::Reply r;
             r.status = rw::STATUS_FAILED;
             h.answer(r);
             a.recovery_view->poll();
         },
         "Проверка доступных копий восстановления…", "Не удалось прочитать восстановление; повторите загрузку"},
        {"the worker's thread ended",
         [](app::App& a, HandRecovery& h) {
             h.install(a, two());
             // The copies were listed before the thread ended and stay on the page, so the note
             // changes but the subtitle does not.
             h.shared->alive = false;
             a.recovery_view->poll();
         },
         "Эти документы остались несохранёнными, когда окно закрылось с ошибкой",
         "Очередь восстановления остановлена; перезапустите Vav"},
    };
    for (const Row& r : rows) {
        // A new page for each row keeps a queue or an error of one state out of the next.
        Shown s(r.set_up);
        EXPECT_EQ(app::recovery_subtitle(s.view(), s.view().copies().size()), r.subtitle) << r.name;
        EXPECT_EQ(app::recovery_note(s.view()), r.note) << r.name;
        EXPECT_EQ(s.note(), r.note) << r.name;
    }
}

TEST(RecoveryPage, RowsNewestFirstWithTheirTexts) {
    Shown s(two());
    EXPECT_EQ(s.rows(), (std::vector<std::string>{
                            "Копия: Акт (Duver), автосохранено 2 мин назад, /d/Акт.kzx",
                            "Копия: Бюджет (Vizaza), автосохранено 2 ч назад, новый документ, не сохранялся",
                        }));
    EXPECT_TRUE(s.d.has("Открыть: Акт"));
    EXPECT_TRUE(s.d.has("Удалить копию: Бюджет"));
    // Rows are 64 apart: 250, then 250 + 64 = 314. The scroll extent grows by the same step.
    EXPECT_EQ(s.d.rect_of(s.rows()[0])->y, 250);
    EXPECT_EQ(s.d.rect_of(s.rows()[1])->y, 314);
    // The status bar counts the listed copies.
    EXPECT_TRUE(s.d.has("Копий восстановления: 2"));
    EXPECT_TRUE(s.d.has("Восстановление: 2"));
}

TEST(RecoveryPage, OpenStartsTheCopysEditorWithoutAFile) {
    Shown s(two());
    ASSERT_TRUE(s.d.driver->click_named("Открыть: Бюджет"));
    // A Sheets copy launches kind 1. The path is empty, so the launch names no document file.
    ASSERT_EQ(s.d.launcher->launches.size(), 1u);
    EXPECT_EQ(s.d.launcher->launches[0].kind, 1);
    EXPECT_FALSE(s.d.launcher->launches[0].path);
    EXPECT_EQ(s.d.app().notice, "Vizaza откроет восстановленную копию");
    // The list changes only with the next listing.
    EXPECT_EQ(s.view().copies().size(), 2u);

    // From here the launcher refuses, and its own text has to reach the notice unchanged.
    s.d.launcher->refuse = "Процесс не запустился";
    ASSERT_TRUE(s.d.driver->click_named("Открыть: Акт"));
    EXPECT_EQ(s.d.app().notice, "Процесс не запустился");
}

TEST(RecoveryPage, DeleteTwiceQueuesOneAndTheReplyRemovesTheRow) {
    Shown s(two());
    // The second click gets the same notice but adds no work: the queue stays at 1 and the second
    // sent() below comes back empty.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s.d.driver->click_named("Удалить копию: Акт"));
        EXPECT_EQ(s.d.app().notice, "Удаление копии добавлено в очередь") << i;
    }
    EXPECT_EQ(s.view().queued(), 1u);
    auto job = s.hand.sent();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->action, rw::Action::Remove);
    EXPECT_EQ(job->record->copy.title, "Акт");
    EXPECT_FALSE(s.hand.sent());
    // An unanswered deletion keeps the window from closing; the reply below lifts that.
    EXPECT_TRUE(s.d.app().close_blocked());

    rw::Reply done;
    done.result = 0;
    // The reply carries the id of the job it answers. It goes straight into the channel with no
    // poll() here, so the next frame has to collect it.
    done.id = job->id;
    ASSERT_TRUE(s.hand.replies.try_send(done));
    s.d.driver->frame();
    EXPECT_EQ(s.d.app().notice, "Копия «Акт» удалена");
    EXPECT_EQ(s.rows().size(), 1u);
    EXPECT_FALSE(s.d.app().close_blocked());
}

TEST(RecoveryPage, DeleteRefusals) {
    struct Row {
        const char* name;
        std::size_t copies;
        std::function<void(Shown&)> set_up;
        std::string notice;
    };
    const Row rows[] = {
        {"stopped", 1,
         [](Shown& s) {
             s.hand.shared->alive = false;
             s.d.driver->frame();
         },
         "Очередь восстановления недоступна; перезапустите Vav"},
        {"32 queued", 33,
         [](Shown& s) {
             // `auto` copies the list, so the indexes hold whatever the view does meanwhile. With
             // 32 deletions queued a 33rd copy is needed: clicking one already queued would be
             // accepted as a repeat instead of refused.
             auto copies = s.view().copies();
             for (std::size_t i = 0; i < 32; ++i) ASSERT_TRUE(s.view().remove(copies[i]));
             s.d.driver->frame();
         },
         "Очередь удаления заполнена; ранее принятые действия сохранены"},
    };
    for (const Row& r : rows) {
        // The window is tall enough to click the last button without scrolling: 33 rows give an
        // extent of 234 + 64 × 33 = 2346.
        Shown s(many(r.copies), 1440, 2600);
        r.set_up(s);
        const std::string last = "Удалить копию: Д" + std::to_string(r.copies - 1);
        ASSERT_TRUE(s.d.driver->click_named(last)) << r.name;
        EXPECT_EQ(s.d.app().notice, r.notice) << r.name;
    }
}

TEST(RecoveryPage, ThreeButtonsAndRetryClearsBothFlagsInItsFrame) {
    Shown s([](app::App& a, HandRecovery& h) { refused_head(a, h, rw::Removal::Changed); });
    // The buttons start at 252, the left edge of the cards, and follow in steps of 128.
    for (auto [name, x] : {std::pair{"Обновить восстановление", 252.0f},
                           {"Повторить восстановление", 380.0f},
                           {"Отменить это удаление", 508.0f}}) {
        auto r = s.d.rect_of(name);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->x, x) << name;
        EXPECT_EQ(r->y, 134) << name;
    }
    // The error also stands in the status bar with the recovery's own retry.
    EXPECT_TRUE(s.d.has("Повторить действия восстановления")) << s.d.names();

    // Clicks by position, 60 right of and 15 below the retry button's corner. No further frame is
    // drawn before the checks, so they see what this click's frame drew.
    s.d.driver->click(380 + 60, 134 + 15);
    // Drawn in the click's own frame after the retry acted.
    EXPECT_FALSE(s.d.has("Отменить это удаление"));
    // Both have to go together; if one stayed, the page would go on showing an error that is
    // already being retried.
    EXPECT_FALSE(s.view().delete_failed());
    EXPECT_FALSE(s.view().message());
    // The deletion at the head of the queue goes again.
    auto job = s.hand.sent();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->action, rw::Action::Remove);
}

TEST(RecoveryPage, RetryButtonIsDrawnOnlyBesideAnErrorAndSkipOnlyForAFailedDeletion) {
    Shown s([](app::App& a, HandRecovery& h) {
        a.recovery_dir = "/r";
        a.recovery_view = h.view();
        a.recovery_view->activate(a.recovery_dir, true);
        rw::Reply r;
        // A listing that timed out is an error like a failed one, but no deletion is involved, so
        // the page offers a retry and no skip.
        r.status = rw::STATUS_TIMED_OUT;
        h.answer(r);
        a.recovery_view->poll();
    });
    EXPECT_TRUE(s.d.has("Повторить восстановление"));
    EXPECT_FALSE(s.d.has("Отменить это удаление"));
    ASSERT_TRUE(s.d.driver->click_named("Повторить восстановление"));
    auto job = s.hand.sent();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->action, rw::Action::List);
    // No reply has arrived by now: the button goes because the retry cleared the error, not
    // because the listing succeeded.
    s.d.driver->frame();
    EXPECT_FALSE(s.d.has("Повторить восстановление"));
}

TEST(RecoveryPage, SkippingTheFailedDeletionDropsItAndListsAgain) {
    Shown s([](app::App& a, HandRecovery& h) { refused_head(a, h, rw::Removal::Owned); });
    ASSERT_TRUE(s.d.driver->click_named("Отменить это удаление"));
    // Unlike a retry, which sends the deletion again, skipping leaves the queue empty. The List
    // job that follows brings the rows back in line with the folder.
    EXPECT_EQ(s.view().queued(), 0u);
    EXPECT_FALSE(s.view().message());
    auto job = s.hand.sent();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->action, rw::Action::List);
}

TEST(RecoveryPage, RefreshWithoutAFolderDoesNothing) {
    Shown s([](app::App& a, HandRecovery& h) {
        a.recovery_view = h.view();
        a.recovery_view->activate(std::nullopt, true);
    });
    // The button is drawn and takes the click even without a folder, but no job reaches the
    // worker.
    ASSERT_TRUE(s.d.driver->click_named("Обновить восстановление"));
    EXPECT_FALSE(s.hand.sent());
    EXPECT_EQ(app::recovery_subtitle(s.view(), 0), "Доступных копий восстановления нет");
}

TEST(RecoveryPage, ALongNoteEndsInAnEllipsisAndRowsKeepTheirPlace) {
    auto with_error = [](app::App& a, HandRecovery& h) { refused_head(a, h, rw::Removal::Changed); };
    // 400 − 220 leaves a page 180 wide: the note wraps to 116.
    Shown narrow(with_error, 400, 900);
    auto note = narrow.by_id(Id::of("rec-status"));
    ASSERT_TRUE(note);
    // The 116 is 180 less 32 on each side. The box is 60 high here, while the node's name still
    // carries the whole text that the drawing cuts short.
    EXPECT_EQ(note->rect.h, 60);
    EXPECT_EQ(note->name,
              "Копия или описание изменились; удаление не выполнено. Обновите список или отмените это действие.");
    auto row = narrow.rows();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(narrow.d.rect_of(row[0])->y, 250);

    // Without a note the first row has the same y of 250, so rows do not jump when an error comes
    // or goes.
    Shown quiet(two(), 400, 900);
    EXPECT_FALSE(quiet.by_id(Id::of("rec-status")));
    EXPECT_EQ(quiet.d.rect_of(quiet.rows()[0])->y, 250);
}

TEST(RecoveryPage, CardsFollowThePageWidthBelow964) {
    struct Row {
        double window;
        float card, open_x, del_x;
    };
    // The card is as wide as the window less 220 for the rail and 64 for margins, up to 900: 1020
    // gives 736 and 520 gives 236, while 1440 would give 1156 and stops at 900. The buttons are
    // measured from the card's right edge, so they move with it; the delete button starts 96
    // before the edge and is 84 wide, which leaves 12.
    const Row rows[] = {
        {1440, 900, 252 + 900 - 214, 252 + 900 - 96},
        {220 + 964, 900, 252 + 900 - 214, 252 + 900 - 96},
        {220 + 800, 736, 252 + 736 - 214, 252 + 736 - 96},
        {220 + 300, 236, 252 + 236 - 214, 252 + 236 - 96},
    };
    for (const Row& r : rows) {
        Shown s(two(), r.window, 900);
        auto card = s.d.rect_of(s.rows()[0]);
        ASSERT_TRUE(card) << r.window;
        EXPECT_EQ(card->x, 252) << r.window;
        EXPECT_EQ(card->w, r.card) << r.window;
        EXPECT_EQ(s.d.rect_of("Открыть: Акт")->x, r.open_x) << r.window;
        EXPECT_EQ(s.d.rect_of("Удалить копию: Акт")->x, r.del_x) << r.window;
        EXPECT_EQ(s.d.rect_of("Удалить копию: Акт")->w, 84) << r.window;
    }
}

TEST(RecoveryPage, WheelScrollsWithinTheExtentWhileThePointerIsInside) {
    // 20 rows: extent 234 + 64 × 20 = 1514 over a page 900 − 44 − 26 = 830 high.
    constexpr float LIMIT = 1514 - 830;
    struct Row {
        const char* name;
        float x;
        std::vector<float> wheel;
        float scroll;
    };
    // LIMIT is 684. Each wheel value gets its own frame and the offset is held in range: 300 − 100
    // gives 200, while 100 − 400 stops at 0. An x of 100 lies on the rail, which is 220 wide, so
    // the page does not move.
    const Row rows[] = {
        {"down past the end", 600, {5000}, LIMIT},
        {"down then up", 600, {300, -100}, 200},
        {"up past the top", 600, {100, -400}, 0},
        {"pointer on the rail", 100, {300}, 0},
    };
    for (const Row& r : rows) {
        Shown s(many(20));
        for (float dy : r.wheel) {
            auto& in = s.d.driver->host().interaction();
            in.pointer = tavrinel_ui::ui::Point{r.x, 400};
            in.wheel_dy = dy;
            s.d.driver->frame();
        }
        EXPECT_EQ(s.d.app().recovery_scroll, r.scroll) << r.name;
        EXPECT_EQ(s.d.app().recovery_extent, 1514) << r.name;
    }
}

TEST(RecoveryPage, StatusBarShowsTheErrorOnlyWithAFolderOrQueuedWork) {
    struct Row {
        const char* name;
        std::function<void(app::App&, HandRecovery&)> set_up;
        bool shown;
    };
    const Row rows[] = {
        {"listing failed in a folder",
         [](app::App& a, HandRecovery& h) {
             a.recovery_dir = "/r";
             a.recovery_view = h.view();
             a.recovery_view->activate(a.recovery_dir, false);
             rw::Reply r;
             r.status = rw::STATUS_FAILED;
             h.answer(r);
             a.recovery_view->poll();
         },
         true},
        {"no worker and no folder",
         [](app::App& a, HandRecovery&) { a.recovery_view = std::make_unique<rw::RecoveryView>(std::nullopt); }, false},
    };
    for (const Row& r : rows) {
        Driven d(1440, 900, 1, [&](app::App& a) {
            // The hand has to live on after the setup returns, since the view may use its channels
            // in later frames. A deque leaves earlier elements in place when it grows at the end,
            // so references to them stay valid; a vector could move them.
            static std::deque<HandRecovery> kept;
            r.set_up(a, kept.emplace_back());
        });
        d.driver->frame();
        // The error text and its retry button have to agree: both shown or both absent.
        EXPECT_EQ(d.app().status_text().starts_with("Не удалось прочитать восстановление"), r.shown) << r.name;
        EXPECT_EQ(d.has("Повторить действия восстановления"), r.shown) << r.name;
    }
}

TEST(RecoveryPage, AThousandCopiesWithDamagedDescriptionsKeepFramesShort) {
    std::vector<rw::Record> records;
    for (int i = 0; i < 1'000; ++i)
        records.push_back(HandRecovery::record(std::to_string(i) + ".kzx", std::string(4'096, 'x'), FIXED_CLOCK - i,
                                               CopyKind::Text, std::nullopt, false));
    Shown s(std::move(records));
    // The first frame was drawn while `s` was built and is not timed; the clock covers one later
    // frame over 1'000 titles of 4'096 bytes.
    const auto before = std::chrono::steady_clock::now();
    s.d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(s.note(), "Некоторые описания недоступны. Копии показаны; удаление требует исправного описания.");
    EXPECT_EQ(s.d.app().recovery_extent, 234 + 64 * 1'000);
}

// A copy the landed store leaves when its owner is killed, listed and deleted
// through the real recovery worker.
TEST(RecoveryPage, ACopyOfAKilledOwnerIsListedAndDeletedThroughTheWorker) {
    // Declared first, so the folder is removed after the owner and the app are gone.
    tavrinel_testing::TempDir dir;
    LeaseOwner owner(dir.path(), "Отчёт\n/home/u/Отчёт.kzx\n");
    // The owner dies before the app starts, so even the first listing finds a copy with no living
    // owner.
    owner.kill();
    Driven d(1440, 900, 1, [&](app::App& a) {
        a.page = app::Page::Recovery;
        // No view is installed here: given the folder alone, the app has to bring up its own
        // worker.
        a.recovery_dir = dir.path();
    });
    // The prefix stops before the age, which this test does not fix.
    const std::string row = "Копия: Отчёт (Duver), автосохранено ";
    auto listed = [&](const app::App&) {
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with(row)) return true;
        return false;
    };
    ASSERT_TRUE(d.driver->wait_for(listed)) << d.names();
    EXPECT_TRUE(d.names().find(", /home/u/Отчёт.kzx\n") != std::string::npos) << d.names();
    ASSERT_TRUE(d.driver->click_named("Удалить копию: Отчёт"));
    EXPECT_EQ(d.app().notice, "Удаление копии добавлено в очередь");
    // The worker deletes in its own time, so the notice may take several frames. The file and the
    // count are checked after it, when the deletion has been confirmed.
    ASSERT_TRUE(d.driver->wait_for([](const app::App& a) { return a.notice == "Копия «Отчёт» удалена"; }));
    EXPECT_FALSE(std::filesystem::exists(owner.copy));
    EXPECT_EQ(d.app().recovery_copies(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
