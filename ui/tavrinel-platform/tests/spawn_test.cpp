// Links and printing with recording stand-ins for xdg-open and lp first on
// PATH: what reaches them, what is refused, and what the failures read.
#include "tavrinel-platform/spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tp = tavrinel_platform;

namespace TAVRINEL_FILE_LOCAL {

// Each call appends its arguments to the log, one per line after a marker,
// then exits with $STUB_EXIT.
class Stubs : public ::testing::Test {
  protected:
    // The order matters: old_path_ is read before PATH changes, because TearDown restores from it.
    // The stub folder goes in front of the old PATH, so the stubs shadow real xdg-open and lp
    // programs while tools such as sleep and ps are still found.
    void SetUp() override {
        char templ[] = "/tmp/tavrinel-spawn-XXXXXX";
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // string literal.
        dir_ = mkdtemp(templ);
        log_ = dir_ + "/log";
        for (const char* name : {"xdg-open", "lp"}) write_stub(name);
        old_path_ = std::getenv("PATH");
        setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
        setenv("STUB_LOG", log_.c_str(), 1);
        unsetenv("STUB_EXIT");
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        unsetenv("STUB_LOG");
        unsetenv("STUB_EXIT");
        std::filesystem::remove_all(dir_);
    }
    // The marker line carries the argument count, so a split argument shows up: lp given the one
    // argument "/srv/a b.pdf" logs "== lp 1" and then the path, while two arguments would log "==
    // lp 2".
    void write_stub(const char* name) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n{ echo \"== " << name
                            << " $#\"; for a; do printf '%s\\n' \"$a\"; done; } >>\"$STUB_LOG\"\n"
                            << "exit ${STUB_EXIT:-0}\n";
        // A file made by ofstream has no execute bit. The temporary stream is destroyed at the end
        // of its statement, so the script is complete and closed before it can be run.
        chmod(path.c_str(), 0755);
    }
    // A log that was never created reads as empty text, which is how a test sees that no stub ran.
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir_, log_, old_path_;
};

TEST_F(Stubs, LinksPassAsOneArgumentEach) {
    const char* links[] = {
        "http://example.com/a b",
        "HTTPS://example.com/?q=\"quoted\"&x='y'",
        "mailto:someone@example.com?subject=$(touch /tmp/tavrinel-pwned)",
        "https://example.com/;rm -rf ~;`id`",
        "Http://пример.рф/путь",
    };
    std::string expected;
    for (const char* link : links) {
        ASSERT_TRUE(tp::open_url(link).has_value()) << link;
        expected += std::string("== xdg-open 1\n") + link + "\n";
    }
    // The log is read with no wait, so this also relies on open_url returning only after a quick
    // stub has written its lines.
    EXPECT_EQ(log(), expected);
    EXPECT_FALSE(std::filesystem::exists("/tmp/tavrinel-pwned")) << "a link reached a shell";
}

TEST_F(Stubs, OtherTextsAreRefusedAndStartNothing) {
    const std::string refused =
        "адрес не открыт: открываются только ссылки http, https и mailto / only http, https and mailto links are "
        "opened";
    // The refusals cover other schemes, a bare path, an option, a line feed, DEL, the UTF-8 form
    // of the control character U+0085, a scheme without its colon, a leading space, and a text 8
    // bytes over the limit.
    const std::string cases[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/xterm",
        "-x",
        "http://example.com/\nsecond line",
        "https://example.com/\x7f",
        "https://example.com/\xc2\x85",
        "",
        "http",
        " http://example.com/",
        "https://" + std::string(tp::max_url_bytes, 'a'),
    };
    for (const std::string& text : cases) {
        const auto r = tp::open_url(text);
        ASSERT_FALSE(r.has_value()) << text.substr(0, 40);
        EXPECT_EQ(r.error(), refused);
    }
    EXPECT_EQ(log(), "") << "a refused text started the program";
    EXPECT_TRUE(tp::url_allowed("https://" + std::string(tp::max_url_bytes - 8, 'a'))) << "the limit itself passes";
}

TEST_F(Stubs, FailuresCarryTheCode) {
    setenv("STUB_EXIT", "3", 1);
    auto r = tp::open_url("https://example.com/");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "нет программы для адреса (код 3)");
    r = tp::print_pdf("/tmp/x.pdf");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "нет программы для печати PDF (код 3)");

    // With no program to be found, the code becomes 2, the value of ENOENT on Linux. STUB_EXIT is
    // still 3, so a stub that ran after all would show a different code.
    setenv("PATH", "/nonexistent", 1);
    r = tp::open_url("https://example.com/");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "нет программы для адреса (код 2)");
    r = tp::print_pdf("/tmp/x.pdf");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "нет программы для печати PDF (код 2)");
}

// A file name that begins with "-o" would read as an option to lp. With the current folder in
// front it begins with a slash, and a path that is already absolute stays as it is. The test
// creates none of these files.
TEST_F(Stubs, PrintGetsAnAbsolutePath) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* path;
        std::string expected;
    } cases[] = {
        {"-o page-ranges=1.pdf", cwd + "/-o page-ranges=1.pdf"},
        {"report.pdf", cwd + "/report.pdf"},
        {"/srv/a b.pdf", "/srv/a b.pdf"},
    };
    std::string expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(tp::print_pdf(c.path).has_value()) << c.path;
        expected += "== lp 1\n" + c.expected + "\n";
    }
    EXPECT_EQ(log(), expected);
}

TEST_F(Stubs, NoZombieAfterManyCalls) {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(tp::open_url("https://example.com/" + std::to_string(i)).has_value());
    // A viewer that keeps running past the wait is collected by its waiter.
    write_stub("xdg-open");
    { std::ofstream(dir_ + "/xdg-open") << "#!/bin/sh\nsleep 1\n"; }
    ASSERT_TRUE(tp::open_url("https://example.com/slow").has_value());
    // Children still running are fine; only exited ones must be gone.
    const std::string command = "ps -o stat=,args= --ppid " + std::to_string(getpid());
    std::string children;
    // Polls for up to 100 times 100 ms, about ten seconds, which leaves the one-second viewer time
    // to end and be collected.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        FILE* p = popen(command.c_str(), "r");
        // Each round starts afresh, so the check after the loop judges only the last listing.
        children.clear();
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) children += buf;
        pclose(p);
        // The loop also waits for the slow viewer to leave the list. Stopping at the first listing
        // without a Z could end the test while the viewer still runs, before its collection was
        // put to the test.
        if (children.find("Z") == std::string::npos && children.find("sleep") == std::string::npos &&
            children.find("xdg-open") == std::string::npos)
            break;
    }
    EXPECT_EQ(children.find("Z"), std::string::npos) << children;
}

}  // namespace TAVRINEL_FILE_LOCAL
