/*
 * Builds small documents with the PDF writer and compares the resulting text byte for byte.
 * Structural tests serialise through finish and hand the text to Parsed, which walks from
 * startxref to the xref table and from there to each object, so a matching body also shows that
 * its offset is right. With nothing added, the page tree is object 1, metadata 2, the colour
 * profile 3 and the catalog 4; objects a test adds start at 2 and push the later ones up. The Xml
 * test calls the escaper directly.
 */
#include "tavrinel-pdf/pdf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tavrinel-pdf/icc.h"

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;
using tavrinel_pdf::Meta;
using tavrinel_pdf::Pdf;

// The /ID of the empty document.
constexpr const char* ID_EMPTY = "A344C661A67C0844015CB301481CC465";

std::string as_text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Pdf comes in by value because its finish is called on an rvalue and uses the document up; a test
// with a named Pdf has to std::move it in.
std::string finish(Pdf pdf, const Meta& meta = {}) {
    return as_text(std::move(pdf).finish(meta));
}

// The body of object `n` as the file holds it, found through the xref table.
struct Parsed {
    std::string file;
    std::vector<std::size_t> offsets;  // of objects 1, 2, ...
    std::string trailer;

    explicit Parsed(std::string f) : file(std::move(f)) {
        const std::size_t startxref = file.rfind("startxref\n");
        // Ten characters skip "startxref\n"; stoul then stops at the newline after the number.
        const std::size_t xref = std::stoul(file.substr(startxref + 10));
        const std::size_t count_at = file.find("\n", xref) + 1;
        // The section header reads "0 5" for objects 0 to 4, so two characters skip the first
        // number and the count includes the free entry 0.
        const std::size_t count = std::stoul(file.substr(count_at + 2));
        std::size_t entry = file.find("\n", count_at) + 1;
        EXPECT_EQ(file.substr(entry, 20), "0000000000 65535 f\r\n");
        for (std::size_t i = 1; i < count; ++i) {
            // Entries are exactly 20 bytes: ten digits of offset, a space, five of generation, a
            // space, the type letter and CR LF. The fixed stride relies on that.
            entry += 20;
            EXPECT_EQ(file.substr(entry + 10, 10), " 00000 n\r\n");
            offsets.push_back(std::stoul(file.substr(entry, 10)));
        }
        trailer = file.substr(entry + 20);
    }

    std::string body(std::size_t n) const {
        // Object numbers start at 1 and offsets at index 0; at() throws for a number the table
        // does not hold.
        const std::size_t at = offsets.at(n - 1);
        const std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(file.substr(at, head.size()), head);
        const std::size_t end = file.find("\nendobj\n", at + head.size());
        return file.substr(at + head.size(), end - at - head.size());
    }
};

std::string packet(const std::string& dublin_core, const std::string& date) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
           "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>\n" +
           dublin_core + "<xmp:CreateDate>" + date + "</xmp:CreateDate><xmp:ModifyDate>" + date +
           "</xmp:ModifyDate><xmp:CreatorTool>Quobrix</xmp:CreatorTool><pdf:Producer>Quobrix</pdf:Producer>\n"
           "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The length counts UTF-8 bytes of the packet, without the newline that precedes endstream.
std::string metadata_body(const std::string& xmp) {
    return "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp +
           "\nendstream";
}

// Names the profile as object 3, so it fits only documents to which no object was added.
const std::string CATALOG_TAIL =
    " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
    "/Info (sRGB IEC61966-2.1) /DestOutputProfile 3 0 R >>] >>";

TEST(Pdf, EmptyDocumentIsPageTreeMetadataProfileCatalog) {
    const Parsed f(finish(Pdf()));
    EXPECT_EQ(f.file.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    ASSERT_EQ(f.offsets.size(), 4u);
    EXPECT_EQ(f.offsets[0], 15u);
    EXPECT_EQ(f.body(1), "<< /Type /Pages /Kids [] /Count 0 >>");
    EXPECT_EQ(f.body(2), metadata_body(packet("", "2026-01-01")));
    EXPECT_EQ(f.body(4), "<< /Type /Catalog /Pages 1 0 R /Metadata 2 0 R" + CATALOG_TAIL);

    const std::string profile = f.body(3);
    const std::string head = "<< /N 3 /Filter /FlateDecode /Length ";
    ASSERT_EQ(profile.substr(0, head.size()), head);
    // Both tens are marker lengths: ">>\nstream\n" before the data and "\nendstream" after it.
    const std::size_t data = profile.find(">>\nstream\n") + 10;
    const std::string stored = profile.substr(data, profile.size() - data - 10);
    // The profile must inflate to at most 4096 bytes, or uncompress reports an error and the test
    // stops here.
    Bytes inflated(4096);
    uLongf size = inflated.size();
    ASSERT_EQ(::uncompress(inflated.data(), &size, reinterpret_cast<const Bytef*>(stored.data()), stored.size()), Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, tavrinel_pdf::icc::srgb_profile());

    // Checked once with an independent FNV script over the four bodies.
    EXPECT_EQ(f.trailer, "trailer\n<< /Size 5 /Root 4 0 R /ID [<" + std::string(ID_EMPTY) + "> <" + ID_EMPTY +
                             ">] >>\nstartxref\n" + std::to_string(f.file.find("xref\n")) + "\n%%EOF\n");
}

TEST(Pdf, DublinCoreAndLanguage) {
    // Control character 1 vanishes while the tab stays. A plain ASCII language goes into the
    // catalog as a literal string; any other becomes UTF-16BE hex after the mark FEFF, so "дé"
    // gives 0434 and 00E9. The title literal is split because "\x01b" would read as one longer
    // escape.
    const struct {
        Meta meta;
        std::string dublin_core;
        std::string lang;
    } cases[] = {
        {Meta{"A&B <x>", std::nullopt, 2026, 1, 1},
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">A&amp;B &lt;x&gt;</rdf:li></rdf:Alt></dc:title>", ""},
        {Meta{"a\x01"
              "b\t\"c'",
              "ru-RU", 2026, 1, 1},
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">ab\t&quot;c'</rdf:li></rdf:Alt></dc:title>"
         "<dc:language><rdf:Bag><rdf:li>ru-RU</rdf:li></rdf:Bag></dc:language>",
         " /Lang (ru-RU)"},
        {Meta{std::nullopt, "дé", 2026, 1, 1}, "<dc:language><rdf:Bag><rdf:li>дé</rdf:li></rdf:Bag></dc:language>",
         " /Lang <FEFF043400E9>"},
    };
    for (const auto& c : cases) {
        const Parsed f(finish(Pdf(), c.meta));
        EXPECT_EQ(f.body(2), metadata_body(packet(c.dublin_core, "2026-01-01")));
        EXPECT_EQ(f.body(4), "<< /Type /Catalog /Pages 1 0 R /Metadata 2 0 R" + c.lang + CATALOG_TAIL);
    }
}

TEST(Pdf, DateIsZeroPadded) {
    const Parsed f(finish(Pdf(), Meta{std::nullopt, std::nullopt, 987, 3, 7}));
    EXPECT_EQ(f.body(2), metadata_body(packet("", "0987-03-07")));
}

TEST(Pdf, ReservedButNeverFilledObjectIsNullAndInUse) {
    Pdf pdf;
    // A fresh document already holds the page tree as object 1, so the first reserved number is 2
    // and the catalog moves from 4 to 5.
    EXPECT_EQ(pdf.objects.reserve(), 2u);
    const Parsed f(finish(std::move(pdf)));
    ASSERT_EQ(f.offsets.size(), 5u);
    EXPECT_EQ(f.body(2), "null");
    // Only the first 24 characters are compared, since the references after them shift with the
    // extra object.
    EXPECT_EQ(f.body(5).substr(0, 24), "<< /Type /Catalog /Pages");
}

TEST(Pdf, PageTreeListsPagesInOrder) {
    Pdf pdf;
    const auto a = pdf.objects.add("<< /Type /Page >>");
    const auto b = pdf.objects.add("<< /Type /Page >>");
    // Kids must follow this vector, not object numbers: a is object 2 and b is 3, yet 3 comes
    // first.
    pdf.pages = {b, a};
    const Parsed f(finish(std::move(pdf)));
    EXPECT_EQ(f.body(1), "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>");
}

TEST(Pdf, SameInputSameBytesAndOtherContentOtherId) {
    const Meta meta{"T", "en", 2026, 5, 6};
    EXPECT_EQ(finish(Pdf(), meta), finish(Pdf(), meta));
    // "T" and "U" are equally long, so sizes and offsets agree and the trailers can differ only in
    // their /ID.
    const Parsed one(finish(Pdf(), meta)), other(finish(Pdf(), Meta{"U", "en", 2026, 5, 6}));
    EXPECT_NE(one.trailer, other.trailer);
}

TEST(Xml, EscapesMarkupAndDropsControlCharacters) {
    // Tab, newline and carriage return survive, other control characters go, and so do U+FFFE and
    // U+FFFF. Malformed UTF-8 is replaced rather than dropped: the cut-off pair E2 82 yields one
    // U+FFFD, the stray FF another.
    const struct {
        std::string in, out;
    } cases[] = {
        {"A&B <x>", "A&amp;B &lt;x&gt;"},
        {"\"q\" 'a'", "&quot;q&quot; 'a'"},
        {"a\x01\x1F\t\n\rb", "a\t\n\rb"},
        {"Привет 😀", "Привет 😀"},
        {"a\xEF\xBF\xBE\xEF\xBF\xBF"
         "b",
         "ab"},
        {"a\xE2\x82"
         "b\xFF",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(tavrinel_pdf::xml(c.in), c.out) << c.in;
}

}  // namespace TAVRINEL_FILE_LOCAL
