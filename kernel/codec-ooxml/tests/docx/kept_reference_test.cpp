// Pictures, kept inlines and kept parts of a python-docx file extended by
// hand (make_drawings.py) against independent readers: python-docx's inline
// shapes for picture parts, sizes and crops; xmllint and lxml for every kept
// inline, equal to its source element once its "rIdF" names are mapped back;
// a zipfile and lxml walk for the raw-part map, byte for byte. The Strict
// copy of the file reads the same, its pictures as the Transitional ones.
#include "codec-ooxml/docx/docx.h"

#include "references.h"
#include "tavrinel-archive/crc32.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;
using namespace tavrinel_text_model;

TEST(KeptReference, PicturesKeptInlinesAndPartsAgree) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::run("/usr/bin/python3 -c 'import docx, lxml' >/dev/null") &&
                                   offcrypto_test::run("command -v xmllint >/dev/null"),
                               "python3-docx, python3-lxml and xmllint");
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "docx";
    const fs::path dir = offcrypto_test::scratch() / "kept";
    fs::create_directories(dir);
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "make_drawings.py").string()) + " " +
                                    quote(dir.string())));
    std::vector<std::string> transitional_pictures;
    for (const std::string stem : {"drawing-kept", "drawing-kept-strict"}) {
        SCOPED_TRACE(stem);
        const bool strict = stem.ends_with("strict");
        const fs::path file = dir / (stem + ".docx");
        const fs::path inlines = dir / ("inlines-" + stem);
        fs::create_directories(inlines);
        auto doc = codec_ooxml::docx::read_docx(offcrypto_test::read_file(file));
        ASSERT_TRUE(doc) << doc.error();

        std::vector<std::string> ours;
        int kept = 0;
        std::vector<std::string> pictures;
        for (const Section& s : doc->sections)
            for (const Block& b : s.blocks)
                if (const auto* p = b.paragraph())
                    for (const Inline& i : p->inlines) {
                        // python-docx lists the pictures placed in the line.
                        if (const auto* pic = i.as<Inline::Picture>(); pic && !pic->anchor) {
                            const auto& c = pic->crop;
                            pictures.push_back("picture " + pic->media + " " + std::to_string(pic->width.emu) + " " +
                                               std::to_string(pic->height.emu) + " " + std::to_string(c[0]) + " " +
                                               std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                                               std::to_string(c[3]));
                        } else if (const auto* f = i.as<Inline::Foreign>()) {
                            const std::string kept_name = "foreign-" + std::to_string(++kept);
                            std::ofstream(inlines / (kept_name + ".xml")) << f->foreign->xml;
                            std::ofstream rels(inlines / (kept_name + ".rels"));
                            for (const auto& r : f->foreign->rels)
                                rels << r.id << " " << r.target << " " << (r.external ? 1 : 0) << "\n";
                            ours.push_back("foreign " + std::to_string(kept) + " same");
                        }
                    }
        // chart, diagram, linked picture, free-form and hidden VML, object, equation (changed: the
        // absolutely placed VML picture is an anchored picture now)
        ASSERT_EQ(kept, 7);
        ours.insert(ours.begin(), "xmllint ok");
        if (strict)
            EXPECT_EQ(pictures, transitional_pictures);
        else
            ours.insert(ours.end(), pictures.begin(), pictures.end()), transitional_pictures = pictures;
        for (const auto& [name, part] : doc->raw_parts)
            ours.push_back("part " + name + " " + part.content_type + " " + std::to_string(part.data.size()) + " " +
                           std::to_string(tavrinel_archive::crc32::crc32(part.data)));

        ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "kept_view.py").string()) + " " +
                                        quote(file.string()) + " " + quote(inlines.string()) + " > " +
                                        quote((dir / (stem + ".txt")).string())));
        const auto bytes = offcrypto_test::read_file(dir / (stem + ".txt"));
        std::vector<std::string> theirs;
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(in, line);) theirs.push_back(line);
        EXPECT_EQ(ours, theirs);

        // Each picture part is loaded once, with the type its extension gives.
        ASSERT_EQ(doc->media.size(), 3u);
        for (const auto& [name, m] : doc->media) EXPECT_EQ(m.content_type, "image/png") << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
