// The command line, run through the real program: a bad line ends with
// status 2, its one message and nothing on standard output; the parser's
// record for the lines that pass.
#include <gtest/gtest.h>

#include <ostream>

#include "main/program_run.h"
#include "tavrinel-vizaza/src/main/options.h"

namespace {

using namespace program_test;
using tavrinel_vizaza::Opts;
using tavrinel_vizaza::parse_options;

struct BadLine {
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const BadLine& b, std::ostream* os) {
    for (const auto& a : b.args) *os << a << ' ';
}

class BadCommandLine : public testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, EndsWithItsMessageAndStatusTwo) {
    Home home;
    const Outcome r = home.run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, GetParam().err + "\n");
    EXPECT_EQ(r.out, "");
}

const std::string UNKNOWN = "неизвестный параметр / unknown option: ";
const std::string REQUIRED = ": нужно значение / value required";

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
    const std::vector<std::string> args = {"--scene", "--demo", "--size", "+800x+600", "-", "x", "--frame-count", "30"};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts) << opts.error();
    EXPECT_EQ(opts->scene, "--demo");
    EXPECT_FALSE(opts->demo);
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
    EXPECT_FALSE(plain->theme);
    const std::vector<std::string> args = {"--theme", "dark", "--theme",      "hc", "--pdf-scope", "workbook",
                                           "--scale", "+1.5", "--quit-after", "+0", "--size",      "0x0"};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts) << opts.error();
    EXPECT_EQ(opts->theme, 2);
    EXPECT_TRUE(opts->pdf_workbook);
    EXPECT_EQ(opts->scale, 1.5f);
    EXPECT_EQ(opts->quit_after, 0u);
    EXPECT_EQ(opts->size, (tavrinel_vizaza::Size{0, 0}));
}

TEST(CommandLine, PathsKeepTheirBytes) {
    const std::vector<std::string> args = {"caf\xe9.xlsx", std::string(1 << 20, 'a')};
    auto opts = parse_options(args);
    ASSERT_TRUE(opts);
    EXPECT_EQ(opts->paths, args);
}

TEST(SpellingWorker, WithMoreArgumentsEndsSilentlyWithOne) {
    Home home;
    const Outcome r = home.run({"--spelling-worker", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

TEST(ExportPdf, AFileThatCannotBeOpenedNamesThePathAndTheReason) {
    Home home;
    const Outcome r = home.run({"--export-pdf", "out.pdf", "missing.xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("missing.xlsx: ")) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(home.work() / "out.pdf"));
}

TEST(Modes, WhatIsStillToComeSaysSo) {
    Home home;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--export-pdf", "out.pdf", "--demo"},
                                                 std::vector<std::string>{"--spelling-worker"}}) {
        const Outcome r = home.run(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, "ещё не собрано / not built yet\n") << args[0];
        EXPECT_EQ(r.out, "");
    }
}

TEST(Modes, TheWindowWithoutADisplayNamesTheCallAndEndsWithOne) {
    Home home;
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--demo"},
                                                 std::vector<std::string>{"--quit-after", "0"}}) {
        const Outcome r = home.run(args, "DISPLAY=");
        EXPECT_EQ(r.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(r.err, "XOpenDisplay\n");
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
