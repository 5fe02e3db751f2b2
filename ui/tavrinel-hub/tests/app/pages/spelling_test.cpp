// The settings page's spelling section: over a hand-driven dictionary view
// for the view's states, and over the real dictionary worker for what
// reaches the folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include "app/hand_dictionary.h"
#include "dictionary_folders.h"
#include "main/hub_window.h"
#include "tavrinel-platform/keys.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
using Kind = dw::journal::Summary::Kind;
using dw::journal::RecoveryItem;

// node() compares names with ==, so this has to match the page's accessible name letter for
// letter; the tests click the field and read its rectangle by it.
constexpr const char* FIELD = "Новое слово для своего словаря";

// Builds the app on the settings page and leaves the dictionary view to the caller. The lambda
// borrows `view`, a parameter, so it has to run before over() returns.
Driven over(std::function<void(app::App&)> view, double w = 1440, double h = 2000) {
    return Driven(w, h, 1, [&](app::App& a) {
        a.page = app::Page::Settings;
        a.dictionary_dir = "/d";
        // Runs last, so a caller can undo what was set above: the status bar test clears
        // dictionary_dir this way.
        view(a);
    });
}

// Returns a copy of the first node with exactly this name, or nullopt. Copying lets a caller keep
// the rectangle or the disabled flag after it has drawn further frames.
std::optional<tavrinel_ui::ui::AccessNode> node(const Driven& d, std::string_view name) {
    for (const auto& n : d.driver->nodes())
        if (n.name == name) return n;
    return std::nullopt;
}

// Each row puts the view in one state, draws a frame and looks for two texts: what is installed
// and what is going on.
TEST(SpellingSection, TextsFollowTheViewsState) {
    struct Row {
        const char* name;
        std::function<void(app::App&, HandDictionary&)> set_up;
        std::string installed;
        // Empty means the activity line is not looked at for this row, not that it is expected to
        // be absent.
        std::string activity;
    };
    const Row rows[] = {
        {"scan asked, no answer",
         [](app::App& a, HandDictionary& h) {
             // The scan is asked for and the hand gives no answer, so the view stays in its
             // loading state when the frame is drawn.
             a.dictionary_view = h.view();
             a.dictionary_view->activate(std::filesystem::path("/d"), true);
         },
         "Загрузка словарей…", "Обновление словарей…"},
        {"no worker",
         [](app::App& a, HandDictionary&) { a.dictionary_view = std::make_unique<dw::DictionaryView>(std::nullopt); },
         "Список словарей не загружен", "Словари недоступны; перезапустите Vav"},
        {"three of the user's",
         [](app::App& a, HandDictionary& h) {
             // The second argument of listing() holds the user's pairs. "xx" has no language name
             // to show, so the page prints the bare code where the others get a name with the code
             // in brackets.
             a.dictionary_view = h.loaded(HandDictionary::listing({}, {"en_US", "ru_RU", "xx"}));
         },
         "Установлены: свои — английский (en_US), русский (ru_RU), xx", ""},
        {"the system's alone",
         [](app::App& a, HandDictionary& h) {
             // The system's dictionaries go in through the third argument of loaded(), apart from
             // the listing, and the page words them as a group of their own.
             a.dictionary_view = h.loaded(HandDictionary::listing({}), {}, {"en_US", "ru_RU"});
         },
         "Установлены: системные — английский (en_US), русский (ru_RU)", ""},
        {"the user's and the system's",
         [](app::App& a, HandDictionary& h) {
             a.dictionary_view = h.loaded(HandDictionary::listing({}, {"uk_UA"}), {}, {"de_DE"});
         },
         "Установлены: свои — украинский (uk_UA); системные — немецкий (de_DE)", ""},
        {"none installed",
         [](app::App& a, HandDictionary& h) { a.dictionary_view = h.loaded(HandDictionary::listing({"a"})); },
         "Словари не установлены: положите пары .aff и .dic (Hunspell) в папку словарей", ""},
        {"a change waits",
         [](app::App& a, HandDictionary& h) {
             a.dictionary_view = h.loaded(HandDictionary::listing({"a"}));
             // A false result means the change was taken into the queue. The hand does not answer
             // it, so the view goes on waiting for confirmation.
             EXPECT_FALSE(a.dictionary_view->add_word("w"));
         },
         "Словари не установлены: положите пары .aff и .dic (Hunspell) в папку словарей",
         "Изменение словаря ожидает подтверждения…"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Declared before the Driven so that it is destroyed after it: the app's view was made
        // from this hand. A fresh one for each row keeps requests from leaking between rows.
        HandDictionary hand;
        Driven d = over([&](app::App& a) { r.set_up(a, hand); });
        d.driver->frame();
        EXPECT_TRUE(d.has(r.installed)) << d.names();
        if (!r.activity.empty()) EXPECT_TRUE(d.has(r.activity)) << d.names();
        // None of these states is a failed change, not even the one without a worker, so the
        // section offers no retry.
        EXPECT_EQ(d.has("Повторить действие"), false);
    }
}

// Fails a queued change through the hand, then postpones it. Compare the end of
// StatusBarShowsTheDictionaryError, where a retry keeps the change in the queue; here it leaves
// the queue.
TEST(SpellingSection, AFailedChangeOffersRetryAndPostpone) {
    HandDictionary hand;
    Driven d = over([&](app::App& a) {
        a.dictionary_view = hand.loaded(HandDictionary::listing({"a"}));
        EXPECT_FALSE(a.dictionary_view->add_word("w"));
        // A nonzero status with no change confirmed is what puts the view on hold. The reply has
        // to follow add_word, or there would be no change for it to fail.
        dw::Reply r;
        r.status = 1;
        r.confirmed = 0;
        hand.answer(std::move(r));
    });
    d.driver->frame();
    ASSERT_TRUE(d.app().dictionary_view->held());
    ASSERT_TRUE(d.has("Повторить действие")) << d.names();
    ASSERT_TRUE(d.has("Отложить это действие"));
    hand.sent();  // the scan a failed change still allows
    ASSERT_TRUE(d.driver->click_named("Отложить это действие"));
    d.driver->frame();
    // Postponing both lifts the hold and drops the change, so the retry button goes with it on the
    // next frame.
    EXPECT_FALSE(d.app().dictionary_view->held());
    EXPECT_TRUE(d.app().dictionary_view->queue().empty());
    EXPECT_FALSE(d.has("Повторить действие"));
}

// Operations left over from an earlier run are handed to the view with its first listing. The page
// describes one at a time and offers to repeat it or drop it from the list.
TEST(SpellingSection, UnfinishedOperations) {
    const RecoveryItem added{{}, "1-2-3", {Kind::Add, "ёж", 0}};
    // A removal carries a count instead of a word: the 3 here is the 3 in the text the row
    // expects.
    const RecoveryItem removed{{}, "1-2-4", {Kind::Remove, {}, 3}};
    // Neither a word nor a count can be shown for a damaged record, and it cannot be repeated,
    // only dropped from the list.
    const RecoveryItem damaged{{}, "1-2-5", {Kind::Damaged, {}, 0}};
    struct Row {
        std::vector<RecoveryItem> items;
        std::string described;
        bool apply;
        // Set only where there is more than one operation. It also stands for the stepping
        // buttons, which appear together with the counter.
        std::optional<std::string> counter;
    };
    const Row rows[] = {
        {{added}, "Незавершённое добавление: ёж", true, std::nullopt},
        {{removed}, "Незавершённое удаление: 3 выбранных слов", true, std::nullopt},
        {{damaged}, "Повреждённая запись: выполнение недоступно", false, std::nullopt},
        {{added, damaged}, "Незавершённое добавление: ёж", true, "Операция 1 из 2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.described);
        HandDictionary hand;
        Driven d = over([&](app::App& a) { a.dictionary_view = hand.loaded(HandDictionary::listing({"a"}), r.items); });
        d.driver->frame();
        EXPECT_TRUE(d.has(r.described)) << d.names();
        // Compared with the row's flag rather than just expected, so the damaged row also proves
        // that the repeat button is absent.
        EXPECT_EQ(d.has("Повторить операцию"), r.apply);
        EXPECT_TRUE(d.has("Убрать из списка"));
        EXPECT_EQ(d.has("Предыдущая операция"), r.counter.has_value());
        if (r.counter) EXPECT_TRUE(d.has(*r.counter));
    }
}

// Stepping stops at both ends of the list instead of wrapping, and a change in the queue disables
// the buttons.
TEST(SpellingSection, OperationsStepWithinTheListAndWaitForQueuedWork) {
    const RecoveryItem added{{}, "1-2-3", {Kind::Add, "ёж", 0}};
    const RecoveryItem damaged{{}, "1-2-5", {Kind::Damaged, {}, 0}};
    HandDictionary hand;
    Driven d = over([&](app::App& a) {
        a.dictionary_view = hand.loaded(HandDictionary::listing({"a"}), {added, damaged});
    });
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Следующая операция"));
    d.driver->frame();
    EXPECT_TRUE(d.has("Операция 2 из 2"));
    EXPECT_TRUE(d.has("Повреждённая запись: выполнение недоступно"));
    ASSERT_TRUE(d.driver->click_named("Следующая операция"));
    // dict_recovery counts from zero while the page counts from one, so 1 is "2 из 2". The second
    // click on "next" leaves it there, being already at the last of two.
    EXPECT_EQ(d.app().dict_recovery, 1u);
    ASSERT_TRUE(d.driver->click_named("Предыдущая операция"));
    // The first click goes from 1 to 0; this one finds the start of the list and has to leave 0 as
    // it is, since an unsigned index stepped below zero would become huge.
    ASSERT_TRUE(d.driver->click_named("Предыдущая операция"));
    EXPECT_EQ(d.app().dict_recovery, 0u);

    // A queued change: the buttons are shown disabled and a click asks nothing.
    ASSERT_FALSE(d.app().dictionary_view->add_word("w"));
    d.driver->frame();
    const auto apply = node(d, "Повторить операцию");
    ASSERT_TRUE(apply);
    EXPECT_TRUE(apply->disabled);
    // click_named reports true for a disabled button as well, so the click's lack of effect has to
    // be read from the queue, still just "w", and from the missing notice.
    ASSERT_TRUE(d.driver->click_named("Повторить операцию"));
    EXPECT_EQ(d.app().dictionary_view->queue().size(), 1u);
    EXPECT_FALSE(d.app().notice);
}

// Each row fills the field, clicks into it, performs one action, then checks the text, the focus
// and that the page's search field stayed empty.
TEST(SpellingSection, NewWordFieldKeys) {
    struct Row {
        const char* name;
        std::string before;
        std::function<void(Driven&)> act;
        // Input holding a control character is refused as a whole: "a\tb" typed after "x" leaves
        // "x", without even the "a". Backspace goes by characters, not bytes: "ёж" is four bytes
        // in UTF-8, and one press takes the last two.
        std::string after;
        bool focused;
    };
    // One byte short of the limit. One more "b" makes 1024 and is taken; "bb" would make 1025 and
    // is refused entirely, not cut down to the one letter that fits.
    const std::string long_word(1023, 'a');
    const Row rows[] = {
        {"typed text", "", [](Driven& d) { d.driver->type("ёж"); }, "ёж", true},
        {"a tab inside", "x", [](Driven& d) { d.driver->type("a\tb"); }, "x", true},
        {"a C1 control", "x", [](Driven& d) { d.driver->type("a\u0085"); }, "x", true},
        {"DEL", "x", [](Driven& d) { d.driver->type("\x7f"); }, "x", true},
        // The click put the caret where it fell in the word: End first.
        {"to 1,024 bytes", long_word,
         [](Driven& d) {
             d.driver->key(key::End);
             d.driver->type("b");
         },
         long_word + "b", true},
        {"past 1,024 bytes", long_word,
         [](Driven& d) {
             d.driver->key(key::End);
             d.driver->type("bb");
         },
         long_word, true},
        {"Backspace takes a character", "ёж", [](Driven& d) { d.driver->key(key::Backspace); }, "ё", true},
        {"Escape leaves the text", "ёж", [](Driven& d) { d.driver->key(key::Escape); }, "ёж", false},
        // Ctrl+A selects the field's text: what is typed next replaces it.
        {"Ctrl+A then a word", "Kvobrixal",
         [](Driven& d) {
             d.driver->key(U'a', tavrinel_platform::Mods{.ctrl = true});
             d.driver->type("ёлка");
         },
         "ёлка", true},
        {"a click elsewhere", "ёж",
         [](Driven& d) {
             // ASSERT_TRUE returns from this lambda only, so after a failed click the row's checks
             // below still run.
             ASSERT_TRUE(d.driver->click_named("Обновить словари"));
             // With the focus gone this letter has nowhere to go: the field keeps "ёж" and the
             // check on `query` shows that the search did not pick it up.
             d.driver->type("x");
         },
         "ёж", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HandDictionary hand;
        Driven d = over([&](app::App& a) {
            a.dictionary_view = hand.loaded(HandDictionary::listing({"a"}));
            a.dict_word.set_text(r.before);
        });
        d.driver->frame();
        ASSERT_TRUE(d.driver->click_named(FIELD)) << d.names();
        // Checked before the action so that a row expecting false at the end proves the action
        // took the focus away, not that the click failed to give it.
        EXPECT_TRUE(d.app().dict_word_focused);
        r.act(d);
        EXPECT_EQ(d.app().dict_word.text, r.after);
        EXPECT_EQ(d.app().dict_word_focused, r.focused);
        EXPECT_EQ(d.app().query, "") << "the search field takes nothing";
    }
}

// After a word was added, the field is clicked again: the click and its keys
// reach the frames as a loaded window hands them, and Ctrl+A still selects
// what was typed, so the next word replaces it.
TEST(SpellingSection, CtrlAAfterAnAddedWordSelectsWhateverFramesTheClickShares) {
    // Which of the click's frames Ctrl+A and the word reach: `Later` is a frame after the release's.
    enum class At { Press, Click, Later };
    struct Row {
        const char* name;
        bool typed_first;  // "Zestrunal" typed after a click of its own
        bool merged;       // the press and its release in one frame
        // The frame each input joins. Rows with `merged` set must not use At::Press, because that
        // stage is skipped for them and the input would be lost.
        At ctrl_a;
        At word;
    };
    const Row rows[] = {
        {"each in its own frame", true, false, At::Later, At::Later},
        {"Ctrl+A in the press's frame", true, false, At::Press, At::Later},
        {"Ctrl+A and the word in the press's frame", true, false, At::Press, At::Press},
        {"Ctrl+A in the release's frame", true, false, At::Click, At::Later},
        {"Ctrl+A with the press and release in one frame", true, true, At::Click, At::Later},
        {"all in one frame", true, true, At::Click, At::Click},
        {"the word with the press and release, nothing typed before", false, true, At::Click, At::Click},
        {"the word in the press's frame, nothing typed before", false, false, At::Press, At::Press},
    };
    const tavrinel_platform::Mods ctrl{.ctrl = true};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HandDictionary hand;
        Driven d = over([&](app::App& a) { a.dictionary_view = hand.loaded(HandDictionary::listing({"a"})); });
        d.driver->frame();
        ASSERT_TRUE(d.driver->click_named(FIELD));
        d.driver->type("Kvobrixal");
        // The hand leaves this addition unanswered, so the rest of the row runs with one change in
        // the queue and a field that Enter has just emptied.
        d.driver->key(key::Enter);
        ASSERT_EQ(d.app().dictionary_view->queue().size(), 1u);
        ASSERT_EQ(d.app().dict_word.text, "");
        if (r.typed_first) {
            ASSERT_TRUE(d.driver->click_named(FIELD));
            d.driver->type("Zestrunal");
        }

        const auto field = node(d, FIELD);
        ASSERT_TRUE(field);
        // The middle of the field, in page coordinates. The click below is fed by hand because
        // click_named gives no say in which frame the press, the release and the keys fall.
        const float x = field->rect.x + field->rect.w / 2, y = field->rect.y + field->rect.h / 2;
        auto& ia = d.driver->host().interaction();
        // Hands over whatever the row assigns to this stage, Ctrl+A before the word. The inputs
        // stay pending until the next frame() call, so several stages queued without a frame
        // between them arrive together.
        auto queue = [&](At at) {
            if (r.ctrl_a == at) ia.on_key(U'a', ctrl);
            if (r.word == at) ia.text += "Plomqwert";
        };
        ia.pointer = tavrinel_ui::ui::Point{x, y};
        ia.on_press(x, y);
        // Left out for a merged click: with no frame here, the press is still pending when the
        // release is added, and one frame sees both.
        if (!r.merged) {
            queue(At::Press);
            d.driver->frame();
            // Moves the driver's clock on between press and release, so that the release carries a
            // later time than the press frame.
            d.driver->advance(headless::CLICK_MS);
        }
        ia.on_release(x, y, d.driver->now());
        queue(At::Click);
        d.driver->frame();
        // Does nothing for a row with no input at this stage; the frame after it is still drawn,
        // so each row ends with a frame after the release's.
        queue(At::Later);
        d.driver->frame();
        // Where "Zestrunal" was typed, a lost selection would leave both words in the field. Where
        // nothing was typed, Ctrl+A has nothing to select and the word must still arrive once.
        EXPECT_EQ(d.app().dict_word.text, "Plomqwert");
        EXPECT_TRUE(d.app().dict_word_focused);
    }
}

// A word is either taken, with the field emptied and one change queued, or refused with a notice,
// leaving the text for the user to correct and the queue empty.
TEST(SpellingSection, EnterAndTheButtonAddOrKeepTheText) {
    struct Row {
        const char* name;
        bool loaded;
        std::string word;
        bool by_button;
        // Decides all three checks at the end: nullopt means the word was taken, a text means it
        // was refused.
        std::optional<std::string> notice;
    };
    const Row rows[] = {
        {"Enter", true, "ёж", false, std::nullopt},
        {"the button", true, "ёж", true, std::nullopt},
        {"before the list came", false, "ёж", false, "Дождитесь загрузки словаря"},
        {"two lines", true, "a\nb", true, "Введите одно слово допустимой длины"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HandDictionary hand;
        Driven d = over([&](app::App& a) {
            if (r.loaded) {
                a.dictionary_view = hand.loaded(HandDictionary::listing({"a"}));
            } else {
                // Activated but not answered: there is no list yet to add the word to.
                a.dictionary_view = hand.view();
                a.dictionary_view->activate(std::filesystem::path("/d"), true);
            }
            // Assigned straight to the member rather than typed, so that the two-line text is in
            // the field whatever the input handling would make of it.
            a.dict_word.text = r.word;
        });
        d.driver->frame();
        ASSERT_TRUE(d.driver->click_named(FIELD));
        if (r.by_button) {
            ASSERT_TRUE(d.driver->click_named("Добавить слово"));
        } else {
            d.driver->key(key::Enter);
        }
        EXPECT_EQ(d.app().notice, r.notice);
        EXPECT_EQ(d.app().dict_word.text, r.notice ? r.word : "");
        EXPECT_EQ(d.app().dictionary_view->queue().size(), r.notice ? 0u : 1u);
    }
}

TEST(SpellingSection, NarrowPageStacksTheAddButton) {
    HandDictionary hand;
    // A page 300 wide: W is 236, under 340.
    Driven d = over([&](app::App& a) { a.dictionary_view = hand.loaded(HandDictionary::listing({"a"})); }, 520);
    // The window is 520 wide, which leaves the page the 300 named above.
    d.driver->frame();
    const auto field = d.rect_of(FIELD), add = d.rect_of("Добавить слово");
    ASSERT_TRUE(field && add);
    // The field takes all of W, 300 less 64, with no room kept for a button beside it.
    EXPECT_EQ(field->w, 236.0f);
    EXPECT_EQ(add->x, field->x);
    // Same left edge, 36 further down: the button sits under the field instead of to its right.
    EXPECT_EQ(add->y, field->y + 36);
}

// Two nodes of one identity send the system's walk of the tree round in a
// circle from the second back to the first.
TEST(SpellingSection, EachNodeHasAnIdentityOfItsOwn) {
    HandDictionary hand;
    Driven d = over([&](app::App& a) { a.dictionary_view = hand.loaded(HandDictionary::listing({"a"})); });
    d.driver->frame();
    std::map<std::uint64_t, std::string> seen;
    for (const auto& n : d.driver->nodes()) {
        // emplace leaves an existing entry alone, so on a clash `at` points to the earlier node
        // and the message can name both.
        const auto [at, fresh] = seen.emplace(n.id.value, n.name);
        EXPECT_TRUE(fresh) << "«" << n.name << "» shares its identity with «" << at->second << "»";
    }
    // Proves the section was really drawn: the loop above would pass over an empty tree without a
    // complaint.
    EXPECT_TRUE(node(d, FIELD));
}

TEST(SpellingSection, FourThousandLongWordsKeepFramesShort) {
    std::vector<std::string> words;
    // 10'000 + i has five digits for every i here, so each word is 5 + 1019 = 1024 bytes, the
    // longest the new word field takes, and no two are equal. 4096 of them make the 4 MiB.
    for (int i = 0; i < 4096; ++i) words.push_back(std::to_string(10'000 + i) + std::string(1019, 'y'));
    HandDictionary hand;
    // Tall enough for forty chips of the whole width, one a row.
    Driven d = over([&](app::App& a) { a.dictionary_view = hand.loaded(HandDictionary::listing(words)); }, 1440, 3200);
    // A bound far above a page's frame, far below one shaping all 4 MiB of words:
    // a loaded test machine takes seconds over what a quiet one does in milliseconds.
    const auto before = std::chrono::steady_clock::now();
    d.driver->frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_TRUE(d.has("Свой словарь: 4096 сл."));
    EXPECT_TRUE(d.has("Слова 1–40 из 4096"));
    // Index 39 is the fortieth word, the last on the first page. The next one must have no node,
    // which shows that the page builds chips for the visible forty alone.
    EXPECT_TRUE(d.has("Удалить из словаря: " + words[39]));
    EXPECT_FALSE(d.has("Удалить из словаря: " + words[40]));
}

// Each row leaves an error in the view; what differs is whether the status bar passes it on and
// offers a retry.
TEST(SpellingSection, StatusBarShowsTheDictionaryError) {
    struct Row {
        const char* name;
        std::function<void(app::App&, HandDictionary&)> set_up;
        bool shown;
    };
    // Shared by the first row and by the retry at the end of the test, so it takes the app and
    // hand as arguments instead of capturing them.
    const auto failed = [](app::App& a, HandDictionary& h) {
        a.dictionary_view = h.loaded(HandDictionary::listing({"a"}));
        EXPECT_FALSE(a.dictionary_view->add_word("w"));
        dw::Reply r;
        r.status = 1;
        r.confirmed = 0;
        h.answer(std::move(r));
    };
    const Row rows[] = {
        {"a failed change", failed, true},
        {"no worker, a folder",
         [](app::App& a, HandDictionary&) { a.dictionary_view = std::make_unique<dw::DictionaryView>(std::nullopt); },
         true},
        {"no worker, no folder, nothing queued",
         [](app::App& a, HandDictionary&) {
             a.dictionary_view = std::make_unique<dw::DictionaryView>(std::nullopt);
             // Without a folder and with nothing queued, the missing worker is kept out of the
             // status bar, though the view still reports it.
             a.dictionary_dir.reset();
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HandDictionary hand;
        Driven d = over([&](app::App& a) { r.set_up(a, hand); });
        d.driver->frame();
        const auto& error = d.app().dictionary_view->error();
        // Required in the silent row too, so that its `false` means the bar held an error back,
        // not that there was none.
        ASSERT_TRUE(error);
        EXPECT_EQ(d.app().status_text() == *error, r.shown) << d.app().status_text();
        EXPECT_EQ(d.has("Повторить действия словаря"), r.shown) << d.names();
    }
    HandDictionary hand;
    Driven d = over([&](app::App& a) { failed(a, hand); });
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Повторить действия словаря"));
    // A retry lifts the hold and clears the error but keeps the change, now waiting for a new
    // answer, so the queue still has one entry.
    EXPECT_FALSE(d.app().dictionary_view->held());
    EXPECT_FALSE(d.app().dictionary_view->error());
    EXPECT_EQ(d.app().dictionary_view->queue().size(), 1u);
}

// The real dictionary worker over a folder of its own.
struct RealFolder {
    // Has to stay above `folder`, which is built from its path: members are initialised in the
    // order of declaration.
    tavrinel_testing::TempDir dir{"hub-spelling"};
    fs::path folder = dir.path() / "dictionaries";
    RealFolder() { fs::create_directory(folder); }

    // Sets the folder but no dictionary view, so settled() has to allow for there being none yet.
    // The setup reads `folder` through this object, which must therefore outlive the call.
    Driven page(double h = 2400) {
        return Driven(1440, h, 1, [&](app::App& a) {
            a.page = app::Page::Settings;
            a.dictionary_dir = folder;
        });
    }
};

bool settled(const app::App& a) {
    const auto& v = a.dictionary_view;
    // Having a list is not enough: while a change is queued or under way, the list is still the
    // one from before it. The null check comes first because the others go through the pointer.
    return v && v->dictionaries() && !v->busy() && v->queue().empty();
}

// The words in the list file; a list cleared may leave no file.
std::string python_lines(const fs::path& file) {
    // A separate program reads the file, so the count rests on the bytes in the folder and not on
    // the app's own reader. end='' drops the newline, letting callers compare with "40" exactly.
    const auto read =
        run("/usr/bin/python3",
            {"-c",
             "import os, sys\n"
             "f = sys.argv[1]\n"
             "print(len(open(f, encoding='utf-8').read().splitlines()) if os.path.exists(f) else 0, end='')",
             file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

TEST(SpellingSection, RealWorkerListsThePairsAndTakesAWord) {
    RealFolder f;
    copy_pairs(f.folder);
    Driven d = f.page();
    ASSERT_TRUE(d.driver->wait_for(settled));
    // The system's follow as this machine has them.
    EXPECT_NE(d.names().find("Установлены: свои — английский (en_US), русский (ru_RU)"), std::string::npos)
        << d.names();
    EXPECT_TRUE(d.has("Свой словарь: 0 сл."));
    // An empty list has nothing to clear, so the button is not shown.
    EXPECT_FALSE(d.has("Очистить свой словарь"));
    ASSERT_TRUE(d.driver->click_named(FIELD));
    d.driver->type("ёжик");
    d.driver->key(key::Enter);
    // The field empties as soon as the change is queued, before the worker has confirmed it.
    EXPECT_EQ(d.app().dict_word.text, "");
    // Waits for the notice as well, since it is read right after.
    ASSERT_TRUE(d.driver->wait_for([](const app::App& a) { return settled(a) && a.notice; }));
    EXPECT_EQ(d.app().notice, "Изменение словаря подтверждено");
    d.driver->frame();
    EXPECT_TRUE(d.has("Удалить из словаря: ёжик")) << d.names();
    // Asks the folder on disk, not the page, whether the word was really added.
    EXPECT_TRUE(speller_knows(f.folder, f.dir.path(), "ёжик"));
}

TEST(SpellingSection, FortyOneWordsInTwoPagesAndTheLastRemoved) {
    RealFolder f;
    std::string words;
    // The zero padding, "w01" to "w41", makes alphabetical order the same as numeric order, so w40
    // ends the first page and w41 is alone on the second however the list is sorted.
    for (int i = 1; i <= 41; ++i) words += "w" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
    write_bytes(f.folder / "custom.dic", words);
    Driven d = f.page();
    ASSERT_TRUE(d.driver->wait_for(settled));
    d.driver->frame();
    EXPECT_TRUE(d.has("Свой словарь: 41 сл.")) << d.names();
    EXPECT_TRUE(d.has("Слова 1–40 из 41"));
    EXPECT_TRUE(d.has("Удалить из словаря: w40"));
    EXPECT_FALSE(d.has("Удалить из словаря: w41"));
    EXPECT_FALSE(d.has("Предыдущие слова"));
    ASSERT_TRUE(d.driver->click_named("Следующие слова"));
    d.driver->frame();
    EXPECT_TRUE(d.has("Слова 41–41 из 41")) << d.names();
    EXPECT_TRUE(d.has("Предыдущие слова"));
    EXPECT_FALSE(d.has("Следующие слова"));
    ASSERT_TRUE(d.driver->click_named("Удалить из словаря: w41"));
    // The view was settled before the click too, so the word count is what tells that the removal
    // has gone through.
    ASSERT_TRUE(d.driver->wait_for(
        [](const app::App& a) { return settled(a) && a.dictionary_view->dictionaries()->custom.words.size() == 40; }));
    d.driver->frame();
    // Page index 1 has lost its only word, so the page steps back to 0 rather than showing an
    // empty range.
    EXPECT_EQ(d.app().dict_page, 0u);
    EXPECT_TRUE(d.has("Свой словарь: 40 сл.")) << d.names();
    // Forty words fit on one page, and the range line is shown only when there is more than one.
    EXPECT_FALSE(d.has("Слова 1–40 из 40"));
    EXPECT_TRUE(d.has("Удалить из словаря: w01"));
    EXPECT_EQ(python_lines(f.folder / "custom.dic"), "40");
}

TEST(SpellingSection, RealWorkerClearsTheList) {
    RealFolder f;
    write_bytes(f.folder / "custom.dic", "ёж\nкот\n");
    Driven d = f.page();
    ASSERT_TRUE(d.driver->wait_for(settled));
    d.driver->frame();
    ASSERT_TRUE(d.driver->click_named("Очистить свой словарь")) << d.names();
    // An emptied list is waited for along with settled(), which alone would also hold for the list
    // before clearing.
    ASSERT_TRUE(d.driver->wait_for(
        [](const app::App& a) { return settled(a) && a.dictionary_view->dictionaries()->custom.words.empty(); }));
    EXPECT_EQ(python_lines(f.folder / "custom.dic"), "0");
}

TEST(SpellingSection, RealWorkerRevealsTheFolderItMade) {
    RealFolder f;
    // RealFolder's constructor made it; taking it away before the page starts leaves the worker to
    // create it again.
    fs::remove(f.folder);
    Driven d = f.page();
    // Set before the click, so that the test's launcher has its answer ready when the reveal is
    // asked for.
    d.launcher->reveal_answer.emplace();
    ASSERT_TRUE(d.driver->wait_for(settled));
    ASSERT_TRUE(d.driver->click_named("Открыть папку словарей"));
    // The reveal may come after the click has returned, so it is waited for rather than checked at
    // once.
    ASSERT_TRUE(d.driver->wait_for([&](const app::App&) { return !d.launcher->reveals.empty(); }));
    EXPECT_TRUE(fs::is_directory(f.folder));
    EXPECT_EQ(d.launcher->reveals.front(), f.folder);
}

TEST(SpellingSection, RealWorkerShowsADamagedRecord) {
    RealFolder f;
    write_bytes(f.folder / "custom.dic", "a\n");
    // A single byte is no complete record, so the worker reports it as damaged instead of as an
    // operation to repeat.
    write_bytes(f.folder / ".custom.dic.intent-1-1-0.zqsi", "x");
    Driven d = f.page();
    ASSERT_TRUE(d.driver->wait_for(settled));
    d.driver->frame();
    ASSERT_EQ(d.app().dictionary_view->recovered().size(), 1u) << d.names();
    EXPECT_TRUE(d.has("Повреждённая запись: выполнение недоступно")) << d.names();
    EXPECT_FALSE(d.has("Повторить операцию"));
    EXPECT_FALSE(d.has("Предыдущая операция"));
    // Dropping the operation from the list has to delete its record as well, or the next scan of
    // the folder would find it again.
    ASSERT_TRUE(d.driver->click_named("Убрать из списка"));
    ASSERT_TRUE(
        d.driver->wait_for([](const app::App& a) { return settled(a) && a.dictionary_view->recovered().empty(); }));
    EXPECT_FALSE(fs::exists(f.folder / ".custom.dic.intent-1-1-0.zqsi"));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
