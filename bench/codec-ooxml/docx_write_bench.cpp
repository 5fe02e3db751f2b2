// Saving a generated 1,000-page document (20,000 paragraphs of mixed run
// formatting, 2,000 external hyperlinks, 200 PNG and JPEG pictures, 300
// tables, three sections with headers and footers) to DOCX bytes. Median of
// several runs and the peak heap of one, the whole package and its XML alone
// (the save less the DEFLATE of its compressed entries, timed apart on the
// same bytes). Beside it python-docx saving the same document after opening
// it, and LibreOffice converting an ODT of the same content (made once by
// LibreOffice from our DOCX) to DOCX, its start-up left out. The same
// document with every paragraph carrying an alignment bookmark is saved
// beside itself with the carrier refused, for what the carriers cost.
#include "../common/peak_heap.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/package/opc.h"
#include "peers.h"
#include "tavrinel-archive/deflate.h"
#include "tavrinel-archive/zip.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

constexpr int ROUNDS = 7;
constexpr int PEER_ROUNDS = 5;
// LibreOffice takes minutes over this document: one conversion.
constexpr int LIBREOFFICE_ROUNDS = 1;
constexpr int PARAGRAPHS = 20000;
constexpr int LINKS = 2000;
constexpr int PICTURES = 200;
constexpr int TABLES = 300;

CharProps run_props(int i) {
    CharProps c;
    if (i % 3 == 0) c.bold = true;
    if (i % 5 == 0) c.italic = true;
    if (i % 7 == 0) c.color = 0xC00000;
    if (i % 11 == 0) c.size = Length{177800}, c.fonts = FontSet{"Liberation Serif", "Liberation Serif", {}, {}, {}};
    if (i % 13 == 0) c.highlight = std::optional<uint32_t>(0xFFFF00), c.underline = true;
    return c;
}

Paragraph paragraph(int i) {
    Paragraph p;
    if (i % 4 == 0) p.style = "Body" + std::to_string(i % 3);
    if (i % 6 == 0) p.props.space_before = Length{76200}, p.props.align = Alignment::Justify;
    const bool link = i % (PARAGRAPHS / LINKS) == 0;
    for (int r = 0; r < 6; ++r) {
        if (link && r == 2)
            p.inlines.push_back(Inline::LinkStart{
                LinkTarget{LinkTarget::Kind::Url, "https://example.test/page/" + std::to_string(i)}, ""});
        p.inlines.push_back(Inline::Text{"Lorem ipsum dolor sit amet, съешь же ещё " + std::to_string(i * 6 + r) + " ",
                                         run_props(i * 6 + r)});
        if (link && r == 3) p.inlines.push_back(Inline::LinkEnd{});
    }
    if (i % (PARAGRAPHS / PICTURES) == 1) {
        Inline::Picture pic;
        pic.media = "word/media/image" + std::to_string(i % 20) + (i % 2 ? ".png" : ".jpeg");
        pic.width = pic.height = Length{914400};
        p.inlines.push_back(pic);
    }
    return p;
}

Table table(int t) {
    Table out;
    out.style = "Grid";
    out.grid = {Length{1905000}, Length{1905000}, Length{1905000}};
    for (int r = 0; r < 4; ++r) {
        TableRow row;
        for (int c = 0; c < 3; ++c) {
            TableCell cell;
            cell.width = Length{1905000};
            cell.fill = 0xEEEEEE;
            if (c == 0 && r == 1) cell.vmerge = VMerge::Restart;
            if (c == 0 && r == 2) cell.vmerge = VMerge::Continue;
            cell.blocks.push_back(paragraph(t * 12 + r * 3 + c));
            row.cells.push_back(std::move(cell));
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

Document document() {
    Document doc;
    for (int i = 0; i < 3; ++i) {
        Style s;
        s.id = "Body" + std::to_string(i);
        s.name = "Body " + std::to_string(i);
        if (i) s.based_on = "Body" + std::to_string(i - 1);
        s.para_props.indent_left = Length{228600 * i};
        doc.styles.styles[s.id] = s;
    }
    Style grid;
    grid.id = "Grid";
    grid.name = "Grid";
    grid.kind = StyleKind::Table;
    doc.styles.styles["Grid"] = grid;
    // Pictures of realistic size: the bytes are stored, not inflated.
    for (int i = 0; i < 20; ++i) {
        const bool png = i % 2;
        std::vector<uint8_t> bytes(40000 + i * 997);
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k * 2654435761u >> 13);
        doc.media["word/media/image" + std::to_string(i) + (png ? ".png" : ".jpeg")] =
            Media{png ? "image/png" : "image/jpeg", std::move(bytes)};
    }
    for (int s = 0; s < 3; ++s) {
        Section section;
        for (int i = s * PARAGRAPHS / 3; i < (s + 1) * PARAGRAPHS / 3; ++i) {
            section.blocks.push_back(paragraph(i));
            if (i % (PARAGRAPHS / TABLES) == 0) section.blocks.push_back(table(i));
        }
        Paragraph header;
        header.inlines.push_back(Inline::Text{"Section " + std::to_string(s + 1), {}});
        Paragraph footer;
        footer.inlines.push_back(Inline::Field{FieldKind::Page, {}});
        section.headers.default_page = std::vector<Block>{header};
        section.footers.default_page = std::vector<Block>{footer};
        doc.sections.push_back(std::move(section));
    }
    return doc;
}

// Every paragraph right-to-left with its own left or right alignment, so
// that each one carries an alignment bookmark and row.
Document right_to_left(Document doc) {
    const auto mark = [](std::vector<Block>& blocks, int& n, auto& self) -> void {
        for (Block& b : blocks) {
            if (Paragraph* p = b.paragraph()) {
                p->props.bidi = true;
                p->props.align = n++ % 2 ? Alignment::Right : Alignment::Left;
            } else if (Table* t = b.table()) {
                for (TableRow& row : t->rows)
                    for (TableCell& cell : row.cells) self(cell.blocks, n, self);
            }
        }
    };
    int n = 0;
    for (Section& s : doc.sections) mark(s.blocks, n, mark);
    return doc;
}

// The same document with a custom-properties part that uses the catalogue's
// name for something else: the save then writes no carrier at all.
Document without_carriers(Document doc) {
    const std::string part =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
        "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"QuobrixAlignmentCatalogV1\">"
        "<vt:lpwstr>theirs</vt:lpwstr></property></Properties>";
    doc.raw_parts["docProps/custom.xml"] =
        RawPart{"application/vnd.openxmlformats-officedocument.custom-properties+xml", Bytes(part.begin(), part.end()),
                "", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"};
    return doc;
}

// Milliseconds of processor time the process (every thread) has used: on a
// shared machine it moves far less with the load than the clock does.
double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Run {
    double median_ms = 0;
    double median_cpu_ms = 0;
    size_t size = 0;
    size_t peak = 0;
    bool carried = false;
    std::vector<uint8_t> bytes;  // of the last round
};

std::optional<Run> measure(const Document& doc) {
    std::vector<double> times, cpu;
    Run run;
    for (int round = 0; round < ROUNDS; ++round) {
        peak_heap::peak = peak_heap::live.load();
        const size_t base = peak_heap::live.load();
        const double cpu_start = cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(cpu_ms() - cpu_start);
        if (!bytes) {
            std::fprintf(stderr, "write failed: %s\n", bytes.error().c_str());
            return std::nullopt;
        }
        run.size = bytes->size();
        if (round + 1 == ROUNDS) run.bytes = *bytes;
        run.peak = std::max(run.peak, peak_heap::peak.load() - base);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (round + 1 == ROUNDS) {
            // The carrier's marker property, in the part's deflated entry.
            if (const auto package = codec_ooxml::opc::Package::open(*bytes))
                if (const auto part = package->part("docProps/custom.xml"); part && *part) {
                    const std::string_view text(reinterpret_cast<const char*>((*part)->data()), (*part)->size());
                    run.carried = text.find("QuobrixAlignmentIntentV1") != std::string_view::npos;
                }
        }
    }
    run.median_ms = docx_peers::median(times);
    run.median_cpu_ms = docx_peers::median(cpu);
    return run;
}

// Median milliseconds (of the clock, and of processor time) that DEFLATE
// takes over the package's compressed entries: the same bytes deflated as
// the writer deflates them.
std::pair<double, double> deflate_ms(const std::vector<uint8_t>& package) {
    const auto archive = tavrinel_archive::zip::ZipArchive::open(package);
    if (!archive) return {0, 0};
    std::vector<std::vector<uint8_t>> entries;
    for (const auto& e : archive->entries())
        if (e.method == 8)
            if (auto data = archive->read(e, e.size)) entries.push_back(std::move(*data));
    std::vector<double> times, cpu;
    for (int round = 0; round < ROUNDS; ++round) {
        const double cpu_start = cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        size_t packed = 0;
        for (const auto& data : entries) packed += tavrinel_archive::deflate::deflate(data).size();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(cpu_ms() - cpu_start);
        times.push_back(packed ? std::chrono::duration<double, std::milli>(end - start).count() : 0.0);
    }
    return {docx_peers::median(times), docx_peers::median(cpu)};
}

// A minimal DOCX for LibreOffice's start-up and empty-document figures.
std::vector<uint8_t> empty_docx() {
    Document doc;
    Section s;
    s.blocks.emplace_back(Paragraph{});
    doc.sections.push_back(std::move(s));
    auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

void peers(const std::vector<uint8_t>& ours, double ours_seconds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tavrinel-docx-write-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "large.docx";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ours.data()), ours.size());

    const std::string save = std::string("/usr/bin/python3 ") + PYTHON_DOCX_SAVE + " " + path.string() + " " +
                             std::to_string(PEER_ROUNDS) + " 2>/dev/null";
    const std::string py = docx_peers::output_of(save);
    double py_s = 0;
    long py_kib = 0;
    if (std::sscanf(py.c_str(), "%lf %ld", &py_s, &py_kib) == 2)
        std::printf("python-docx   %8.1f ms  peak RSS %.1f MB  (%.1fx ours; median of %d saves after one open)\n",
                    py_s * 1e3, py_kib / 1024.0, py_s / ours_seconds, PEER_ROUNDS);
    else
        std::printf("python-docx   not available\n");

    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        std::printf("LibreOffice   not installed\n");
        return;
    }
    // The ODT of the same content, and an empty one, made once.
    const fs::path source = dir / "source", odt = dir / "odt";
    fs::create_directories(source);
    const auto empty = empty_docx();
    std::ofstream(source / "empty.docx", std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()), empty.size());
    fs::copy_file(path, source / "large.docx");
    rusage usage{};
    if (!docx_peers::soffice_convert(dir / "lo-profile", odt, {source / "empty.docx", source / "large.docx"}, "odt",
                                     usage) ||
        !fs::exists(odt / "large.odt") || !fs::exists(odt / "empty.odt")) {
        std::printf("LibreOffice   did not make the ODT\n");
        return;
    }
    std::ifstream in(odt / "empty.odt", std::ios::binary);
    const std::vector<uint8_t> empty_odt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    docx_peers::libreoffice(dir, odt / "large.odt", empty_odt, LIBREOFFICE_ROUNDS, ours_seconds, "odt", "docx");
}

}  // namespace

int main() {
    std::printf("load: %s", docx_peers::output_of("cat /proc/loadavg").c_str());
    const Document doc = document();
    const Document rtl = right_to_left(doc);
    const std::pair<const char*, Document> cases[] = {
        {"as generated", doc},
        {"every paragraph right-to-left, own left or right", rtl},
        {"the same, carriers refused", without_carriers(rtl)},
    };
    std::optional<Run> first;
    for (const auto& [what, d] : cases) {
        auto run = measure(d);
        if (!run) return 1;
        std::printf(
            "docx write (%s): %d paragraphs, %d links, %d pictures, %d tables: median %.1f ms of %d, %.1f MB out, "
            "peak heap %.1f MB, carriers %s\n",
            what, PARAGRAPHS, LINKS, PICTURES, TABLES, run->median_ms, ROUNDS, run->size / 1e6, run->peak / 1e6,
            run->carried ? "yes" : "no");
        if (!first) {
            const auto [deflate, deflate_cpu] = deflate_ms(run->bytes);
            std::printf(
                "  its XML alone %.1f ms (DEFLATE of the compressed entries %.1f ms, median of %d); processor time: "
                "whole %.1f ms, XML alone %.1f ms, DEFLATE %.1f ms\n",
                run->median_ms - deflate, deflate, ROUNDS, run->median_cpu_ms, run->median_cpu_ms - deflate_cpu,
                deflate_cpu);
            first = std::move(run);
        }
    }
    if (!std::getenv("TAVRINEL_BENCH_NO_PEERS")) peers(first->bytes, first->median_ms / 1e3);
    std::printf("load: %s", docx_peers::output_of("cat /proc/loadavg").c_str());
}
