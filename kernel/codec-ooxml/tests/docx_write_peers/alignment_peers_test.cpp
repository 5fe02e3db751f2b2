// Our DOCX files with every way of inheriting alignment, saved again by
// LibreOffice as DOCX and read by our reader: every file opens, no carrier
// bookmark is left, and a paragraph's own left, right, center, both or
// distribute comes back. What does not survive LibreOffice's save:
// | written                                   | read back                                  |
// | a paragraph's own start or end            | left or right, the side it showed          |
// | a paragraph without alignment of its own  | the alignment it showed, as its own        |
// | a style without alignment of its own      | left, start or the one it inherited, own   |
// | a style's own start or end                | left or right                              |
// | document-default alignment                | none; the styles carry their own instead   |
// | a list level override                     | gone; the list's levels are merged         |
#include "alignment_intent/roundtrip_set.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "libreoffice.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace TAVRINEL_FILE_LOCAL {

using namespace alignment_set;
namespace fs = std::filesystem;

TEST(AlignmentPeers, LibreOfficeSavesOurFilesAgainAndTheyReopen) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("command -v soffice >/dev/null"), "libreoffice-writer-nogui");
    const fs::path root = offcrypto_test::scratch() / "alignment-libreoffice";
    const fs::path in = root / "in", out = root / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    const auto set = cases();
    std::vector<fs::path> files;
    for (size_t i = 0; i < set.size(); ++i) {
        const Case& c = set[i];
        const auto bytes = codec_ooxml::docx_write::write_docx_checked(c.doc);
        ASSERT_TRUE(bytes) << c.what;
        const std::string file = "a" + std::to_string(i) + ".docx";
        offcrypto_test::write_file(in / file, *bytes);
        files.push_back(in / file);
    }
    ASSERT_TRUE(libreoffice::convert(files, "docx:\"MS Word 2007 XML\"", out));
    for (size_t i = 0; i < set.size(); ++i) {
        const Case& c = set[i];
        SCOPED_TRACE(c.what);
        const fs::path file = out / ("a" + std::to_string(i) + ".docx");
        ASSERT_TRUE(fs::exists(file));
        const auto back = codec_ooxml::docx::read_docx(offcrypto_test::read_file(file));
        ASSERT_TRUE(back) << back.error().display();
        codec_ooxml::alignment_intent::visit(*back, [&](const Paragraph& p) {
            for (const auto& in : p.inlines)
                if (const auto* b = in.as<Inline::BookmarkStart>())
                    EXPECT_FALSE(b->name.starts_with("_zqalign1_")) << b->name;
        });
        std::map<std::string, std::string> got;
        for (const auto& [where, alignment] : alignments(*back)) got[where] = alignment;
        for (const auto& [where, alignment] : alignments(c.doc)) {
            if (!where.starts_with("p ")) continue;
            const std::string own = where.substr(2, where.find(' ', 2) - 2);
            if (own == "left" || own == "right" || own == "center" || own == "both" || own == "distribute")
                EXPECT_EQ(got[where], alignment) << where;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
