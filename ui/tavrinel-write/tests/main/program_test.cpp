// The real program as a user starts it: a bad command line ends before any
// window with its one message, and a timed run under a virtual X server
// prints its window and its last frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "tavrinel-write/main/headless.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A fixture home with its profile and configuration folders, fixed for the run.
struct Home {
    fs::path dir;
    Home() {
        char t[] = "/tmp/tavrinel-write-run-XXXXXX";
        dir = ::mkdtemp(t);
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
    }
    ~Home() { fs::remove_all(dir); }

    // `unset`: env's options; `prefix`: further variables and a wrapper
    // (xvfb-run) before the program.
    Outcome run(const std::vector<std::string>& args, const std::string& unset, const std::string& prefix = "",
                const std::string& program = TAVRINEL_WRITE_PROGRAM) const {
        std::string cmd = "cd " + quoted(dir.string()) + " && env " + unset + " HOME=" + quoted(dir.string()) +
                          " XDG_CONFIG_HOME=" + quoted((dir / "config").string()) +
                          " XDG_RUNTIME_DIR=" + quoted((dir / "runtime").string()) +
                          " QUOBRIX_PROFILE=" + quoted((dir / "profile").string()) +
                          " TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR=" + quoted(TAVRINEL_FONTS_BUILD_DIR) + " " +
                          prefix + " timeout 120 " + quoted(program);
        for (const auto& a : args) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string()) + " </dev/null";
        Outcome r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
};

struct BadLine {
    std::vector<std::string> args;
    std::string err;
};

// Test names show the command line, not the record's bytes.
void PrintTo(const BadLine& b, std::ostream* os) {
    *os << testing::PrintToString(b.args);
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, EndsWithStatusTwoAndItsMessageOnly) {
    Home home;
    const Outcome r = home.run(GetParam().args, "-u DISPLAY");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().err + "\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    testing::Values(BadLine{{"--tab", "x"}, "--tab"}, BadLine{{"--size", "800"}, "--size ШxВ / WxH"},
                    BadLine{{"--size", "-800x600"}, "--size"}, BadLine{{"--theme", "blue"}, "тема: light | dark | hc"},
                    BadLine{{"--scale", "x"}, "--scale"},
                    BadLine{{"a.docx", "--template"}, "--template: нужно значение / value required"},
                    BadLine{{"--frobnicate"}, "неизвестный параметр / unknown option: --frobnicate"}));

// Width, height and colour type of a PNG file, from its header.
struct PngHead {
    std::uint32_t width = 0, height = 0;
    int colour = -1;
};

std::optional<PngHead> png_head(const std::string& png) {
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0) return std::nullopt;
    const auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return PngHead{be32(16), be32(20), static_cast<unsigned char>(png[25])};
}

// What is in the run's folder besides the profile: a failed write leaves
// nothing of its own there.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "out.txt" && e.path().filename() != "err.txt")
            out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct Shot {
    std::vector<std::string> args;
    std::string out;        // the whole standard output
    std::string err_start;  // empty: nothing on standard error
    int status = 0;
    std::uint32_t width = 0, height = 0;  // of the written picture; 0: none
};

void PrintTo(const Shot& s, std::ostream* os) {
    *os << testing::PrintToString(s.args);
}

class Screenshot : public testing::TestWithParam<Shot> {};

TEST_P(Screenshot, WritesItsPictureOrSaysWhy) {
    Home home;
    const std::vector<std::string> before = names_in(home.dir);
    const Outcome r = home.run(GetParam().args, "-u DISPLAY");
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    if (GetParam().err_start.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_TRUE(r.err.starts_with(GetParam().err_start)) << r.err;
    const std::vector<std::string> after = names_in(home.dir);
    if (GetParam().width == 0) {
        EXPECT_EQ(after, before);
        return;
    }
    const auto head = png_head(slurp(home.dir / "out.png"));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->width, GetParam().width);
    EXPECT_EQ(head->height, GetParam().height);
    EXPECT_EQ(head->colour, 6);  // RGBA
}

const std::string EMPTY = "пустой размер окна / empty window size";
const std::string TOO_LARGE = "слишком большой размер окна / window size too large";
const std::string BAD_SCENE = "--scene: недопустимое имя сцены / invalid scene name";
const std::string NEEDS_DOCX = "сцене нужен открытый файл DOCX / the scene needs an open DOCX file: ";

INSTANTIATE_TEST_SUITE_P(
    Table, Screenshot,
    testing::Values(
        Shot{{"--screenshot", "out.png", "--size", "800x600", "--scale", "1"},
             "screenshot saved: out.png (800x600)\n",
             "",
             0,
             800,
             600},
        Shot{{"--screenshot", "out.png"}, "screenshot saved: out.png (2880x1800)\n", "", 0, 2880, 1800},
        Shot{{"--screenshot", "out.png", "--size", "100x50", "--scale", "1.25", "--scene", "palette"},
             "screenshot saved: out.png (125x63)\n",
             "",
             0,
             125,
             63},
        Shot{{"--screenshot", "out.png", "--size", "8193x10", "--scale", "2"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "missing/out.png", "--size", "80x60"}, "", "missing/out.png: No such file", 1},
        Shot{{"--screenshot", "out.png", "--size", "0x800"}, "", EMPTY + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "20000x800", "--scale", "1"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "16385x10", "--scale", "1"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "0"}, "", EMPTY + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "-2"}, "", EMPTY + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "1e30"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "inf"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "nan"}, "", EMPTY + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scale", "0.001"}, "", EMPTY + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "1x1", "--scale", "1"},
             "screenshot saved: out.png (1x1)\n",
             "",
             0,
             1,
             1},
        Shot{{"--screenshot", "out.png", "--size", "16384x1", "--scale", "1"},
             "screenshot saved: out.png (16384x1)\n",
             "",
             0,
             16384,
             1},
        Shot{{"--screenshot", "out.png", "--size", "4294967295x4294967295", "--scale", "1"}, "", TOO_LARGE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", "/etc/passwd"}, "", BAD_SCENE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", "pal\xFF"}, "", BAD_SCENE + "\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", std::string(100000, 'x')},
             "",
             BAD_SCENE + "\n",
             1},
        Shot{{"--screenshot", "out.png", "--theme", "blue"}, "", "тема: light | dark | hc\n", 2},
        // The report's scenes without their DOCX file stop at once.
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", "compat"}, "", NEEDS_DOCX + "compat\n", 1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", "compat-save"},
             "",
             NEEDS_DOCX + "compat-save\n",
             1},
        Shot{{"--screenshot", "out.png", "--size", "80x60", "--scene", "compat-panel"},
             "",
             NEEDS_DOCX + "compat-panel\n",
             1}));

// What lies at the name already is replaced only by a whole picture: a
// folder, a FIFO or a link is refused and left as it was, and a write cut
// short (the file size limit stands in for a full disk) leaves the old file
// and no partial one beside it.
TEST(Screenshot, OnlyAWholePictureReplacesAPlainFile) {
    Home home;
    const fs::path target = home.dir / "out.png";
    struct Case {
        std::string what;
        std::function<void()> make;
        std::string prefix;
    };
    const std::string other = (home.dir / "other.png").string();
    const std::vector<Case> cases = {
        {"folder", [&] { fs::create_directory(target); }, ""},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, ""},
        {"link",
         [&] {
             std::ofstream(other) << "other";
             fs::create_symlink(other, target);
         },
         ""},
        {"full", [&] { std::ofstream(target) << "old"; }, "sh -c 'trap \"\" XFSZ; ulimit -f 4; exec \"$0\" \"$@\"'"},
    };
    for (const Case& c : cases) {
        c.make();
        const auto before = names_in(home.dir);
        const auto kind = fs::symlink_status(target).type();
        const Outcome r =
            home.run({"--screenshot", "out.png", "--size", "320x200", "--scale", "1"}, "-u DISPLAY", c.prefix);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_TRUE(r.err.starts_with("out.png: ")) << c.what << ": " << r.err;
        EXPECT_EQ(names_in(home.dir), before) << c.what;
        EXPECT_EQ(fs::symlink_status(target).type(), kind) << c.what;
        if (c.what == "link") EXPECT_EQ(slurp(other), "other");
        if (c.what == "full") EXPECT_EQ(slurp(target), "old");
        fs::remove_all(target);
        fs::remove(other);
    }
}

// The same command line twice gives the same bytes, those of the committed
// picture the scene test draws in the test process, and a plain file at the
// name is replaced by them.
TEST(Screenshot, TwoRunsGiveTheCommittedBytes) {
    Home home;
    std::ofstream(home.dir / "a.png") << "old";
    const std::vector<std::string> args = {"--size",  "1280x800", "--scale", "1",
                                           "--theme", "light",    "--scene", "backstage"};
    auto first = args, second = args;
    first.insert(first.begin(), {"--screenshot", "a.png"});
    second.insert(second.begin(), {"--screenshot", "b.png"});
    ASSERT_EQ(home.run(first, "-u DISPLAY").status, 0);
    ASSERT_EQ(home.run(second, "-u DISPLAY").status, 0);
    const std::string a = slurp(home.dir / "a.png"), b = slurp(home.dir / "b.png");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == slurp(fs::path(TAVRINEL_WRITE_TESTS_DIR) / "reference" / "scene-backstage.png"));
}

// The installed fonts only add what the bundle lacks: a window the bundle
// covers draws the same.
TEST(Screenshot, SystemFontsChangeNothingTheBundleHas) {
    Home home;
    const std::vector<std::string> args = {"--size", "640x400", "--scale", "1", "--scene", "backstage"};
    auto plain = args, with = args;
    plain.insert(plain.begin(), {"--screenshot", "a.png"});
    with.insert(with.begin(), {"--screenshot", "b.png", "--system-fonts"});
    ASSERT_EQ(home.run(plain, "-u DISPLAY").status, 0);
    ASSERT_EQ(home.run(with, "-u DISPLAY").status, 0);
    EXPECT_TRUE(slurp(home.dir / "a.png") == slurp(home.dir / "b.png"));
}

// A hand-off whose snapshot does not open is reported with its path, and the
// start goes on to the window.
TEST(Program, HandoffThatDoesNotOpenIsReportedAndTheStartGoesOn) {
    Home home;
    const Outcome r = home.run({"--window", "--handoff", "gone.kzx", "--handoff-title", "T"}, "-u DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("gone.kzx: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nнет дисплея / cannot open the display: DISPLAY не задан / DISPLAY is not set\n"))
        << r.err;
}

// Recovery runs on every start, before the window (here the missing display):
// the profile's folder is made private, and the lease the start took stays
// only as an unlocked file the next start prunes.
TEST(Program, RecoveryStartsBeforeTheWindow) {
    Home home;
    const Outcome r = home.run({}, "-u DISPLAY -u QUOBRIX_NO_RECOVER");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "нет дисплея / cannot open the display: DISPLAY не задан / DISPLAY is not set\n");
    EXPECT_EQ(r.out, "");
    const fs::path folder = home.dir / "profile" / "recovery";
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Program, WithoutADisplayTheWindowIsNotMade) {
    Home home;
    const Outcome r = home.run({"--quit-after", "0"}, "-u DISPLAY");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "нет дисплея / cannot open the display: DISPLAY не задан / DISPLAY is not set\n");
}

TEST(Program, AnEmptyNoRecoverStillTurnsRecoveryOff) {
    Home home;
    // Past recovery, the next step that can fail is the display.
    const Outcome r = home.run({}, "-u DISPLAY", "QUOBRIX_NO_RECOVER=");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "нет дисплея / cannot open the display: DISPLAY не задан / DISPLAY is not set\n");
    EXPECT_FALSE(fs::exists(home.dir / "profile"));
}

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
    ASSERT_GE(lines.size(), 2u) << r.out;
    EXPECT_TRUE(lines.front().starts_with("window id: ")) << lines.front();
    EXPECT_GT(std::stoull(lines.front().substr(11)), 0u);
    const std::string& last = lines.back();
    EXPECT_TRUE(last.starts_with("frame dumped: f.png (1440x900, scale 1, frames ")) << last;
    EXPECT_TRUE(last.ends_with(", kernel errors 0)")) << last;
    const std::string png = slurp(home.dir / "f.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The window's first frame and the headless driver's frame of the same
// start (one untitled tab) are the same pixels.
TEST(Program, TheWindowsFirstFrameIsTheHeadlessFrame) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
    const Outcome r = home.run({"--quit-after", "0", "--dump-frame", "w.png"}, "",
                               "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    ASSERT_EQ(r.status, 0) << r.err;
    ui_test::use_build_fonts();
    auto h = tavrinel_write::headless::Headless::create(1440, 900, 1);
    ASSERT_TRUE(h) << h.error();
    (*h)->app().new_doc();
    (*h)->app().active = 0;
    // The window draws its own frame's buttons.
    (*h)->app().window_buttons = true;
    (*h)->frame_once();
    const std::vector<std::uint8_t> png = (*h)->png();
    // One encoder on both sides: equal pixels are equal bytes.
    const std::string window = slurp(home.dir / "w.png");
    EXPECT_TRUE(window == std::string(png.begin(), png.end()))
        << "window " << window.size() << " bytes, headless " << png.size();
}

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
    fs::create_hard_link(TAVRINEL_WRITE_PROGRAM, alone, ec);
    if (ec) fs::copy_file(TAVRINEL_WRITE_PROGRAM, alone);
    const fs::path altered = home.dir / "fonts";
    fs::copy(TAVRINEL_FONTS_BUILD_DIR, altered);
    std::ofstream(altered / "Inter-Regular.ttf", std::ios::binary | std::ios::trunc) << "not a font";
    struct Case {
        std::string folder, err_start;
    };
    for (const Case& c : {Case{(home.dir / "none").string(), "шрифты вшиты / fonts are bundled: Inter-Regular.ttf: "},
                          Case{altered.string(), "шрифты вшиты / fonts are bundled: Inter-Regular.ttf"}}) {
        const Outcome r = home.run({"--quit-after", "0"}, "", "QUOBRIX_FONTS_DIR=" + quoted(c.folder) + " xvfb-run -a",
                                   alone.string());
        EXPECT_EQ(r.status, 1) << c.folder;
        EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
        EXPECT_EQ(r.out, "") << c.folder;
    }
}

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
    for (const auto& l : lines) ax_lines += l.starts_with("ax: ") ? 1 : 0;
    ASSERT_GE(ax_lines, 2u) << r.out;
    const auto count =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("ax: "); });
    EXPECT_TRUE(count->ends_with(" элементов / nodes")) << *count;
    const std::size_t nodes = std::stoul(count->substr(4));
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
    EXPECT_EQ(made.err, "");
    EXPECT_TRUE(made.out.starts_with("window id: ")) << made.out;
    // The letter's own text is on the page.
    EXPECT_NE(made.out.find("Уважаемый(ая)"), std::string::npos) << made.out;
    const Outcome bad = home.run({"--quit-after", "1500", "--template", "no-such-template"}, "",
                                 "xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp'");
    EXPECT_EQ(bad.status, 0) << bad.err;
    EXPECT_TRUE(bad.err.starts_with("шаблон / template: ")) << bad.err;
    EXPECT_TRUE(bad.out.starts_with("window id: ")) << bad.out;
}

TEST(Program, ClipboardCheckWithoutAnOwner) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    Home home;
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
    std::ofstream(script) << "echo 'Xft.dpi: 144' | xrdb -merge\nexec \"$@\"\n";
    const Outcome r =
        home.run({"--quit-after", "800", "--dump-frame", "d.png"}, "",
                 "xvfb-run -a -s '-screen 0 3840x2160x24 -nolisten tcp -noreset' bash " + quoted(script.string()));
    EXPECT_EQ(r.status, 0) << r.err;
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
    std::ofstream(script)
        << "\"$@\" & pid=$!\n"
           "for _ in $(seq 600); do win=$(xdotool search --class TavrinelWindow 2>/dev/null | head -1);"
           " [ -n \"$win\" ] && break; sleep 0.1; done\n"
           "sleep 1\n"
           "/usr/bin/python3 '"
        << TAVRINEL_SOURCE_DIR
        << "/ui/tavrinel-platform/tests/data/x11_peer.py' delete \"$win\"\n"
           "wait $pid; echo \"status $?\"\n";
    const Outcome r =
        home.run({}, "", "QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 xvfb-run -a bash " + quoted(script.string()));
    EXPECT_EQ(r.status, 0) << r.err;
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
            std::ofstream(bin / "lp") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > "
                                      << quoted((home.dir / "args").string()) << "\n/bin/cp \"$1\" "
                                      << quoted((home.dir / "copy.pdf").string()) << "\n";
            fs::permissions(bin / "lp", fs::perms::owner_all);
        }
        const Outcome r = home.run({"--quit-after", "1500", "--print", "letter.docx"}, "",
                                   "PATH=" + quoted(bin.string()) +
                                       ":/usr/bin:/bin QUOBRIX_NO_RECOVER=1 QUOBRIX_NO_BROKER=1 xvfb-run -a -s "
                                       "'-screen 0 1920x1200x24 -nolisten tcp'");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(home.dir / "runtime"))
            if (e.path().filename().string().starts_with("tavrinel-print-")) left.push_back(e.path().string());
        EXPECT_TRUE(left.empty()) << left.front();
        if (with_lp) {
            const std::string args = slurp(home.dir / "args");
            ASSERT_TRUE(args.starts_with("1\n")) << args << r.err;
            const std::string path = args.substr(2, args.size() - 3);
            EXPECT_TRUE(path.starts_with((home.dir / "runtime" / "quobrix" / "tavrinel-print-").string())) << path;
            EXPECT_TRUE(path.ends_with(".pdf")) << path;
            EXPECT_EQ(std::system(("qpdf --check " + quoted((home.dir / "copy.pdf").string()) + " >/dev/null").c_str()),
                      0);
        } else {
            EXPECT_NE(r.err.find("печать / print: нет программы для печати PDF (код "), std::string::npos) << r.err;
        }
    }
}

// The window applies the state of a scene as the screenshot mode does: its
// dumped frame is the screenshot's below the title row (the window's own
// buttons live in that row), and the X server shows what was dumped. Three
// timed windows of 1.5 s each on their own server: about 10 s.
TEST(Program, AWindowSceneIsTheScreenshotBelowTheTitleRow) {
    TAVRINEL_REQUIRE_REFERENCE(have_xvfb(), "xvfb");
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v import >/dev/null 2>&1") == 0, "imagemagick");
    Home home;
    for (const std::string scene : {"palette", "backstage", "keytips"}) {
        const std::vector<std::string> common = {"--size",  "1024x640", "--theme", "light",
                                                 "--inset", "78",       "--scene", scene};
        auto shot = common;
        shot.insert(shot.end(), {"--screenshot", scene + "-s.png", "--scale", "1"});
        ASSERT_EQ(home.run(shot, "-u DISPLAY").status, 0) << scene;
        // The window's frame is dumped, then captured from the server before it closes.
        auto window = common;
        window.insert(window.end(), {"--quit-after", "1500", "--dump-frame", scene + "-w.png"});
        const std::string capture = "sh -c '\"$@\" >" + scene +
                                    "-w.out & p=$!; for i in $(seq 200); do "
                                    "id=$(sed -n \"s/^window id: //p\" " +
                                    scene +
                                    "-w.out); [ -n \"$id\" ] && break; sleep 0.05; done; "
                                    "sleep 0.6; import -window \"$id\" " +
                                    scene + "-x.png; wait $p; s=$?; cat " + scene + "-w.out; exit $s' sh";
        const Outcome r = home.run(window, "", "xvfb-run -a -s '-screen 0 1280x800x24 -nolisten tcp' " + capture);
        ASSERT_EQ(r.status, 0) << scene << ": " << r.err;
        // The capture may catch the document's caret in the other half of
        // its blink: a difference no larger than the caret is let pass.
        const std::string cmp =
            "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageChops; "
            "a,b,c=[Image.open(p).convert('RGB') for p in sys.argv[1:4]]; "
            "box=(0,36,a.width,a.height); "
            "d=ImageChops.difference(b,c.crop((0,0,b.width,b.height))).getbbox(); "
            "blink=d is None or (d[2]-d[0]<=2 and d[3]-d[1]<=24); "
            "sys.exit(0 if a.size==b.size and a.crop(box).tobytes()==b.crop(box).tobytes() and blink else 1)\" " +
            quoted((home.dir / (scene + "-s.png")).string()) + " " + quoted((home.dir / (scene + "-w.png")).string()) +
            " " + quoted((home.dir / (scene + "-x.png")).string());
        EXPECT_EQ(std::system(cmp.c_str()), 0) << scene;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
