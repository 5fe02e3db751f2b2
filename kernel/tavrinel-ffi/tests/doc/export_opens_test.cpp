// A DOCX document exported to ODT through the checked writer opens again in
// our ODT reader and in the worker's decoder, or the export fails with a
// reason in both languages.
#include <gtest/gtest.h>

#include <string>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx/docx.h"
#include "doc/random_docx.h"
#include "tavrinel-ffi/sandbox/decoders.h"

namespace TAVRINEL_FILE_LOCAL {

namespace docx = codec_ooxml::docx;
using random_docx::Page;
using random_docx::Parts;

// The sample of seeds run here; the generator takes any seed.
constexpr std::uint64_t SAMPLE = 200;

// What an export of the DOCX bytes came to: empty when it opens again,
// else why not.
std::string export_fault(const std::vector<std::uint8_t>& bytes) {
    auto read = docx::read_docx(bytes);
    if (!read) return "DOCX not read: " + read.error().display();
    auto odt = codec_odf::write::write_text_package_checked(*read, codec_odf::read::TEXT_MIMETYPE);
    if (!odt) {
        const std::string why = odt.error().display();
        if (why.find(" / ") == std::string::npos) return "refused in one language: " + why;
        return {};
    }
    if (auto back = codec_odf::read::read_odt(*odt); !back) return "written, not read: " + back.error().display();
    if (auto decoded = tavrinel_ffi::sandbox::decode_doc(*odt, std::nullopt, codec_kzx::Source::Opened); !decoded)
        return "written, not decoded: " + decoded.error().message;
    return {};
}

bool exported(const std::vector<std::uint8_t>& bytes) {
    auto read = docx::read_docx(bytes);
    return read && codec_odf::write::write_text_package_checked(*read, codec_odf::read::TEXT_MIMETYPE).has_value();
}

Parts one_page(const Page& page, std::vector<random_docx::Style> styles = {}, std::string body = {}) {
    Parts parts;
    parts.styles = std::move(styles);
    parts.document_body = (body.empty() ? random_docx::paragraph("text") : body) + random_docx::sect_pr(page, false);
    return parts;
}

TEST(ExportOpens, SmallCasesExportAndOpen) {
    Page narrow;
    narrow.width = 2000;
    narrow.left = 1440;
    narrow.right = 1440;
    Page low;
    low.height = 2000;
    low.top = 1440;
    low.bottom = 1440;
    const std::vector<random_docx::Style> circle = {{"A", "B"}, {"B", "A"}};
    struct Case {
        const char* name;
        Parts parts;
    } cases[] = {
        {"page narrower than its margins", one_page(narrow)},
        {"page lower than its margins", one_page(low)},
        {"style circle used", one_page(Page{}, circle, random_docx::paragraph("in A", "A"))},
        {"style circle unused", one_page(Page{}, circle)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = random_docx::package(c.parts);
        EXPECT_EQ(export_fault(bytes), "");
        EXPECT_TRUE(exported(bytes));
    }
}

TEST(ExportOpens, RandomDocumentsExportAndOpen) {
    for (std::uint64_t seed = 1; seed <= SAMPLE; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto bytes = random_docx::make(seed);
        EXPECT_EQ(export_fault(bytes), "");
        EXPECT_TRUE(exported(bytes));
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
