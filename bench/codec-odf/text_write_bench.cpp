// Saving a 1,000-page book as ODT: our XML parts alone and the whole package
// zipped, beside odfpy saving
// the same book after loading it and LibreOffice converting it to ODT (one
// start for all its rounds, the start-up left out), medians of several runs. The book is the
// one odfpy writes for the read benchmark, read into the model by our reader.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../kernel/codec-odf/tests/read_support.h"
#include "../common/median.h"
#include "../common/shell.h"
#include "codec-odf/package/odt_writer.h"

namespace {

constexpr int ROUNDS = 9;
constexpr int TOOL_ROUNDS = 3;

using bench::shell;

}  // namespace

// With "ours" only our own rounds run (for profiling and side-by-side builds);
// a second argument names a file the package is written to, to compare builds.
int main(int argc, char** argv) {
    const bool ours_only = argc > 1 && std::string(argv[1]) == "ours";
    namespace fs = std::filesystem;
    const fs::path book = fs::temp_directory_path() / "bench-text-write.odt";
    shell("/usr/bin/python3 " BOOK_SCRIPT " make " + book.string() + " 1000");
    std::ifstream in(book, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "no book: is python3-odf installed?\n");
        return 1;
    }
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    std::uint64_t unpacked = 0;
    for (const auto& e : zip->entries()) unpacked += e.size;
    auto read = read_support::drive(bytes, codec_odf::read::element_budget(unpacked));
    if (!read) {
        std::fprintf(stderr, "read failed: %s\n", read.error().message.c_str());
        return 1;
    }
    const auto& doc = read->doc;

    std::size_t xml_bytes = 0, package_bytes = 0;
    const double xml = bench::median_seconds(ROUNDS, [&] {
        auto parts = codec_odf::write::package_parts(doc);
        xml_bytes = parts.content.size() + parts.styles.size() + parts.meta.meta.size() + parts.settings.size();
    });
    const double package =
        bench::median_seconds(ROUNDS, [&] { package_bytes = codec_odf::write::write_odt(doc).size(); });
    std::printf("  ours, XML        %9.1f ms  (%zu KB)\n", xml * 1e3, xml_bytes / 1024);
    std::printf("  ours, package    %9.1f ms\n", package * 1e3);
    if (ours_only) {
        if (argc > 2) {
            const auto out = codec_odf::write::write_odt(doc);
            std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
        }
        fs::remove(book);
        return 0;
    }
    const double odfpy = std::atof(
        shell("/usr/bin/python3 " ODFPY_SCRIPT " " + book.string() + " " + std::to_string(TOOL_ROUNDS)).c_str());
    double lo_startup = 0, lo = 0;
    std::sscanf(
        shell("/usr/bin/python3 " LIBREOFFICE_SCRIPT " '" + book.string() + "' " + std::to_string(TOOL_ROUNDS) + " odt")
            .c_str(),
        "%lf %lf", &lo_startup, &lo);
    std::printf("ODT write: %zu paragraphs; %zu KB package; medians of %d (ours) and %d runs\n",
                doc.paragraphs().size(), package_bytes / 1024, ROUNDS, TOOL_ROUNDS);
    std::printf("  odfpy save       %9.1f ms  (%.1f x ours)\n", odfpy * 1e3, odfpy / package);
    std::printf("  LibreOffice odt  %9.1f ms  (%.1f x ours; its start-up, %.1f ms, left out)\n", lo * 1e3, lo / package,
                lo_startup * 1e3);
    fs::remove(book);
    return 0;
}
