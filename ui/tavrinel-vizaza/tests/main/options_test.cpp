// The command line, run through the real program: a bad line ends with
// status 2, its one message and nothing on standard output; the parser's
// record for the lines that pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "main/program_run.h"
#include "tavrinel-vizaza/main/open_initial.h"
#include "tavrinel-vizaza/main/options.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace program_test;
using tavrinel_vizaza::Opts;
using tavrinel_vizaza::parse_options;

// One refused line: its arguments and the message expected, without the line end, which the test
// adds.
struct BadLine {
    std::vector<std::string> args;
    std::string err;
};

// gtest finds this function by the argument's type, so it has to stay in the namespace of BadLine.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const BadLine& b, std::ostream* os) {
    for (const auto& a : b.args) *os << a << ' ';
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, EndsWithItsMessageAndStatusTwo) {
    Home home;
    const Outcome r = home.run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    // The whole stream is compared, so a second message or a usage text after the first would fail
    // the row.
    EXPECT_EQ(r.err, GetParam().err + "\n");
    EXPECT_EQ(r.out, "");
}

// The option's name goes after this text but before the next one: a lone --size gives "--size:
// нужно значение / value required".
const std::string UNKNOWN = "неизвестный параметр / unknown option: ";
const std::string REQUIRED = ": нужно значение / value required";

// Several rows sit just past a limit: 4294967296 is 2^32, 18446744073709551616 is 2^64, and 29 is
// one below the least frame count. 1e60 fits a double but not a float, whose largest value is
// about 3.4e38. In the last row the byte FF is not valid UTF-8, so the message shows the
// replacement character U+FFFD, which is EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadCommandLine,
    testing::Values(BadLine{{"--size", "1200x"}, "--size"}, BadLine{{"--size", "1200"}, "--size ШxВ / WxH"},
                    BadLine{{"--size", "x900"}, "--size"}, BadLine{{"--size", "-1x900"}, "--size"},
                    BadLine{{"--size", "++1x900"}, "--size"}, BadLine{{"--size", "1 x900"}, "--size"},
                    BadLine{{"--size", "4294967296x900"}, "--size"},
                    BadLine{{"--frame-count", "29"}, "--frame-count: минимум / minimum 30"},
                    BadLine{{"--frame-count", "lots"}, "--frame-count"},
                    BadLine{{"--quit-after", "-5"}, "--quit-after"},
                    BadLine{{"--quit-after", "18446744073709551616"}, "--quit-after"},
                    BadLine{{"--theme", "Dark"}, "тема: light | dark | hc"},
                    BadLine{{"--pdf-scope", "x"}, "--pdf-scope sheet | workbook"},
                    BadLine{{"--scale", "nan"}, "--scale"}, BadLine{{"--scale", "inf"}, "--scale"},
                    BadLine{{"--scale", "0"}, "--scale"}, BadLine{{"--scale", "-2"}, "--scale"},
                    BadLine{{"--scale", "1e60"}, "--scale"}, BadLine{{"--scale", "2x"}, "--scale"},
                    BadLine{{"--screenshot"}, "--screenshot" + REQUIRED}, BadLine{{"--size"}, "--size" + REQUIRED},
                    BadLine{{"--demo", "--scene"}, "--scene" + REQUIRED},
                    BadLine{{"--ax-press"}, "--ax-press" + REQUIRED}, BadLine{{"--"}, UNKNOWN + "--"},
                    BadLine{{"--Demo"}, UNKNOWN + "--Demo"},
                    BadLine{{"book.xlsx", "--spelling-worker"}, UNKNOWN + "--spelling-worker"},
                    BadLine{{"--\xff"}, UNKNOWN + "--\xef\xbf\xbd"}));

TEST(CommandLine, ValuesAreTakenWhateverTheyLookLike) {
    // An option that needs a value takes the next argument whatever it is, so --demo becomes the
    // scene's name and the demo stays off. A single dash is a path, a plus sign before a number is
    // accepted, and 30 is the lowest frame count allowed.
    const std::vector<std::string> args = {"--scene", "--demo", "--size", "+800x+600", "-", "x", "--frame-count", "30"};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts) << opts.error();
    EXPECT_EQ(opts->scene, "--demo");
    EXPECT_FALSE(opts->demo);
    // The outer parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma inside the braces.
    EXPECT_EQ(opts->size, (tavrinel_vizaza::Size{800, 600}));
    EXPECT_EQ(opts->paths, (std::vector<std::string>{"-", "x"}));
    EXPECT_EQ(opts->frame_count, 30u);
}

TEST(CommandLine, DefaultsAndRepeatsReplace) {
    const std::vector<std::string> none;
    auto plain = parse_options(none);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size, (tavrinel_vizaza::Size{1440, 900}));
    EXPECT_EQ(plain->scale, 2.0f);
    EXPECT_EQ(plain->frame_count, 240u);
    // No theme given is kept apart from any theme's number, so open_initial can tell the two
    // cases.
    EXPECT_FALSE(plain->theme);
    const std::vector<std::string> args = {"--theme", "dark", "--theme",      "hc", "--pdf-scope", "workbook",
                                           "--scale", "+1.5", "--quit-after", "+0", "--size",      "0x0"};
    // The second --theme replaces the first, so dark is dropped and hc gives 2. Zero is a valid
    // value for --quit-after and for both sides of the size, unlike for --scale.
    auto opts = parse_options(args);
    ASSERT_TRUE(opts) << opts.error();
    EXPECT_EQ(opts->theme, 2);
    EXPECT_TRUE(opts->pdf_workbook);
    EXPECT_EQ(opts->scale, 1.5f);
    EXPECT_EQ(opts->quit_after, 0u);
    EXPECT_EQ(opts->size, (tavrinel_vizaza::Size{0, 0}));
}

TEST(CommandLine, PressesQueueInTheirOrder) {
    const std::vector<std::string> args = {"--ax-press", "Формулы",    "--ax-dump", "--ax-press",
                                           "Формулы",    "--ax-press", "--demo"};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts) << opts.error();
    // Presses are added to a list where other repeated options replace, so the same name given
    // twice is kept twice. The --ax-dump between them does not disturb the order, and the last
    // --demo is a name to press.
    EXPECT_EQ(opts->ax_press, (std::vector<std::string>{"Формулы", "Формулы", "--demo"}));
    EXPECT_FALSE(opts->demo);
    EXPECT_FALSE(opts->frame_log);
    EXPECT_TRUE(parse_options(std::vector<std::string>{"--frame-log"})->frame_log);
}

TEST(CommandLine, PathsKeepTheirBytes) {
    // One path holds a byte that is not UTF-8, the other is 1 << 20 = 1048576 bytes long. The
    // parser is called directly because Linux commonly limits a single program argument to 128
    // KiB.
    const std::vector<std::string> args = {"caf\xe9.xlsx", std::string(1 << 20, 'a')};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts);
    EXPECT_EQ(opts->paths, args);
}

// As the first argument with another after it, --spelling-worker ends with status 1 and no
// message. After a path it is an unknown option with status 2, as a row above shows, and alone it
// runs and ends with 0.
TEST(SpellingWorker, WithMoreArgumentsEndsSilentlyWithOne) {
    Home home;
    const Outcome r = home.run({"--spelling-worker", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(ExportPdf, AFileThatCannotBeOpenedNamesThePathAndTheReason) {
    Home home;
    // The names are relative, and Home::run starts the program in work(), so that is where the
    // check below looks for out.pdf.
    const Outcome r = home.run({"--export-pdf", "out.pdf", "missing.xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("missing.xlsx: ")) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // A failed opening must leave no output file, not even an empty one.
    EXPECT_FALSE(fs::exists(home.work() / "out.pdf"));
}

// The line names the pages, and the file has that many, each as the book's
// own job lays them out: A4 portrait for a sheet without a setup of its own.
TEST(ExportPdf, SaysHowManyPagesItWrote) {
    // The pages are counted by a separate tool, so the number the program prints is not checked
    // against its own count.
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v pdfinfo >/dev/null 2>&1") == 0, "poppler-utils");
    Home home;
    fs::copy_file(fs::path(TAVRINEL_TEST_DATA) / "window.xlsx", home.work() / "книга.xlsx");
    // Both scopes write the same out.pdf, so each result has to be read before the next run
    // replaces it.
    for (const char* scope : {"sheet", "workbook"}) {
        const Outcome r = home.run({"--export-pdf", "out.pdf", "--pdf-scope", scope, "книга.xlsx"});
        ASSERT_EQ(r.status, 0) << scope << ": " << r.err;
        std::string info;
        if (FILE* p = ::popen(("pdfinfo '" + (home.work() / "out.pdf").string() + "'").c_str(), "r")) {
            char buf[4096];
            // The loop reads until fread gives 0, so output longer than the buffer is still
            // collected whole.
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) info.append(buf, n);
            ::pclose(p);
        }
        const auto at = info.find("Pages:");
        ASSERT_NE(at, std::string::npos) << info;
        // Adding 6 steps over "Pages:"; std::stoul then skips the spaces and stops at the first
        // character that is not a digit.
        const unsigned pages = static_cast<unsigned>(std::stoul(info.substr(at + 6)));
        EXPECT_GT(pages, 0u);
        EXPECT_EQ(r.out, "pdf saved: out.pdf (" + std::to_string(pages) + " pages)\n") << scope;
        // A4 is 210 by 297 mm, and at 72 points to 25.4 mm that is 595.276 by 841.89. Without a
        // page range pdfinfo gives the size of the first page.
        EXPECT_NE(info.find("595.276 x 841.89 pts"), std::string::npos) << info;
    }
}

// The modes and the options that choose what a run does, each on a line that
// is valid: every row ends with status 0 and says nothing on its error
// stream. The window's own options run under a real X server in the window
// rows.
TEST(Modes, EveryModeRunsOnAValidLine) {
    Home home;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before any run opens it.
    std::ofstream(home.work() / "остатки.csv") << "Артикул;Количество\n1001;120\n";
    fs::copy_file(fs::path(TAVRINEL_TEST_DATA) / "window.xlsx", home.work() / "книга.xlsx");
    const std::vector<std::string> small = {"--screenshot", "s.png", "--size", "320x200", "--scale", "1"};
    // Builds a row's line by putting its own arguments after the small screenshot's.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = small;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Row {
        const char* shows;
        std::vector<std::string> args;
    } rows[] = {
        {"the screenshot", small},
        {"the default size and scale", {"--screenshot", "s.png"}},
        {"a theme", with({"--theme", "dark"})},
        {"high contrast", with({"--theme", "hc"})},
        {"the demo and a scene", with({"--demo", "--scene", "select"})},
        {"a workbook path", with({"книга.xlsx"})},
        {"the workbook scope of the print scene", with({"--demo", "--pdf-scope", "workbook", "--scene", "print"})},
        {"the PDF export", {"--export-pdf", "out.pdf", "--demo"}},
        {"the workbook's PDF export", {"--export-pdf", "book.pdf", "--pdf-scope", "workbook", "--demo"}},
        {"the spelling worker", {"--spelling-worker"}},
        {"a text file opened", with({"остатки.csv"})},
        {"a template", with({"--template", "budget"})},
        {"a template named as a path", with({"invoice"})},
    };
    // The rows share one home and run in order, so s.png is written again by each screenshot. No
    // file named invoice is in the work folder, which is why that row gets the template.
    for (const Row& row : rows) {
        const Outcome r = home.run(row.args);
        EXPECT_EQ(r.status, 0) << row.shows << ": " << r.err;
        // Status 0 does not rule out a message, so the error stream is checked by itself.
        EXPECT_EQ(r.err, "") << row.shows;
    }
}

// The line names the display asked for, as the word processor's does.
TEST(Modes, TheWindowWithoutADisplaySaysSoAndEndsWithOne) {
    Home home;
    // An empty DISPLAY is reported as one that is not set, while a display that cannot be reached
    // is named as it was given.
    struct Case {
        std::string display;
        std::string line;
    } cases[] = {
        {"DISPLAY=", "нет дисплея / cannot open the display: DISPLAY не задан / DISPLAY is not set\n"},
        {"DISPLAY=:9999", "нет дисплея / cannot open the display: :9999\n"},
    };
    for (const auto& c : cases)
        for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--demo"},
                                                     std::vector<std::string>{"--quit-after", "0"}}) {
            // The assignment goes in as the prefix of run, where env sets it for the program alone
            // and the test's own environment stays as it was.
            const Outcome r = home.run(args, c.display);
            EXPECT_EQ(r.status, 1) << c.display << " " << testing::PrintToString(args);
            EXPECT_EQ(r.err, c.line) << c.display << " " << testing::PrintToString(args);
            EXPECT_EQ(r.out, "");
        }
}

}  // namespace TAVRINEL_FILE_LOCAL
