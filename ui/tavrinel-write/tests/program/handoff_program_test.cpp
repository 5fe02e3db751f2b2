// The real program started as a hand-off's new window under a virtual X
// server: the password comes on standard input only, the document opens
// without a prompt, and the acknowledgement follows the first frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../app/files.h"
#include "tavrinel-write/app/windows.h"
#include "testing/reference.h"

namespace write_test {
namespace {

// Makes one shell word of any text. A single quote closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Status stays -1 unless the shell exited normally.
struct Started {
    int status = -1;
    std::string err;
};

// One window start taking `password` on its standard input.
Started start(const fs::path& dir, const fs::path& snapshot, const std::string& password) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // shell opens it. The line ends in CR LF, and since "pw" still opens the snapshot, the line
    // ending cannot count as part of the password.
    std::ofstream(dir / "stdin.txt") << password << "\r\n";
    // Home, runtime and profile folders all lie in the test's own folder, which keeps the user's
    // state out of the run. The password does not appear in the command, only the file it is read
    // from.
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
    // std::system returns a wait status, which has to be decoded before it can be compared with an
    // exit code.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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
        // The inner scope destroys the document before the program opens its snapshot.
        auto doc = kernel::KernelDoc::new_locale("ru-RU");
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->insert_text("перенесённый текст"));
        ASSERT_TRUE(doc->save_recovery_kzx(snapshot, std::string("pw")));
    }
    const fs::path ack = tavrinel_write::app::windows::ack_path(snapshot);

    // The wrong password: no tab, no acknowledgement, the source times out.
    const Started wrong = start(dir, snapshot, "nope");
    EXPECT_EQ(wrong.status, 0) << wrong.err;
    // A refused password is reported on the error output with the snapshot's path, yet the program
    // still ends with 0.
    EXPECT_NE(wrong.err.find(snapshot.string() + ": " + tavrinel_write::app::windows::PASSWORD_FAILED_TEXT),
              std::string::npos)
        << wrong.err;
    // Has to be checked before the second start, which creates a file at this same path.
    EXPECT_FALSE(fs::exists(ack));

    const Started right = start(dir, snapshot, "pw");
    EXPECT_EQ(right.status, 0) << right.err;
    // Looks for the path and not for empty output, so unrelated messages do not fail the test.
    EXPECT_EQ(right.err.find(snapshot.string()), std::string::npos) << right.err;
    EXPECT_EQ(read_file(ack), "adopted\n");
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the acknowledgement would fail
    // the regular file check.
    ASSERT_EQ(::lstat(ack.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace write_test
