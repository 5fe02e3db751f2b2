// Opening a generated 1,000-page DOCX (about 10 MB of document.xml: styles
// with based-on chains, numbering, 600 tables, mixed run formatting) into a
// Document, ours against python-docx walking every paragraph, run and cell,
// and LibreOffice converting it to ODT (one start for all its conversions,
// the start-up and an empty document's conversion left out) when it is
// installed. Medians of several runs, with
// peak heap (ours) and peak resident size (the peers).
//
//   bench-docx --read FILE     prints the median of our reads of FILE only
//   bench-docx --beside OTHER  also times OTHER --read on the same file, in
//                              turns with ours: another build of this bench
//                              (an earlier reader) in the same run
#include "../common/peak_heap.h"
#include "codec-ooxml/docx/docx.h"
#include "peers.h"
#include "tavrinel-archive/zip.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ROUNDS = 7;
constexpr int LIBREOFFICE_ROUNDS = 5;
// Set in main() from our first measurement and read again only when LibreOffice's times are
// compared with ours.
double ours_seconds = 1;
constexpr int PAGES = 1000;
constexpr int TABLES = 600;
const std::string W =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The content depends on nothing but the loop counters, so each run, and another build with the
// same generator, produces the same text. It holds 9,000 body paragraphs and 7,200 table cells of
// one paragraph each.
std::string document_xml() {
    std::string body;
    // Runs across the whole document, tables included, so no two calls of docx_peers::run get the
    // same number: 54,000 runs in the body paragraphs and 7,200 in the cells.
    int n = 0;
    for (int page = 0; page < PAGES; ++page) {
        for (int p = 0; p < 9; ++p) {
            // The paragraph's index in the whole document: page 2, p 3 gives 21, which takes style
            // Level3 because 21 % 6 is 3.
            const int i = page * 9 + p;
            std::string ppr = "<w:pStyle w:val=\"Level" + std::to_string(i % 6) + "\"/>";
            // Every fourth paragraph is a list item. As 4 and 3 share no factor, the levels
            // rotate: paragraphs 0, 4, 8 and 12 get levels 0, 1, 2 and 0.
            if (i % 4 == 0)
                ppr += "<w:numPr><w:ilvl w:val=\"" + std::to_string(i % 3) + "\"/><w:numId w:val=\"1\"/></w:numPr>";
            // Appended after the style and numbering because WordprocessingML fixes the order of a
            // paragraph's properties. The condition picks exactly the Level0 paragraphs, so this
            // direct formatting sits on top of that style.
            if (i % 6 == 0)
                ppr +=
                    "<w:spacing w:before=\"120\" w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:jc "
                    "w:val=\"both\"/>";
            body += "<w:p><w:pPr>" + ppr + "</w:pPr>";
            for (int r = 0; r < 6; ++r) body += docx_peers::run(n++);
            body += "</w:p>";
        }
        // Spreads the tables evenly with integer division: a page gets one when the quotient
        // changes. Pages 1, 3 and 4 get a table, pages 0 and 2 do not. Over all pages the quotient
        // climbs from 0 to TABLES, which gives exactly 600, as long as TABLES is not above PAGES,
        // since a page adds at most one.
        if (page * TABLES / PAGES != (page + 1) * TABLES / PAGES) {
            body +=
                "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
                "<w:insideH w:val=\"single\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
                "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
            for (int row = 0; row < 4; ++row) {
                body += "<w:tr>";
                for (int c = 0; c < 3; ++c) {
                    std::string tcpr = "<w:tcW w:w=\"3000\" w:type=\"dxa\"/>";
                    // The first column's cells in rows 1 and 2 form one vertical merge: restart
                    // opens it and the element without a value continues it. The continued cell
                    // must still be written, with its own paragraph.
                    if (c == 0 && row == 1) tcpr += "<w:vMerge w:val=\"restart\"/>";
                    if (c == 0 && row == 2) tcpr += "<w:vMerge/>";
                    body += "<w:tc><w:tcPr>" + tcpr + "<w:shd w:val=\"clear\" w:fill=\"EEEEEE\"/></w:tcPr><w:p>" +
                            docx_peers::run(n++) + "</w:p></w:tc>";
                }
                body += "</w:tr>";
            }
            body += "</w:tbl>";
        }
    }
    // The section properties come last in the body, where they apply to the whole document, as no
    // paragraph carries its own.
    body +=
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" w:bottom=\"1134\" "
        "w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + W + "><w:body>" + body +
           "</w:body></w:document>";
}

// Builds the styles that document_xml() refers to by id: Level0 to Level5 and Grid. The names must
// stay in step with the i % 6 there.
std::string styles_xml() {
    std::string s = "<w:styles " + W +
                    "><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault>"
                    "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
                    "w:val=\"Normal\"/></w:style>";
    // Each level is based on the one before and Level0 on Normal, so resolving Level5 passes
    // through six ancestors. Every level sets its own indent and size, for example 360 and 23 for
    // Level3, so each step of the chain overrides something.
    for (int i = 0; i < 6; ++i)
        s += "<w:style w:type=\"paragraph\" w:styleId=\"Level" + std::to_string(i) + "\"><w:name w:val=\"Level " +
             std::to_string(i) + "\"/><w:basedOn w:val=\"" +
             (i == 0 ? std::string("Normal") : "Level" + std::to_string(i - 1)) + "\"/><w:pPr><w:ind w:left=\"" +
             std::to_string(i * 120) + "\"/></w:pPr><w:rPr><w:sz w:val=\"" + std::to_string(20 + i) +
             "\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr><w:tblBorders><w:top "
         "w:val=\"single\"/></w:tblBorders></w:tblPr></w:style></w:styles>";
    return s;
}

// Defines the single list, number 1, that the paragraphs name. All nine levels are defined
// although the document uses only the first three.
std::string numbering_xml() {
    std::string s = "<w:numbering " + W + "><w:abstractNum w:abstractNumId=\"0\">";
    // The level attribute counts from 0 but the placeholder in the label counts from 1: level 2
    // gets the label %3. and a left indent of 2160.
    for (int l = 0; l < 9; ++l)
        s += "<w:lvl w:ilvl=\"" + std::to_string(l) +
             "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
             "w:val=\"%" +
             std::to_string(l + 1) + ".\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (l + 1)) +
             "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    return s + "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
}

// Wraps any main document part with the same styles and numbering. main() uses it both for the
// large file and for the empty one given to LibreOffice, so the two packages differ only in their
// document part.
std::vector<uint8_t> package(const std::string& document) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/><Override "
         "PartName=\"/word/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/><Override "
         "PartName=\"/word/numbering.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"" +
             rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" "
         "Type=\"" +
             rel + "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "numbering\" Target=\"numbering.xml\"/></Relationships>"},
        {"word/document.xml", document},
        {"word/styles.xml", styles_xml()},
        {"word/numbering.xml", numbering_xml()},
    };
    tavrinel_archive::zip::ZipWriter zip;
    for (const auto& [name, text] : parts)
        (void)zip.add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), true);
    return std::move(zip).finish();
}

// Returns the median in seconds and leaves the paragraph count of the last round in the reference
// argument. A failed read ends the process, so callers never see a partial result.
double read_median(const std::vector<uint8_t>& file, size_t& paragraphs) {
    std::vector<double> times;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto doc = codec_ooxml::docx::read_docx(file);
        // The clock stops before the result is checked and before it goes out of scope, so freeing
        // the document is not part of the time.
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!doc) {
            // When this process runs as the other build under beside(), this text does not fit the
            // number expected there, and that side reports that the build did not run.
            std::printf("read failed: %s\n", doc.error().display().c_str());
            std::exit(1);
        }
        paragraphs = doc->paragraphs().size();
    }
    return docx_peers::median(times);
}

// Turns of ours and the other build's reads, so load that comes and goes
// falls on both; the median of each side's turn medians.
void beside(const std::string& other, const std::filesystem::path& path, const std::vector<uint8_t>& file) {
    // Each turn is itself a median of ROUNDS reads, so our side makes 21 reads in all.
    constexpr int TURNS = 3;
    std::vector<double> ours, theirs;
    size_t paragraphs = 0;
    for (int t = 0; t < TURNS; ++t) {
        ours.push_back(read_median(file, paragraphs));
        double s = 0;
        // Depends on the exact line that the --read mode prints, the word and then seconds.
        // Changing either one breaks comparison with builds that have the old form.
        if (std::sscanf(docx_peers::output_of(other + " --read " + path.string()).c_str(), "read %lf", &s) != 1) {
            std::printf("other build  did not run\n");
            return;
        }
        theirs.push_back(s);
    }
    // A ratio below 1 means this build is faster: 90 ms against 100 ms prints 0.900.
    const double a = docx_peers::median(ours), b = docx_peers::median(theirs);
    std::printf("this build    %8.1f ms  other build %8.1f ms  (this / other %.3f), load: %s", a * 1e3, b * 1e3, a / b,
                docx_peers::output_of("cat /proc/loadavg").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Returns before anything is generated or any peer is started, since the parent process parses
    // this mode's output and shares the machine with it.
    if (argc == 3 && std::string_view(argv[1]) == "--read") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        size_t paragraphs = 0;
        std::printf("read %.6f\n", read_median(bytes, paragraphs));
        return 0;
    }
    const std::string document = document_xml();
    const std::vector<uint8_t> file = package(document);
    const fs::path dir = fs::temp_directory_path() / "tavrinel-docx-bench";
    fs::create_directories(dir);
    const fs::path path = dir / "large.docx";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // peers and the other build open it by path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::printf("document.xml %.2f MB, package %.2f MB, load: %s", document.size() / 1e6, file.size() / 1e6,
                docx_peers::output_of("cat /proc/loadavg").c_str());

    size_t paragraphs = 0;
    // Brings the high-water mark down to what is live now. Otherwise the memory used while
    // generating the document could hide the reader's own peak.
    peak_heap::peak = peak_heap::live.load();
    // The document text and the package are still held during the reads, so they are subtracted:
    // 40 MB live here and a peak of 100 MB would print 60 MB. The figure is the highest over all
    // rounds, not their median.
    const size_t base = peak_heap::live.load();
    const double ours_s = read_median(file, paragraphs);
    ours_seconds = ours_s;
    std::printf("ours          %8.1f ms  peak heap %.1f MB  (%zu paragraphs)\n", ours_s * 1e3,
                (peak_heap::peak.load() - base) / 1e6, paragraphs);

    const std::string walk = std::string("/usr/bin/python3 ") + PYTHON_DOCX_WALK + " " + path.string() + " 3";
    const std::string py = docx_peers::output_of(walk + " 2>/dev/null");
    double py_s = 0;
    long py_kib = 0;
    // Both numbers have to parse. With the error output dropped, a missing interpreter or module
    // leaves nothing to read and counts as not available.
    if (std::sscanf(py.c_str(), "%lf %ld", &py_s, &py_kib) == 2)
        std::printf("python-docx   %8.1f ms  peak RSS %.1f MB  (%.1fx ours)\n", py_s * 1e3, py_kib / 1024.0,
                    py_s / ours_s);
    else
        std::printf("python-docx   not available\n");

    // Runs only with the name of the other build given, on the file already written, and measures
    // our side afresh instead of reusing the figure above.
    if (argc == 3 && std::string_view(argv[1]) == "--beside") beside(argv[2], path, file);

    // The shell's lookup returns 0 only if soffice is found, and its output is discarded so that
    // it does not mix with the results.
    if (std::system("command -v soffice >/dev/null 2>&1") == 0)
        docx_peers::libreoffice(dir, path, package("<w:document " + W + "><w:body><w:p/></w:body></w:document>"),
                                LIBREOFFICE_ROUNDS, ours_seconds);
    else
        std::printf("LibreOffice   not installed\n");
    // Peers that are not installed do not change the exit status; a failed read of our own has
    // already ended the process with 1.
    return 0;
}
