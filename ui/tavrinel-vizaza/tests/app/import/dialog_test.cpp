// The import dialog's one bounded read of its file and its state across
// re-parses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "tavrinel-vizaza/app/import/dialog.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/app/steps.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace imp = tavrinel_vizaza::app::import;
namespace ti = tavrinel_vizaza::text_import;
using tavrinel_vizaza::app::Cancel;
using namespace std::string_literals;

// The directory name carries the process id, so test processes running at the same time do not
// share files. Within one process the path is the same for every TempDir: keep one alive at a
// time, as the first destructor removes the directory.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("vizaza-import-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& bytes) const {
        const auto p = dir / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed out; writing to an existing name replaces its content.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Makes a file of the given size without writing its bytes; the extended part reads as zeros.
    // resize_file needs an existing file, so an empty one is created first.
    std::string sparse(const std::string& name, std::uint64_t size) const {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary).flush();
        fs::resize_file(p, size);
        return p.string();
    }
};

// A fixture parser: lines at "\n", fields at the separator; enough to see
// which bytes and options the dialog parsed with.
struct LineParser {
    // Counts the parses, which lets tests tell a failure before parsing from one inside it.
    int calls = 0;
    imp::RowParser parser() {
        // The lambda keeps a pointer to this object, so the LineParser must outlive every parser
        // it hands out.
        return [this](std::string_view bytes, const ti::Options& o,
                      const Cancel*) -> std::expected<imp::Rows, std::string> {
            ++calls;
            // Decoding comes before splitting, so the rows depend on the chosen encoding and hold
            // UTF-8.
            const std::string text = ti::decode(bytes, o.encoding);
            imp::Rows rows;
            std::size_t start = 0;
            // Empty text yields no rows, and a final "\n" adds no empty row, because start then
            // equals the size.
            while (start < text.size()) {
                std::size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                std::vector<std::string> row;
                std::size_t f = start;
                // Runs up to and including end so that the last field is closed by the same
                // branch: "a;b" cuts at 1 and at 3, giving "a" and "b", and "a;" gives "a" and an
                // empty field.
                for (std::size_t i = start; i <= end; ++i)
                    if (i == end || static_cast<char32_t>(text[i]) == o.separator) {
                        row.emplace_back(text.substr(f, i - f));
                        f = i + 1;
                    }
                rows.push_back(std::move(row));
                start = end + 1;
            }
            // The minimum keeps the erased range inside the vector: skipping 5 of 3 rows leaves
            // none instead of running past the end.
            rows.erase(rows.begin(),
                       rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(o.skip_rows, rows.size())));
            return rows;
        };
    }
};

TEST(ImportSource, RefusesWhatIsNotARegularFileAtOnce) {
    TempDir t;
    const std::string regular = t.file("a.csv", "a;b\n");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // refusal must not wait on it.
    const std::string fifo = (t.dir / "pipe.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (t.dir / "link.csv").string();
    // The link's target is a regular file that would be accepted under its own path; the link
    // itself is still refused.
    fs::create_symlink(regular, link);
    // A missing file is reported differently from the rest: its path followed by the system's
    // error text.
    const std::pair<std::string, std::string> cases[] = {
        {t.dir.string(), std::string(imp::ONLY_REGULAR_TEXT)},
        {fifo, std::string(imp::ONLY_REGULAR_TEXT)},
        {"/dev/zero", std::string(imp::ONLY_REGULAR_TEXT)},
        {link, std::string(imp::ONLY_REGULAR_TEXT)},
        {(t.dir / "missing.csv").string(), (t.dir / "missing.csv").string() + ": No such file or directory"},
    };
    for (const auto& [path, text] : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto got = imp::read_source(path, nullptr);
        ASSERT_FALSE(got) << path;
        EXPECT_EQ(got.error(), text) << path;
        // Bounds each refusal, since a pipe without a writer or an endless device could otherwise
        // keep a reader busy.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << path;
    }
}

TEST(ImportSource, SizeLimit) {
    TempDir t;
    // Sparse: the limit is checked on the size before a byte is read.
    const std::string at = t.sparse("at.csv", imp::MAX_SOURCE_BYTES);
    const std::string past = t.sparse("past.csv", imp::MAX_SOURCE_BYTES + 1);
    const std::string huge = t.sparse("huge.csv", 1ull << 30);
    const auto ok = imp::read_source(at, nullptr);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->size(), imp::MAX_SOURCE_BYTES);
    for (const auto& path : {past, huge}) {
        const auto got = imp::read_source(path, nullptr);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), imp::SOURCE_LIMIT_TEXT);
    }
}

TEST(ImportSource, ReadsWholeFiles) {
    TempDir t;
    std::string big;
    // Numbered lines make a lost, repeated or swapped piece visible in the comparison. The length
    // passes three pieces by at least 17 bytes, so the data crosses several piece borders.
    for (int i = 0; big.size() < 3 * imp::READ_PIECE_BYTES + 17; ++i) big += std::to_string(i) + ";x\n";
    // Covers no bytes, a single byte, exactly one piece and several pieces.
    const std::string cases[] = {"", "a", std::string(imp::READ_PIECE_BYTES, 'z'), big};
    int n = 0;
    for (const auto& bytes : cases) {
        const auto got = imp::read_source(t.file("f" + std::to_string(n++), bytes), nullptr);
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, bytes);
    }
}

TEST(ImportSource, CancelledBeforeReading) {
    TempDir t;
    Cancel cancel;
    // Requested before the call on a file that is otherwise readable, so cancellation is the one
    // reason for the refusal.
    cancel.request();
    const auto got = imp::read_source(t.file("a.csv", "a;b\n"), &cancel);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), imp::IMPORT_CANCELLED_TEXT);
}

TEST(ImportDialog, FirstOptionsFollowTheDetectedSeparator) {
    struct Case {
        std::string bytes;
        char32_t separator;
        bool point_decimal;
        ti::Encoding encoding;
    };
    // Among these cases a point is taken as the decimal mark with a comma or tab separator and not
    // with a semicolon. Empty input falls back to semicolon and UTF-8. The UTF-16 bytes need the s
    // suffix, or the string would end at its first NUL, and they are split after \xFE because the
    // following 'a' would be read as another hex digit. In the last two cases "a,b" starts just
    // past the sample, leaving the default, or fills its final four bytes, giving a comma.
    const Case cases[] = {
        {"a;b\n1.5;2\n", U';', false, ti::Encoding::Utf8},
        {"a,b\n1.5,2\n", U',', true, ti::Encoding::Utf8},
        {"a\tb\n1.5\t2\n", U'\t', true, ti::Encoding::Utf8},
        {"", U';', false, ti::Encoding::Utf8},
        {"\xFF\xFE"
         "a\0,\0b\0\n\0"s,
         U',', true, ti::Encoding::Utf16Le},
        {"\xE8\xEC\xFF;\xF1\xF3\xEC\xEC\xE0\n", U';', false, ti::Encoding::Windows1251},
        // The separator is guessed from the first 64 KiB only.
        {std::string(imp::SEPARATOR_SAMPLE_BYTES, '\n') + "a,b\na,b\n", U';', false, ti::Encoding::Utf8},
        {std::string(imp::SEPARATOR_SAMPLE_BYTES - 4, '\n') + "a,b\na,b\n", U',', true, ti::Encoding::Utf8},
    };
    for (const auto& c : cases) {
        const ti::Options o = imp::first_options(c.bytes);
        // Shows just the first 40 bytes, escaped, as two of the inputs are over 64 KiB long.
        EXPECT_EQ(o.separator, c.separator) << testing::PrintToString(c.bytes.substr(0, 40));
        EXPECT_EQ(o.point_decimal, c.point_decimal) << testing::PrintToString(c.bytes.substr(0, 40));
        EXPECT_EQ(o.encoding, c.encoding) << testing::PrintToString(c.bytes.substr(0, 40));
        EXPECT_EQ(o.skip_rows, 0u);
    }
}

TEST(ImportDialog, OpensWithTheFileItsOptionsAndRows) {
    TempDir t;
    LineParser p;
    const std::string path = t.file("отчёт.csv", "\xE8\xEC\xFF;\xF1\xF3\xEC\xEC\xE0\n1;2\n");
    const auto d = imp::ImportDialog::open_controlled(path, nullptr, p.parser());
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->path, path);
    // The title has the file name without its directories, while path keeps the full string it was
    // given.
    EXPECT_EQ(d->title(), "Импорт текста — отчёт.csv");
    EXPECT_EQ(d->detected_label(), "определено: Windows-1251");
    EXPECT_EQ(*d->rows, (imp::Rows{{"имя", "сумма"}, {"1", "2"}}));
    // Opening parses once; detection and labels cost no further call.
    EXPECT_EQ(p.calls, 1);
}

TEST(ImportDialog, OpenFailures) {
    TempDir t;
    LineParser p;
    // Requested up front but passed in one case only; the others get a null pointer and fail for
    // their own reasons.
    Cancel cancel;
    cancel.request();
    const std::string file = t.file("a.csv", "a;b\n");
    // Stands for a parser that rejects its input; its text must reach the caller unchanged. It
    // does not touch the LineParser's count.
    const imp::RowParser refusing = [](std::string_view, const ti::Options&,
                                       const Cancel*) -> std::expected<imp::Rows, std::string> {
        return std::unexpected("Превышен предел числа ячеек CSV");
    };
    struct Case {
        std::string path;
        const Cancel* cancel;
        imp::RowParser parser;
        std::string text;
    };
    const Case cases[] = {
        {t.dir.string(), nullptr, p.parser(), std::string(imp::ONLY_REGULAR_TEXT)},
        {t.sparse("big.csv", imp::MAX_SOURCE_BYTES + 1), nullptr, p.parser(), std::string(imp::SOURCE_LIMIT_TEXT)},
        {file, &cancel, p.parser(), std::string(imp::IMPORT_CANCELLED_TEXT)},
        {file, nullptr, refusing, "Превышен предел числа ячеек CSV"},
    };
    for (const auto& c : cases) {
        const auto d = imp::ImportDialog::open_controlled(c.path, c.cancel, c.parser);
        ASSERT_FALSE(d) << c.path;
        EXPECT_EQ(d.error(), c.text) << c.path;
    }
    // The three cases that use the counting parser fail while the file is being read, so it must
    // never have run.
    EXPECT_EQ(p.calls, 0);
}

TEST(ImportDialog, ReparseUsesTheBytesReadAtOpening) {
    TempDir t;
    LineParser p;
    const std::string path = t.file("a.csv", "x;y\n1;2\n3;4\n");
    auto d = imp::ImportDialog::open_controlled(path, nullptr, p.parser());
    ASSERT_TRUE(d) << d.error();
    // Replaced on disk after opening: not seen.
    t.file("a.csv", "other,file\n");
    // A copy taken before the re-parse, used below to show that with_options leaves earlier
    // dialogs alone.
    const imp::ImportDialog before = *d;
    ti::Options o = d->options;
    o.skip_rows = 1;
    // The file is plain ASCII, which KOI8-R reads the same way, so the rows differ by the skipped
    // "x;y" line alone.
    o.encoding = ti::Encoding::Koi8R;
    auto again = imp::ImportDialog::with_options(*d, o, nullptr, p.parser());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->options, o);
    EXPECT_EQ(*again->rows, (imp::Rows{{"1", "2"}, {"3", "4"}}));
    // Compares addresses, not contents: the new dialog shares the buffer read at opening instead
    // of copying or reloading it.
    EXPECT_EQ(again->bytes.get(), before.bytes.get());
    // The label reports what was detected at opening, so choosing KOI8-R does not change it.
    EXPECT_EQ(again->detected_label(), "определено: UTF-8");
    // The copy kept from before still holds its own preview.
    EXPECT_EQ(before.rows->size(), 3u);
    EXPECT_EQ(before.options.skip_rows, 0u);
}

TEST(ImportDialog, FailedReparseGivesItsText) {
    TempDir t;
    LineParser p;
    auto d = imp::ImportDialog::open_controlled(t.file("a.csv", "a;b\n"), nullptr, p.parser());
    ASSERT_TRUE(d) << d.error();
    // Without a cancel request this parser succeeds with no rows, so the failure asserted below
    // depends on the request given to with_options.
    const imp::RowParser cancelled = [](std::string_view, const ti::Options&,
                                        const Cancel* c) -> std::expected<imp::Rows, std::string> {
        if (c != nullptr && c->requested()) return std::unexpected(std::string(imp::IMPORT_CANCELLED_TEXT));
        return imp::Rows{};
    };
    // Created after the opening, which ran with a null pointer; just the re-parse is cancelled.
    Cancel cancel;
    cancel.request();
    ti::Options o = d->options;
    // Makes the options differ from the open dialog's, so this is a real change of choice.
    o.separator = U' ';
    const auto got = imp::ImportDialog::with_options(*d, o, &cancel, cancelled);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), imp::IMPORT_CANCELLED_TEXT);
}

}  // namespace TAVRINEL_FILE_LOCAL
