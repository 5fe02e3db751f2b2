// The fuzz target's seed corpus and saved crash inputs, replayed: whatever a
// reader makes of them writes out as parts that pass the package's checks.
#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/settings.h"
#include "codec-kzx/parts/styles.h"
#include "codec-kzx/parts/xml_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
namespace fs = std::filesystem;

// The inputs carry no record of which part they stand for, so the same bytes go to the metadata
// reader and to the general part parser, and both may refuse them.
TEST(KzxPartsCorpus, EveryInputWritesCheckedParts) {
    int inputs = 0;
    for (std::string_view folder : {"corpus", "regressions"}) {
        fs::path dir = fs::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-kzx/fuzz" / folder / "kzx-parts";
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::stringstream s;
            s << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            std::string bytes = s.str();
            tavrinel_text_model::Document doc;
            // This call takes no document, so the style ids live outside `doc`; they are cleared
            // per input so that one file's ids cannot change the result of the next.
            xml::set_style_ids({});
            if (auto meta = metadata::read(bytes)) doc.properties = meta->properties;
            // Bytes that do not parse leave `doc` as it is, and it is still written and checked
            // below.
            if (auto root = parts::parse_part(bytes)) {
                styles::read_styles(*root, doc.styles, doc.numbering);
                doc.settings = styles::read_settings(*root);
                content::read_document(*root, doc);
                doc.comments = comments::read_comments(*root, comments::read_authors(*root));
            }
            for (const auto& part : parts::write_xml_parts(doc, {})) {
                if (part.name == parts::META)
                    EXPECT_TRUE(metadata::read(part.bytes)) << entry.path();
                else
                    EXPECT_TRUE(parts::parse_part(part.bytes)) << entry.path() << " " << part.name;
            }
            ++inputs;
        }
    }
    // Missing folders are skipped above, so without this count the test would pass having replayed
    // nothing.
    EXPECT_GT(inputs, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
