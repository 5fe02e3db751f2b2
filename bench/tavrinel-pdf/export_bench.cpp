// A 500-page DOCX (two faces, 20 pictures) read, laid out and exported to
// PDF, beside LibreOffice Writer exporting the same file as PDF/A-2 in the
// same run (its start-up, the export of an empty document, left out); the
// export alone, deflate's share of it, and the file sizes.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codec-ooxml/docx/docx.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-render/pdf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The empty braces become a default iterator, which marks the end of the stream. A file that
// cannot be opened gives an empty vector.
Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The first three fields are the averages over 1, 5 and 15 minutes.
std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The data of every Flate stream of a file we wrote, inflated again.
std::vector<Bytes> flate_streams(const Bytes& pdf) {
    const std::string file(pdf.begin(), pdf.end());
    std::vector<Bytes> out;
    // The search is for the exact text of the dictionary, so it depends on the exporter writing
    // the filter and then the length with single spaces between them.
    for (std::size_t at = file.find("/FlateDecode /Length "); at != std::string::npos;
         at = file.find("/FlateDecode /Length ", at + 1)) {
        // The searched text is 21 characters long, so the number starts right after it, and stoul
        // stops at the first character that is not a digit.
        const std::size_t length = std::stoul(file.substr(at + 21));
        // The 10 skips the marker itself: two brackets, a newline, the word stream and another
        // newline.
        const std::size_t data = file.find(">>\nstream\n", at) + 10;
        Bytes packed(pdf.begin() + static_cast<std::ptrdiff_t>(data),
                     pdf.begin() + static_cast<std::ptrdiff_t>(data + length));
        // The first guess is eight times the packed size but at least 64 KiB: 1,000 bytes get
        // 65,536 and 100,000 get 800,000. If that is too small, zlib returns Z_BUF_ERROR and the
        // buffer grows fourfold for another try.
        Bytes plain(std::max<std::size_t>(packed.size() * 8, 1 << 16));
        while (true) {
            // Set anew on each pass, because uncompress takes the buffer's capacity in this
            // variable and overwrites it with the length produced.
            uLongf size = plain.size();
            const int rc = ::uncompress(plain.data(), &size, packed.data(), packed.size());
            if (rc == Z_BUF_ERROR) {
                plain.resize(plain.size() * 4);
                continue;
            }
            // Cuts the buffer to the real length. A stream that fails with any other error is left
            // out of the result.
            if (rc == Z_OK) plain.resize(size), out.push_back(std::move(plain));
            break;
        }
    }
    return out;
}

}  // namespace

int main() {
    // Five rounds unless BENCH_ROUNDS says otherwise. It should be a positive number, since atoi
    // turns other text into 0.
    const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 5;
    const auto work = std::filesystem::temp_directory_path() / "bench-pdf-export";
    std::filesystem::create_directories(work);
    const auto book = work / "book.docx", empty = work / "empty.docx";
    const std::string here = std::string(TAVRINEL_ROOT) + "/bench/tavrinel-pdf/";
    if (std::system(("/usr/bin/python3 " + here + "make_book.py " + book.string() + " " + empty.string()).c_str()) != 0)
        return 1;

    // Static storage lets the lambda below use the bundle without capturing it.
    static tavrinel_fontpack::Bundle bundle(
        tavrinel_fontpack::manifest(), [] { return std::vector<std::filesystem::path>{TAVRINEL_FONTS_BUILD_DIR}; });
    auto store = tavrinel_layout::font::FontStore::from_bundle([](std::string_view n) { return bundle.get(n); });
    if (!store) {
        std::fprintf(stderr, "font bundle: %s\n", store.error().text.c_str());
        return 1;
    }
    const Bytes docx = read_file(book);
    const tavrinel_render::pdf::PdfOptions options{"Book", "en", tavrinel_render::pdf::Date{2026, 12, 20}};

    std::printf("load average before: %s\n", load().c_str());
    Bytes pdf;
    std::size_t pages = 0;
    // The whole chain starts from the DOCX bytes in memory, so reading the file from disk is not
    // counted. The page count and the PDF are kept from the last round.
    const double whole = bench::median_seconds(rounds, [&] {
        auto doc = codec_ooxml::docx::read_docx(docx);
        auto laid = tavrinel_layout::document::layout_document_with_outline(*store, *doc);
        pages = laid.pages.size();
        pdf = tavrinel_render::pdf::export_pdf(*store, doc->media, laid.pages, options)->bytes;
    });
    // From here the steps are timed one by one. This untimed read supplies the document for
    // layout, and the last layout round leaves the pages that the export rounds use, so the order
    // matters.
    auto doc = codec_ooxml::docx::read_docx(docx);
    const double read = bench::median_seconds(rounds, [&] { (void)codec_ooxml::docx::read_docx(docx); });
    tavrinel_layout::document::Laidout laid;
    const double layout = bench::median_seconds(
        rounds, [&] { laid = tavrinel_layout::document::layout_document_with_outline(*store, *doc); });
    const double exported = bench::median_seconds(
        rounds, [&] { pdf = tavrinel_render::pdf::export_pdf(*store, doc->media, laid.pages, options)->bytes; });
    // Inflating happens outside the timing. Compressing the same plain data again then estimates
    // how much of the export deflate takes.
    const std::vector<Bytes> streams = flate_streams(pdf);
    const double deflate = bench::median_seconds(rounds, [&] {
        for (const Bytes& s : streams) (void)tavrinel_archive::deflate::deflate(s);
    });
    std::printf("load average after ours: %s\n", load().c_str());

    // BENCH_NO_PEER=1 leaves LibreOffice out, for profiling ours.
    const std::string lo = std::getenv("BENCH_NO_PEER") ? ""
                                                        : bench::shell("/usr/bin/python3 " + here + "lo_pdf_time.py " +
                                                                       book.string() + " " + empty.string() + " 2");
    double lo_start = 0, lo_book = 0;
    unsigned long long lo_size = 0;
    std::sscanf(lo.c_str(), "%lf %lf %llu", &lo_start, &lo_book, &lo_size);
    std::printf("load average after LibreOffice: %s\n", load().c_str());

    std::printf("\n%zu pages, %zu bytes of DOCX\n", pages, docx.size());
    std::printf("%-44s %10s\n", "", "seconds");
    std::printf("%-44s %10.3f\n", "ours: read, lay out, export (median)", whole);
    std::printf("%-44s %10.3f\n", "  read", read);
    std::printf("%-44s %10.3f\n", "  lay out", layout);
    std::printf("%-44s %10.3f\n", "  export", exported);
    std::size_t deflated = 0;
    for (const Bytes& s : streams) deflated += s.size();
    std::printf("%-44s %10.3f  (%.0f %% of the export, %zu streams, %.1f MB)\n", "    deflate", deflate,
                100.0 * deflate / exported, streams.size(), deflated / 1e6);
    std::printf("%-44s %10.3f\n", "LibreOffice PDF/A-2, start-up left out", lo_book);
    std::printf("%-44s %10.3f\n", "LibreOffice start-up (empty document)", lo_start);
    // Above 1 means ours is faster: 10 seconds against 2 print as 5.0.
    std::printf("%-44s %10.1f  (wanted at least 5)\n", "LibreOffice / ours", lo_book / whole);
    std::printf("%-44s %10zu\n", "file bytes, ours", pdf.size());
    std::printf("%-44s %10llu\n", "file bytes, LibreOffice", lo_size);
    std::filesystem::remove_all(work);
    return 0;
}
