// The real program started as a hand-off's new window under a virtual X
// server: the password comes on standard input only, the document opens
// without a prompt, and the acknowledgement follows the first frame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../app/files.h"
#include "tavrinel-core/recovery.h"
#include "tavrinel-write/app/files/windows.h"
#include "testing/reference.h"

namespace write_test {
namespace TAVRINEL_FILE_LOCAL {

// Wraps text in single quotes so the shell takes it as one literal word. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Result of one run. A status of -1 means the process did not exit normally, so it can't be
// mistaken for an exit code.
struct Started {
    int status = -1;
    std::string err;
};

// One window start taking `password` on its standard input.
Started start(const fs::path& dir, const fs::path& snapshot, const std::string& password) {
    // The temporary stream is closed at the end of this statement, so the whole line is on disk
    // before the shell opens the file. The line ends in CR LF, and "pw" must still open the
    // snapshot, so the ending can't count as part of the password.
    std::ofstream(dir / "stdin.txt") << password << "\r\n";
    // The password appears only in the redirected file, never in the arguments. Each path is
    // quoted because the whole string goes through a shell, and the timeout stops a window that
    // hangs after 120 seconds.
    const std::string cmd =
        "cd " + quoted(dir.string()) + " && env HOME=" + quoted(dir.string()) +
        " XDG_RUNTIME_DIR=" + quoted((dir / "runtime").string()) +
        " QUOBRIX_PROFILE=" + quoted((dir / "profile").string()) +
        " QUOBRIX_NO_BROKER=1 TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR=" + quoted(TAVRINEL_FONTS_BUILD_DIR) +
        " xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp' timeout 120 " + quoted(TAVRINEL_WRITE_PROGRAM) +
        " --quit-after 0 --window --handoff " + quoted(snapshot.string()) +
        " --handoff-title Перенос --handoff-stdin <" + quoted((dir / "stdin.txt").string()) + " >" +
        quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string());
    const int raw = std::system(cmd.c_str());
    Started r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The shell's redirection truncates err.txt on each start, so a second run in the same folder
    // reads only its own messages.
    r.err = read_file(dir / "err.txt");
    return r;
}

TEST(HandoffProgram, ProtectedSnapshotOpensWithThePasswordFromStandardInput) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v xvfb-run >/dev/null 2>&1") == 0, "xvfb");
    const fs::path dir = test_dir();
    fs::create_directories(dir / "runtime");
    ::chmod((dir / "runtime").c_str(), 0700);
    const fs::path snapshot = dir / "snapshot.kzx";
    {
        // The block destroys the document before the program opens the snapshot that was saved
        // from it.
        auto doc = kernel::KernelDoc::new_locale("ru-RU");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->insert_text("перенесённый текст"));
        ASSERT_TRUE(doc->save_recovery_kzx(snapshot, std::string("pw")));
    }
    const fs::path ack = tavrinel_write::app::windows::ack_path(snapshot);

    // The wrong password: no tab, no acknowledgement, the source times out.
    const Started wrong = start(dir, snapshot, "nope");
    // A refused password still ends with status 0; the failure shows only in the error text and
    // the absent acknowledgement.
    EXPECT_EQ(wrong.status, 0) << wrong.err;
    EXPECT_NE(wrong.err.find(snapshot.string() + ": " + tavrinel_write::app::windows::PASSWORD_FAILED_TEXT),
              std::string::npos)
        << wrong.err;
    EXPECT_FALSE(fs::exists(ack));

    // The same snapshot is used again, so the failed start must have left it usable. This run has
    // to come second, as its acknowledgement would break the check above.
    const Started right = start(dir, snapshot, "pw");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(right.err.find(snapshot.string()), std::string::npos) << right.err;
    EXPECT_EQ(read_file(ack), "adopted\n");
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this name would fail the regular file
    // check.
    ASSERT_EQ(::lstat(ack.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

extern "C" char** environ;

// The source is this test's App; the new window is the real program started
// with the App's own command line and standard-input line.
TEST(HandoffProgram, TabMovesToTheRealProgramAndTheSourceClosesIt) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v xvfb-run >/dev/null 2>&1") == 0, "xvfb");
    const fs::path dir = test_dir();
    fs::create_directories(dir / "runtime");
    ::chmod((dir / "runtime").c_str(), 0700);
    Window src;
    // The recovery folder lies in the same profile that the new process gets through
    // QUOBRIX_PROFILE.
    src.app.enable_recovery_excluding(dir / "profile" / "recovery", std::nullopt);
    src.app.new_doc();
    src.app.apply([](kernel::KernelDoc& k) { return k.insert_text("уезжает"); }, src.h.clock);
    src.app.docs[0].password = "pw";
    src.frame();
    src.app.move_to_new_window(0);
    ASSERT_TRUE(src.app.pending_handoff && src.app.launch_args && src.app.launch_stdin);
    // Copied now because the pending hand-off is expected to be gone when the files are checked at
    // the end.
    const fs::path snapshot = src.app.pending_handoff->copy.path;

    // No shell is involved here, so the screen options are one element without quotes.
    std::vector<std::string> argv_text{
        "xvfb-run", "-a", "-s", "-screen 0 1920x1200x24 -nolisten tcp", TAVRINEL_WRITE_PROGRAM, "--quit-after", "0"};
    for (const auto& a : *src.app.launch_args) argv_text.push_back(a.text);
    std::vector<std::string> env_text{"HOME=" + dir.string(),
                                      "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                                      "QUOBRIX_PROFILE=" + (dir / "profile").string(),
                                      "QUOBRIX_NO_BROKER=1",
                                      "TAVRINEL_NO_SYSTEM_FONTS=1",
                                      std::string("QUOBRIX_FONTS_DIR=") + TAVRINEL_FONTS_BUILD_DIR,
                                      std::string("PATH=") + std::getenv("PATH")};
    // These pointers refer to the strings' own buffers, so argv_text and env_text must not change
    // or go away before the spawn. Both lists need a closing null.
    std::vector<char*> argv, envp;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    int input[2];
    // Close-on-exec keeps the pipe's write end out of the child; otherwise its input would never
    // reach end of file. The dup2 copies on 0 and 2 do not carry the flag.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "xvfb-run", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(err);
    // posix_spawnp returns the error number itself. It is checked only after the parent's copies
    // of the child's descriptors are closed.
    ASSERT_EQ(spawned, 0);
    const std::string line = *src.app.launch_stdin + "\n";
    EXPECT_EQ(::write(input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(input[1]);

    // The source polls each frame, as its window does, until the tab is gone.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The loop ends on success or after 60 seconds; the check on docs below tells which.
    while (!src.app.docs.empty() && std::chrono::steady_clock::now() < end) {
        src.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    // Waiting first also means err.txt is complete before a failure message reads it.
    EXPECT_EQ(::waitpid(pid, &status, 0), pid) << "the new window is collected, no zombie stays";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(dir / "err.txt");
    EXPECT_TRUE(src.app.docs.empty()) << read_file(dir / "err.txt");
    EXPECT_FALSE(src.app.pending_handoff);
    // With a live source the snapshot, its acknowledgement and its sidecar must all be gone,
    // whereas in the test above, which has no source App, the acknowledgement stays to be read.
    EXPECT_FALSE(fs::exists(snapshot));
    EXPECT_FALSE(fs::exists(tavrinel_write::app::windows::ack_path(snapshot)));
    EXPECT_FALSE(fs::exists(tavrinel_core::recovery::sidecar_path(snapshot.string())));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace write_test
