// Writing and reading back the XML parts of a generated 500-page document,
// beside odfpy saving and loading an ODT of the same content.
#include "../common/median.h"
#include "codec-kzx/parts/xml_parts.h"
#include "parts_random_document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace tavrinel_text_model;
using Clock = std::chrono::steady_clock;

// Times the two directions in memory, checks each round trip, then hands the same content to a
// Python script and prints its figures below. The write and the read have separate clocks, so
// sorting the parts and comparing the documents are not counted. The script gets the text through
// a temporary file made by outline() and answers with two numbers on a pipe.
constexpr int PAGES = 500;
constexpr int RUNS = 9;

using bench::median;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The document's content in the line form the odfpy side reads.
std::string outline(const Document& d) {
    // One line for each paragraph or table row: H or P with its runs split by tabs, T with its
    // cells split by tabs, and E after the last row. A table of two rows gives "T a<tab>b", "T
    // c<tab>d" and "E".
    std::string out;
    for (const Block& b : d.sections[0].blocks) {
        if (const Paragraph* p = b.paragraph()) {
            out += p->style == "Heading1" ? "H " : "P ";
            for (std::size_t i = 0; i < p->inlines.size(); ++i) {
                if (i) out += '\t';
                // Each inline is read as text with no check of its kind, so this only fits
                // documents whose body paragraphs hold nothing else.
                out += p->inlines[i].as<Inline::Text>()->text;
            }
            out += '\n';
        } else {
            for (const TableRow& r : b.table()->rows) {
                out += "T ";
                for (std::size_t i = 0; i < r.cells.size(); ++i) {
                    if (i) out += '\t';
                    out += r.cells[i].blocks[0].paragraph()->text();
                }
                out += '\n';
            }
            // Without the end mark, two tables in a row would read as one.
            out += "E\n";
        }
    }
    return out;
}

}  // namespace

int main() {
    Document doc = parts_random::Generator(2026).long_document(PAGES);
    std::vector<double> writes, reads;
    std::size_t bytes = 0;
    for (int i = 0; i < RUNS; ++i) {
        auto start = Clock::now();
        auto parts = codec_kzx::parts::write_xml_parts(doc, {});
        writes.push_back(ms_since(start));
        codec_kzx::parts::PartBytes in;
        // Set back to zero in each run, so the printed size is that of one package and not the sum
        // of nine.
        bytes = 0;
        for (const auto& p : parts) {
            bytes += p.bytes.size();
            if (p.name == codec_kzx::parts::META) in.meta = p.bytes;
            if (p.name == codec_kzx::parts::SETTINGS) in.settings = p.bytes;
            if (p.name == codec_kzx::parts::STYLES) in.styles = p.bytes;
            if (p.name == codec_kzx::parts::CONTENT) in.content = p.bytes;
        }
        // A new document for each run, so nothing from an earlier read can make the comparison
        // below pass.
        Document back;
        start = Clock::now();
        auto report = codec_kzx::parts::read_xml_parts(in, back);
        reads.push_back(ms_since(start));
        // Compared after the time is taken. A single difference ends the program with status 1 and
        // no figures.
        if (!report || back.sections != doc.sections) {
            std::fprintf(stderr, "read back differs\n");
            return 1;
        }
    }
    std::printf("kzx XML parts, %d pages, %zu bytes: write %.1f ms, read %.1f ms (median of %d)\n", PAGES, bytes,
                median(writes), median(reads), RUNS);

    std::string path = "/tmp/kzx-parts-bench-" + std::to_string(getpid()) + ".txt";
    // The temporary stream is closed at the end of the statement, so the script sees the complete
    // file.
    std::ofstream(path) << outline(doc);
    std::string command = "/usr/bin/python3 " + std::string(TAVRINEL_BENCH_DATA) + "/odf_side.py " + path + " 3";
    FILE* pipe = popen(command.c_str(), "r");
    double save = 0, load = 0;
    // popen starts a shell and can succeed even when Python or its module is absent, so two parsed
    // numbers are the proof that the script ran.
    if (pipe && std::fscanf(pipe, "%lf %lf", &save, &load) == 2)
        std::printf("odfpy ODT of the same content: save %.1f ms, load %.1f ms (median of 3)\n", save, load);
    else
        std::printf("odfpy side not run (python3-odf missing)\n");
    if (pipe) pclose(pipe);
    std::remove(path.c_str());
    return 0;
}
