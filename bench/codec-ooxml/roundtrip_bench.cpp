// What reading back our own round-trip information costs: a 500-page DOCX
// that carries document-property parts, 2,000 alignment tokens with a full
// inheritance catalogue and 1,000 headings numbered through heading styles
// tied to a multi-level list, opened against the same file without the
// carriers (no tokens, no catalogue, no style links in the list), and
// against LibreOffice converting the carrying file to ODT (start-up and an
// empty document's conversion left out). Then the writer's outline
// preparation of a 2,000-page document with 2,000 numbered headings.
// Medians of several runs.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/outline/outline.h"
#include "peers.h"
#include "tavrinel-archive/zip.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int ROUNDS = 9;
constexpr int LIBREOFFICE_ROUNDS = 5;
// 500 pages of 9 paragraphs make 4,500 paragraphs; the spacing of the headings in document_xml
// follows from this total.
constexpr int PAGES = 500;
constexpr int PARAGRAPHS_PER_PAGE = 9;
constexpr int TOKENS = 2000;
constexpr int HEADINGS = 1000;
const std::string W =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const std::string CUSTOM_NS = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
const std::string VT_NS = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

// Pads the number with zeros to 24 digits, so token(7) ends in 23 zeros and a 7 and all names have
// the same length. Both document_xml and catalogue call this, which is what makes a bookmark in
// the body and its catalogue row carry the same name.
std::string token(int n) {
    const std::string digits = std::to_string(n);
    return "_zqalign1_LS_" + std::string(24 - digits.size(), '0') + digits;
}

// Makes a string fit for XML text or a double-quoted attribute. Each input character is looked at
// once, so the ampersands of the entities written here are not escaped again: <a b="c"> becomes
// &lt;a b=&quot;c&quot;&gt;.
std::string esc(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string document_xml(bool carriers) {  // with the tokens
    std::string body;
    int tokens = 0, headings = 0;
    const int total = PAGES * PARAGRAPHS_PER_PAGE;
    for (int i = 0; i < total; ++i) {
        std::string ppr, marks;
        // The integer division 4,500 / 1,000 gives a step of 4, so headings fall on paragraphs 0,
        // 4, 8 and so on until HEADINGS is reached. HEADINGS must not exceed the paragraph total,
        // or the step becomes 0 and the remainder divides by zero.
        if (i % (total / HEADINGS) == 0 && headings < HEADINGS) {
            // The styles rotate: headings 0, 1, 2 and 3 get Heading1, Heading2, Heading3 and
            // Heading1. styles_xml has to define each of them.
            ppr = "<w:pStyle w:val=\"Heading" + std::to_string(headings % 3 + 1) + "\"/>";
            ++headings;
        } else if (i % 2 == 0 && tokens < TOKENS) {
            // The direct alignment is written with and without carriers, so the bookmark pair
            // alone separates the two variants of the body.
            ppr = "<w:jc w:val=\"left\"/>";
            if (carriers)
                marks = "<w:bookmarkStart w:id=\"" + std::to_string(tokens) + "\" w:name=\"" + token(tokens) +
                        "\"/><w:bookmarkEnd w:id=\"" + std::to_string(tokens) + "\"/>";
            // Counted in both variants, which keeps the choice of aligned paragraphs the same
            // whether or not the bookmarks are written.
            ++tokens;
        }
        body += "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + marks;
        // The run index goes on across paragraphs, from 0 to 26,999, so the mix of run properties
        // shifts from one paragraph to the next instead of repeating in each.
        for (int r = 0; r < 6; ++r) body += docx_peers::run(i * 6 + r);
        body += "</w:p>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + W + "><w:body>" + body +
           "<w:sectPr/></w:body></w:document>";
}

// Writes Normal and three heading styles based on it. HeadingN refers to list 1 at level N - 1 in
// both variants; only the link in the other direction, from list level to style, depends on
// numbering_xml's argument.
std::string styles_xml() {
    std::string s = "<w:styles " + W +
                    "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
                    "w:val=\"Normal\"/></w:style>";
    for (int i = 1; i <= 3; ++i)
        s += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + std::to_string(i) +
             "\"><w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(i - 1) +
             "\"/><w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"" + std::to_string(i - 1) +
             "\"/></w:pPr></w:style>";
    return s + "</w:styles>";
}

// Writes one abstract list with nine levels and list 1 using it. With carriers, levels 0 to 2 name
// Heading1 to Heading3, the styles that styles_xml ties to those same levels; the six deeper
// levels have no style to name.
std::string numbering_xml(bool carriers) {
    std::string s = "<w:numbering " + W + "><w:abstractNum w:abstractNumId=\"1\">";
    for (int l = 0; l < 9; ++l) {
        std::string text;
        // Builds the text of a level from its own and all higher counters: level 2 gives
        // "%1.%2.%3.".
        for (int j = 0; j <= l; ++j) text += "%" + std::to_string(j + 1) + ".";
        s += "<w:lvl w:ilvl=\"" + std::to_string(l) + "\"><w:start w:val=\"1\"/>" +
             (carriers && l < 3 ? "<w:pStyle w:val=\"Heading" + std::to_string(l + 1) + "\"/>" : "") +
             "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"" + text + "\"/></w:lvl>";
    }
    return s + "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>";
}

// Describes, in one XML string, the styles of styles_xml, the list of numbering_xml and the token
// names. Ids, parents and level texts are repeated here by hand, so a change to either of those
// functions needs the same change here. With 2,000 tokens it comes to 2,015 rows: 1 for defaults,
// 4 for styles, 9 for levels, 1 for the list and 2,000 for bookmarks.
std::string catalogue() {
    std::string rows = "<zq:inheritDefaults id=\"\" level=\"\" state=\"none\" wire=\"S\"/>";
    rows +=
        "<zq:inheritStyle id=\"Normal\" level=\"\" state=\"none\" wire=\"S\" parent=\"\" kind=\"Paragraph\" "
        "default=\"1\"/>";
    for (int i = 1; i <= 3; ++i)
        rows += "<zq:inheritStyle id=\"Heading" + std::to_string(i) +
                "\" level=\"\" state=\"none\" wire=\"S\" parent=\"Normal\" kind=\"Paragraph\" default=\"0\"/>";
    for (int l = 0; l < 9; ++l) {
        std::string text;
        // Has to build the same level text as numbering_xml does.
        for (int j = 0; j <= l; ++j) text += "%" + std::to_string(j + 1) + ".";
        rows += "<zq:inheritAbstract id=\"1\" level=\"" + std::to_string(l) + "\" state=\"none\" wire=\"S\" text=\"" +
                text + "\" format=\"Decimal\" suffix=\"Tab\" legal=\"0\"/>";
    }
    rows += "<zq:inheritList id=\"1\" abstract=\"1\"/>";
    for (int t = 0; t < TOKENS; ++t)
        rows += "<zq:bookmark name=\"" + token(t) + "\" style=\"\" table=\"\" num=\"\" level=\"\" value=\"none\"/>";
    return "<zq:alignmentCatalog xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" carried=\"1\" graph=\"2\">" + rows +
           "</zq:alignmentCatalog>";
}

// The Client property is present in both variants, so the part exists and has something to read
// even without carriers. The carriers follow it as two more properties.
std::string custom_xml(bool carriers) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Properties xmlns=\"" + CUSTOM_NS +
                    "\" xmlns:vt=\"" + VT_NS +
                    "\"><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" "
                    "name=\"Client\"><vt:lpwstr>Someone</vt:lpwstr></property>";
    if (carriers) {
        // Only the value is escaped, so names passed in must hold no XML special characters. The
        // op prefix is bound to the same namespace as the default one, which makes these elements
        // equal in meaning to the unprefixed property above.
        const auto property = [&](int pid, const std::string& name, const std::string& value) {
            return "<op:property xmlns:op=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS +
                   "\" fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid) + "\" name=\"" +
                   name + "\"><vt:lpwstr>" + esc(value) + "</vt:lpwstr></op:property>";
        };
        // The catalogue is itself XML but travels as the text of a string property, hence the
        // escaping. The pids go on from the 2 used by Client and have to stay distinct.
        s += property(3, "QuobrixAlignmentIntentV1", "urn:tavrineloffice:word:alignment:v1") +
             property(4, "QuobrixAlignmentCatalogV1", catalogue());
    }
    return s + "</Properties>";
}

// The two flags work apart: alignment adds the body bookmarks and the two custom properties,
// outline adds the style links in the list. The package has the same nine parts in all four
// combinations, so timings differ by the content of the parts and not by their number.
std::vector<uint8_t> package(bool alignment, bool outline) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "<Override PartName=\"/docProps/app.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
         "<Override PartName=\"/docProps/custom.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "officeDocument\" Target=\"word/document.xml\"/>"
             "<Relationship Id=\"rId2\" "
             "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
             "Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" Type=\"" +
             rel + "extended-properties\" Target=\"docProps/app.xml\"/><Relationship Id=\"rId4\" Type=\"" + rel +
             "custom-properties\" Target=\"docProps/custom.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"" +
             rel + "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "numbering\" Target=\"numbering.xml\"/></Relationships>"},
        {"word/document.xml", document_xml(alignment)},
        {"word/styles.xml", styles_xml()},
        {"word/numbering.xml", numbering_xml(outline)},
        {"docProps/core.xml",
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Report</dc:title><dc:creator>Someone</dc:creator>"
         "</cp:coreProperties>"},
        {"docProps/app.xml",
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>Test</Application><Pages>500</Pages></Properties>"},
        {"docProps/custom.xml", custom_xml(alignment)},
    };
    tavrinel_archive::zip::ZipWriter zip;
    // The spans only view the strings in parts, which live until the function returns.
    for (const auto& [name, text] : parts)
        (void)zip.add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), true);
    // finish is called on an rvalue, so zip is used up here and takes no more parts.
    return std::move(zip).finish();
}

// Seconds of processor time the process has used: on a shared machine it
// moves far less with the load than the clock does.
double cpu_seconds() {
    // Adds user and system time over all threads of this process; time spent in child processes is
    // not in RUSAGE_SELF. Microseconds are scaled separately, so 1 s and 250,000 µs give 1.25.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of the last open_once.
double last_cpu = 0;

// Seconds of opening `file` once; the document read.
double open_once(const std::vector<uint8_t>& file, tavrinel_text_model::Document& last) {
    // The processor readings enclose the clock readings, which keeps the getrusage calls out of
    // the wall time.
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    auto doc = codec_ooxml::docx::read_docx(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Overwritten by each call, so a caller that wants the value must read it before the next
    // open.
    last_cpu = cpu_seconds() - cpu_start;
    // A failed read ends the whole benchmark with status 1, so no median can include one.
    if (!doc) {
        std::printf("read failed: %s\n", doc.error().display().c_str());
        std::exit(1);
    }
    // Moved only after both times are taken, so releasing the document held from the previous open
    // is not measured.
    last = std::move(*doc);
    return seconds;
}

// Median seconds of opening each file, the files taken in turn each round
// (after one warm-up round) so that a change in the machine's load falls on
// all of them alike.
// The processor-time medians go to `cpu`.
std::vector<double> open_medians(const std::vector<std::vector<uint8_t>>& files, tavrinel_text_model::Document& last,
                                 std::vector<double>& cpu) {
    std::vector<std::vector<double>> times(files.size()), cpu_times(files.size());
    // Runs ROUNDS + 1 passes: round 0 warms up and is dropped, leaving 9 samples per file.
    for (int round = 0; round <= ROUNDS; ++round)
        for (std::size_t f = 0; f < files.size(); ++f) {
            // Each open replaces last, so after the loops it holds the document of the final file
            // in the list.
            const double t = open_once(files[f], last);
            if (round > 0) times[f].push_back(t), cpu_times[f].push_back(last_cpu);
        }
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(docx_peers::median(t));
    // Emptied first so that cpu[i], like the returned medians[i], belongs to files[i].
    cpu.clear();
    for (auto& t : cpu_times) cpu.push_back(docx_peers::median(t));
    return medians;
}

// 2,000 pages of nine paragraphs, one numbered heading per page, a third of
// them through a copy of the base restarting at every use.
tavrinel_text_model::Document outline_document() {
    using namespace tavrinel_text_model;
    Document d;
    // Indexing creates abstract list 1 on first use. Here each level shows its own counter only,
    // such as "%3." for level 2, unlike the nested texts in numbering_xml.
    for (uint8_t l = 0; l < 9; ++l) d.numbering.abstracts[1].levels[l].text = "%" + std::to_string(l + 1) + ".";
    // List 1 names itself as its outline base, and list 2 names list 1.
    d.numbering.nums[1] = numbering::Num{1, {}, {}, numbering::OutlineLink{1, false}};
    d.numbering.nums[2] = numbering::Num{1, {{0, 5}}, {}, numbering::OutlineLink{1, true}};
    for (uint8_t i = 0; i < 3; ++i) {
        styles::Style s;
        s.id = "Heading" + std::to_string(i + 1);
        s.para_props.outline_level = i;
        // Ties Heading1 to Heading3 to levels 0 to 2 of list 1, so a heading is numbered through
        // its style unless its paragraph says otherwise.
        s.para_props.numbering = styles::NumRef{1, i};
        d.styles.styles[s.id] = s;
    }
    Section section;
    for (int page = 0; page < 2000; ++page)
        for (int p = 0; p < 9; ++p) {
            Paragraph para;
            if (p == 0) {
                // Pages 0, 3, 6 and so on get Heading1 and also a direct reference to list 2,
                // which takes the place of the style's list 1. That makes 667 of the 2,000
                // headings; page 4, for example, gets Heading2 and keeps the numbering of its
                // style.
                para.style = "Heading" + std::to_string(page % 3 + 1);
                if (page % 3 == 0) para.props.numbering = styles::NumRef{2, 0};
            }
            para.inlines.push_back(Inline::Text{"Lorem ipsum dolor sit amet " + std::to_string(page), {}});
            section.blocks.emplace_back(std::move(para));
        }
    // One section holds all 18,000 paragraphs.
    d.sections.push_back(std::move(section));
    return d;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // Both packages are built before the environment switches are looked at, so a profile of a
    // single open also shows the cost of generating them.
    const std::vector<uint8_t> carrying = package(true, true);
    const std::vector<uint8_t> plain = package(false, false);
    std::printf("500 pages, %d tokens, %d headings; package %.2f MB, load: %s", TOKENS, HEADINGS, carrying.size() / 1e6,
                docx_peers::output_of("cat /proc/loadavg").c_str());

    tavrinel_text_model::Document doc;
    // One open of one package, for a profiler.
    if (std::getenv("TAVRINEL_BENCH_ALIGNMENT_ONLY")) {
        open_once(package(true, false), doc);
        return 0;
    }
    if (std::getenv("TAVRINEL_BENCH_PLAIN_ONLY")) {
        open_once(plain, doc);
        return 0;
    }
    if (std::getenv("TAVRINEL_BENCH_OUTLINE_ONLY")) {
        open_once(package(false, true), doc);
        return 0;
    }
    if (std::getenv("TAVRINEL_BENCH_CARRIERS_ONLY")) {
        open_once(carrying, doc);
        return 0;
    }
    std::vector<double> cpu;
    // The order fixes the indexes used below in medians and cpu: 0 plain, 1 alignment only, 2
    // outline only, 3 both. The package with both must stay last, because the counts that follow
    // are taken from the document left in doc.
    const auto medians = open_medians({plain, package(true, false), package(false, true), carrying}, doc, cpu);
    const double without = medians[0], with = medians[3];
    // These counts check what the reader made of the carriers: bookmark starts still present in
    // the paragraphs, and lists that are their own outline base. The link is tested before its
    // base is read, since a list may have none.
    int bookmarks = 0, bases = 0;
    for (const auto* p : doc.paragraphs())
        for (const auto& in : p->inlines) bookmarks += in.as<tavrinel_text_model::Inline::BookmarkStart>() != nullptr;
    for (const auto& [id, num] : doc.numbering.nums) bases += num.outline && num.outline->base == id;
    std::printf("open without carriers %8.1f ms\n", without * 1e3);
    // The increases are relative to the plain file: 120 ms against 100 ms prints as +20.0%.
    std::printf("  alignment intent only %8.1f ms (+%.1f%%), outline numbering only %8.1f ms (+%.1f%%)\n",
                medians[1] * 1e3, (medians[1] / without - 1) * 100, medians[2] * 1e3, (medians[2] / without - 1) * 100);
    std::printf("open with carriers    %8.1f ms  (+%.1f%%; %d bookmarks left, %d outline base)\n", with * 1e3,
                (with / without - 1) * 100, bookmarks, bases);
    std::printf(
        "  processor time: without %.1f ms, alignment intent only %.1f ms (+%.1f%%), outline numbering only %.1f ms "
        "(+%.1f%%), with carriers %.1f ms (+%.1f%%)\n",
        cpu[0] * 1e3, cpu[1] * 1e3, (cpu[1] / cpu[0] - 1) * 100, cpu[2] * 1e3, (cpu[2] / cpu[0] - 1) * 100,
        cpu[3] * 1e3, (cpu[3] / cpu[0] - 1) * 100);

    const fs::path dir = fs::temp_directory_path() / "tavrinel-docx-roundtrip-bench";
    fs::create_directories(dir);
    const fs::path path = dir / "large.docx";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is copied for LibreOffice.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(carrying.data()), carrying.size());
    if (std::getenv("TAVRINEL_BENCH_NO_PEERS")) {
        std::printf("LibreOffice   not run\n");
    } else if (std::system("command -v soffice >/dev/null 2>&1") == 0) {
        tavrinel_archive::zip::ZipWriter zip;
        // The smallest package used here: content types, the root relationship and a body with one
        // empty paragraph. libreoffice converts it twice ahead of the large file, to tell the
        // start-up and the fixed cost of a document from the conversion itself.
        const std::vector<std::pair<std::string, std::string>> empty = {
            {"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
             "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "</Types>"},
            {"_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
             "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml", "<w:document " + W + "><w:body><w:p/></w:body></w:document>"},
        };
        for (const auto& [name, text] : empty)
            (void)zip.add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                          true);
        // The wall-clock median is passed and not the processor time, because LibreOffice's times
        // come from file modification times and are wall-clock as well.
        docx_peers::libreoffice(dir, path, std::move(zip).finish(), LIBREOFFICE_ROUNDS, with);
    } else {
        std::printf("LibreOffice   not installed\n");
    }

    // Built once, outside the timing, and const, so every round prepares the same input.
    const auto outline = outline_document();
    std::vector<double> times;
    size_t styles = 0;
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto prepared = codec_ooxml::outline::for_docx(outline);
        // The time is taken while prepared is still alive, which leaves its destruction out of the
        // measurement.
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The input has three styles, so the printed count shows how many the preparation leaves
        // in the document. Reading the result also means the prepared document is really used.
        styles = prepared.document().styles.styles.size();
    }
    std::printf("for_docx, 2,000 pages with 2,000 numbered headings %8.1f ms  (%zu styles after)\n",
                docx_peers::median(times) * 1e3, styles);
    return 0;
}
