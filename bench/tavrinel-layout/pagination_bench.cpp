// Pagination of a generated 500-page document from its parsed model (the
// pass plus the text lines of every page), a keystroke in its middle relaid
// out from its page, and LibreOffice Writer converting the same DOCX to PDF
// in one start beside them, its start-up and a one-page document's
// conversion left out. Then our page counts beside Writer's over the word
// corpus, Writer given the bundle faces through a fontconfig folder, and
// whether each explicit page break and new-page section puts the same words
// first on a page; and the page counts again with the tables nested in cells
// taken out, since Writer fits a nested table into its cell where we keep its
// grid widths.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "layout_corpus.h"
#include "median.h"
#include "shell.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-layout/font.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"

// Measures pagination in one process, then has a single soffice process convert the same DOCX
// files and compares speed, page counts and page openings. Generated documents go through
// through_docx first, so both sides start from the same bytes. main runs in a fixed order: the
// large document's timings, the keystroke edits that modify it in memory, the eight corpus
// documents, then writer_to_pdf, whose end times are read by position in the input list. The
// page-start helpers reduce pages and breaks to short word lists that can be looked up in a set.
// This variable supplies the environment that is copied for the soffice child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace tm = tavrinel_text_model;
using namespace tavrinel_layout::document;
using layout_corpus::Corpus;
using layout_corpus::Words;
using layout_corpus::words_of;

// Both objects are built on the first call and never deleted, so the store stays valid until the
// process ends. The bundle has to come first because the store's loader reads from it. If the
// store cannot be built, an empty one is returned in its place.
const tavrinel_layout::font::FontStore& fonts() {
    static auto* bundle = new tavrinel_fontpack::Bundle(tavrinel_fontpack::manifest(),
                                                        [] { return std::vector<fs::path>{TAVRINEL_FONTS_BUILD_DIR}; });
    static auto* store = [] {
        auto built = tavrinel_layout::font::FontStore::from_bundle([](std::string_view n) { return bundle->get(n); });
        return built ? new tavrinel_layout::font::FontStore(std::move(*built)) : new tavrinel_layout::font::FontStore;
    }();
    return *store;
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before copy_file or soffice opens it.
void write_file(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The document as Writer and we both read it: written to DOCX and parsed back.
std::optional<tm::Document> through_docx(const tm::Document& doc, const fs::path& file) {
    auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    if (!bytes) return std::nullopt;
    write_file(file, *bytes);
    // Parses the bytes in memory and does not read the file back; they are the same bytes that
    // were just written for Writer.
    auto parsed = codec_ooxml::docx::read_docx(*bytes);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

std::size_t pages_of(const tm::Document& doc) {
    return layout_document_with_outline(fonts(), doc).pages.size();
}

// The first top-level paragraph at or after flat block `from` with text to type into.
std::optional<std::pair<std::size_t, std::size_t>> paragraph_near(const tm::Document& doc, std::size_t from) {
    // Counts blocks across sections. The increment sits in the loop header, so blocks passed over
    // by continue are still counted. With sections of 5 and 4 blocks, from = 6 starts at section
    // 1, block 1.
    std::size_t flat = 0;
    for (std::size_t s = 0; s < doc.sections.size(); ++s)
        for (std::size_t b = 0; b < doc.sections[s].blocks.size(); ++b, ++flat) {
            const tm::Paragraph* p = doc.sections[s].blocks[b].paragraph();
            // The last inline has to be text because callers go on to dereference
            // inlines.back().as<Text>() without a test of their own.
            if (flat < from || !p || p->inlines.empty() || !p->inlines.back().as<tm::Inline::Text>()) continue;
            return std::pair{s, b};
        }
    return std::nullopt;
}

// The reverse of the count in paragraph_near: section 1, block 1 after a section of 5 blocks gives
// 1 + 5 = 6.
std::size_t flat_index(const tm::Document& doc, std::size_t section, std::size_t block) {
    std::size_t n = block;
    for (std::size_t s = 0; s < section; ++s) n += doc.sections[s].blocks.size();
    return n;
}

// One soffice start converts the inputs in order; each PDF's modification
// time marks the end of its conversion. Seconds from the start, or empty.
std::vector<double> writer_to_pdf(const fs::path& dir, const std::vector<fs::path>& inputs) {
    const fs::path out = dir / "writer-out", profile = dir / "writer-profile", conf = dir / "fonts.conf";
    // Clearing the output folder keeps a PDF from an earlier call from passing for a new result.
    // The profile is cleared as well, so soffice starts with a fresh one, and that cost falls into
    // the first end time.
    fs::remove_all(out);
    fs::remove_all(profile);
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>"
                        << TAVRINEL_FONTS_BUILD_DIR << "</dir><cachedir>" << (dir / "fc-cache").string()
                        << "</cachedir></fontconfig>\n";
    std::vector<std::string> args = {"soffice",      "--headless", "-env:UserInstallation=file://" + profile.string(),
                                     "--convert-to", "pdf",        "--outdir",
                                     out.string()};
    for (const auto& f : inputs) args.push_back(f.string());
    // These pointers lead into the strings of args, so args must not be changed or go away before
    // the spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Our setting goes in first and an inherited FONTCONFIG_FILE is skipped below, so the child
    // sees exactly one value for it.
    std::vector<std::string> env_strings = {"FONTCONFIG_FILE=" + conf.string()};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("FONTCONFIG_FILE=")) env_strings.push_back(*e);
    std::vector<char*> env;
    for (auto& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Read from the file clock, so it can be subtracted from last_write_time below; a time point
    // of another clock would not mix with it.
    const auto begin = fs::file_time_type::clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "soffice", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    // The exit status is not looked at. A conversion that failed shows up below as a PDF whose
    // time cannot be read.
    waitpid(pid, &status, 0);
    std::vector<double> ends;
    for (const auto& f : inputs) {
        std::error_code ec;
        // Output names come from the input's stem, so inputs need distinct stems. One unreadable
        // PDF empties the whole result, since callers subtract neighbouring entries.
        const auto t = fs::last_write_time(out / (f.stem().string() + ".pdf"), ec);
        if (ec) return {};
        ends.push_back(std::chrono::duration<double>(t - begin).count());
    }
    return ends;
}

// Has to name the same folder and file as writer_to_pdf does.
fs::path writer_pdf(const fs::path& dir, const fs::path& input) {
    return dir / "writer-out" / (input.stem().string() + ".pdf");
}

std::size_t pdf_pages(const fs::path& pdf) {
    const std::string info = bench::shell("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    // Skips the six characters of "Pages:"; stoul then passes over the blanks and stops at the
    // line's end. Zero means no count was found, for instance because the PDF is missing.
    return at == std::string::npos ? 0 : std::stoul(info.substr(at + 6));
}

constexpr std::size_t LEAD = 3;  // words that must open the page

// Text with fewer than LEAD words gives a shorter list. Lists are compared whole, so a two-word
// lead matches only a page that has just those two words.
Words lead(std::string_view text) {
    Words w;
    words_of(text, w);
    if (w.size() > LEAD) w.resize(LEAD);
    return w;
}

// The words that follow each explicit page break and open each new-page section.
std::vector<Words> break_leads(const tm::Document& doc) {
    std::vector<Words> out;
    for (std::size_t s = 0; s < doc.sections.size(); ++s) {
        const auto& blocks = doc.sections[s].blocks;
        // The first section has no break before it, and continuous or next-column sections need
        // not begin a page, so these give no lead.
        if (s > 0 && doc.sections[s].props.start != tm::SectionStart::Continuous &&
            doc.sections[s].props.start != tm::SectionStart::NextColumn && !blocks.empty())
            if (const tm::Paragraph* p = blocks.front().paragraph(); p && !p->inlines.empty())
                if (const auto* t = p->inlines.front().as<tm::Inline::Text>()) out.push_back(lead(t->text));
        for (const tm::Block& b : blocks) {
            const tm::Paragraph* p = b.paragraph();
            if (!p) continue;
            // Written as i + 1 < size because size() - 1 would wrap for an empty paragraph. A
            // break counts only when text follows it directly in the same paragraph; one at the
            // end is passed over.
            for (std::size_t i = 0; i + 1 < p->inlines.size(); ++i) {
                const auto* br = p->inlines[i].as<tm::Inline::Break>();
                const auto* t = p->inlines[i + 1].as<tm::Inline::Text>();
                if (br && t && br->kind == tm::BreakType::Page) out.push_back(lead(t->text));
            }
        }
    }
    return out;
}

// How many of the leads open some page.
std::size_t opening(const std::vector<Words>& leads, const std::set<Words>& page_starts) {
    // Empty leads are left out, since a page without words puts an empty list into the set and
    // would match them. Repeated leads count each time, which keeps the figure comparable with
    // leads.size().
    return std::size_t(
        std::count_if(leads.begin(), leads.end(), [&](const Words& w) { return !w.empty() && page_starts.count(w); }));
}

std::set<Words> our_page_starts(const Laidout& laid) {
    std::set<Words> out;
    for (const Page& page : laid.pages) {
        std::string text;
        for (const auto& line : tavrinel_layout::text_lines::page_lines(page)) {
            if (line.region != 255) continue;
            // The added space keeps the last word of one line from joining the first of the next.
            // The words are counted again from the whole text each time, and the loop stops once
            // there are enough for a lead.
            text += line.text + ' ';
            Words w;
            words_of(text, w);
            if (w.size() >= LEAD) break;
        }
        out.insert(lead(text));
    }
    return out;
}

std::set<Words> writer_page_starts(const fs::path& pdf) {
    const std::string text = bench::shell("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    std::set<Words> out;
    std::size_t from = 0;
    while (from < text.size()) {
        // pdftotext ends each page with a form feed. For "A\fB\f" the pieces are "A" and "B", then
        // from reaches the size and the loop ends without an extra empty page.
        std::size_t end = text.find('\f', from);
        if (end == std::string::npos) end = text.size();
        out.insert(lead(std::string_view(text).substr(from, end - from)));
        from = end + 1;
    }
    return out;
}

// Looks one level down, at the direct blocks of each cell. That is enough for tables in tables,
// because a removed table takes its own nested ones with it; top-level tables stay.
void drop_nested_tables(std::vector<tm::Block>& blocks) {
    for (tm::Block& b : blocks)
        if (tm::Table* t = b.table())
            for (tm::TableRow& row : t->rows)
                for (tm::TableCell& cell : row.cells)
                    std::erase_if(cell.blocks, [](const tm::Block& inner) { return inner.table() != nullptr; });
}

}  // namespace

// With "ours" only our figures are measured.
int main(int argc, char** argv) {
    const bool ours_only = argc > 1 && std::string_view(argv[1]) == "ours";
    const fs::path dir = fs::temp_directory_path() / ("tavrinel-bench-pagination-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("load average %s", load().c_str());
    // The first call builds the font store, so doing it here keeps that work out of the timings.
    fonts();

    // About 500 pages: the corpus scaled by how many pages its first sections make.
    const fs::path large_file = dir / "large.docx";
    std::optional<tm::Document> large;
    {
        Corpus probe(2026);
        // The lower bound of 1 guards the division below. If 10 sections made 25 pages, 10 * 500 /
        // 25 = 200 sections would be generated.
        const std::size_t per_ten = std::max<std::size_t>(1, pages_of(probe.document(10)));
        // A second corpus with the same seed, since the probe has already used up part of its own
        // random sequence.
        Corpus corpus(2026);
        large = through_docx(corpus.document(int(10 * 500 / per_ten)), large_file);
    }
    if (!large) {
        std::printf("the generated document did not go through DOCX\n");
        return 1;
    }
    std::size_t pages = 0, lines = 0;
    const double full = bench::median_seconds(5, [&] {
        const Laidout laid = layout_document_with_outline(fonts(), *large);
        // Reset in each run, so the printed figure is the count of one pass and not the sum of
        // five.
        lines = 0;
        for (const Page& page : laid.pages) lines += tavrinel_layout::text_lines::page_lines(page).size();
        pages = laid.pages.size();
    });
    std::printf("ours, full pass + page_lines of every page   %8.1f ms  %zu pages, %zu lines (median of 5)\n",
                full * 1e3, pages, lines);
    const double kept_pass = bench::median_seconds(3, [&] { (void)layout_document_kept(fonts(), *large); });
    std::printf("ours, full pass keeping page starts           %8.1f ms (median of 3)\n", kept_pass * 1e3);

    // Keystrokes at twenty places through the middle fifth of the document.
    {
        KeptLayout kept = layout_document_kept(fonts(), *large);
        std::size_t blocks = 0;
        for (const auto& s : large->sections) blocks += s.blocks.size();
        std::vector<double> times;
        std::vector<double> relaid;
        std::size_t sink = 0;
        for (int k = 0; k < 20; ++k) {
            // Starts run from 40% of the blocks up to 59% in steps of one hundredth: with 3000
            // blocks, from 1200 to 1770.
            const auto at = paragraph_near(*large, blocks * 2 / 5 + blocks * std::size_t(k) / 100);
            if (!at) break;
            tm::Paragraph& p = *large->sections[at->first].blocks[at->second].paragraph();
            const std::size_t flat = flat_index(*large, at->first, at->second);
            const auto start = std::chrono::steady_clock::now();
            // The letters stay in the document, so later passes lay out the edited text. The DOCX
            // on disk was written earlier and does not have them.
            p.inlines.back().as<tm::Inline::Text>()->text += 'x';
            // The old layout is moved in and the result takes its place, so each keystroke builds
            // on the one before. The edit covers the single block typed in, numbered across
            // sections as flat_index does.
            kept = relayout_document(fonts(), *large, std::move(kept), {flat, flat + 1, flat + 1});
            std::size_t lines = 0;
            for (std::size_t i = kept.relaid_from; i < kept.relaid_to; ++i)
                lines += tavrinel_layout::text_lines::page_lines(kept.laid.pages[i]).size();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            relaid.push_back(double(kept.relaid_to - kept.relaid_from));
            // Summed and tested after the loop, so the line work has a use and cannot be dropped.
            sink += lines;
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        std::sort(relaid.begin(), relaid.end());
        // Checks the page count reached through the edits against a full pass over the same text,
        // outside the timed part.
        const bool equal =
            kept.laid.pages.size() == layout_document_with_outline(fonts(), *large).pages.size() && sink > 0;
        std::printf(
            "ours, keystroke relaid out from its page      %8.3f ms median, %.3f ms slowest of %zu; "
            "%.0f pages relaid (median)%s\n",
            sorted[sorted.size() / 2] * 1e3, sorted.back() * 1e3, sorted.size(), relaid[relaid.size() / 2],
            equal ? "" : "  PAGE COUNT DIFFERS FROM A FULL PASS");
    }
    // A whole pass over the layouts an earlier pass kept, as after a keystroke
    // in a note or a header, which the editor does not pin to blocks.
    {
        KeptLayout kept = layout_document_kept(fonts(), *large);
        // Each run takes over the layouts left by the run before it; building the first set above
        // is not timed.
        const double t =
            bench::median_seconds(5, [&] { kept = relayout_document(fonts(), *large, std::move(kept), BlockEdit{}); });
        std::printf("ours, whole pass over the kept layouts        %8.1f ms (median of 5)\n", t * 1e3);
    }
    // The same document showing its page count in the body is laid out again once the count is known.
    {
        // A copy, so the added field does not reach the other measurements.
        tm::Document counted = *large;
        if (const auto at = paragraph_near(counted, 0)) {
            tm::Paragraph& p = *counted.sections[at->first].blocks[at->second].paragraph();
            // Copied by value first, because push_back may reallocate the inlines and leave a
            // reference to the last one dangling.
            const tm::CharProps props = p.inlines.back().as<tm::Inline::Text>()->props;
            p.inlines.push_back(tm::Inline::Field{tm::FieldKind::NumPages, props});
        }
        std::size_t counted_pages = 0;
        const double t = bench::median_seconds(3, [&] {
            const Laidout laid = layout_document_with_outline(fonts(), counted);
            for (const Page& page : laid.pages) (void)tavrinel_layout::text_lines::page_lines(page);
            counted_pages = laid.pages.size();
        });
        std::printf("ours, the same with NUMPAGES in the body      %8.1f ms  %zu pages (median of 3)\n", t * 1e3,
                    counted_pages);
    }
    std::printf("load average %s", load().c_str());
    if (ours_only) return 0;

    // The word corpus, for the page counts.
    std::vector<fs::path> corpus_files, flat_files;
    std::vector<tm::Document> corpus_docs, flat_docs;
    for (int i = 0; i < 8; ++i) {
        Corpus corpus(900 + unsigned(i));
        tm::Document generated = corpus.document();
        corpus_files.push_back(dir / ("corpus" + std::to_string(i) + ".docx"));
        auto doc = through_docx(generated, corpus_files.back());
        if (!doc) return 1;
        corpus_docs.push_back(std::move(*doc));
        // Done after the intact document has been written, because it strips the tables from
        // generated itself.
        for (tm::Section& section : generated.sections) drop_nested_tables(section.blocks);
        flat_files.push_back(dir / ("flat" + std::to_string(i) + ".docx"));
        auto flat = through_docx(generated, flat_files.back());
        if (!flat) return 1;
        flat_docs.push_back(std::move(*flat));
    }
    tm::Document one_page;
    {
        tm::Paragraph p;
        p.inlines.push_back(tm::Inline::Text{"One page.", layout_corpus::face()});
        one_page.styles.char_defaults = layout_corpus::face();
        one_page.sections.emplace_back().blocks.push_back(tm::Block(std::move(p)));
    }
    // Two equal small files: the first takes the start-up cost, and the gap between the two end
    // times is the price of one page.
    const fs::path one_a = dir / "one-a.docx", one_b = dir / "one-b.docx";
    if (!through_docx(one_page, one_a) || !through_docx(one_page, one_b)) return 1;
    // The order matters: the one-page files are entries 0 and 1 and the large copies 2 to 4, and
    // the end times are read by those indices.
    std::vector<fs::path> inputs = {one_a, one_b};
    for (int i = 1; i <= 3; ++i) {
        inputs.push_back(dir / ("large-" + std::to_string(i) + ".docx"));
        // Copies under different names, since each input needs its own PDF and its own end time.
        fs::copy_file(large_file, inputs.back(), fs::copy_options::overwrite_existing);
    }
    inputs.insert(inputs.end(), corpus_files.begin(), corpus_files.end());
    inputs.insert(inputs.end(), flat_files.begin(), flat_files.end());
    const std::vector<double> ends = writer_to_pdf(dir, inputs);
    std::printf("load average %s", load().c_str());
    if (ends.empty()) {
        std::printf("LibreOffice Writer did not convert the documents\n");
        return 1;
    }
    // Each conversion ends where the next begins. Ends of 4.0, 4.2, 14.2, 24.1 and 34.3 s give
    // 10.0, 9.9 and 10.2 s; the median 10.0 less the one-page 0.2 is printed as 9800 ms.
    std::vector<double> large_times = {ends[2] - ends[1], ends[3] - ends[2], ends[4] - ends[3]};
    std::sort(large_times.begin(), large_times.end());
    const double one = ends[1] - ends[0];
    std::printf(
        "Writer, DOCX to PDF less a one-page document  %8.1f ms  %zu pages (median of 3 in one start; "
        "start-up %.0f ms and the one-page %.0f ms left out)\n",
        (large_times[1] - one) * 1e3, pdf_pages(writer_pdf(dir, inputs[2])), ends[0] * 1e3, one * 1e3);

    std::printf("\n%-10s %6s %7s %22s %22s %22s\n", "document", "ours", "Writer", "breaks opening, ours",
                "breaks opening, Writer", "no nested tables: ours/W");
    // The document and file lists were filled together, so index i means the same document in each
    // of them.
    for (std::size_t i = 0; i < corpus_docs.size(); ++i) {
        const Laidout laid = layout_document_with_outline(fonts(), corpus_docs[i]);
        const fs::path pdf = writer_pdf(dir, corpus_files[i]);
        // Taken once from the parsed model and looked up in both sets of page starts, so the two
        // columns share a denominator.
        const std::vector<Words> leads = break_leads(corpus_docs[i]);
        std::printf("%-10s %6zu %7zu %18zu/%-3zu %18zu/%-3zu %18zu/%-3zu\n", corpus_files[i].stem().c_str(),
                    laid.pages.size(), pdf_pages(pdf), opening(leads, our_page_starts(laid)), leads.size(),
                    opening(leads, writer_page_starts(pdf)), leads.size(), pages_of(flat_docs[i]),
                    pdf_pages(writer_pdf(dir, flat_files[i])));
    }
    fs::remove_all(dir);
    return 0;
}
