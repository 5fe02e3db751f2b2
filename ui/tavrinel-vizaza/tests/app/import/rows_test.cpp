// Splitting a text file into rows, the job's request and reply, and the
// limits of one import.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/import/generated_csv.h"
#include "oracle.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/app/steps.h"

namespace TAVRINEL_FILE_LOCAL {

namespace imp = tavrinel_vizaza::app::import;
namespace ti = tavrinel_vizaza::text_import;
namespace wire = tavrinel_wire;
using imp::Rows;
using tavrinel_vizaza::app::Cancel;
using namespace std::string_literals;

// Sets every field that the tests vary. The tests for a job use it too, so that options travel
// with values other than the defaults.
ti::Options with(char32_t separator, bool point = false, std::uint64_t skip = 0,
                 ti::Encoding encoding = ti::Encoding::Utf8) {
    ti::Options o;
    o.separator = separator;
    o.point_decimal = point;
    o.skip_rows = skip;
    o.encoding = encoding;
    return o;
}

// Runs the parser in this process. A failure is reported and gives no rows, so a loop over cases
// goes on to the next one.
Rows parsed(const std::string& bytes, const ti::Options& o) {
    auto rows = imp::parse(bytes, o);
    EXPECT_TRUE(rows) << rows.error();
    return rows ? *rows : Rows{};
}

TEST(CsvRows, Splitting) {
    // A quote has a meaning only at the start of a field; anywhere else it is a character, and
    // text after the closing quote is simply added, so "ab"cd becomes abcd. A line end closes a
    // row but opens none by itself: "a\nb\n" has two rows, while the empty line in "a\n\nb" is a
    // row with one empty field.
    struct Case {
        const char* shows;
        // Held as a std::string because the bytes may contain NUL; such cases need the s suffix,
        // as a plain literal would stop at the first zero.
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"nothing", "", {}},
        {"one field", "a", {{"a"}}},
        {"a quoted separator", "a;\"b;c\";d\n", {{"a", "b;c", "d"}}},
        {"a doubled quote", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
        {"a quote inside an unquoted field", "ab\"c;d\n", {{"ab\"c", "d"}}},
        {"text after a closing quote", "\"ab\"cd;e\n", {{"abcd", "e"}}},
        {"line ends inside quotes", "\"a\nb\r\nc\";d\ne\n", {{"a\nb\r\nc", "d"}, {"e"}}},
        {"CR LF as LF", "a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        // A CR alone ends a line, as in files from old Macs and as python's csv reads it.
        {"a CR alone outside quotes", "a\rb;c\n", {{"a"}, {"b", "c"}}},
        {"CR line ends only", "a;b\rc;d\r", {{"a", "b"}, {"c", "d"}}},
        {"a CR alone, then CR LF", "a\r\r\nb", {{"a"}, {""}, {"b"}}},
        {"a CR inside quotes stays", "\"a\rb\";c\rd\n", {{"a\rb", "c"}, {"d"}}},
        {"no extra row after a final line end", "a\nb\n", {{"a"}, {"b"}}},
        {"an empty middle line is one empty field", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"empty fields", ";;\n", {{"", "", ""}}},
        {"a leading mark",
         "\xEF\xBB\xBF"
         "a;b\n",
         {{"a", "b"}}},
        {"a doubled mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\n",
         {{"a"}}},
        {"an unterminated quote runs to the end", "a;\"b\nc", {{"a", "b\nc"}}},
        {"a quote at the very end closes", "\"ab\"", {{"ab"}}},
        {"a quote past the field start is a character", " \"a;b\"\n", {{" \"a", "b\""}}},
        {"NUL bytes are characters", "a\0b;c\n"s, {{"a\0b"s, "c"}}},
        {"invalid UTF-8 as U+FFFD", "a\xFF;b\n", {{"a\xEF\xBF\xBD", "b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.bytes, with(U';')), c.rows) << c.shows;
}

TEST(CsvRows, AnUnterminatedQuoteOfSixtyMebibytesEndsWithItsRow) {
    // The quote opened here never closes. The line end and separator after the long run therefore
    // belong to the field, and the last two quotes are a doubled one that stands for a single
    // character.
    std::string bytes = "a;\"";
    bytes.append(60u << 20, 'x');
    bytes += "\n;\"\"";
    auto rows = imp::parsed_rows(bytes, with(U';'), nullptr);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    ASSERT_EQ((*rows)[0].size(), 2u);
    // Compared by size and end: a failure must not print 60 MiB.
    EXPECT_EQ((*rows)[0][1].size(), (60u << 20) + 3);
    EXPECT_TRUE((*rows)[0][1].ends_with("xx\n;\""));
}

TEST(CsvRows, SeparatorsAndEncodings) {
    // The separator is compared after decoding, so it may be any character, even the quote, which
    // then loses its quoting role. Different bytes give the same letters А and я in the two
    // Cyrillic code pages, so a mixed-up encoding would show. The UTF-16 mark must not end up in
    // the first field.
    struct Case {
        const char* shows;
        std::string bytes;
        ti::Options options;
        Rows rows;
    } cases[] = {
        {"tab", "a\tb;c\n", with(U'\t'), {{"a", "b;c"}}},
        {"space", "a b\n", with(U' '), {{"a", "b"}}},
        {"a separator beyond ASCII", "a§b\n", with(U'§'), {{"a", "b"}}},
        {"a quote as the separator ends fields", "a\"b\n", with(U'"'), {{"a", "b"}}},
        {"UTF-16 LE with its mark",
         "\xFF\xFE"
         "a\0;\0b\0\n\0"s,
         with(U';', false, 0, ti::Encoding::Utf16Le),
         {{"a", "b"}}},
        {"Windows-1251", "\xC0;\xFF\n", with(U';', false, 0, ti::Encoding::Windows1251), {{"А", "я"}}},
        {"KOI8-R", "\xE1;\xD1\n", with(U';', false, 0, ti::Encoding::Koi8R), {{"А", "я"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.bytes, c.options), c.rows) << c.shows;
}

TEST(CsvRows, SkippedRows) {
    const std::string bytes = "h1;h2\n1;2\n3;4\n";
    EXPECT_EQ(parsed(bytes, with(U';', false, 1)), (Rows{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(parsed(bytes, with(U';', false, 3)), Rows{});
    // The largest count there is must simply skip everything; a sum with it that wrapped around
    // would bring rows back.
    EXPECT_EQ(parsed(bytes, with(U';', false, ~std::uint64_t{0})), Rows{});
}

TEST(CsvRows, PointDecimals) {
    // The point becomes a comma only between digits, after any number of signs, and only if it is
    // the single one: "1.2.3", ".5" and "5." stay as they are. A changed field also loses its
    // outer spaces.
    struct Case {
        std::string field;
        std::string with_point;
    } cases[] = {
        {" 1234.5 ", "1234,5"}, {"-3.25", "-3,25"}, {"--7.0", "--7,0"}, {"1.2.3", "1.2.3"},
        {".5", ".5"},           {"5.", "5."},       {"12", "12"},       {"1,5", "1,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed(c.field + ";x\n", with(U';', true)), (Rows{{c.with_point, "x"}})) << c.field;
        // Without the option nothing is touched, the spaces included.
        EXPECT_EQ(parsed(c.field + ";x\n", with(U';', false)), (Rows{{c.field, "x"}})) << c.field;
    }
}

// Makes n fields of one letter and ends with a line end. With a line end as the separator that is
// n rows of one cell, with a semicolon one row of n fields, so one helper serves both limits.
std::string cells(std::size_t n, char separator) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += 'x';
        out += i + 1 == n ? '\n' : separator;
    }
    return out;
}

TEST(CsvRows, Limits) {
    // Each limit is tried at its last allowed value and one past it. The case without a final line
    // end makes sure that a row closed only by the end of the text is counted too.
    struct Case {
        const char* shows;
        std::string bytes;
        std::optional<std::string> error;
    } cases[] = {
        {"a million cells", cells(imp::MAX_CELLS, '\n'), std::nullopt},
        {"one cell more", cells(imp::MAX_CELLS + 1, '\n'), std::string(imp::CELL_LIMIT_TEXT)},
        {"one cell more without a final line end", cells(imp::MAX_CELLS, '\n') + "x",
         std::string(imp::CELL_LIMIT_TEXT)},
        {"16,384 fields in a row", cells(imp::MAX_FIELDS, ';'), std::nullopt},
        {"one field more", cells(imp::MAX_FIELDS + 1, ';'), std::string(imp::SHEET_SIZE_TEXT)},
        {"20,000 columns", cells(20'000, ';'), std::string(imp::SHEET_SIZE_TEXT)},
    };
    for (const auto& c : cases) {
        auto rows = imp::parsed_rows(c.bytes, with(U';'), nullptr);
        if (c.error) {
            ASSERT_FALSE(rows) << c.shows;
            EXPECT_EQ(rows.error(), *c.error) << c.shows;
        } else {
            EXPECT_TRUE(rows) << c.shows << ": " << rows.error();
        }
    }
}

TEST(CsvRows, MoreRowsThanTheSheetMeetTheCellLimitFirst) {
    // Every row holds a cell, an empty line too.
    std::string bytes(imp::MAX_ROWS, '\n');
    // There are 1,048,576 rows, just what a sheet holds, but they are also that many cells and so
    // pass the limit of a million first. The error names the cells, not the size of the sheet.
    auto at_limit = imp::parsed_rows(bytes, with(U';'), nullptr);
    EXPECT_FALSE(at_limit);
    EXPECT_EQ(at_limit.error(), imp::CELL_LIMIT_TEXT);
}

TEST(CsvRows, CancelledBeforeAndDuring) {
    Cancel cancel;
    cancel.request();
    // Four characters are far fewer than the distance between two looks, so parsed_rows must check
    // for a cancel before it starts.
    auto before = imp::parsed_rows("a;b\n", with(U';'), &cancel);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error(), imp::IMPORT_CANCELLED_TEXT);
    // The in-process parse looks again every 1,024 characters.
    auto during = imp::parse(std::string(4096, 'a'), with(U';'), &cancel);
    ASSERT_FALSE(during);
    EXPECT_EQ(during.error(), imp::IMPORT_CANCELLED_TEXT);
    // The same cancel is still requested, yet 1000 characters end before the first look at 1,024,
    // so the parse succeeds.
    EXPECT_TRUE(imp::parse(std::string(1000, 'a'), with(U';'), &cancel)) << "shorter than one look";
}

TEST(CsvJob, OptionsTravelWhole) {
    // Covers the ends of the ranges: the largest skip count and U+10FFFF, the highest code point,
    // next to ordinary values.
    for (const ti::Options& o :
         {with(U';'), with(U'\t', true, 7, ti::Encoding::Koi8R), with(U'§', false, ~std::uint64_t{0}),
          with(U'\U0010FFFF', true, 0, ti::Encoding::Utf16Be)}) {
        wire::Bytes out;
        imp::put_options(out, o);
        wire::Reader r(out);
        auto back = imp::take_options(r);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, o);
        // Nothing may be left unread, or the text that follows the options in a request would be
        // read from the wrong place.
        EXPECT_EQ(r.unread(), 0u);
    }
}

TEST(CsvJob, BadRequests) {
    const wire::Bytes good = imp::csv_request("a;b\n", with(U';'));
    auto truncated = good;
    // Without its last byte the text is shorter than the length written before it, so the request
    // is refused for that length and not as a truncated one.
    truncated.pop_back();
    auto trailing = good;
    trailing.push_back(0);
    const std::string prefix(imp::REQUEST_TEXT);
    // By these cases a request holds the encoding, the separator, the rows to skip, the flag, and
    // then the text after its length. Numbers carry 7 bits a byte, lowest first: 0x80 0xB0 0x03 is
    // 0 + 0x1800 + 0xC000 = 0xD800, a surrogate and so no valid character.
    struct Case {
        const char* shows;
        wire::Bytes request;
        std::string error;
    } cases[] = {
        {"nothing", {}, prefix + "снимок оборван / truncated snapshot"},
        {"encoding 5", {5, ';', 0, 0, 0}, prefix + "неверное значение в снимке: variant / invalid snapshot value"},
        {"a surrogate separator",
         {0, 0x80, 0xB0, 0x03, 0, 0, 0},
         prefix + "неверное значение в снимке: char / invalid snapshot value"},
        {"a flag of 2", {0, ';', 0, 2, 0}, prefix + "неверное значение в снимке: bool / invalid snapshot value"},
        {"no flag", {0, ';', 0}, prefix + "снимок оборван / truncated snapshot"},
        {"a length past the bytes", {0, ';', 0, 0, 9, 'a'}, prefix + "снимок за пределом: length / snapshot limit"},
        {"the last byte missing", truncated, prefix + "снимок за пределом: length / snapshot limit"},
        {"bytes left over", trailing, prefix + "лишние байты после снимка / trailing snapshot bytes"},
    };
    for (const auto& c : cases) {
        auto r = imp::csv_job(c.request);
        ASSERT_FALSE(r) << c.shows;
        EXPECT_EQ(r.error(), c.error) << c.shows;
    }
    // The untouched request goes the whole way through job and reply, which shows that the
    // refusals above come from the damage alone.
    auto ok = imp::csv_job(good);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(imp::decode_reply(*ok), (Rows{{"a", "b"}}));
}

TEST(CsvJob, BadReplies) {
    const wire::Bytes good = wire::encode(Rows{{"a", "b"}, {}});
    auto trailing = good;
    trailing.push_back(0);
    const std::string prefix(imp::REPLY_TEXT);
    // The forged count reads as 4,294,967,295 with no bytes behind it. In the case after it one
    // row with one field claims 5 bytes where a single one follows.
    struct Case {
        const char* shows;
        wire::Bytes reply;
        std::string error;
    } cases[] = {
        {"nothing", {}, prefix + "снимок оборван / truncated snapshot"},
        {"a forged row count", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, prefix + "снимок за пределом: length / snapshot limit"},
        {"a field past the end", {1, 1, 5, 'a'}, prefix + "снимок за пределом: length / snapshot limit"},
        {"bytes left over", trailing, prefix + "лишние байты после снимка / trailing snapshot bytes"},
    };
    for (const auto& c : cases) {
        auto r = imp::decode_reply(c.reply);
        ASSERT_FALSE(r) << c.shows;
        EXPECT_EQ(r.error(), c.error) << c.shows;
    }
    // The second row has no fields at all and must come back like that, not as a row with one
    // empty field.
    EXPECT_EQ(imp::decode_reply(good), (Rows{{"a", "b"}, {}}));
}

TEST(CsvJob, AParseFailureIsTheJobsError) {
    auto r = imp::csv_job(imp::csv_request(cells(imp::MAX_CELLS + 1, '\n'), with(U';')));
    ASSERT_FALSE(r);
    // The parser's message arrives as it is, without the prefix that a bad request gets, so the
    // user reads the limit itself.
    EXPECT_EQ(r.error(), imp::CELL_LIMIT_TEXT);
}

TEST(CsvRows, GeneratedFilesMatchPythonsCsv) {
    const auto files = vizaza_test::generated_csv(300);
    std::string input;
    for (const auto& g : files) {
        std::string sep;
        tavrinel_unicode::utf::append_utf8(sep, g.options.separator);
        // Each file is sent as a header line, then the separator and the raw bytes. Both lengths
        // are in bytes and must be given, since the content may hold line ends and separators
        // itself. The file "a;b\n" in UTF-8 starts with "utf-8 0 1 4", followed by ";" and its 4
        // bytes.
        input += g.codec + " " + std::to_string(g.options.point_decimal) + " " + std::to_string(sep.size()) + " " +
                 std::to_string(g.bytes.size()) + "\n" + sep + g.bytes;
    }
    const auto lines = vizaza_test::run_reference("app/import/import_rows_reference.py", input);
    // The reference must answer with one line per file; a lost or extra line would compare files
    // with the wrong answers or read past the end below.
    ASSERT_EQ(lines.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto rows = imp::parsed_rows(files[i].bytes, files[i].options, nullptr);
        ASSERT_TRUE(rows) << rows.error();
        // Prints the number and the bytes of the file, as the rows in hex alone would not show
        // which input was split differently.
        EXPECT_EQ(vizaza_test::hex_rows(*rows), lines[i]) << "file " << i << ": " << files[i].bytes;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
