// Moving a tab to a new window: the source's snapshot and command line, the
// target's adoption and acknowledgement, forged acknowledgements, the give-up
// after 30 seconds, and the tab list the broker is told about.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/files.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-write/app/files/windows.h"
#include "tavrinel-write/model/args.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

namespace windows = tavrinel_write::app::windows;
namespace recover = tavrinel_write::app::recover;
namespace store = tavrinel_core::recovery;
using tavrinel_write::Handoff;

// Moves a tab between two App instances held in one test, through files on disk and the argument
// list the source leaves behind. Pair builds a source window with one modified document;
// move_to_new_window fills pending_handoff, launch_args and launch_stdin, and received turns the
// last two back into the Handoff the target adopts. The target then writes an acknowledgement at
// the name ack_path derives from the snapshot. The source acts on that file in its next frame, so
// frame() has to come between an acknowledgement and a check on the source. Time is the harness
// clock, moved on by wait.
std::vector<std::string> words(const std::vector<tavrinel_platform::SelfArgument>& args) {
    std::vector<std::string> out;
    for (const auto& a : args) out.push_back(a.text);
    return out;
}

// Each row pairs a Handoff with the exact argument list it must give. An absent path leaves out
// --handoff-path, a password gives --handoff-stdin in place of its text, and an empty title still
// gives --handoff-title followed by an empty argument.
TEST(Handoff, CommandLineCarriesNoPassword) {
    struct Row {
        Handoff h;
        std::vector<std::string> args;
    };
    const std::vector<Row> rows{
        {{"/r/s.kzx", "Отчёт", fs::path("/docs/a.docx"), std::nullopt, true},
         {"--window", "--handoff", "/r/s.kzx", "--handoff-title", "Отчёт", "--handoff-path", "/docs/a.docx",
          "--handoff-clean"}},
        {{"/r/s.kzx", "Тайна", std::nullopt, std::string("secret"), false},
         {"--window", "--handoff", "/r/s.kzx", "--handoff-title", "Тайна", "--handoff-stdin"}},
        {{"/r/s.kzx", "", std::nullopt, std::nullopt, false},
         {"--window", "--handoff", "/r/s.kzx", "--handoff-title", ""}},
    };
    for (const Row& r : rows) {
        const auto args = windows::handoff_args(r.h);
        EXPECT_EQ(words(args), r.args);
        // find looks inside each argument, so the password would also be caught as part of a
        // longer one, such as the title.
        for (const auto& a : args) EXPECT_EQ(a.text.find("secret"), std::string::npos);
        // The paths are made absolute before the start, so none reads as an option.
        EXPECT_TRUE(args[2].is_path);
    }
    // What the new process reads back from such a line and its standard input.
    const auto args = windows::handoff_args(rows[1].h);
    std::vector<std::string> line = words(args);
    std::FILE* input = std::tmpfile();
    // The input ends in CR LF and the password read back is plain "secret", so parse_args has to
    // strip both end characters.
    std::fputs("secret\r\n", input);
    // Writing leaves the position after the last byte; without the rewind parse_args would start
    // at the end and read nothing.
    std::rewind(input);
    auto parsed = tavrinel_write::parse_args(line, input);
    std::fclose(input);
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_TRUE(parsed->handoff);
    EXPECT_EQ(parsed->handoff->password, std::string("secret"));
    EXPECT_EQ(parsed->handoff->title, "Тайна");
    EXPECT_FALSE(parsed->handoff->clean);
}

// The new window's side as start-up runs it, from the source's command line.
Handoff received(const App& source) {
    Handoff h;
    // launch_args is dereferenced unchecked, so this may be called only after a move has queued a
    // launch.
    const auto& args = *source.launch_args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // args[i + 1] relies on handoff_args putting a value after each of these three flags;
        // --handoff-clean takes none and may be the last argument.
        if (args[i].text == "--handoff") h.snapshot = args[i + 1].text;
        if (args[i].text == "--handoff-title") h.title = args[i + 1].text;
        if (args[i].text == "--handoff-path") h.source = args[i + 1].text;
        if (args[i].text == "--handoff-clean") h.clean = true;
    }
    // The password is not among the arguments, so it comes from the separate input text; without
    // one h.password stays unset.
    if (source.launch_stdin) h.password = *source.launch_stdin;
    return h;
}

// A source and a target window over one recovery folder. The source starts with "Документ 1",
// holding "перенос" and marked modified because the text went in through apply; the target has no
// document until start_target.
struct Pair {
    fs::path dir = test_dir() / "recovery";
    Window src, dst;

    explicit Pair(bool recovery = true) {
        // Without recovery the source has no recovery folder for its snapshot, which is how one
        // test reaches the private folder.
        if (recovery) src.app.enable_recovery_excluding(dir, std::nullopt);
        src.app.new_doc();
        src.app.apply([](kernel::KernelDoc& k) { return k.insert_text("перенос"); }, src.h.clock);
        src.frame();
    }
    // Valid only while the hand-off is pending: pending_handoff is dereferenced unchecked and is
    // empty once the hand-off ends, so tests that look at the file later save the path first.
    fs::path snapshot() const { return src.app.pending_handoff->copy.path; }
    // The target starts: recovery skipping the snapshot, then the adoption.
    void start_target(bool recovery = true) {
        const Handoff h = received(src.app);
        // The excluded path has to be the hand-off's own snapshot. Otherwise starting recovery
        // would take it for a copy left behind, as the time-out test shows, before adopt_handoff
        // gets to it.
        if (recovery) dst.app.enable_recovery_excluding(dir, h.snapshot);
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(dst.app.adopt_handoff(h));
    }
};

TEST(Handoff, CleanTabMovesAndTheSourceClosesAfterTheAck) {
    Pair p;
    // Pair's typing left the tab modified; clearing the flag by hand is what makes --handoff-clean
    // appear below.
    p.src.app.docs[0].modified = false;
    p.src.app.move_to_new_window(0);
    ASSERT_TRUE(p.src.app.pending_handoff);
    const fs::path snap = p.snapshot();
    EXPECT_EQ(snap.parent_path(), p.dir);
    EXPECT_TRUE(fs::exists(snap));
    EXPECT_EQ(read_file(store::sidecar_path(snap.string())), "Документ 1\n\n");
    EXPECT_EQ(words(*p.src.app.launch_args).back(), "--handoff-clean");
    // Until the ack the source keeps its tab, however often it looks.
    p.src.frame();
    EXPECT_EQ(p.src.app.docs.size(), 1u);
    // value_or(1000) makes a missing wake time fail as well. A pending hand-off asks for a wake
    // after 100, so the source looks for the acknowledgement again without any input.
    EXPECT_EQ(p.src.last.wake_after.value_or(1000), 100u);

    p.start_target();
    ASSERT_EQ(p.dst.app.docs.size(), 1u);
    EXPECT_EQ(p.dst.app.docs[0].title, "Документ 1");
    EXPECT_FALSE(p.dst.app.docs[0].modified);
    EXPECT_EQ(joined(p.dst.app, 0), "перенос");
    EXPECT_TRUE(fs::exists(snap)) << "the target's start must not adopt the snapshot";
    p.dst.frame();
    p.dst.app.confirm_handoff_received();
    EXPECT_TRUE(windows::ack_valid(windows::ack_path(snap)));
    // The line feed belongs to the text: "adopted" without it is refused in
    // ForgedAcknowledgementsAreRefused.
    EXPECT_EQ(read_file(windows::ack_path(snap)), "adopted\n");

    p.src.frame();
    EXPECT_TRUE(p.src.app.docs.empty());
    EXPECT_FALSE(p.src.app.pending_handoff);
    // A completed hand-off leaves none of its three files behind: snapshot, sidecar and
    // acknowledgement are gone after the source's frame.
    for (const auto& gone : {snap, fs::path(store::sidecar_path(snap.string())), windows::ack_path(snap)})
        EXPECT_FALSE(fs::exists(gone)) << gone;
}

TEST(Handoff, ModifiedTabIsAcknowledgedAfterTheTargetsOwnCopy) {
    Pair p;
    p.src.app.move_to_new_window(0);
    p.start_target();
    EXPECT_TRUE(p.dst.app.docs[0].modified);
    p.dst.app.confirm_handoff_received();
    const auto& d = p.dst.app.docs[0];
    // The path is built from the target's own lease and the document's serial, so this looks for
    // the target's copy and not for the source's snapshot.
    const fs::path own = p.dst.app.recovery.lease->copy_path(store::CopyKind::Text, d.serial);
    EXPECT_TRUE(fs::exists(own));
    // Asked for the exact revision, since a copy of an earlier one would not hold the latest text.
    EXPECT_TRUE(p.dst.app.recovery.has_written(d.serial, d.revision));
    EXPECT_TRUE(fs::exists(windows::ack_path(p.snapshot())));
    p.src.frame();
    EXPECT_TRUE(p.src.app.docs.empty());
}

// The edit falls between the writing of the acknowledgement and the frame that reads it. A valid
// acknowledgement is therefore not enough to close the tab: the source's document must also be
// unchanged since the move.
TEST(Handoff, EditingTheSourceAfterTheMoveKeepsItsTab) {
    Pair p;
    p.src.app.move_to_new_window(0);
    p.start_target();
    p.dst.app.confirm_handoff_received();
    p.src.app.apply([](kernel::KernelDoc& k) { return k.insert_text(" ещё"); }, p.src.h.clock);
    p.src.frame();
    ASSERT_EQ(p.src.app.docs.size(), 1u);
    EXPECT_EQ(p.src.app.notices.back(), windows::LATER_CHANGES_TEXT);
    // The hand-off ends here even though the tab stays.
    EXPECT_FALSE(p.src.app.pending_handoff);
}

TEST(Handoff, SecondMoveIsRefusedWhileOneIsPending) {
    Pair p;
    // Pair already made the document at index 0; this one gets index 1 for the second move.
    // Another tab is refused as well, because pending_handoff holds one hand-off for the whole
    // window.
    p.src.app.new_doc();
    p.src.app.move_to_new_window(0);
    const fs::path first = p.snapshot();
    p.src.app.move_to_new_window(1);
    EXPECT_EQ(p.src.app.notices.back(), windows::PENDING_TEXT);
    EXPECT_EQ(p.snapshot(), first);
    // A launch that failed gives the hand-off up; the snapshot stays adoptable.
    p.src.app.handoff_launch_failed();
    EXPECT_FALSE(p.src.app.pending_handoff);
    EXPECT_EQ(p.src.app.notices.back(), windows::LAUNCH_INCOMPLETE_TEXT);
    EXPECT_TRUE(store::available(first.string()));
}

TEST(Handoff, ProtectedTabTravelsSealedWithItsPasswordOnStdin) {
    Pair p;
    p.src.app.docs[0].password = "pw";
    p.src.app.move_to_new_window(0);
    EXPECT_EQ(p.src.app.launch_stdin, std::string("pw"));
    for (const auto& a : *p.src.app.launch_args) EXPECT_NE(a.text, "pw");
    EXPECT_EQ(words(*p.src.app.launch_args).back(), "--handoff-stdin");
    // The sidecar is plain text, so for a protected tab it holds a general title in place of
    // "Документ 1".
    EXPECT_EQ(read_file(store::sidecar_path(p.snapshot().string())), "Защищённый документ\n\n");
    // Opening the snapshot without a password gives NeedsPassword, which shows that the file
    // itself is sealed.
    EXPECT_TRUE(
        std::holds_alternative<kernel::NeedsPassword>(kernel::KernelDoc::open_checked(p.snapshot(), std::nullopt)));
    p.start_target();
    EXPECT_FALSE(p.dst.app.password_prompt);
    EXPECT_EQ(p.dst.app.docs[0].password, std::string("pw"));
    EXPECT_EQ(joined(p.dst.app, 0), "перенос");
    // A wrong password on the target fails the adoption, the source times out.
    Handoff wrong = received(p.src.app);
    wrong.password = "nope";
    // A fresh window can try the same snapshot, because no acknowledgement has been written and
    // the source has kept the file.
    Window other;
    const auto failed = other.app.adopt_handoff(wrong);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), windows::PASSWORD_FAILED_TEXT);
}

TEST(Handoff, SilentTargetTimesOutAndTheNextStartAdoptsTheSnapshot) {
    Pair p;
    p.src.app.move_to_new_window(0);
    const fs::path snap = p.snapshot();
    // 29,999 ms is one short of the limit and the hand-off is still pending; the 1 ms added below
    // reaches 30,000, where it is given up.
    p.src.h.wait(29999);
    p.src.frame();
    EXPECT_TRUE(p.src.app.pending_handoff);
    p.src.h.wait(1);
    p.src.frame();
    EXPECT_FALSE(p.src.app.pending_handoff);
    EXPECT_EQ(p.src.app.notices.back(), windows::TIMEOUT_RECOVERY_TEXT);
    // Giving up keeps both the tab and the snapshot, so the text stays in the source and can also
    // be recovered.
    EXPECT_EQ(p.src.app.docs.size(), 1u);
    EXPECT_TRUE(fs::exists(snap));
    Window next;
    // Nothing is excluded this time, so recovery adopts the snapshot as an ordinary left-over copy
    // and adds its suffix to the title.
    next.app.enable_recovery_excluding(p.dir, std::nullopt);
    ASSERT_FALSE(next.app.docs.empty());
    EXPECT_EQ(next.app.docs.back().title, "Документ 1 (восстановлен)");
}

// The private folder comes from XDG_RUNTIME_DIR for the length of a test.
struct Runtime {
    // Unset when the variable did not exist, which differs from an empty value: the destructor
    // then removes the variable instead of setting it to nothing.
    std::optional<std::string> old;
    explicit Runtime(const fs::path& dir) {
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) old = v;
        // The folder has to exist before chmod can change it, and its mode is set explicitly
        // because the one it is created with depends on the umask.
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would see this folder if it
    // were not put back.
    ~Runtime() {
        if (old) {
            ::setenv("XDG_RUNTIME_DIR", old->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
};

TEST(Handoff, WithRecoveryOffTheSnapshotLiesInThePrivateFolder) {
    Pair p(false);
    // This has to be a named object: a temporary would restore the variable at the end of its own
    // statement, before the move reads it.
    const Runtime runtime(p.dir.parent_path() / "runtime");
    p.src.app.move_to_new_window(0);
    ASSERT_TRUE(p.src.app.pending_handoff) << (p.src.app.notices.empty() ? "" : p.src.app.notices.back());
    const fs::path folder = p.dir.parent_path() / "runtime" / "quobrix" / windows::HANDOFF_FOLDER;
    EXPECT_EQ(p.snapshot().parent_path(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be the owner's
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const fs::path snap = p.snapshot();
    p.src.h.wait(30000);
    p.src.frame();
    EXPECT_EQ(p.src.app.notices.back(), windows::TIMEOUT_TEMP_TEXT);
    EXPECT_TRUE(fs::exists(snap));
}

// Each case puts a wrong file at the acknowledgement's name while the hand-off is pending. Apart
// from its one defect the file is as it should be, so a refusal can only come from the check for
// that defect.
TEST(Handoff, ForgedAcknowledgementsAreRefused) {
    enum class Forge { Link, WrongText, Longer, OtherOwner };
    for (const Forge f : {Forge::Link, Forge::WrongText, Forge::Longer, Forge::OtherOwner}) {
        if (f == Forge::OtherOwner && ::geteuid() != 0) continue;  // only root can give a file away
        Pair p;
        p.src.app.docs[0].modified = false;
        p.src.app.move_to_new_window(0);
        const fs::path ack = windows::ack_path(p.snapshot());
        const fs::path real = p.dir.parent_path() / "planted";
        switch (f) {
            case Forge::Link:
                // The file behind the link holds the exact text, so only the link itself can be
                // the reason for the refusal.
                std::ofstream(real) << "adopted\n";
                fs::create_symlink(real, ack);
                break;
            case Forge::WrongText:
                // Seven bytes, where the right text has eight with its line feed.
                std::ofstream(ack) << "adopted";
                break;
            case Forge::Longer:
                // The first eight bytes are right and one more follows, so comparing only the
                // beginning would accept it.
                std::ofstream(ack) << "adopted\nx";
                break;
            case Forge::OtherOwner:
                std::ofstream(ack) << "adopted\n";
                ASSERT_EQ(::chown(ack.c_str(), 65534, 65534), 0);
                break;
        }
        EXPECT_FALSE(windows::ack_valid(ack));
        p.src.frame();
        EXPECT_EQ(p.src.app.docs.size(), 1u) << static_cast<int>(f);
        // A refused file counts as no acknowledgement: the hand-off goes on waiting and the
        // snapshot stays.
        EXPECT_TRUE(p.src.app.pending_handoff);
        EXPECT_TRUE(fs::exists(p.snapshot()));
        // The target never writes over what is already at the name.
        EXPECT_FALSE(windows::write_ack(ack));
    }
}

TEST(Handoff, BrokerSeesEveryTabAndFocusesByItsId) {
    Window w;
    w.app.new_doc();
    w.app.new_doc();
    w.app.docs[1].path = "/docs/report.final.docx";
    w.app.docs[1].modified = true;
    w.app.active = 1;
    const auto list = w.app.broker_documents(42);
    ASSERT_EQ(list.size(), 2u);
    // An id is "write:", the number passed in and the document's serial, joined by colons.
    EXPECT_EQ(list[0].document_id, "write:42:" + std::to_string(w.app.docs[0].serial));
    EXPECT_EQ(list[1].path, std::string("/docs/report.final.docx"));
    EXPECT_TRUE(list[1].dirty);
    EXPECT_FALSE(list[0].active);
    EXPECT_TRUE(list[1].active);
    EXPECT_TRUE(w.app.focus_broker_document(42, list[0].document_id));
    EXPECT_EQ(w.app.active, 0u);
    // Focusing fails when the number differs from the one in the id, here 43 against 42, or when
    // no tab has the serial; either way the active tab stays as it was.
    EXPECT_FALSE(w.app.focus_broker_document(43, list[1].document_id));
    EXPECT_FALSE(w.app.focus_broker_document(42, "write:42:999"));
    EXPECT_EQ(w.app.active, 0u);
}

TEST(Handoff, OpeningAnOpenPathFocusesItsTab) {
    const fs::path dir = test_dir();
    const fs::path file = dir / "open.kzx";
    {
        // The block ends this document's life before the window opens its file.
        auto doc = kernel::KernelDoc::new_locale("ru-RU");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->save_kzx(file, std::nullopt));
    }
    Window w;
    ASSERT_TRUE(w.app.open_or_focus(file));
    // A second tab takes the focus, so that a return to index 0 can be told from nothing having
    // happened.
    w.app.new_doc();
    ASSERT_EQ(w.app.active, 1u);
    // The same file written another way.
    ASSERT_TRUE(w.app.open_or_focus(dir / "." / ".." / dir.filename() / "open.kzx"));
    // Still two tabs: going up from dir and back down by its name leads to the same file, so its
    // tab is focused and no second copy opens.
    EXPECT_EQ(w.app.docs.size(), 2u);
    EXPECT_EQ(w.app.active, 0u);
    EXPECT_FALSE(w.app.open_or_focus(dir / "missing.kzx"));
}

TEST(Handoff, NewWindowQueuesItsLaunch) {
    Window w;
    // Text left from an earlier launch. The request has to clear it, or it would go to the new
    // window's standard input.
    w.app.launch_stdin = "old";
    w.app.request_new_window();
    EXPECT_EQ(words(*w.app.launch_args), (std::vector<std::string>{"--window"}));
    EXPECT_FALSE(w.app.launch_stdin);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
