// The real program as a user starts it: a bad command line ends before any
// window with its one message, and a timed run under a virtual X server
// prints its window and its last frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-write/program/headless.h"
#include "testing/reference.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind; the status stays -1 unless the shell exited normally.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that is missing or cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Closes and reopens the quotes around each single quote, so any argument reaches the program as
// one word.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A fixture home with its profile and configuration folders, fixed for the run.
struct Home {
    fs::path dir;
    // The profile folder is deliberately not created here: tests check whether the program itself
    // made it.
    Home() {
        char t[] = "/tmp/tavrinel-write-run-XXXXXX";
        dir = ::mkdtemp(t);
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "runtime");
        // Only the owner may enter, as the XDG convention requires of a runtime folder.
        fs::permissions(dir / "runtime", fs::perms::owner_all);
    }
    ~Home() { fs::remove_all(dir); }

    // `unset`: env's options; `prefix`: further variables and a wrapper
    // (xvfb-run) before the program.
    Outcome run(const std::vector<std::string>& args, const std::string& unset, const std::string& prefix = "",
                const std::string& program = TAVRINEL_WRITE_PROGRAM) const {
        // env applies its assignments from left to right, so a variable in prefix overrides the
        // same one set earlier; the font bundle test relies on this. The first word of prefix that
        // is not an assignment becomes the command, and it wraps timeout and the program. unset
        // and prefix go in unquoted because they hold several words. The leading cd makes relative
        // names such as f.png land in the fixture home.
        std::string cmd = "cd " + quoted(dir.string()) + " && env " + unset + " HOME=" + quoted(dir.string()) +
                          " XDG_CONFIG_HOME=" + quoted((dir / "config").string()) +
                          " XDG_RUNTIME_DIR=" + quoted((dir / "runtime").string()) +
                          " QUOBRIX_PROFILE=" + quoted((dir / "profile").string()) +
                          " TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR=" + quoted(TAVRINEL_FONTS_BUILD_DIR) + " " +
                          prefix + " timeout 120 " + quoted(program);
        for (const auto& a : args) cmd += " " + quoted(a);
        // The redirections cover the wrapper as well, so its messages end up in the same two
        // files. Each run overwrites the output of the one before.
        cmd += " >" + quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string()) + " </dev/null";
        Outcome r;
        const int raw = std::system(cmd.c_str());
        // A run cut off by timeout shows up as status 124, not as -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
};

// A command line and the single error line it has to produce, without the newline the test adds.
struct BadLine {
    std::vector<std::string> args;
    std::string err;
};

// Test names show the command line, not the record's bytes.
void PrintTo(const BadLine& b, std::ostream* os) {
    *os << testing::PrintToString(b.args);
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

// DISPLAY is removed, so a start that got as far as the window would end with status 1 and
// XOpenDisplay. Status 2 therefore shows that parsing stopped it earlier.
TEST_P(BadCommandLine, EndsWithStatusTwoAndItsMessageOnly) {
    Home home;
    const Outcome r = home.run(GetParam().args, "-u DISPLAY");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().err + "\n");
    EXPECT_EQ(r.out, "");
}

// A size without the x gets the format hint, while a negative one gets the bare option name. The
// --template case puts the option last, so there is no word left to serve as its value.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    testing::Values(BadLine{{"--tab", "x"}, "--tab"}, BadLine{{"--size", "800"}, "--size ШxВ / WxH"},
                    BadLine{{"--size", "-800x600"}, "--size"}, BadLine{{"--theme", "blue"}, "тема: light | dark | hc"},
                    BadLine{{"--scale", "x"}, "--scale"},
                    BadLine{{"a.docx", "--template"}, "--template: нужно значение / value required"},
                    BadLine{{"--frobnicate"}, "неизвестный параметр / unknown option: --frobnicate"}));

// An option that is recognised but ends the start, and the name the message gives for it.
struct Missing {
    std::vector<std::string> args;
    std::string err;
};

// Both overloads are found by argument type when the test framework prints a parameter, so they
// have to stay in the same namespace as their structs.
void PrintTo(const Missing& m, std::ostream* os) {
    *os << testing::PrintToString(m.args);
}

class NotBuiltYet : public testing::TestWithParam<Missing> {};

// Steps still to come end the start plainly rather than being ignored.
TEST_P(NotBuiltYet, EndsWithStatusOne) {
    Home home;
    // QUOBRIX_NO_RECOVER is removed in case the calling environment sets it, which would change
    // the start being tested.
    const Outcome r = home.run(GetParam().args, "-u DISPLAY -u QUOBRIX_NO_RECOVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "не собрано / not built: " + GetParam().err + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, NotBuiltYet, testing::Values(Missing{{"--screenshot", "s.png"}, "--screenshot"}));

// A hand-off whose snapshot does not open is reported with its path, and the
// start goes on to the window.
TEST(Program, HandoffThatDoesNotOpenIsReportedAndTheStartGoesOn) {
    Home home;
    const Outcome r = home.run({"--window", "--handoff", "gone.kzx", "--handoff-title", "T"}, "-u DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("gone.kzx: ")) << r.err;
    // The leading newline in the expected ending shows that the display error is a line of its own
    // after the snapshot's message, so the start did continue.
    EXPECT_TRUE(r.err.ends_with("\nXOpenDisplay\n")) << r.err;
}

// Recovery runs on every start, before the window (here the missing display):
// the profile's folder is made private, and the lease the start took stays
// only as an unlocked file the next start prunes.
TEST(Program, RecoveryStartsBeforeTheWindow) {
    Home home;
    // Recovery has to be on for the folder to appear, so an inherited QUOBRIX_NO_RECOVER is
    // removed as well.
    const Outcome r = home.run({}, "-u DISPLAY -u QUOBRIX_NO_RECOVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "XOpenDisplay\n");
    EXPECT_EQ(r.out, "");
    const fs::path folder = home.dir / "profile" / "recovery";
    ASSERT_TRUE(fs::is_directory(folder));
    // The mask drops the set-id and sticky bits and compares the ordinary permissions alone, which
    // have to be 0700.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Program, WithoutADisplayTheWindowIsNotMade) {
    Home home;
    const Outcome r = home.run({"--quit-after", "0"}, "-u DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "XOpenDisplay\n");
}

TEST(Program, AnEmptyNoRecoverStillTurnsRecoveryOff) {
    Home home;
    // Past recovery, the next step that can fail is the display.
    const Outcome r = home.run({}, "-u DISPLAY", "QUOBRIX_NO_RECOVER=");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "XOpenDisplay\n");
    // The fixture does not make this folder, so its absence shows that the start wrote nothing
    // there. The variable counts by being present, even with an empty value.
    EXPECT_FALSE(fs::exists(home.dir / "profile"));
}

// The shell's command -v exits with 0 when the tool is on the PATH.
bool have_xvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

TEST(Program, TimedRunPrintsItsWindowAndDumpsItsLastFrame) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome r = home.run({"--quit-after", "1500", "--dump-frame", "f.png"}, "",
                               "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // With at least two lines, the window line and the frame line cannot be the same one.
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_TRUE(lines.front().starts_with("window id: ")) << lines.front();
    // The prefix is 11 characters long, so the decimal id starts at index 11.
    EXPECT_GT(std::stoull(lines.front().substr(11)), 0u);
    const std::string& last = lines.back();
    // The text stops before the frame count, which depends on timing in this run.
    EXPECT_TRUE(last.starts_with("frame dumped: f.png (1440x900, scale 1, frames ")) << last;
    EXPECT_TRUE(last.ends_with(", kernel errors 0)")) << last;
    const std::string png = slurp(home.dir / "f.png");
    // A PNG signature takes eight bytes, with the letters PNG at positions 1 to 3 after a non-text
    // byte.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The window's first frame and the headless driver's frame of the same
// start (two untitled tabs, the first current) are the same pixels.
TEST(Program, TheWindowsFirstFrameIsTheHeadlessFrame) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome r = home.run({"--quit-after", "0", "--dump-frame", "w.png"}, "",
                               "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The child process gets its fonts through the environment; this process has to be pointed at
    // the build fonts itself before it draws, or the pixels could differ.
    ui_test::use_build_fonts();
    // Same size and scale as the window reports in its frame line, 1440x900 at 1.
    auto h = tavrinel_write::headless::Headless::create(1440, 900, 1);
    ASSERT_TRUE(h) << h.error();
    (*h)->app().new_doc();
    (*h)->app().new_doc();
    (*h)->app().active = 0;
    (*h)->frame_once();
    const std::vector<std::uint8_t> png = (*h)->png();
    // One encoder on both sides: equal pixels are equal bytes.
    const std::string window = slurp(home.dir / "w.png");
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not two binary
    // images.
    EXPECT_TRUE(window == std::string(png.begin(), png.end()))
        << "window " << window.size() << " bytes, headless " << png.size();
}

// Unlike the timed run, the frame count is fixed here: exactly one.
TEST(Program, QuitAfterZeroEndsAfterTheFirstFrame) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome r = home.run({"--quit-after", "0", "--dump-frame", "g.png"}, "",
                               "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frame dumped: g.png (1440x900, scale 1, frames 1, kernel errors 0)\n"), std::string::npos)
        << r.out;
}

// The program looks beside itself last, so a copy with no bundle there
// sees only the one it is given.
TEST(Program, AMissingOrAlteredFontBundleStopsTheStart) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const fs::path alone = home.dir / "bin" / "tavrinel-write";
    fs::create_directories(alone.parent_path());
    std::error_code ec;
    // A hard link avoids copying the program but fails across file systems, for example when /tmp
    // is a separate mount; the copy below covers that.
    fs::create_hard_link(TAVRINEL_WRITE_PROGRAM, alone, ec);
    if (ec) fs::copy_file(TAVRINEL_WRITE_PROGRAM, alone);
    const fs::path altered = home.dir / "fonts";
    // The bundle is copied before one font is spoilt, so the build folder that other tests use
    // stays intact.
    fs::copy(TAVRINEL_FONTS_BUILD_DIR, altered);
    std::ofstream(altered / "Inter-Regular.ttf", std::ios::binary | std::ios::trunc) << "not a font";
    struct Case {
        std::string folder, err_start;
    };
    // The first folder does not exist, the second holds a font file with the wrong contents. Both
    // have to name the same font in the message.
    for (const Case& c : {Case{(home.dir / "none").string(), "шрифты вшиты / fonts are bundled: Inter-Regular.ttf: "},
                          Case{altered.string(), "шрифты вшиты / fonts are bundled: Inter-Regular.ttf"}}) {
        // This font folder comes after the fixture's own in the env command, so it is the one that
        // takes effect.
        const Outcome r = home.run({"--quit-after", "0"}, "", "QUOBRIX_FONTS_DIR=" + quoted(c.folder) + " xvfb-run -a",
                                   alone.string());
        EXPECT_EQ(r.status, 1) << c.folder;
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        EXPECT_EQ(r.out, "") << c.folder;
    }
}

// Drives many diagnostic options in one run and looks for the line each one prints. In the text
// input, the first part, a, is expected as preedit and the later parts, b and в, as delivered
// text.
TEST(Program, FirstFrameDiagnostics) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome r = home.run({"--quit-after", "1500", "--ax-dump", "--ax-press", "Новый документ", "--menu", "3",
                                "--snap-check", "--text-input", "a|b|в", "--inset", "78"},
                               "", "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("window id: "));
    // Matches whole lines and ignores their order, so the diagnostics may be printed in any
    // sequence.
    const auto has = [&](const std::string& want) {
        return std::find(lines.begin(), lines.end(), want) != lines.end();
    };
    EXPECT_TRUE(has("menu 3: нет пункта / no item")) << r.out;
    EXPECT_TRUE(has("snap: на этой ОС не применяется / not applicable")) << r.out;
    EXPECT_TRUE(has("snap: окно развёрнуто / maximized: false")) << r.out;
    EXPECT_TRUE(has("ax-press «Новый документ»: ok")) << r.out;
    EXPECT_TRUE(has("text-input preedit: \"a\"")) << r.out;
    EXPECT_TRUE(has("text-input delivered: \"b\"")) << r.out;
    EXPECT_TRUE(has("text-input delivered: \"в\"")) << r.out;
    std::size_t ax_lines = 0;
    // The space after the colon matters: the "ax-press" line does not start with this prefix and
    // is not counted.
    for (const auto& l : lines) ax_lines += l.starts_with("ax: ") ? 1 : 0;
    ASSERT_GE(ax_lines, 2u) << r.out;
    const auto count =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("ax: "); });
    EXPECT_TRUE(count->ends_with(" элементов / nodes")) << *count;
    // The number starts after the four characters of the prefix, and stoul stops at the space
    // behind it.
    const std::size_t nodes = std::stoul(count->substr(4));
    // One line gives the total and at most 12 node lines follow. A total of 40 means 13 lines with
    // the prefix, a total of 5 means 6.
    EXPECT_EQ(ax_lines - 1, std::min<std::size_t>(nodes, 12));
}

// A template on the command line is the window's only tab; a bad one is
// said on the error output and the window opens empty.
TEST(Program, TemplateStartsTheWindow) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome made = home.run({"--quit-after", "1500", "--ax-dump", "--template", "business-letter"}, "",
                                  "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    EXPECT_EQ(made.status, 0) << made.err;
    // The run without errors has to be silent, which gives the bad template's message below
    // something to differ from.
    EXPECT_EQ(made.err, "");
    EXPECT_TRUE(made.out.starts_with("window id: ")) << made.out;
    // The letter's own text is on the page.
    EXPECT_NE(made.out.find("Уважаемый(ая)"), std::string::npos) << made.out;
    const Outcome bad = home.run({"--quit-after", "1500", "--template", "no-such-template"}, "",
                                 "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    // An unknown template is not fatal: the message goes to the error output, the window line
    // still appears and the exit status is 0.
    EXPECT_EQ(bad.status, 0) << bad.err;
    EXPECT_TRUE(bad.err.starts_with("шаблон / template: ")) << bad.err;
    EXPECT_TRUE(bad.out.starts_with("window id: ")) << bad.out;
}

TEST(Program, ClipboardCheckWithoutAnOwner) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    // Each xvfb-run starts its own server, so no other program owns the clipboard and the first
    // read finds nothing. The second line shows the given text coming back after it was placed
    // there.
    const Outcome r = home.run({"--quit-after", "1500", "--clipboard-check", "привет"}, "", "xvfb-run -a");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clipboard read: None\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("clipboard back: Some(\"привет\")\n"), std::string::npos) << r.out;
}

// The desktop's resolution scales the window once, at its creation.
TEST(Program, AtXftDpi144TheWindowIsScaledByOneAndAHalf) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v xvfb-run xrdb >/dev/null 2>&1") == 0, "xvfb x11-xserver-utils");
    Home home;
    const fs::path script = home.dir / "dpi.sh";
    // The script sets the resource and then becomes the program through exec, so the program's
    // exit status is passed on unchanged.
    std::ofstream(script) << "echo 'Xft.dpi: 144' | xrdb -merge\nexec \"$@\"\n";
    const Outcome r =
        home.run({"--quit-after", "800", "--dump-frame", "d.png"}, "",
                 "xvfb-run -a -s '-screen 0 3840x2160x24 -nolisten tcp -noreset' bash " + quoted(script.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    // 144 / 96 = 1.5, so 1440x900 becomes 2160x1350. The virtual screen is made larger than that
    // to leave room for the window.
    EXPECT_NE(r.out.find("frame dumped: d.png (2160x1350, scale 1.5, frames "), std::string::npos) << r.out;
}

// A close from the window manager with nothing unsaved ends the process
// cleanly, through the same close queue as the window's own button.
TEST(Program, DeleteWindowWithUnmodifiedTabsEndsWithZero) {
    TAVRINEL_REQUIRE_REFERENCE(
        std::system("command -v xvfb-run xdotool >/dev/null 2>&1 && /usr/bin/python3 -c 'import Xlib' 2>/dev/null") ==
            0,
        "xvfb xdotool python3-xlib");
    Home home;
    const fs::path script = home.dir / "close.sh";
    // Runs the program in the background, polls up to 600 times with 0.1 second pauses for its
    // window, asks it to close through the X11 helper and prints the status that wait returns.
    std::ofstream(script)
        << "\"$@\" & pid=$!\n"
           "for _ in $(seq 600); do win=$(xdotool search --class TavrinelWindow 2>/dev/null | head -1);"
           " [ -n \"$win\" ] && break; sleep 0.1; done\n"
           "sleep 1\n"
           "/usr/bin/python3 '"
        << TAVRINEL_SOURCE_DIR
        << "/ui/tavrinel-platform/tests/data/x11_peer.py' delete \"$win\"\n"
           "wait $pid; echo \"status $?\"\n";
    // No --quit-after is given, so the close request has to end the program; otherwise timeout
    // stops it and the printed status is 124.
    const Outcome r =
        home.run({}, "", "QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 xvfb-run -a bash " + quoted(script.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    // The script's own status comes from its final echo, so the program's status has to be read
    // from the output. The exact match also means the program printed nothing itself.
    EXPECT_EQ(r.out, "status 0\n") << r.err;
}

// "--print": the document named on the command line goes to the print
// program as one PDF, from the user's own temporary folder, which keeps no
// print file afterwards; without "lp" the failure is reported.
TEST(Program, PrintHandsOnePdfToLpAndKeepsNoFile) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    for (const bool with_lp : {true, false}) {
        Home home;
        const fs::path bin = home.dir / "bin";
        fs::create_directories(bin);
        fs::copy_file(fs::path(TAVRINEL_WRITE_TESTS_DIR) / "data" / "files" / "letter.docx", home.dir / "letter.docx");
        if (with_lp) {
            // This lp writes the number of its arguments and then each one on a line. It also
            // copies the PDF, because the original has to be gone by the time the test looks.
            std::ofstream(bin / "lp") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > "
                                      << quoted((home.dir / "args").string()) << "\n/bin/cp \"$1\" "
                                      << quoted((home.dir / "copy.pdf").string()) << "\n";
            fs::permissions(bin / "lp", fs::perms::owner_all);
        }
        const Outcome r = home.run({"--quit-after", "1500", "--print", "letter.docx"}, "",
                                   "PATH=" + quoted(bin.string()) +
                                       ":/usr/bin:/bin QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 xvfb-run -a -s "
                                       "'-screen 0 1920x1200x24 -nolisten tcp'");
        // The exit status is 0 in both passes: a failed print is reported but does not fail the
        // run.
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> left;
        // Searches the whole runtime folder, so a leftover is found at whatever depth it lies.
        for (const auto& e : fs::recursive_directory_iterator(home.dir / "runtime"))
            if (e.path().filename().string().starts_with("tavrinel-print-")) left.push_back(e.path().string());
        EXPECT_TRUE(left.empty()) << left.front();
        if (with_lp) {
            const std::string args = slurp(home.dir / "args");
            ASSERT_TRUE(args.starts_with("1\n")) << args << r.err;
            // Drops the leading count with its newline and the final newline: "1\n/a.pdf\n" has 9
            // characters, and 6 of them from index 2 give /a.pdf.
            const std::string path = args.substr(2, args.size() - 3);
            EXPECT_TRUE(path.starts_with((home.dir / "runtime" / "quobrix" / "tavrinel-print-").string())) << path;
            EXPECT_TRUE(path.ends_with(".pdf")) << path;
            // Zero means that qpdf ran and found neither errors nor warnings in the copy.
            EXPECT_EQ(std::system(("qpdf --check " + quoted((home.dir / "copy.pdf").string()) + " >/dev/null").c_str()),
                      0);
        } else {
            // The expected text stops before the code itself, so the test does not depend on its
            // value.
            EXPECT_NE(r.err.find("печать / print: нет программы для печати PDF (код "), std::string::npos) << r.err;
        }
    }
}

}  // namespace
