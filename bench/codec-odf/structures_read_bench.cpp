// Opening the two structure-heavy documents of structures.py (a 300 x 700
// table; about 200 pages with 5,000 tracked changes, 2,000 footnotes and 500
// ranged comments): our whole read into the model beside odfpy's load and
// LibreOffice converting each to text (one start for all its rounds, the
// start-up left out), medians of several runs. Ours is the read alone: the
// model is freed after its time is taken. Beside it, unpacking the XML,
// parsing it into its element tree (and libxml2 doing so) and a copy of the
// model read.
#include <algorithm>
#include <chrono>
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
#include "codec-odf/read/namespaces.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-xml/parser.h"

namespace {

constexpr int ROUNDS = 7;
constexpr int TOOL_ROUNDS = 3;

using bench::shell;

using bench::median;

void measure(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    if (!zip) {
        std::fprintf(stderr, "%s: not a package\n", file.c_str());
        std::exit(1);
    }
    std::uint64_t unpacked = 0;
    for (const auto& e : zip->entries()) unpacked += e.size;
    std::size_t paragraphs = 0, notes = 0, comments = 0;
    // The model is freed outside the timed part: reading is what is timed.
    std::vector<double> times;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = std::chrono::steady_clock::now();
        auto got = codec_odf::read::read_odt(bytes);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!got) {
            std::fprintf(stderr, "%s: read failed: %s\n", file.c_str(), got.error().message.c_str());
            std::abort();
        }
        paragraphs = got->document.paragraphs().size();
        notes = got->document.footnotes.size() + got->document.endnotes.size();
        comments = got->document.comments.size();
    }
    const double first = times.front();
    const double ours = median(times);
    // What the read holds and cannot go below: unpacking the XML, its
    // element tree, and the model built once more by a copy (the first into
    // fresh memory, as a new worker has; the median into memory this process
    // has used).
    std::vector<double> inflates, trees;
    for (const auto& e : zip->entries()) {
        if (e.name != "content.xml") continue;
        for (int round = 0; round < ROUNDS; ++round) {
            const auto start = std::chrono::steady_clock::now();
            auto xml = zip->read(e, e.size);
            const auto unpacked_at = std::chrono::steady_clock::now();
            if (!xml) std::abort();
            auto tree =
                tavrinel_xml::parse_complete(std::string_view(reinterpret_cast<const char*>(xml->data()), xml->size()),
                                             codec_odf::read::prefix_mapper());
            trees.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - unpacked_at).count());
            inflates.push_back(std::chrono::duration<double>(unpacked_at - start).count());
            if (!tree) std::abort();
        }
    }
    std::vector<double> copies;
    {
        auto model = codec_odf::read::read_odt(bytes);
        for (int round = 0; round < ROUNDS; ++round) {
            const auto start = std::chrono::steady_clock::now();
            auto copy = model->document;
            copies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    const double odfpy = std::atof(
        shell("/usr/bin/python3 " STRUCTURES_SCRIPT " time '" + file.string() + "' " + std::to_string(TOOL_ROUNDS))
            .c_str());
    double lo_startup = 0, lo = 0;
    std::sscanf(
        shell("/usr/bin/python3 " LIBREOFFICE_SCRIPT " '" + file.string() + "' " + std::to_string(TOOL_ROUNDS)).c_str(),
        "%lf %lf", &lo_startup, &lo);
    std::printf("%s: %zu KB package, %.1f MB unpacked, %zu body paragraphs, %zu notes, %zu comments\n",
                file.filename().c_str(), bytes.size() / 1024, unpacked / 1e6, paragraphs, notes, comments);
    std::printf("  ours            %9.1f ms  (median of %d; the first %.1f ms)\n", ours * 1e3, ROUNDS, first * 1e3);
    std::printf("  odfpy load      %9.1f ms  (%.1f x ours)\n", odfpy * 1e3, odfpy / ours);
    std::printf("  LibreOffice txt %9.1f ms  (%.1f x ours; its start-up, %.1f ms, left out)\n", lo * 1e3, lo / ours,
                lo_startup * 1e3);
    std::printf("  unpacking content.xml %9.1f ms  (median of %d)\n", median(inflates) * 1e3, ROUNDS);
    std::printf("  its element tree      %9.1f ms  (median of %d)\n", median(trees) * 1e3, ROUNDS);
    std::printf("  a copy of the model   %9.1f ms  (median of %d; the first, into fresh memory, %.1f ms)\n",
                median(copies) * 1e3, ROUNDS, copies.front() * 1e3);
    const double lxml = std::atof(
        shell("/usr/bin/python3 " STRUCTURES_SCRIPT " tree '" + file.string() + "' " + std::to_string(ROUNDS)).c_str());
    std::printf("  libxml2's tree        %9.1f ms  (the same content.xml through lxml, median of %d)\n", lxml * 1e3,
                ROUNDS);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "bench-odf-structures";
    fs::remove_all(dir);
    fs::create_directories(dir);
    shell("/usr/bin/python3 " STRUCTURES_SCRIPT " make '" + dir.string() + "'");
    for (const char* name : {"table.odt", "changes.odt"}) {
        if (!fs::exists(dir / name)) {
            std::fprintf(stderr, "no %s: are python3-odf and LibreOffice installed?\n", name);
            return 1;
        }
    }
    measure(dir / "table.odt");
    measure(dir / "changes.odt");
    fs::remove_all(dir);
    return 0;
}
