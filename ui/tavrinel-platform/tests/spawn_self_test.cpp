// The program started again: the probe starts itself with arguments and a
// text for standard input, and the child it starts records what arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace TAVRINEL_FILE_LOCAL {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_on(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c != sep) {
            part += c;
            continue;
        }
        out.push_back(part);
        part.clear();
    }
    if (!part.empty()) out.push_back(part);
    return out;
}

// A folder of the test's own, where the probe runs and its children record.
class SpawnSelf : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/tavrinel-spawn-self-XXXXXX";
        dir_ = mkdtemp(templ);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the probe's spawn mode in the folder, with `between` run once the
    // children have recorded (or ended) and before they are let go; returns
    // the probe's lines.
    std::vector<std::string> spawn(const std::string& count, const std::string& text, const std::string& args,
                                   const std::string& wait_for, const std::string& between = "",
                                   const std::string& env = "") {
        const std::string script = "cd '" + dir_.string() + "'\nexport TAVRINEL_PROBE_HOLD='" + dir_.string() +
                                   "/go' " + env + "\n'" + TAVRINEL_PLATFORM_PROBE + "' --probe-spawn " + count + " " +
                                   text + " " + args + " >out 2>err &\nprobe=$!\n" + "for _ in $(seq 600); do " +
                                   wait_for + " && break; sleep 0.05; done\n" + between + "\ntouch go\nwait $probe\n";
        std::ofstream(dir_ / "script.sh") << script;
        std::system(("timeout 120 bash '" + (dir_ / "script.sh").string() + "'").c_str());
        return split_on(read_file(dir_ / "out"), '\n');
    }

    static int pid_of(const std::string& line) {
        return line.starts_with("spawned ") ? std::atoi(line.c_str() + 8) : -1;
    }

    fs::path dir_;
};

TEST_F(SpawnSelf, ArgumentsArriveAndPathsAreAbsolute) {
    const auto lines =
        spawn("1", "-", "--probe-record path:rec path:--x word --y path:/abs/file 'path:a b'", "[ -e rec.stdin ]");
    ASSERT_EQ(lines.size(), 1u) << read_file(dir_ / "err");
    const std::string d = dir_.string();
    EXPECT_EQ(split_on(read_file(dir_ / "rec.args"), '\n'),
              (std::vector<std::string>{d + "/--x", "word", "--y", "/abs/file", d + "/a b"}));
}

TEST_F(SpawnSelf, StandardInputGetsTheTextAndALineFeed) {
    struct Case {
        const char* what;
        std::string text;  // written to the file the probe reads, or none
        bool given;
        std::string arrives;
    } cases[] = {
        {"a password", "пароль: s3cr*t", true, "пароль: s3cr*t\n"},
        {"an empty text", "", true, "\n"},
        {"no text: end of file at once", "", false, ""},
        {"a text with its own line feeds", "a\nb\n", true, "a\nb\n\n"},
    };
    for (const Case& c : cases) {
        fs::remove(dir_ / "rec.stdin");
        std::ofstream(dir_ / "text", std::ios::binary) << c.text;
        const auto lines = spawn("1", c.given ? "text" : "-", "--probe-record path:rec", "[ -e rec.stdin ]");
        ASSERT_EQ(lines.size(), 1u) << c.what << read_file(dir_ / "err");
        EXPECT_EQ(read_file(dir_ / "rec.stdin"), c.arrives) << c.what;
    }
}

TEST_F(SpawnSelf, APasswordIsNeitherOnTheCommandLineNorInTheEnvironment) {
    const std::string password = "Zq7-пароль-91";
    std::ofstream(dir_ / "text") << password;
    const auto lines =
        spawn("1", "text", "--probe-record path:rec", "[ -e rec.stdin ]",
              "pid=$(awk '/^spawned/{print $2}' out); cp /proc/$pid/cmdline cmdline; cp /proc/$pid/environ environ");
    ASSERT_EQ(lines.size(), 1u) << read_file(dir_ / "err");
    EXPECT_EQ(read_file(dir_ / "rec.stdin"), password + "\n");
    const std::string cmdline = read_file(dir_ / "cmdline"), environ_text = read_file(dir_ / "environ");
    ASSERT_FALSE(cmdline.empty());
    ASSERT_FALSE(environ_text.empty());
    EXPECT_EQ(cmdline.find(password), std::string::npos);
    EXPECT_EQ(environ_text.find(password), std::string::npos);
}

// A mebibyte is more than the pipe holds: the caller goes on while the
// child, reading only after a second, still gets all of it.
TEST_F(SpawnSelf, ALongTextNeverHoldsTheCaller) {
    const std::string text(1 << 20, 'x');
    std::ofstream(dir_ / "text", std::ios::binary) << text;
    const auto lines =
        spawn("1", "text", "--probe-record path:rec", "[ -e rec.stdin ]", "", "TAVRINEL_PROBE_SLOW_READ=1");
    ASSERT_EQ(lines.size(), 1u) << read_file(dir_ / "err");
    const std::string& line = lines[0];
    const std::size_t in = line.find(" in ");
    ASSERT_NE(in, std::string::npos) << line;
    EXPECT_LT(std::atoi(line.c_str() + in + 4), 500) << line;
    EXPECT_EQ(read_file(dir_ / "rec.stdin"), text + "\n");
}

// Fifty children that end at once are collected while their parent runs
// on: none stays behind as a zombie.
TEST_F(SpawnSelf, ChildrenThatEndLeaveNoZombie) {
    const std::string check =
        "for _ in $(seq 200); do left=0; for p in $(awk '/^spawned/{print $2}' out); do "
        "[ -e /proc/$p ] && left=$((left + 1)); done; [ $left = 0 ] && break; sleep 0.05; done\n"
        "for p in $(awk '/^spawned/{print $2}' out); do grep -H State /proc/$p/status 2>/dev/null; done >left\n";
    const auto lines = spawn("50", "-", "--probe-exit", "[ $(grep -c ^spawned out) -ge 50 ]", check);
    ASSERT_EQ(lines.size(), 50u) << read_file(dir_ / "err");
    for (const std::string& line : lines) EXPECT_GT(pid_of(line), 0) << line;
    EXPECT_EQ(read_file(dir_ / "left"), "") << "children still there while their parent runs";
}

}  // namespace TAVRINEL_FILE_LOCAL
