// Reading a small package through the package reader, or its parts the way
// the package reader drives the content reader.
#pragma once

#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/reader.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-base/try.h"
#include "tavrinel-xml/parser.h"

namespace read_support {

inline constexpr std::string_view NS = R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
                                       R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                                       R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                                       R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                                       R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
                                       R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
                                       R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
                                       R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
                                       R"( xmlns:xlink="http://www.w3.org/1999/xlink")";

// A content part: automatic styles (and anything else before the body), then
// the children of office:text.
inline std::string content(std::string_view body, std::string_view head = "") {
    return "<office:document-content" + std::string(NS) + ">" + std::string(head) + "<office:body><office:text>" +
           std::string(body) + "</office:text></office:body></office:document-content>";
}

inline std::string styles_part(std::string_view inner) {
    return "<office:document-styles" + std::string(NS) + ">" + std::string(inner) + "</office:document-styles>";
}

struct Read {
    tavrinel_text_model::Document doc;
    std::vector<std::string> warnings;

    bool warned(std::string_view text) const {
        for (const std::string& w : warnings) {
            if (w == text) return true;
        }
        return false;
    }
};

// Package path to media type, as the manifest lists them.
using Manifest = std::vector<std::pair<std::string, std::string>>;

// A text package: mimetype, a manifest listing `manifest`, the content part,
// the styles part when given, then `more`.
class Package {
  public:
    using Entries = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

    Package(const std::string& content_xml, std::optional<std::string> styles_xml, const Entries& more = {},
            const Manifest& manifest = {}) {
        tavrinel_archive::zip::ZipWriter w;
        auto bytes = [](std::string_view s) {
            return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        };
        std::string listed =
            R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)";
        for (const auto& [path, type] : manifest)
            listed +=
                R"(<manifest:file-entry manifest:full-path=")" + path + R"(" manifest:media-type=")" + type + R"("/>)";
        listed += "</manifest:manifest>";
        (void)w.add("mimetype", bytes("application/vnd.oasis.opendocument.text"), false);
        (void)w.add("META-INF/manifest.xml", bytes(listed), true);
        (void)w.add("content.xml", bytes(content_xml), true);
        if (styles_xml) (void)w.add("styles.xml", bytes(*styles_xml), true);
        for (const auto& [name, data] : more) (void)w.add(name, data, true);
        data_ = std::move(w).finish();
    }
    const std::vector<std::uint8_t>& data() const { return data_; }

  private:
    std::vector<std::uint8_t> data_;
};

inline std::expected<tavrinel_xml::Element, codec_odf::OdtError> part(const tavrinel_archive::zip::ZipArchive& zip,
                                                                      std::string_view name) {
    auto bytes = zip.read(*zip.find(name), std::uint64_t{64} << 20);
    if (!bytes) return std::unexpected(codec_odf::OdtError::part("zip"));
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto root = tavrinel_xml::parse_complete(text, codec_odf::read::prefix_mapper());
    if (!root) return std::unexpected(codec_odf::OdtError::xml(root.error()));
    return std::move(*root);
}

// The package reader's steps over parsed parts with a budget of the test's
// choosing, for the limits the content reader enforces.
inline std::expected<Read, codec_odf::OdtError> drive_parts(const tavrinel_archive::zip::ZipArchive& zip,
                                                            const tavrinel_xml::Element& root,
                                                            const tavrinel_xml::Element* styles_root,
                                                            std::uint64_t budget) {
    using namespace codec_odf::read;
    Reader reader(zip, budget);
    const tavrinel_xml::Element* body = root.child("office:body");
    const tavrinel_xml::Element* text = body ? body->child("office:text") : nullptr;
    if (!text) return std::unexpected(bad("нет office:body/office:text"));
    TAVRINEL_TRY(read_parts(reader, root, styles_root, *text));
    Read out;
    out.doc = std::move(reader.doc);
    out.warnings.assign(reader.warnings.begin(), reader.warnings.end());
    return out;
}

// A whole package through the package reader; with a budget, its parts
// through `drive_parts`.
inline std::expected<Read, codec_odf::OdtError> drive(const std::vector<std::uint8_t>& data,
                                                      std::optional<std::uint64_t> budget = std::nullopt) {
    if (!budget) {
        TAVRINEL_LET(got, codec_odf::read::read_odt(data));
        return Read{std::move(got.document), std::move(got.warnings)};
    }
    auto zip = tavrinel_archive::zip::ZipArchive::open(data);
    if (!zip) return std::unexpected(codec_odf::OdtError::part("zip"));
    TAVRINEL_LET(root, part(*zip, "content.xml"));
    std::optional<tavrinel_xml::Element> styles_root;
    if (zip->find("styles.xml")) TAVRINEL_TRY_SET(styles_root, part(*zip, "styles.xml"));
    return drive_parts(*zip, root, styles_root ? &*styles_root : nullptr, *budget);
}

// The same over a package file.
inline std::expected<Read, codec_odf::OdtError> drive_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return drive(data);
}

inline std::expected<Read, codec_odf::OdtError> read(std::string_view body, std::string_view head = "",
                                                     std::optional<std::string> styles_xml = std::nullopt,
                                                     std::optional<std::uint64_t> budget = std::nullopt) {
    Package p(content(body, head), std::move(styles_xml));
    return drive(p.data(), budget);
}

// A reader over an empty package, for the property readers alone.
class Bare {
  public:
    Bare()
        : package_(content(""), std::nullopt),
          zip_(*tavrinel_archive::zip::ZipArchive::open(package_.data())),
          reader(zip_) {}

  private:
    Package package_;
    tavrinel_archive::zip::ZipArchive zip_;

  public:
    codec_odf::read::Reader reader;
};

// A fuzz input as a package: the bytes up to the first NUL are the content
// part, the rest (when there is a NUL) the styles part.
inline Package fuzz_package(std::string_view bytes) {
    std::size_t split = bytes.find('\0');
    std::optional<std::string> styles;
    if (split != std::string_view::npos) styles = std::string(bytes.substr(split + 1));
    return Package(std::string(bytes.substr(0, split)), styles);
}

// One element parsed with the ODF prefixes.
inline tavrinel_xml::Element element(std::string xml) {
    xml.insert(xml.find_first_of(" >/"), NS);
    auto root = tavrinel_xml::parse_complete(xml, codec_odf::read::prefix_mapper());
    return root ? std::move(*root) : tavrinel_xml::Element();
}

// The words of a paragraph; tabs and breaks separate words, fields whose
// text the layout computes give none.
inline std::string words(const tavrinel_text_model::Paragraph& p) {
    using tavrinel_text_model::Inline;
    std::string text;
    for (const Inline& i : p.inlines) {
        if (auto* t = i.as<Inline::Text>()) text += t->text;
        if (i.as<Inline::Tab>() || i.as<Inline::Break>()) text += ' ';
    }
    std::istringstream in(text);
    std::string out, word;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// The label the model's numberer gives each body paragraph, numbering the
// body in reading order; "-" for a paragraph without a number.
inline std::vector<std::string> labels(const Read& r) {
    tavrinel_text_model::numbering::Numberer numberer;
    std::vector<std::string> out;
    for (const auto* p : r.doc.paragraphs()) {
        const auto& n = p->props.numbering;
        // "~": in a list, showing no label.
        if (n && n->unnumbered) {
            out.push_back("~");
            continue;
        }
        auto got = n && n->num_id != 0 ? numberer.next(r.doc.numbering, n->num_id, n->level) : std::nullopt;
        out.push_back(got ? got->label : "-");
    }
    return out;
}

}  // namespace read_support
