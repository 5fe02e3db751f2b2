// Opening a long document through a warm parse worker and saving it as DOCX,
// ODT and PDF through the C interface, beside LibreOffice Writer converting
// the same file headless (its start-up, measured on a one-page file, taken
// off). The parts of the open and of each save are timed alone as well:
// reading, the decode in this process, encoding and decoding the worker's
// reply, the reply's check, the first layout, each format's encoding and
// the saved-file checks.
//
//   bench-ffi-open-save [folder]
// The files are made once by make_open_save_fixtures.py (python3-docx,
// python3-pil, LibreOffice) in the folder, "bench-ffi-open-save-files" by
// default. The program is its own worker. The machine is shared: the load
// average is printed before and after.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx_write/package.h"
#include "common/median.h"
#include "common/shell.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/handler.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-render/pdf.h"
#include "tavrinel-wire/wire.h"

namespace {

namespace fs = std::filesystem;
namespace sb = tavrinel_ffi::sandbox;

constexpr int ROUNDS = 5;

void fail(const std::string& what) {
    std::fprintf(stderr, "bench-ffi-open-save: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double ms(double seconds) {
    return seconds * 1e3;
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

TavrinelDoc* open_doc(const fs::path& path) {
    TavrinelDoc* d = nullptr;
    if (tavrinel_doc_open(path.c_str(), &d) != 0) fail(path.string() + ": " + tavrinel_last_error());
    return d;
}

// LibreOffice converting `file` to `filter`, medians of the rounds.
double office(const fs::path& file, const std::string& filter, const fs::path& out) {
    const fs::path profile = out / "profile";
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to '" + filter + "' --outdir '" + out.string() + "' '" +
                                file.string() + "' >/dev/null 2>&1";
    // The first run makes the profile; it is no part of a conversion.
    if (std::system(command.c_str()) != 0) fail("soffice failed on " + file.string());
    return bench::median_seconds(ROUNDS, [&] { [[maybe_unused]] int r = std::system(command.c_str()); });
}

void row(const char* what, double ours, double theirs, std::uintmax_t our_size, std::uintmax_t their_size) {
    std::printf("%-28s ours %8.1f ms   Writer %8.1f ms (start-up off)   %.1fx   sizes %ju / %ju bytes\n", what,
                ms(ours), ms(theirs), theirs / ours, our_size, their_size);
}

}  // namespace

int main(int argc, char** argv) {
    sb::init();
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-open-save-files");
    if (!fs::exists(folder / "long.odt")) {
        const fs::path script = fs::path(TAVRINEL_BENCH_DIR) / "tavrinel-ffi" / "make_open_save_fixtures.py";
        const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "'";
        if (std::system(command.c_str()) != 0) fail("the fixture script failed");
    }
    const fs::path out = fs::temp_directory_path() / ("bench-ffi-open-save-" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::printf("load average %s", load().c_str());

    const fs::path docx = folder / "long.docx", odt = folder / "long.odt";
    TavrinelDoc* d = open_doc(docx);
    std::printf("%s: %u pages, %.1f MB\n", docx.filename().c_str(), tavrinel_doc_page_count(d),
                static_cast<double>(fs::file_size(docx)) / 1e6);

    // The open and its parts.
    const double open = bench::median_seconds(ROUNDS, [&] { tavrinel_doc_free(open_doc(docx)); });
    std::vector<std::uint8_t> bytes;
    const double reading = bench::median_seconds(ROUNDS, [&] { bytes = read_file(docx); });
    sb::DecodedDoc decoded;
    const double decode = bench::median_seconds(ROUNDS, [&] {
        auto r = sb::decode_doc(bytes, std::nullopt, codec_kzx::Source::Opened);
        if (!r) fail(r.error().message);
        decoded = std::move(*r);
    });
    sb::Reply reply{sb::reply::Doc{decoded}};
    std::vector<std::uint8_t> wire;
    const double encode_reply = bench::median_seconds(ROUNDS, [&] { wire = sb::encode_reply_of(reply); });
    const double decode_reply = bench::median_seconds(ROUNDS, [&] {
        auto back = tavrinel_wire::decode<sb::Reply>(wire);
        if (!back) fail("the reply does not decode");
    });
    const double fault = bench::median_seconds(ROUNDS, [&] {
        if (sb::document_fault(decoded.document)) fail("the decoded document has a fault");
    });
    const auto& fonts = tavrinel_layout::font::shared_store();
    if (!fonts) fail("fonts unavailable");
    const double layout = bench::median_seconds(
        ROUNDS, [&] { auto laid = tavrinel_layout::document::layout_document_kept(*fonts, d->editor.doc); });
    std::printf(
        "open through a warm worker %.1f ms: reading %.1f, in-process decode %.1f, reply encode %.1f, "
        "reply decode %.1f, document_fault %.1f, layout %.1f ms\n",
        ms(open), ms(reading), ms(decode), ms(encode_reply), ms(decode_reply), ms(fault), ms(layout));

    // Each save, and its encoding alone.
    const fs::path our_docx = out / "ours.docx", our_odt = out / "ours.odt", our_pdf = out / "ours.pdf";
    const double save_docx = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_doc_save_docx(d, our_docx.c_str()) != 0) fail(tavrinel_last_error());
    });
    const double save_odt = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_doc_save_odt(d, our_odt.c_str()) != 0) fail(tavrinel_last_error());
    });
    const double save_pdf = bench::median_seconds(ROUNDS, [&] {
        if (tavrinel_doc_export_pdf(d, our_pdf.c_str()) != 0) fail(tavrinel_last_error());
    });
    const double encode_docx =
        bench::median_seconds(ROUNDS, [&] { auto b = codec_ooxml::docx_write::write_docx_checked(d->editor.doc); });
    const double encode_odt =
        bench::median_seconds(ROUNDS, [&] { auto b = codec_odf::write::write_odt(d->editor.doc); });
    const double encode_pdf = bench::median_seconds(
        ROUNDS, [&] { auto b = tavrinel_render::pdf::export_pdf(*fonts, d->editor.doc.media, d->pages(), {}); });
    const auto docx_bytes = read_file(our_docx);
    const double checks = bench::median_seconds(ROUNDS, [&] {
        tavrinel_ffi::saved_file::SavedFile cell;
        if (!cell.write_inner(out / "checks.docx", docx_bytes, false)) fail("saved-file write");
        fs::remove(out / "checks.docx");
    });
    std::printf("encoding alone: DOCX %.1f, ODT %.1f, PDF %.1f ms; saved-file checks and write of the DOCX %.1f ms\n",
                ms(encode_docx), ms(encode_odt), ms(encode_pdf), ms(checks));

    // LibreOffice, its start-up measured on one page and taken off.
    const double start_docx = office(folder / "one-page.docx", "docx", out);
    const double start_odt = office(folder / "one-page.docx", "odt", out);
    const std::string pdfa = R"(pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"}})";
    const double start_pdf = office(folder / "one-page.docx", pdfa, out);
    const fs::path theirs = out / "theirs";
    fs::create_directories(theirs);
    const double lo_docx = office(docx, "docx", theirs) - start_docx;
    const double lo_odt = office(docx, "odt", theirs) - start_odt;
    const double lo_pdf = office(docx, pdfa, theirs) - start_pdf;
    std::printf("Writer's start-up: %.1f / %.1f / %.1f ms\n", ms(start_docx), ms(start_odt), ms(start_pdf));
    row("open + save_docx", open + save_docx, lo_docx, fs::file_size(our_docx), fs::file_size(theirs / "long.docx"));
    row("open + save_odt", open + save_odt, lo_odt, fs::file_size(our_odt), fs::file_size(theirs / "long.odt"));
    row("open + export_pdf (PDF/A-2)", open + save_pdf, lo_pdf, fs::file_size(our_pdf),
        fs::file_size(theirs / "long.pdf"));
    (void)odt;
    tavrinel_doc_free(d);
    fs::remove_all(out);
    std::printf("load average %s", load().c_str());
    return 0;
}
