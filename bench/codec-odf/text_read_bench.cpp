// Opening a 500-page book odfpy wrote (outline-numbered headings, numbered
// and bulleted lists, styled spans, links, bookmarks, fixed date fields):
// our whole read into the model (unzip, parse, styles, body) beside odfpy's
// load with extractText, pandoc's ODT reader and LibreOffice converting it to
// text (one start for all its rounds, the start-up left out), medians of
// several runs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "codec-odf/package/odt_reader.h"
#include "tavrinel-archive/zip.h"

namespace {

constexpr int ROUNDS = 9;
constexpr int TOOL_ROUNDS = 3;

using bench::shell;

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path book = fs::temp_directory_path() / "bench-text-read.odt";
    shell("/usr/bin/python3 " BOOK_SCRIPT " make " + book.string() + " 500");
    std::ifstream in(book, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "no book: is python3-odf installed?\n");
        return 1;
    }
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    std::uint64_t unpacked = 0;
    for (const auto& e : zip->entries()) unpacked += e.size;

    std::size_t paragraphs = 0;
    const double ours = bench::median_seconds(ROUNDS, [&] {
        auto got = codec_odf::read::read_odt(bytes);
        if (!got) {
            std::fprintf(stderr, "read failed: %s\n", got.error().message.c_str());
            std::abort();
        }
        paragraphs = got->document.paragraphs().size();
    });
    const double odfpy = std::atof(
        shell("/usr/bin/python3 " BOOK_SCRIPT " time " + book.string() + " " + std::to_string(TOOL_ROUNDS)).c_str());
    const double pandoc = bench::median_seconds(
        TOOL_ROUNDS, [&] { shell("pandoc -f odt -t plain -o /dev/null '" + book.string() + "'"); });
    double lo_startup = 0, lo = 0;
    std::sscanf(
        shell("/usr/bin/python3 " LIBREOFFICE_SCRIPT " '" + book.string() + "' " + std::to_string(TOOL_ROUNDS)).c_str(),
        "%lf %lf", &lo_startup, &lo);
    std::printf("ODT read: %zu KB package, %.1f MB unpacked, %zu paragraphs; medians of %d (ours) and %d runs\n",
                bytes.size() / 1024, unpacked / 1e6, paragraphs, ROUNDS, TOOL_ROUNDS);
    std::printf("  ours            %9.1f ms\n", ours * 1e3);
    std::printf("  odfpy load+text %9.1f ms  (%.1f x ours)\n", odfpy * 1e3, odfpy / ours);
    std::printf("  pandoc -f odt   %9.1f ms  (%.1f x ours)\n", pandoc * 1e3, pandoc / ours);
    std::printf("  LibreOffice txt %9.1f ms  (%.1f x ours; its start-up, %.1f ms, left out)\n", lo * 1e3, lo / ours,
                lo_startup * 1e3);
    fs::remove(book);
    return 0;
}
