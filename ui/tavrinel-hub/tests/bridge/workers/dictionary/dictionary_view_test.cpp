/*
 * Drives DictionaryView, mostly with the test standing in for the supervisor thread: Page holds
 * the far ends of the job and reply queues, takes each job the view sends, and answers it under
 * the same number. The tests follow a change from the view's queue through its two passes, and
 * cover held failures, retries, merging, recovery items and words waiting for a folder. Operations
 * of the view return an error text when they refuse and nothing when they accept, hence the many
 * false expectations on success. The last tests put a real supervisor, worker and folder behind
 * the view.
 */
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_view.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace std::chrono_literals;
using namespace tavrinel_hub::dictionary_worker;
namespace fs = std::filesystem;

// Empty bytes leave the file stamp unset, which stands for a folder without a dictionary file,
// while the folder stamp is set either way. Otherwise the third number of the stamp follows the
// content: "a\nb\n" gives 4.
ds::Source source(std::string bytes, std::uint64_t folder = 77) {
    ds::Source s;
    s.folder = ds::FolderStamp{folder, 0};
    if (!bytes.empty()) s.file = ds::FileStamp{1, 2, bytes.size(), 3, 4, 5, 0};
    s.bytes = std::move(bytes);
    return s;
}

ds::Snapshot listing(std::string bytes) {
    // Parsed before the bytes are moved into the source on the next line; the other order would
    // parse a moved-from string.
    auto words = ds::parse(bytes).value();
    return ds::Snapshot{ds::Custom{source(std::move(bytes)), std::move(words)}, {"en_US", "ru_RU"}};
}

// Two tokens are equal only if both fill and attempt agree, so token(1) and token(1, true) stand
// for the same intent before and after an attempt.
snapshot::Snapshot token(std::uint8_t fill, bool attempt = false) {
    snapshot::Snapshot s;
    s.intent.stamp.size = 40;
    s.intent.digest.fill(fill);
    if (attempt) s.attempt = snapshot::Fingerprint{};
    return s;
}

// The view with the test playing its supervisor thread.
struct Page {
    tavrinel_base::Sender<Job> to_page_jobs;
    tavrinel_base::Receiver<Job> jobs;
    tavrinel_base::Sender<Reply> replies;
    // Held by both the view and the test, so a test can clear alive to play the end of the thread.
    std::shared_ptr<tavrinel_hub::supervisor::Shared> shared = std::make_shared<tavrinel_hub::supervisor::Shared>();
    std::optional<DictionaryView> view;

    // Both queues hold a single item, so a test has to take a job out before the view can place
    // the next one.
    Page() {
        auto [jt, jr] = tavrinel_base::bounded_queue<Job>(1);
        auto [rt, rr] = tavrinel_base::bounded_queue<Reply>(1);
        jobs = std::move(jr);
        replies = std::move(rt);
        view.emplace(Channels{std::move(jt), std::move(rr), shared});
    }

    Job sent() {
        // Takes the job off the queue, so two calls in a row need two jobs. With none there, the
        // failure is recorded and a default Job returned.
        auto got = jobs.try_receive();
        EXPECT_TRUE(got.value.has_value());
        return got.value.value_or(Job{});
    }
    bool nothing_sent() { return !jobs.try_receive().value; }

    // Answers the job sent with this reply and lets the view take it.
    Job answer(Reply r) {
        Job job = sent();
        // The reply borrows the job's number and action index. The view matches replies to jobs,
        // and one with another number would not count as the answer.
        r.id = job.number;
        r.kind = static_cast<std::uint8_t>(job.action.index());
        EXPECT_TRUE(replies.try_send(std::move(r)));
        EXPECT_TRUE(view->poll());
        return job;
    }

    // Opens the page on "/d" and answers its scan.
    void open(std::string bytes = "a\nb\n", std::vector<journal::RecoveryItem> items = {}) {
        // The second argument asks for the lists to be read, so this call alone puts a Scan in the
        // queue for answer() below.
        view->activate(fs::path("/d"), true);
        Reply r;
        r.dictionaries = listing(std::move(bytes));
        r.recovered = std::move(items);
        auto job = answer(r);
        EXPECT_TRUE(std::holds_alternative<Scan>(job.action));
    }
};

// A success without lists. That is enough for a change or for making the folder, but a Scan
// answered this way counts as failed.
Reply done(std::optional<snapshot::Snapshot> t = std::nullopt) {
    Reply r;
    r.snapshot = t;
    return r;
}

Reply failed(std::uint8_t status, std::uint8_t conflict) {
    Reply r;
    r.status = status;
    r.conflict = conflict;
    // Cleared by hand because a default Reply counts as confirmed, and a failure must not.
    r.confirmed = 0;
    return r;
}

// std::get throws if the action is not a Change, so a wrong action ends the test here. The
// reference points into the action, which has to outlive it.
const journal::Mutation& mutation_of(const Action& a) {
    return std::get<Change>(a).mutation;
}

TEST(DictionaryView, AChangeTakesTwoPassesThenIsConfirmed) {
    Page p;
    p.open();
    EXPECT_FALSE(p.view->add_word("слово"));
    auto first = p.answer(done(token(1)));
    // First pass: nothing is applied yet. Its reply brings token(1), which the view stores in the
    // queued change together with applied = true.
    EXPECT_FALSE(mutation_of(first.action).applied);
    ASSERT_EQ(p.view->queue().size(), 1u);
    EXPECT_TRUE(mutation_of(p.view->queue().front()).applied);
    // No notice after one pass: the change is reported only once the second reply has confirmed
    // it.
    EXPECT_FALSE(p.view->take_notice());
    auto second = p.answer(done(token(1, true)));
    EXPECT_TRUE(mutation_of(second.action).applied);
    // The second job carries the snapshot from the first reply, which ties the finishing pass to
    // that same attempt.
    EXPECT_EQ(mutation_of(second.action).snapshot, token(1));
    EXPECT_TRUE(p.view->queue().empty());
    EXPECT_EQ(p.view->take_notice(), "Изменение словаря подтверждено");
    // Then the lists are read again.
    EXPECT_TRUE(std::holds_alternative<Scan>(p.sent().action));
}

TEST(DictionaryView, FailedPassesHoldTheQueueWithTheirText) {
    struct Case {
        Reply reply;
        const char* text;
    } cases[] = {
        {[] {
             // A success that is not confirmed: the file was changed, but the sync was not. It is
             // the one case here with a snapshot, which the retry below has to send back.
             auto r = done(token(1));
             r.confirmed = 0;
             return r;
         }(),
         "Словарь изменён; sync не подтверждён. Повтор заново проверит прежнее действие."},
        {failed(1, 2), "Словарь занят другим окном; повторите действие."},
        {failed(1, 1), "Словарь изменился; действие не выполнено. Обновите список и отмените это действие."},
        {failed(3, 0), "Словарь или ответ превышает допустимый формат/размер; действие не подтверждено."},
        {failed(5, 0), "Изменение словаря не подтверждено. Обновите список; повтор проверит прежнюю версию."},
        {failed(8, 0), "Изменение словаря не подтверждено. Обновите список; повтор проверит прежнюю версию."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new page for each case, because a failure holds the queue and would make the next
        // add_word refuse.
        Page p;
        p.open();
        ASSERT_FALSE(p.view->add_word("w"));
        p.answer(c.reply);
        EXPECT_EQ(p.view->error(), c.text);
        EXPECT_TRUE(p.view->held());
        // Nothing new is accepted while the outcome of the head is open.
        EXPECT_EQ(p.view->add_word("x"), "Сначала повторите или отмените неподтверждённое действие словаря");
        // A held queue still lets the lists be read.
        Reply listed;
        // The view sends this Scan by itself after the failure. A good listing must not wipe the
        // error, since the change behind it is still unresolved.
        listed.dictionaries = listing("a\nb\n");
        EXPECT_TRUE(std::holds_alternative<Scan>(p.answer(listed).action));
        EXPECT_EQ(p.view->error(), c.text);
        // The retry resends the same change, marked and with any snapshot kept.
        p.view->retry();
        auto again = p.sent();
        const auto& m = mutation_of(again.action);
        EXPECT_TRUE(m.uncertain);
        // A retry starts again from the first pass. The uncertain mark tells the worker that the
        // earlier try may already have taken effect.
        EXPECT_FALSE(m.applied);
        // Empty for the failed(...) cases and token(1) for the unconfirmed one.
        EXPECT_EQ(m.snapshot, c.reply.snapshot);
        EXPECT_EQ(m.operation, journal::Operation::add("w"));
    }
}

TEST(DictionaryView, CancelFailedDropsTheHeldChange) {
    Page p;
    p.open();
    ASSERT_FALSE(p.view->add_word("w"));
    p.answer(failed(1, 2));
    p.view->cancel_failed();
    EXPECT_TRUE(p.view->queue().empty());
    // The error belonged to the held change, so it goes away with it.
    EXPECT_FALSE(p.view->error());
    // The scan sent while the queue was held; one without lists fails.
    EXPECT_TRUE(std::holds_alternative<Scan>(p.answer(done()).action));
    EXPECT_EQ(p.view->error(), "Не удалось загрузить словари; повторите загрузку");
}

TEST(DictionaryView, QueuedActionsMergeAndTheQueueIsBounded) {
    Page p;
    p.open("a\nb\nc\n");
    // The first one goes out at once and stays the head.
    ASSERT_FALSE(p.view->remove_word("a"));
    // Already covered by the head, so it is accepted without adding an entry.
    ASSERT_FALSE(p.view->remove_word("a"));
    // Only "b" is new here, as "a" is being removed by the head, so the second entry holds just
    // "b". The reversed list on the next line then has nothing left to add.
    ASSERT_FALSE(p.view->remove_selected({"a", "b"}));
    ASSERT_FALSE(p.view->remove_selected({"b", "a"}));
    ASSERT_FALSE(p.view->add_word("n"));
    ASSERT_FALSE(p.view->add_word("n"));
    // Six accepted calls make three entries: remove "a", remove "b", add "n".
    ASSERT_EQ(p.view->queue().size(), 3u);
    EXPECT_EQ(mutation_of(p.view->queue()[0]).operation.words, (std::vector<std::string>{"a"}));
    EXPECT_EQ(mutation_of(p.view->queue()[1]).operation.words, (std::vector<std::string>{"b"}));
    // Entries 3 to 31 are 29 more words, which brings the queue to its limit of 32. The next word
    // is refused and the accepted ones stay.
    for (int i = 3; i < 32; ++i) ASSERT_FALSE(p.view->add_word("w" + std::to_string(i)));
    EXPECT_EQ(p.view->add_word("over"), "Очередь словарей заполнена; принятые действия сохранены");
    EXPECT_EQ(p.view->queue().size(), 32u);
}

TEST(DictionaryView, RefusalsBeforeAnythingIsRead) {
    Page p;
    // The word itself is checked before the folder: no folder is chosen yet, and still the text is
    // about the word.
    EXPECT_EQ(p.view->add_word(" two words "), "Введите одно слово допустимой длины");
    EXPECT_EQ(p.view->add_word("w"), "Папка словарей не выбрана");
    EXPECT_EQ(p.view->ensure_folder(), "Папка словарей не выбрана");
    p.view->activate(fs::path("/d"), true);
    // With a folder chosen but its scan unanswered there is no source to base a change on, so both
    // kinds of change are refused.
    EXPECT_EQ(p.view->add_word("w"), "Дождитесь загрузки словаря");
    EXPECT_EQ(p.view->remove_word("w"), "Дождитесь загрузки словаря");
    EXPECT_FALSE(p.view->clear());
    journal::RecoveryItem item{token(1), "1-2-3", {journal::Summary::Kind::Add, "w", 0}};
    // The item is well formed, but no listing has named it, so it is treated as out of date.
    EXPECT_EQ(p.view->resolve_recovery(item, true), "Список операций изменился; выберите действие заново");
}

TEST(DictionaryView, RecoveredItems) {
    journal::RecoveryItem added{token(1), "1-2-3", {journal::Summary::Kind::Add, "w", 0}};
    journal::RecoveryItem damaged{token(2), "1-2-4", {journal::Summary::Kind::Damaged, {}, 0}};
    Page p;
    p.open("a\n", {added, damaged});
    EXPECT_EQ(p.view->resolve_recovery(damaged, true), "Повреждённую запись можно только убрать из списка");
    auto gone = added;
    // The snapshot is still the listed one; the different id alone is enough for the item not to
    // be found.
    gone.id = "1-2-9";
    EXPECT_EQ(p.view->resolve_recovery(gone, true), "Список операций изменился; выберите действие заново");
    ASSERT_FALSE(p.view->resolve_recovery(added, true));
    // Applied, then dismissed with the snapshot the apply returned.
    auto apply = p.answer([] {
        auto r = done(token(1, true));
        r.dictionaries = listing("a\nw\n");
        return r;
    }());
    EXPECT_TRUE(std::get<Resolve>(apply.action).confirm);
    // The lists come straight from the reply to the apply, without a Scan in between.
    EXPECT_EQ(p.view->dictionaries()->custom.words, (std::vector<std::string>{"a", "w"}));
    auto dismiss = p.answer(done(token(1, true)));
    EXPECT_FALSE(std::get<Resolve>(dismiss.action).confirm);
    // The dismissal has to name the state after the attempt. The item as first listed held
    // token(1), which no longer describes it.
    EXPECT_EQ(std::get<Resolve>(dismiss.action).item.snapshot, token(1, true));
    EXPECT_EQ(p.view->take_notice(), "Изменение словаря подтверждено");
    // A damaged item can be dismissed, though confirming it was refused above.
    EXPECT_FALSE(p.view->resolve_recovery(damaged, false));
}

TEST(DictionaryView, AnActionCancelsAScanAndItsLateReplyIsStale) {
    Page p;
    p.open();
    p.view->refresh();
    // Taken off the queue as a running scan would be, which leaves room for the change.
    auto scan = p.sent();
    ASSERT_FALSE(p.view->add_word("w"));
    EXPECT_TRUE(scan.cancel.cancelled());
    Reply r;
    // Answers the cancelled scan under its old number. poll() still returns true because it took a
    // reply, but "zzz" must not replace the lists from open().
    r.id = scan.number;
    r.dictionaries = listing("zzz\n");
    ASSERT_TRUE(p.replies.try_send(std::move(r)));
    EXPECT_TRUE(p.view->poll());
    EXPECT_EQ(p.view->dictionaries()->custom.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(std::holds_alternative<Change>(p.sent().action));
}

TEST(DictionaryView, ARevealAfterTheFolderIsMade) {
    Page p;
    p.open();
    ASSERT_FALSE(p.view->ensure_folder());
    p.answer(done());
    EXPECT_EQ(p.view->take_reveal(), fs::path("/d"));
    // Making the folder is not a change of the dictionary, so there is no confirmation notice.
    EXPECT_FALSE(p.view->take_notice());
    // Taking the path clears it, so the file manager is opened once per request.
    EXPECT_FALSE(p.view->take_reveal());
}

// A word added before the folder exists makes the folder, then is added
// once a listing has the folder's stamp; nothing is shown in the file manager.
TEST(DictionaryView, AWordBeforeTheFolderMakesIt) {
    Page p;
    p.view->activate(fs::path("/d"), true);
    Reply missing;
    // A default snapshot has no folder stamp, which is how a folder that does not exist is
    // reported.
    missing.dictionaries = ds::Snapshot{};
    missing.system = {"en_US", "ru_RU"};
    p.answer(missing);
    EXPECT_EQ(p.view->system(), (std::vector<std::string>{"en_US", "ru_RU"}));
    ASSERT_FALSE(p.view->add_word("ёж"));
    EXPECT_FALSE(p.view->add_word("ёж"));  // the same word again waits once
    // The word is kept apart from queue(), because a change cannot be created from a source
    // without a folder stamp.
    EXPECT_EQ(p.view->waiting(), (std::vector<std::string>{"ёж"}));
    auto made = p.answer(done());
    EXPECT_TRUE(std::holds_alternative<EnsureFolder>(made.action));
    EXPECT_FALSE(p.view->take_reveal());
    Reply listed;
    // Empty content gives a listing with folder stamp 77 and no file stamp. The folder stamp is
    // all the waiting word needs to become a change.
    listed.dictionaries = listing("");
    auto scan = p.answer(listed);
    EXPECT_TRUE(std::holds_alternative<Scan>(scan.action));
    EXPECT_TRUE(p.view->waiting().empty());
    ASSERT_EQ(p.view->queue().size(), 1u);
    const auto& m = mutation_of(p.view->queue().front());
    EXPECT_EQ(m.operation, journal::Operation::add("ёж"));
    EXPECT_EQ(m.source.folder, (ds::FolderStamp{77, 0}));
}

TEST(DictionaryView, WaitingWordsAndTheFoldersMaking) {
    // Each row acts on a page whose word waits for the folder. reveal also decides whether the
    // making is answered at the end; waiting says if the word is still held after that.
    struct Row {
        const char* name;
        std::function<void(Page&)> then;
        bool reveal;
        bool waiting;
    };
    const Row rows[] = {
        {"opened while the word waits: shown", [](Page& p) { EXPECT_FALSE(p.view->ensure_folder()); }, true, true},
        {"the making postponed drops the word",
         [](Page& p) {
             p.answer(failed(1, 0));
             p.view->cancel_failed();
         },
         false, false},
        {"another folder drops the word", [](Page& p) { p.view->activate(fs::path("/e"), true); }, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Page p;
        p.view->activate(fs::path("/d"), true);
        Reply missing;
        missing.dictionaries = ds::Snapshot{};
        p.answer(missing);
        ASSERT_FALSE(p.view->add_word("w"));
        r.then(p);
        if (r.reveal) {
            p.answer(done());
            EXPECT_EQ(p.view->take_reveal(), fs::path("/d"));
        }
        // In the first row the folder is made but not listed yet, so the word goes on waiting even
        // after the reveal.
        EXPECT_EQ(p.view->waiting().empty(), !r.waiting);
    }
}

TEST(DictionaryView, AFolderChangeKeepsTheOldFoldersChanges) {
    Page p;
    p.open();
    ASSERT_FALSE(p.view->add_word("w"));
    // Remembered to show that switching folders alone moves the revision on, before any reply
    // arrives.
    auto revision = p.view->revision();
    p.view->activate(fs::path("/e"), true);
    EXPECT_FALSE(p.view->dictionaries());
    EXPECT_GT(p.view->revision(), revision);
    auto first = p.answer(done(token(1)));
    // A change carries the folder it was made for. Were the path looked up when a pass is sent,
    // the second pass would go to "/e" with a snapshot taken in "/d".
    EXPECT_EQ(folder_of(first.action), fs::path("/d"));
    auto second = p.sent();
    EXPECT_EQ(folder_of(second.action), fs::path("/d"));
}

TEST(DictionaryView, WithoutASupervisor) {
    DictionaryView view{std::optional<Supervisor>()};
    EXPECT_EQ(view.error(), "Словари недоступны; перезапустите Vav");
    view.activate(fs::path("/d"), true);
    EXPECT_EQ(view.ensure_folder(), "Очередь словарей недоступна; перезапустите Vav");
    EXPECT_EQ(view.add_word("w"), "Дождитесь загрузки словаря");
    // With no supervisor these three must do nothing, and above all must not clear the error that
    // tells the user to restart.
    view.retry();
    view.refresh();
    view.cancel_failed();
    EXPECT_EQ(view.error(), "Словари недоступны; перезапустите Vav");
    EXPECT_FALSE(view.poll());
}

TEST(DictionaryView, AnEndedThreadIsReportedOnce) {
    Page p;
    p.open();
    ASSERT_FALSE(p.view->add_word("w"));
    // The thread ends with a change still unanswered. The first poll() turns that into an error,
    // and later ones return false because nothing is new.
    p.shared->alive = false;
    EXPECT_TRUE(p.view->poll());
    EXPECT_EQ(p.view->error(), "Очередь словарей остановлена; перезапустите Vav");
    EXPECT_FALSE(p.view->poll());
    EXPECT_EQ(p.view->add_word("x"), "Очередь словарей недоступна; перезапустите Vav");
}

// The real supervisor and worker over a real folder.
TEST(DictionaryView, EndToEnd) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    auto folder = dir.path() / "dictionaries";
    auto command = tavrinel_hub::content_worker::WorkerCommand{
        TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE};
    DictionaryView view(start_supervisor(command));
    // Polls until the view is idle. The deadline turns a lost reply into a test failure instead of
    // an endless wait.
    auto settle = [&] {
        auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            view.poll();
            if (!view.busy()) return;
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << "no reply";
    };
    view.activate(folder, true);
    settle();
    ASSERT_TRUE(view.dictionaries());
    ASSERT_FALSE(view.ensure_folder());
    settle();
    EXPECT_EQ(view.take_reveal(), folder);
    // Lets the listing that follows the making finish, so that the word below starts from a source
    // with a folder stamp.
    settle();
    ASSERT_FALSE(view.add_word("ёж"));
    // One word takes two passes and then another reading of the lists, so several rounds of
    // settling are allowed for.
    for (int i = 0; i < 4; ++i) settle();
    EXPECT_EQ(view.take_notice(), "Изменение словаря подтверждено");
    EXPECT_EQ(hub_test::read_file(folder / "custom.dic"), "ёж\n");
    EXPECT_EQ(view.dictionaries()->custom.words, (std::vector<std::string>{"ёж"}));
    EXPECT_FALSE(view.error());
}

// "Добавить слово" on a profile without the folder: made private, the word in it.
TEST(DictionaryView, AWordBeforeTheFolderEndToEnd) {
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    // The parent "profile" does not exist either, so both levels have to be made.
    auto folder = dir.path() / "profile" / "dictionaries";
    DictionaryView view(start_supervisor(tavrinel_hub::content_worker::WorkerCommand{
        TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE}));
    view.activate(folder, true);
    // One deadline covers both loops: time spent on the first listing is taken from the wait for
    // the notice.
    auto until = std::chrono::steady_clock::now() + 120s;
    while (!view.dictionaries() && std::chrono::steady_clock::now() < until) {
        view.poll();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(view.dictionaries());
    ASSERT_FALSE(view.dictionaries()->custom.source.folder);
    ASSERT_FALSE(view.add_word("Kvobrixal"));
    std::optional<std::string> notice;
    while (std::chrono::steady_clock::now() < until && !notice) {
        view.poll();
        // take_notice() clears what it returns, so the text is kept here and the loop stops on it.
        notice = view.take_notice();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(notice, "Изменение словаря подтверждено");
    EXPECT_EQ(hub_test::read_file(folder / "custom.dic"), "Kvobrixal\n");
    // Masked to the nine permission bits, this demands exactly 0700: full access for the owner and
    // none for others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(view.take_reveal());
    EXPECT_FALSE(view.error());
}

// Two pages' workers and a python3 process taking the folder's lock at
// random: every addition lands exactly once. A pass that finds the lock
// held says so with the busy text and is retried; the other page's changes
// never make one look changed.
TEST(DictionaryView, PagesAndAnotherLockHolderLoseNothing) {
    constexpr int WORDS = 120;
    tavrinel_testing::TempDir dir{"hub-dictionary"};
    auto folder = dir.path() / "dictionaries";
    fs::create_directory(folder);
    auto stop = dir.path() / "stop";
    auto holder = dir.path() / "holder.py";
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // before the thread below starts python.
    std::ofstream(holder) << "import fcntl, os, random, sys, time\n"
                             "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)\n"
                             "while not os.path.exists(sys.argv[2]):\n"
                             "    fcntl.flock(fd, fcntl.LOCK_EX)\n"
                             "    time.sleep(random.random() * 0.005)\n"
                             "    fcntl.flock(fd, fcntl.LOCK_UN)\n"
                             "    time.sleep(random.random() * 0.02)\n";
    // run() returns only when the script ends, and that takes the stop file, so it needs a thread
    // of its own.
    std::thread python([&] {
        hub_test::run("/usr/bin/python3", {holder.string(), (folder / ".custom.dic.lock").string(), stop.string()});
    });
    auto command = tavrinel_hub::content_worker::WorkerCommand{
        TAVRINEL_HUB_PROGRAM, {"--dictionary-worker"}, hub_test::TEST_DEADLINE};
    // Atomic because both page threads count into it.
    std::atomic<int> busy_seen{0};
    auto page = [&](const std::string& prefix) {
        DictionaryView view(start_supervisor(command));
        view.activate(folder, true);
        while (!view.dictionaries()) {
            view.poll();
            // Even the first listing can fail while others hold the lock, so it is retried until
            // the lists are there.
            if (view.error()) view.retry();
            std::this_thread::sleep_for(2ms);
        }
        // No more scans: only the changes run.
        view.activate(folder, false);
        int next = 0;
        // A loaded machine runs the sanitized workers slowly.
        auto until = std::chrono::steady_clock::now() + 1200s;
        while ((next < WORDS || !view.queue().empty()) && std::chrono::steady_clock::now() < until) {
            // Keeps the queue as full as allowed. held() is checked as well because a held queue
            // refuses words, which would fail the assertion.
            while (next < WORDS && view.queue().size() < MAX_QUEUED && !view.held())
                ASSERT_FALSE(view.add_word(prefix + std::to_string(next++)));
            view.poll();
            if (view.held() && !view.busy()) {
                // Busy is the only failure allowed here. A text saying that the dictionary changed
                // would mean one page took the other's additions for a conflict.
                ASSERT_EQ(view.error(), "Словарь занят другим окном; повторите действие.");
                ++busy_seen;
                view.retry();
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(next, WORDS);
        EXPECT_TRUE(view.queue().empty());
    };
    std::thread first(page, "p");
    std::thread second(page, "q");
    first.join();
    second.join();
    // Written after both pages are done, so the lock is contested for their whole run. Only then
    // can python be joined.
    std::ofstream(stop).put('\n');
    python.join();
    {
        // A fresh page reads the folder as left behind; any unfinished operation would show up in
        // its recovered list.
        DictionaryView view(start_supervisor(command));
        view.activate(folder, true);
        auto settle = [&] {
            for (int i = 0; i < 20000 && (view.busy() || !view.queue().empty()); ++i) {
                view.poll();
                std::this_thread::sleep_for(1ms);
            }
        };
        settle();
        settle();
        EXPECT_TRUE(view.recovered().empty());
        EXPECT_FALSE(view.error());
    }
    std::printf("busy %d\n", busy_seen.load());
    auto words = ds::parse(hub_test::read_file(folder / "custom.dic")).value();
    // The two pages interleave differently on each run, so both lists are sorted before comparing.
    // Comparing whole vectors catches a lost word as well as a doubled one among the 240.
    std::sort(words.begin(), words.end());
    std::vector<std::string> expected;
    for (const char* prefix : {"p", "q"})
        for (int i = 0; i < WORDS; ++i) expected.push_back(prefix + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(words, expected);
    // Without at least one busy reply the lock was never contested, and the test would have shown
    // nothing.
    EXPECT_GT(busy_seen.load(), 0);
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with(".custom.dic.intent-")) << e.path();
}

}  // namespace TAVRINEL_FILE_LOCAL
