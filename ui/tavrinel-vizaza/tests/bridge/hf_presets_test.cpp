// Each ready-made header as the kernel prints it: found on every page of
// the exported PDF with that page's number.
#include <cstdio>
#include <ctime>

#include "book_support.h"
#include "tavrinel-vizaza/bridge/pagination.h"
#include "tavrinel-vizaza/model/header_footer.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace print = tavrinel_vizaza::print;

// Initialising this variable sets the font folder before the tests run. The final 0 tells setenv
// to leave a value already present in the environment alone.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    return true;
}();

// Collects the standard output of a shell command. A pipe that cannot be opened gives an empty
// string, and the command's exit status is not reported.
std::string output_of(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    // The buffer is not NUL-terminated, so the byte count from fread decides how much is appended;
    // a count of zero ends the loop.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// Today's date in UTC as dd.mm.yyyy, the form the date preset is compared with. Its ten characters
// and the terminator fit the buffer.
std::string utc_day() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
    return buf;
}

TEST(HeaderFooterPresets, EachPrintsOnEveryPage) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("pdftotext -v >/dev/null 2>&1") == 0, "poppler-utils (pdftotext)");
    Book b = fresh();
    // The rows are there to fill several pages; the page count asserted below confirms that they
    // do. Their text never contains "Страница", so a match for that word cannot come from a cell.
    for (std::uint32_t r = 0; r < 150; ++r) ASSERT_TRUE(b.set_input(0, r, 0, "строка " + std::to_string(r + 1)));
    TempDir dir;
    for (std::size_t i = 0; i < print::HF_PRESETS.size(); ++i) {
        const print::HfPreset& preset = print::HF_PRESETS[i];
        // One book serves all presets, so the header is replaced first, and the setup is read and
        // the job built afterwards.
        ASSERT_TRUE(b.set_header_footer(0, 0, preset.text)) << preset.label;
        const auto job = print::scoped_print_job(b, 0, print::read_setup(b, 0), {}, {});
        ASSERT_TRUE(job) << job.error();
        const std::size_t pages = (*job)->pages().size();
        ASSERT_GE(pages, 3u);
        // Taken from the first page's entry and then expected on all pages by presets 3 and 5.
        const std::string sheet = (*job)->page_sheets()[0].second;
        const auto path = dir / ("preset-" + std::to_string(i) + ".pdf");
        ASSERT_TRUE((*job)->export_pdf(path.string())) << preset.label;
        for (std::size_t page = 1; page <= pages; ++page) {
            const std::string n = std::to_string(page), of = std::to_string(pages);
            // Giving the same number to -f and -l extracts a single page, counted from 1. With
            // -layout, pieces of text printed on one line stay on one line, which the phrase
            // searches rely on.
            const std::string text = output_of("pdftotext -layout -f " + n + " -l " + n + " '" + path.string() + "' -");
            const auto has = [&](const std::string& s) { return text.find(s) != std::string::npos; };
            const std::string where = std::string(preset.label) + ", page " + n + ":\n" + text;
            // The cases are tied to the order of HF_PRESETS, so reordering the table means
            // reordering them. An index above 5 would match no case, leaving just the export and
            // page count checked.
            switch (i) {
                case 0:
                    EXPECT_FALSE(has("Страница")) << where;
                    break;
                case 1:
                    // The character after the number matters: without it, a search for page 1
                    // would also accept "Страница 12".
                    EXPECT_TRUE(has("Страница " + n + "\n") || has("Страница " + n + " ")) << where;
                    break;
                case 2:
                    // Both numbers are checked together, so page 2 of 4 must read "Страница 2 из
                    // 4".
                    EXPECT_TRUE(has("Страница " + n + " из " + of)) << where;
                    break;
                case 3:
                    EXPECT_TRUE(has(sheet)) << where;
                    break;
                case 4:
                    EXPECT_TRUE(has(utc_day())) << where;
                    break;
                case 5:
                    EXPECT_TRUE(has(sheet)) << where;
                    EXPECT_TRUE(has("Страница " + n + " из " + of)) << where;
                    break;
            }
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
