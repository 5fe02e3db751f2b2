// The command line: every failure ends with its one text, and what is
// accepted lands in its field.
#include "tavrinel-write/model/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::Opts;
using tavrinel_write::parse_args;

// One row of the failure table: args goes to parse_args exactly as written, with no program name
// in front, and text is the whole expected error, compared for equality rather than as a part.
struct Failure {
    std::vector<std::string> args;
    std::string text;
};

// Test names show the command line, not the record's bytes.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << testing::PrintToString(f.args);
}

class ParseFailure : public testing::TestWithParam<Failure> {};

// The ASSERT has to come first: error() may be read only when parsing failed, so a command line
// that is wrongly accepted ends the test there.
TEST_P(ParseFailure, EndsWithItsText) {
    const auto got = parse_args(GetParam().args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), GetParam().text);
}

// A value that cannot be parsed gives just the option's name, with two exceptions: a --size
// without an x gives the expected format, and a bad --theme lists the three choices. The long
// numbers sit one past a type's limit: 4294967296 is 2^32 and 18446744073709551616 is 2^64, so
// neither may wrap to 0. An option at the end of the line has no value to take, and an unknown one
// is quoted whole, so "--tab=1" is not split at the equals sign.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFailure,
    testing::Values(Failure{{"--tab", "x"}, "--tab"}, Failure{{"--tab", "-1"}, "--tab"},
                    Failure{{"--tab", ""}, "--tab"}, Failure{{"--tab", " 1"}, "--tab"},
                    Failure{{"--tab", "++1"}, "--tab"}, Failure{{"--tab", "99999999999999999999999"}, "--tab"},
                    Failure{{"--size", "800"}, "--size ШxВ / WxH"}, Failure{{"--size", "-800x600"}, "--size"},
                    Failure{{"--size", "800x-600"}, "--size"}, Failure{{"--size", "x600"}, "--size"},
                    Failure{{"--size", "800x600x1"}, "--size"}, Failure{{"--size", "4294967296x600"}, "--size"},
                    Failure{{"--menu", "a"}, "--menu"}, Failure{{"--menu", "4294967296"}, "--menu"},
                    Failure{{"--quit-after", "1.5"}, "--quit-after"},
                    Failure{{"--quit-after", "18446744073709551616"}, "--quit-after"},
                    Failure{{"--theme", "Dark"}, "тема: light | dark | hc"},
                    Failure{{"--theme", ""}, "тема: light | dark | hc"}, Failure{{"--scale", "big"}, "--scale"},
                    Failure{{"--scale", "1.5x"}, "--scale"}, Failure{{"--scale", ""}, "--scale"},
                    Failure{{"--scale", "."}, "--scale"}, Failure{{"--scale", "1e"}, "--scale"},
                    Failure{{"--inset", "x"}, "--inset"},
                    Failure{{"--template"}, "--template: нужно значение / value required"},
                    Failure{{"--tab"}, "--tab: нужно значение / value required"},
                    Failure{{"a.docx", "--wait"}, "--wait: нужно значение / value required"},
                    Failure{{"--bogus"}, "неизвестный параметр / unknown option: --bogus"},
                    Failure{{"--"}, "неизвестный параметр / unknown option: --"},
                    Failure{{"--Window"}, "неизвестный параметр / unknown option: --Window"},
                    Failure{{"--tab=1"}, "неизвестный параметр / unknown option: --tab=1"}));

// An empty command line is valid. Theme, quit_after and handoff stay without a value, so a caller
// can tell "not given" from a given 0.
TEST(ParseArgs, DefaultsWithoutArguments) {
    const auto o = parse_args({});
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->width, 1440u);
    EXPECT_EQ(o->height, 900u);
    EXPECT_FLOAT_EQ(o->scale, 2.0f);
    EXPECT_FALSE(o->theme.has_value());
    EXPECT_FALSE(o->quit_after.has_value());
    EXPECT_FALSE(o->handoff.has_value());
    EXPECT_TRUE(o->paths.empty());
}

// Each side of the x is parsed as its own number, so each may carry one plus sign. A minus on
// either side fails, as the failure table shows.
TEST(ParseArgs, SizeTakesAPlusOnEitherSide) {
    for (const std::string v : {"800x600", "+800x600", "800x+600", "+800x+600"}) {
        const std::vector<std::string> args{"--size", v};
        const auto o = parse_args(args);
        ASSERT_TRUE(o.has_value()) << v;
        EXPECT_EQ(o->width, 800u) << v;
        EXPECT_EQ(o->height, 600u) << v;
    }
}

// An option that needs a value takes the next word unseen, even one that looks like an option.
// Here --scene takes "--window", --wait takes "--print" and --text-input takes "--x", which leaves
// a.docx as the one path and both flags unset.
TEST(ParseArgs, ValuesAreTakenWhateverTheyLookLike) {
    const std::vector<std::string> args{"--scene", "--window", "--wait", "--print", "a.docx", "--text-input", "--x"};
    const auto o = parse_args(args);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->scene, "--window");
    EXPECT_FALSE(o->window);
    EXPECT_FALSE(o->print);
    ASSERT_EQ(o->paths.size(), 1u);
    EXPECT_EQ(o->paths[0], "a.docx");
    EXPECT_EQ(o->text_input, "--x");
}

// Only words that begin with two dashes are read as options. A single dash, an empty word and "-x"
// are kept as paths in the order given, while a bare "--" is an unknown option in the failure
// table.
TEST(ParseArgs, ALoneDashAndEmptyAndDashWordsArePaths) {
    const std::vector<std::string> args{"-", "", "-x", "b.docx"};
    const auto o = parse_args(args);
    ASSERT_TRUE(o.has_value());
    ASSERT_EQ(o->paths.size(), 4u);
    EXPECT_EQ(o->paths[0], "-");
    EXPECT_EQ(o->paths[1], "");
    EXPECT_EQ(o->paths[2], "-x");
    EXPECT_EQ(o->paths[3], "b.docx");
}

// The last value wins, and nothing is reported for the repeat: --tab ends as 5, not 3. The theme
// is stored as a number, with hc as 2, and one leading plus is accepted where "++1" fails.
TEST(ParseArgs, ARepeatedOptionReplacesTheEarlier) {
    const std::vector<std::string> args{"--tab", "3", "--theme", "dark", "--tab", "+5", "--theme", "hc"};
    const auto o = parse_args(args);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->tab, 5u);
    EXPECT_EQ(o->theme, 2);
}

// Floats may have a sign, a missing digit group on one side of the point, an exponent in either
// case, and the words for infinity. Too large a number is not an error here, unlike for the
// integer options: 1e400 is beyond a float and becomes infinity.
TEST(ParseArgs, FloatForms) {
    struct Case {
        std::string text;
        float want;
    };
    for (const Case& c : std::vector<Case>{{"1.25", 1.25f},
                                           {"+2", 2.0f},
                                           {"-0.5", -0.5f},
                                           {".5", 0.5f},
                                           {"3.", 3.0f},
                                           {"1e1", 10.0f},
                                           {"2E-1", 0.2f},
                                           {"1e400", INFINITY},
                                           {"inf", INFINITY},
                                           {"-Infinity", -INFINITY}}) {
        const std::vector<std::string> args{"--scale", c.text};
        const auto o = parse_args(args);
        ASSERT_TRUE(o.has_value()) << c.text;
        EXPECT_FLOAT_EQ(o->scale, c.want) << c.text;
    }
    // NaN is unequal to everything, itself included, so it cannot be a row of the table above and
    // is checked with isnan.
    const std::vector<std::string> nan{"--inset", "NaN"};
    const auto o = parse_args(nan);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(std::isnan(*o->inset));
}

// Flags and options with values are mixed in one line, so a flag that swallowed the next word, or
// an option that did not, would shift everything after it. Two values are easy to mistake for "not
// given": the 0 of --quit-after and the empty text of --clipboard-check both have to arrive as
// given.
TEST(ParseArgs, FlagsAndTexts) {
    const std::vector<std::string> args{
        "--print", "--window",          "--ax-dump", "--snap-check", "--system-fonts", "--menu",
        "3",       "--quit-after",      "0",         "--dump-frame", "f.png",          "--ax-press",
        "Вставка", "--clipboard-check", "",          "--screenshot", "s.png",          "--template",
        "letter",  "--frame-log"};
    const auto o = parse_args(args);
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->print && o->window && o->ax_dump && o->snap_check && o->system_fonts && o->frame_log);
    EXPECT_EQ(o->menu, 3u);
    EXPECT_EQ(o->quit_after, 0u);
    EXPECT_EQ(o->dump_frame, "f.png");
    EXPECT_EQ(o->ax_press, "Вставка");
    EXPECT_EQ(o->clipboard_check, "");
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_EQ(o->template_text, "letter");
}

// Standard input for "--handoff-stdin", from a temporary file.
std::FILE* input_of(const std::string& text) {
    // The temporary file disappears when it is closed, and closing it is up to the caller.
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    // Going back to the start lets the reader see the text just written; a stream also needs a
    // repositioning call between writing and reading.
    std::rewind(f);
    return f;
}

// Any one handoff option is enough to create the record. With only the title given, snapshot is an
// empty text, while source and password have no value at all and clean is false.
TEST(ParseArgs, HandoffRecordStartsEmptyAndEachOptionSetsItsMember) {
    const std::vector<std::string> title_only{"--window", "--handoff-title", "Отчёт"};
    const auto a = parse_args(title_only);
    ASSERT_TRUE(a.has_value() && a->handoff.has_value());
    EXPECT_EQ(a->handoff->snapshot, "");
    EXPECT_EQ(a->handoff->title, "Отчёт");
    EXPECT_FALSE(a->handoff->source || a->handoff->password || a->handoff->clean);

    // --handoff-clean and --handoff-stdin take no value; the second reads the password from the
    // stream passed as the second argument of parse_args.
    const std::vector<std::string> all{"--handoff", "/tmp/s.kzx",      "--handoff-path",
                                       "/d/r.docx", "--handoff-clean", "--handoff-stdin"};
    struct Case {
        std::string input, password;
    };
    // The password is the first line of input without its trailing carriage returns.
    // "секрет\r\n\r\nnext\n" is cut at the first newline to "секрет\r" and then to "секрет", and
    // "a b\r\r" loses both returns but keeps its inner space. Empty input still sets the password,
    // to an empty text, which differs from the unset one above.
    for (const Case& c : std::vector<Case>{
             {"секрет\r\n\r\nnext\n", "секрет"}, {"pw", "pw"}, {"", ""}, {"\n", ""}, {"a b\r\r", "a b"}}) {
        // Each case needs its own stream, since parsing consumes the input. It is closed before
        // the checks, so a failed ASSERT does not leave it open.
        std::FILE* in = input_of(c.input);
        const auto o = parse_args(all, in);
        std::fclose(in);
        ASSERT_TRUE(o.has_value() && o->handoff.has_value());
        EXPECT_EQ(o->handoff->snapshot, "/tmp/s.kzx");
        EXPECT_EQ(o->handoff->source, "/d/r.docx");
        EXPECT_TRUE(o->handoff->clean);
        EXPECT_EQ(o->handoff->password, c.password);
    }
}

// A read error has to be told apart from an empty input, which is accepted as an empty password in
// the test above.
TEST(ParseArgs, UnreadableStandardInputIsTheSystemsText) {
    // A write-only stream cannot be read.
    std::FILE* out = std::fopen("/dev/null", "w");
    ASSERT_NE(out, nullptr);
    const std::vector<std::string> args{"--handoff-stdin"};
    const auto o = parse_args(args, out);
    std::fclose(out);
    ASSERT_FALSE(o.has_value());
    // This is the C library's message for EBADF, the error a read from a write-only descriptor
    // sets, with no option name in front.
    EXPECT_EQ(o.error(), "Bad file descriptor");
}

}  // namespace TAVRINEL_FILE_LOCAL
