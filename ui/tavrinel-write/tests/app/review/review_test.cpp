// The author name of tracked changes and comments, and the review commands.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/form/forms.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace review = tavrinel_write::app::review;

// A null member stands for a variable that is unset, while "" stands for one that is set but
// empty. The two lead user_name to different answers, so cases must not swap them.
struct Env {
    const char* quobrix;
    const char* user;
    const char* username;
};

void set_env(const Env& e) {
    const std::pair<const char*, const char*> vars[] = {
        {"QUOBRIX_USER", e.quobrix}, {"USER", e.user}, {"USERNAME", e.username}};
    for (const auto& [name, value] : vars) {
        // This tests the pointer, not the text, so an empty string is still exported.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
}

// Keeps the real values of the three variables while a test overwrites them. The destructor also
// runs when an ASSERT leaves the test early, so later tests in the same process see the
// environment they started with.
struct SavedEnv {
    SavedEnv() {
        // The values are copied into strings because the pointer from getenv may stop being valid
        // once setenv or unsetenv runs.
        for (const char* v : {"QUOBRIX_USER", "USER", "USERNAME"})
            if (const char* s = std::getenv(v)) saved.emplace_back(v, s);
    }
    ~SavedEnv() {
        // Clearing comes first: a variable that was unset at the start has no entry in saved, and
        // would otherwise keep the test's value.
        set_env({nullptr, nullptr, nullptr});
        for (const auto& [k, v] : saved) ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

// The first variable that is set and valid UTF-8 decides, even when it is blank: "   " in
// QUOBRIX_USER or "" in USER gives the fallback "Автор" and does not fall through to USERNAME.
// Broken UTF-8 is passed over, so "\xff\xfe" leads on to "ivan". The name keeps its outer spaces.
// Initials come from the first two non-empty parts between spaces, dots, hyphens and underscores,
// so "a..b__c" gives "AB"; upper-casing may lengthen them, as "ßon" gives "SS".
TEST(UserName, VariablesInOrder) {
    SavedEnv keep;
    const std::tuple<Env, const char*, const char*> cases[] = {
        {{"   ", nullptr, "Борис"}, "Автор", "А"},
        {{nullptr, nullptr, "  Борис Ёлкин "}, "  Борис Ёлкин ", "БЁ"},
        {{nullptr, "ivan", "Борис"}, "ivan", "I"},
        {{"Анна-Мария Петрова", "ivan", nullptr}, "Анна-Мария Петрова", "АМ"},
        {{"\xff\xfe", "ivan", nullptr}, "ivan", "I"},
        {{nullptr, "", "Борис"}, "Автор", "А"},
        {{nullptr, nullptr, nullptr}, "Автор", "А"},
        {{"straße.weg", nullptr, nullptr}, "straße.weg", "SW"},
        {{"ßon", nullptr, nullptr}, "ßon", "SS"},
        {{"-_. .", nullptr, nullptr}, "-_. .", ""},
        {{"a..b__c", nullptr, nullptr}, "a..b__c", "AB"},
    };
    for (const auto& [env, name, initials] : cases) {
        set_env(env);
        const review::Author a = review::user_name();
        EXPECT_EQ(a.name, name) << name;
        EXPECT_EQ(a.initials, initials) << name;
    }
}

// A window with one new document holding the given text, under the author name "Ревизор". The text
// goes in before a test switches tracking on, so it is not itself a tracked change.
struct Tracked {
    explicit Tracked(const char* text) {
        set_env({"Ревизор", nullptr, nullptr});
        w.app.new_doc();
        w.frame();
        // ASSERT_TRUE returns from the function it stands in, which a constructor does not allow;
        // the lambda gives it a void function to leave. A failure there ends the lambda, not the
        // test.
        on_doc(w.app, [&](kernel::KernelDoc& d) { ASSERT_TRUE(d.insert_text(text)); });
    }
    // Declared before w, so the environment is saved before the constructor body changes it and
    // restored after the window is gone.
    SavedEnv keep;
    Window w;
};

TEST(Tracking, ToggleTwiceRestores) {
    Tracked t("Текст");
    EXPECT_FALSE(t.w.app.tracking_on());
    t.w.app.toggle_tracking();
    EXPECT_TRUE(t.w.app.tracking_on());
    EXPECT_FALSE(t.w.app.edit.last_error);
    t.w.app.toggle_tracking();
    EXPECT_FALSE(t.w.app.tracking_on());
}

// Saved while tracking, a file opens tracking in this user's name, and what
// is typed then is tracked under it; saved after tracking was switched off,
// it opens with tracking off.
TEST(Tracking, AFileSavedTrackingOpensTracking) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Tracked t("Текст");
        t.w.app.toggle_tracking();
        if (!on) t.w.app.toggle_tracking();
        // The two cases write different files, so neither can read what the other left behind.
        const auto path = std::filesystem::path(scratch_dir()) / (on ? "tracked-on.docx" : "tracked-off.docx");
        on_doc(t.w.app, [&](kernel::KernelDoc& d) {
            const auto saved = d.save_docx(path);
            ASSERT_TRUE(saved.has_value()) << saved.error().text;
        });
        // A second window has not had tracking toggled, so its state after opening can come from
        // the file. The object t stays alive meanwhile and keeps the author variable set.
        Window again;
        again.frame();
        ASSERT_TRUE(again.app.open_path(path).has_value());
        ASSERT_EQ(again.app.tracking_on(), on);
        if (!on) continue;
        on_doc(again.app, [](kernel::KernelDoc& d) {
            ASSERT_TRUE(d.move(12, false));
            ASSERT_TRUE(d.insert_text(" ещё"));
        });
        const auto ins = facts_of(forms_facts(again.app, again.app.docs.size() - 1, "reopened"), "ins");
        // One insertion is expected because "Текст" was typed before tracking began. The check
        // also guards the indexing below.
        ASSERT_EQ(ins.size(), 1u);
        EXPECT_EQ(ins[0][1], "Ревизор");
        EXPECT_EQ(ins[0][2], " ещё");
    }
}

// Without a document the whole list is compared, so a second notice would fail too; with one, just
// the last notice is looked at. The two halves also cover both values of the direction argument.
TEST(Tracking, NextChangeWithNoneOrNoDocument) {
    {
        Window w;
        w.frame();
        w.app.goto_revision(true);
        EXPECT_EQ(w.app.notices, (std::vector<std::string>{"В документе нет исправлений"}));
    }
    Tracked t("Без исправлений");
    t.w.app.goto_revision(false);
    EXPECT_EQ(t.w.app.notices.back(), "В документе нет исправлений");
}

// Typed with tracking on: the saved file holds the insertion and the
// deletion under the author; accepting or rejecting them all gives the
// texts the edits make.
TEST(Tracking, EditsReadBackAndResolve) {
    struct Case {
        bool accept;
        const char* want;
    };
    // Accepting keeps the insertions and drops the deletion; rejecting does the reverse and gives
    // back the starting text.
    const Case cases[] = {{true, "Новый текст дописан"}, {false, "Старый текст"}};
    for (const Case& c : cases) {
        Tracked t("Старый текст");
        t.w.app.toggle_tracking();
        on_doc(t.w.app, [](kernel::KernelDoc& d) {
            ASSERT_TRUE(d.move(12, false));
            ASSERT_TRUE(d.insert_text(" дописан"));
            // The range 0 to 6 covers the six letters of "Старый", counted in characters and not
            // in UTF-8 bytes. Typing over it while tracking records a deletion of "Старый" and an
            // insertion of "Новый".
            ASSERT_TRUE(d.select_para(0, 0, 6));
            ASSERT_TRUE(d.insert_text("Новый"));
        });
        const auto facts = forms_facts(t.w.app, 0, "tracked");
        const auto ins = facts_of(facts, "ins"), del = facts_of(facts, "del");
        // The pieces are joined before comparing, so the test does not depend on how many runs an
        // edit is saved in. They follow document order, not typing order: "Новый" was typed last
        // but comes first.
        std::string inserted, deleted;
        for (const auto& f : ins) {
            EXPECT_EQ(f[1], "Ревизор");
            inserted += f[2];
        }
        for (const auto& f : del) {
            EXPECT_EQ(f[1], "Ревизор");
            deleted += f[2];
        }
        EXPECT_EQ(inserted, "Новый дописан");
        EXPECT_EQ(deleted, "Старый");
        t.w.app.resolve_revisions(c.accept, true);
        EXPECT_FALSE(t.w.app.edit.last_error);
        EXPECT_EQ(docx_text(t.w.app, 0, "resolved"), c.want);
    }
}

TEST(Tracking, RejectAtTheCaretMovesToTheNext) {
    Tracked t("один два");
    t.w.app.toggle_tracking();
    on_doc(t.w.app, [](kernel::KernelDoc& d) {
        ASSERT_TRUE(d.move(11, false));
        ASSERT_TRUE(d.insert_text("А"));
        ASSERT_TRUE(d.move(12, false));
        ASSERT_TRUE(d.insert_text("Б"));
        ASSERT_TRUE(d.move(11, false));
    });
    t.w.app.goto_revision(true);
    std::string first;
    {
        auto guard = t.w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        first = (*guard)->selected_text();
    }
    // Either insertion may be reached first; the rest of the test follows whichever it was.
    ASSERT_TRUE(first == "А" || first == "Б") << first;
    const std::string other = first == "А" ? "Б" : "А";
    // With the second argument false one change is resolved, the selected one, and the selection
    // moves on to the other letter.
    t.w.app.resolve_revisions(false, false);
    EXPECT_FALSE(t.w.app.edit.last_error);
    {
        auto guard = t.w.app.docs[0].document->lock();
        ASSERT_TRUE(guard);
        EXPECT_EQ((*guard)->selected_text(), other);
        // The capital letters do not occur in "один два", so finding one could only mean that the
        // insertion is still there.
        EXPECT_EQ((*guard)->para_text(0).find(first), std::string::npos);
    }
    // Rejecting all of what is left selects nothing new.
    t.w.app.resolve_revisions(false, true);
    EXPECT_EQ(docx_text(t.w.app, 0, "rejected-all"), "один два");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
