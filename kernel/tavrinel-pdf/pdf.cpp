#include "tavrinel-pdf/pdf.h"

#include <cstdio>

#include "tavrinel-pdf/icc.h"
#include "tavrinel-xml/escape.h"

namespace tavrinel_pdf {

namespace {

// The header's second line is a comment of four bytes above 127, so that
// transfer programs treat the file as binary.
constexpr std::string_view HEADER = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
constexpr std::string_view PACKET_ID = "W5M0MpCehiHzreSzNTczkc9d";

std::string two_digits(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

std::string date_text(const Meta& meta) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(meta.year));
    return std::string(buf) + "-" + two_digits(meta.month) + "-" + two_digits(meta.day);
}

std::string xmp_packet(const Meta& meta) {
    std::string dc;
    if (meta.title)
        dc +=
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml(*meta.title) + "</rdf:li></rdf:Alt></dc:title>";
    if (meta.language)
        dc += "<dc:language><rdf:Bag><rdf:li>" + xml(*meta.language) + "</rdf:li></rdf:Bag></dc:language>";
    const std::string date = date_text(meta);
    std::string out;
    out += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"";
    out += PACKET_ID;
    out += "\"?>\n";
    out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
    out += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    out +=
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
    out += "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>\n";
    out += dc + "<xmp:CreateDate>" + date + "</xmp:CreateDate><xmp:ModifyDate>" + date +
           "</xmp:ModifyDate><xmp:CreatorTool>Quobrix</xmp:CreatorTool><pdf:Producer>Quobrix</pdf:Producer>\n";
    out += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n";
    out += "<?xpacket end=\"w\"?>";
    return out;
}

// Two 64-bit hashes over every filled body in number order: FNV-1a, and a
// variant with another start that rotates after each byte.
std::vector<std::uint8_t> file_id(const object::Objects& objects) {
    constexpr std::uint64_t PRIME = 0x100000001b3;
    std::uint64_t a = 0xcbf29ce484222325, b = 0x84222325cbf29ce4;
    for (std::uint64_t n = 1; n <= objects.size(); ++n) {
        const std::string* body = objects.body(n);
        if (!body) continue;
        for (char c : *body) {
            const auto byte = static_cast<std::uint8_t>(c);
            a = (a ^ byte) * PRIME;
            b = (b ^ byte) * PRIME;
            b = (b << 5) | (b >> 59);
        }
    }
    std::vector<std::uint8_t> id;
    for (std::uint64_t h : {a, b})
        for (int shift = 56; shift >= 0; shift -= 8) id.push_back(static_cast<std::uint8_t>(h >> shift));
    return id;
}

void append(std::vector<std::uint8_t>& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
}

std::vector<std::uint8_t> serialise(const object::Objects& objects, std::uint64_t root) {
    std::size_t total = HEADER.size() + 256 + objects.size() * 40;
    for (std::uint64_t n = 1; n <= objects.size(); ++n)
        if (const std::string* body = objects.body(n)) total += body->size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    append(out, HEADER);

    std::vector<std::size_t> offsets;
    offsets.reserve(objects.size());
    for (std::uint64_t n = 1; n <= objects.size(); ++n) {
        offsets.push_back(out.size());
        append(out, std::to_string(n) + " 0 obj\n");
        const std::string* body = objects.body(n);
        append(out, body ? std::string_view(*body) : std::string_view("null"));
        append(out, "\nendobj\n");
    }

    const std::size_t xref = out.size();
    append(out, "xref\n0 " + std::to_string(objects.size() + 1) + "\n");
    append(out, "0000000000 65535 f\r\n");
    char entry[24];
    for (std::size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
        append(out, entry);
    }

    const std::string id = object::hex(file_id(objects));
    append(out, "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + std::to_string(root) +
                    " 0 R /ID [" + id + " " + id + "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return out;
}

}  // namespace

std::string xml(std::string_view text) {
    using namespace tavrinel_xml::escape;
    // Every metadata text is the caller's: nothing in it may make the packet
    // malformed.
    return escaped(text, {Quotes::double_quote, GreaterThan::reference, Breaks::kept, Forbidden::dropped,
                          Malformed::each_sequence});
}

Pdf::Pdf() : page_tree(objects.reserve()) {}

FontRef Pdf::add_font(tavrinel_font::Face face) {
    const std::uint64_t number = objects.reserve();
    fonts.push_back(font::FontEntry{std::move(face), {}, number});
    return fonts.size() - 1;
}

std::vector<std::uint8_t> Pdf::finish(const Meta& meta) && {
    for (const font::FontEntry& entry : fonts) font::write_font(objects, entry);

    std::string kids;
    for (std::uint64_t page : pages) {
        if (!kids.empty()) kids += ' ';
        kids += std::to_string(page) + " 0 R";
    }
    objects.set(page_tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");

    const std::string packet = xmp_packet(meta);
    const std::uint64_t metadata = objects.add_stream("/Type /Metadata /Subtype /XML", object::bytes_of(packet), false);
    const std::vector<std::uint8_t> profile = icc::srgb_profile();
    const std::uint64_t intent = objects.add_stream("/N 3", profile, true);

    const std::string lang = meta.language ? " /Lang " + object::text(*meta.language) : "";
    const std::uint64_t catalog = objects.add(
        "<< /Type /Catalog /Pages " + std::to_string(page_tree) + " 0 R /Metadata " + std::to_string(metadata) +
        " 0 R" + lang +
        " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) "
        "/Info (sRGB IEC61966-2.1) /DestOutputProfile " +
        std::to_string(intent) + " 0 R >>] >>");
    return serialise(objects, catalog);
}

}  // namespace tavrinel_pdf
