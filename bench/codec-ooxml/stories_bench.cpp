// Opening a generated DOCX rich in stories and drawings: 100 sections sharing
// two headers and two footers, 2,000 footnotes, 300 comments (every second
// one a reply, threaded in commentsExtended), 300 pictures of 100 KB and 50
// charts. Ours against pandoc reading it to JSON and LibreOffice converting
// it to ODT (its start-up and an empty document's conversion left out), with
// the load average; then keeping a drawing of 10,000 elements.
#include "../common/peak_heap.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx/foreign.h"
#include "codec-ooxml/xml/xml.h"
#include "peers.h"
#include "tavrinel-archive/zip.h"

#include <random>

namespace {

// Builds one DOCX package in memory, writes it to a temporary directory, and times read_docx on
// the bytes against pandoc and soffice working on the file. The generator runs first and the heap
// peak is reset after it, so only reading counts towards the peak. Our median is kept in seconds,
// because the peer rows are stated as multiples of it. The drawing measurement comes last, after
// the heap figure is printed, so its allocations stay out of that figure. The counting operator
// new from peak_heap.h is active during our timed runs, while the peers run in their own processes
// without it.
constexpr int SECTIONS = 100, NOTES = 2000, COMMENTS = 300, PICTURES = 300, CHARTS = 50;
// Decimal units: 300 pictures of 100,000 bytes make 30 MB, which matches the division by 1e6 where
// the package size is printed.
constexpr size_t PICTURE_BYTES = 100 * 1000;
constexpr int ROUNDS = 7, PEER_ROUNDS = 3;
// Put on the root element of the generated WordprocessingML and chart parts, so fragments can use
// any of these prefixes without declaring them. It has no space at either end; the caller supplies
// them.
const std::string NS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";
// Ends in a slash so that a short type name completes it: R + "header" is the full relationship
// type.
const std::string R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The arguments go into the attributes unescaped, so they must hold no quotes, ampersands or angle
// brackets.
std::string rel(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + R + type + "\" Target=\"" + target + "\"/>";
}

// Wraps a graphic in a run of its own. Around the inner markup it adds six elements from w:drawing
// downwards, a number keep_large_drawing counts on to reach its total.
std::string drawing(const std::string& inner) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"d\"/>"
           "<a:graphic><a:graphicData>" +
           inner + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Entries are written in the order given. Anything under word/media/ is stored uncompressed
// whatever the flag says, so the random picture bytes are not put through deflate.
std::vector<uint8_t> zip(const std::vector<std::pair<std::string, std::string>>& parts, bool compress = true) {
    tavrinel_archive::zip::ZipWriter z;
    for (const auto& [name, data] : parts)
        (void)z.add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                    compress && !name.starts_with("word/media/"));
    return std::move(z).finish();
}

// The parts a package needs around its main document. Only document.xml gets an Override; other
// XML parts fall under the Default for "xml", so their relationship types are what tell them
// apart.
std::vector<std::pair<std::string, std::string>> base_parts(const std::string& document, const std::string& rels) {
    return {{"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
             "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
             "Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
             "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "</Types>"},
            {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                rel("rId1", "officeDocument", "word/document.xml") + "</Relationships>"},
            {"word/document.xml", document},
            {"word/_rels/document.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                 "</Relationships>"}};
}

// Body, relationships and story parts grow side by side in one pass, tied together by ids: a
// reference in the body must match an id in the notes, the comments or the relationships.
std::vector<uint8_t> rich_package() {
    std::string body, rels, notes, comments, extended;
    // The commentsExtended relationship is spelled out by hand because its type lies under another
    // base address than R, which rel() would prepend.
    rels += rel("fn", "footnotes", "footnotes.xml") + rel("cm", "comments", "comments.xml") +
            "<Relationship Id=\"cx\" Type=\"http://schemas.microsoft.com/office/2011/relationships/commentsExtended\" "
            "Target=\"commentsExtended.xml\"/>" +
            rel("hA", "header", "header1.xml") + rel("hB", "header", "header2.xml") +
            rel("fA", "footer", "footer1.xml") + rel("fB", "footer", "footer2.xml");
    std::vector<std::pair<std::string, std::string>> more;
    // A fixed seed, so each run of the benchmark generates the same picture bytes and the same
    // package.
    std::mt19937 random(7);
    std::string picture(PICTURE_BYTES, '\0');
    int note = 0, comment = 0, pic = 0, chart = 0;
    for (int s = 0; s < SECTIONS; ++s) {
        // 2000 / 100 gives 20 paragraphs a section, while note runs on across sections: s = 2, p =
        // 5 is note 45, with id 46. The counts must divide evenly by SECTIONS, or fewer items than
        // the constants say are made.
        for (int p = 0; p < NOTES / SECTIONS; ++p, ++note) {
            std::string para = "<w:p><w:r><w:t xml:space=\"preserve\">Paragraph " + std::to_string(note) +
                               " of the body with a note </w:t></w:r><w:r><w:footnoteReference w:id=\"" +
                               std::to_string(note + 1) + "\"/></w:r>";
            // The first three paragraphs of each section carry a comment, so section 1 anchors ids
            // 3, 4 and 5. The ids must run from 0 without gaps, as the loop that writes the
            // comment texts counts the same way.
            if (p < COMMENTS / SECTIONS) {
                const std::string id = std::to_string(comment++);
                para += "<w:commentRangeStart w:id=\"" + id +
                        "\"/><w:r><w:t>commented</w:t></w:r><w:commentRangeEnd "
                        "w:id=\"" +
                        id + "\"/><w:r><w:commentReference w:id=\"" + id + "\"/></w:r>";
            }
            if (p < PICTURES / SECTIONS) {
                const std::string id = "rP" + std::to_string(pic);
                rels += rel(id, "image", "media/image" + std::to_string(pic) + ".png");
                // The buffer is refilled for each picture and copied into the list, so no two
                // entries share storage; the cast keeps the low eight bits of each draw.
                for (auto& c : picture) c = static_cast<char>(random());
                // pic is advanced only here, after the id and the relationship target have used
                // it, so all three agree on the number.
                more.push_back({"word/media/image" + std::to_string(pic++) + ".png", picture});
                para += drawing("<pic:pic><pic:blipFill><a:blip r:embed=\"" + id + "\"/></pic:blipFill></pic:pic>");
            }
            // One chart at the head of each even section: sections 0, 2, up to 98 give exactly the
            // 50 wanted.
            if (p == 0 && chart < CHARTS && s % 2 == 0) {
                const std::string id = "rC" + std::to_string(chart);
                rels += rel(id, "chart", "charts/chart" + std::to_string(chart) + ".xml");
                more.push_back({"word/charts/chart" + std::to_string(chart++) + ".xml",
                                "<c:chartSpace " + NS + "><c:chart><c:plotArea/></c:chart></c:chartSpace>"});
                para += drawing("<c:chart r:id=\"" + id + "\"/>");
            }
            body += para + "</w:p>";
            notes += "<w:footnote w:id=\"" + std::to_string(note + 1) +
                     "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Footnote " +
                     std::to_string(note + 1) + " with a little text.</w:t></w:r></w:p></w:footnote>";
        }
        // Sections alternate between the two pairs, so 100 sections refer to only four header and
        // footer parts.
        const std::string h = s % 2 ? "hB" : "hA", f = s % 2 ? "fB" : "fA";
        const std::string sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"" + h +
                                 "\"/><w:footerReference w:type=\"default\" r:id=\"" + f + "\"/></w:sectPr>";
        // WordprocessingML keeps a section's properties in its last paragraph, except for the
        // final section, whose sectPr stands directly in the body. Sections 0 to 98 therefore add
        // a paragraph each and section 99 adds none.
        body += s + 1 < SECTIONS ? "<w:p><w:pPr>" + sect + "</w:pPr></w:p>" : sect;
    }
    for (int c = 0; c < COMMENTS; ++c) {
        char para[16];
        // The paragraph id is what links a comment to its entry in commentsExtended, so both must
        // be written from the same eight hex digits: comment 5 gets 00100005.
        std::snprintf(para, sizeof para, "%08X", 0x100000 + c);
        comments += "<w:comment w:id=\"" + std::to_string(c) +
                    "\" w:author=\"Reviewer\" w:date=\"2024-01-01T00:00:00Z\"><w:p w14:paraId=\"" + para +
                    "\"><w:r><w:t>Comment text " + std::to_string(c) + "</w:t></w:r></w:p></w:comment>";
        extended += "<w15:commentEx w15:paraId=\"" + std::string(para) + "\"";
        // Odd comments answer the one just before: comment 5 names 00100004 as its parent. That
        // makes 150 threads of two.
        if (c % 2) {
            char parent[16];
            std::snprintf(parent, sizeof parent, "%08X", 0x100000 + c - 1);
            extended += " w15:paraIdParent=\"" + std::string(parent) + "\"";
        }
        extended += " w15:done=\"0\"/>";
    }
    auto parts = base_parts("<w:document " + NS + "><w:body>" + body + "</w:body></w:document>", rels);
    const auto story = [&](const std::string& root, const std::string& text) {
        return "<" + root + " " + NS + ">" + text + "</" + root + ">";
    };
    parts.push_back({"word/footnotes.xml", story("w:footnotes", notes)});
    parts.push_back({"word/comments.xml", story("w:comments", comments)});
    parts.push_back({"word/commentsExtended.xml", story("w15:commentsEx", extended)});
    for (int i = 1; i <= 2; ++i) {
        parts.push_back({"word/header" + std::to_string(i) + ".xml",
                         story("w:hdr", "<w:p><w:r><w:t>Header " + std::to_string(i) + "</w:t></w:r></w:p>")});
        parts.push_back({"word/footer" + std::to_string(i) + ".xml",
                         story("w:ftr", "<w:p><w:r><w:t>Footer " + std::to_string(i) + "</w:t></w:r></w:p>")});
    }
    parts.insert(parts.end(), more.begin(), more.end());
    return zip(parts);
}

// Times foreign_of on one large drawing that is parsed once beforehand, so neither the parsing nor
// the making of the context is in the figure.
void keep_large_drawing() {
    std::string inner = "<c:chart r:id=\"rC\"/>";
    // The six wrapping elements, one c:chart and these 9,993 make 10,000. The uri takes seven
    // values in turn, while each element names the same relationship.
    for (int i = 0; i < 9993; ++i) inner += "<a:ext uri=\"u" + std::to_string(i % 7) + "\" r:id=\"rC\"/>";
    auto root = codec_ooxml::xml::parse("<w:body " + NS + ">" + drawing(inner) + "</w:body>");
    if (!root) return;
    const tavrinel_xml::Element* d = root->find("w:drawing");
    std::vector<codec_ooxml::opc::Relationship> rels = {{"rC", R + "chart", "word/charts/chart1.xml"}};
    auto ctx = codec_ooxml::docx::Ctx::make(rels, codec_ooxml::docx::DEFAULT_THEME_COLORS,
                                            std::make_shared<codec_ooxml::docx::SharedState>());
    size_t elements = 0;
    // An explicit stack instead of recursion; the visiting order does not matter, since the
    // elements are only counted.
    std::vector<const tavrinel_xml::Element*> stack{d};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        ++elements;
        for (const auto& n : e->children)
            if (const auto* c = n.element()) stack.push_back(c);
    }
    std::vector<double> runs;
    for (int i = 0; i < 21; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // The result lives until the end of the round, after the clock has been read, so freeing
        // it is not timed.
        auto f =
            codec_ooxml::docx::foreign_of(*d, tavrinel_text_model::ForeignKind::Chart, ctx, {}, {}, std::nullopt, {});
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The 9,994 references all name rC, so they must come out as a single kept relationship.
        if (!f || f->rels.size() != 1) std::printf("keeping failed\n");
    }
    std::printf("foreign_of    %8.2f ms  (%zu elements, median of %zu)\n", docx_peers::median(runs) * 1e3, elements,
                runs.size());
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const std::vector<uint8_t> file = rich_package();
    const fs::path dir = fs::temp_directory_path() / "tavrinel-stories-bench";
    fs::create_directories(dir);
    const fs::path path = dir / "stories.docx";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a peer opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::printf("package %.1f MB, load: %s", file.size() / 1e6, docx_peers::output_of("cat /proc/loadavg").c_str());

    std::vector<double> ours;
    size_t notes = 0, comments = 0, media = 0, kept = 0;
    // Drops the peak reached while generating the package. The package itself is still held and
    // belongs to the base, so it is not part of the printed difference.
    peak_heap::peak = peak_heap::live.load();
    const size_t base = peak_heap::live.load();
    for (int i = 0; i < ROUNDS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // doc is destroyed at the end of each round, outside the timed span, so the peak is that
        // of one open document and not of seven.
        auto doc = codec_ooxml::docx::read_docx(file);
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!doc) {
            std::printf("read failed: %s\n", doc.error().display().c_str());
            return 1;
        }
        notes = doc->footnotes.size(), comments = doc->comments.size(), media = doc->media.size();
        kept = doc->raw_parts.size();
    }
    const double ours_s = docx_peers::median(ours);
    std::printf(
        "ours          %8.1f ms  peak heap %.1f MB  (%zu notes, %zu comments, %zu pictures, %zu kept parts; "
        "median of %d)\n",
        ours_s * 1e3, (peak_heap::peak.load() - base) / 1e6, notes, comments, media, kept, ROUNDS);

    if (std::system("command -v pandoc >/dev/null 2>&1") == 0) {
        std::vector<double> runs;
        for (int i = 0; i < PEER_ROUNDS; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // A failed run ends the loop before its time is recorded. Earlier rounds still count,
            // and if the first one fails no pandoc row is printed.
            if (std::system(("pandoc -f docx -t json -o /dev/null '" + path.string() + "'").c_str()) != 0) break;
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (!runs.empty())
            std::printf("pandoc        %8.1f ms  (%.1fx ours; start-up included; median of %zu)\n",
                        docx_peers::median(runs) * 1e3, docx_peers::median(runs) / ours_s, runs.size());
    } else {
        std::printf("pandoc        not installed\n");
    }

    // The second package, a body with one empty paragraph, serves as the empty document whose
    // conversion is left out of the figure.
    if (std::system("command -v soffice >/dev/null 2>&1") == 0)
        docx_peers::libreoffice(dir, path,
                                zip(base_parts("<w:document " + NS + "><w:body><w:p/></w:body></w:document>", "")),
                                PEER_ROUNDS, ours_s);
    else
        std::printf("LibreOffice   not installed\n");

    keep_large_drawing();
    return 0;
}
