// Pictures Pillow makes, in frames odfpy writes (tests/data/picture_crops.py,
// run at test time): each frame's crop equals the one computed from Pillow's
// pixel size and resolution, and frames of one package path share one
// media item holding that entry's bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "read_support.h"
#include "reference_support.h"
#include "tavrinel-archive/zip.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_text_model::Inline;

// The script prints one line per frame, a source name and a crop split by a tab. Crops are matched
// by position, so its lines must come in the order in which the pictures appear in the document's
// paragraphs.
TEST(PictureCropsTest, CropsAndMediaMatchPillow) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument") && reference::python_has("PIL"),
                               "odfpy and Pillow (python3-odf, python3-pil)");
    reference::TempDir dir("crops");
    auto answer = reference::run("/usr/bin/python3 '" + reference::data_script("picture_crops.py") + "' '" +
                                 dir.path().string() + "'");
    ASSERT_EQ(answer.status, 0) << answer.out;
    std::vector<std::string> sources, expected;
    std::istringstream lines(answer.out);
    for (std::string line; std::getline(lines, line);) {
        // Only the first tab splits the line; what follows it is compared as text with the crop
        // built below.
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        sources.push_back(line.substr(0, tab));
        expected.push_back(line.substr(tab + 1));
    }
    auto got = read_support::drive_file(dir.path() / "crops.odt");
    ASSERT_TRUE(got.has_value()) << got.error();
    std::vector<std::string> crops;
    std::map<std::string, std::string> media_of;  // source name -> media key
    std::vector<std::string> keys;
    for (const auto* p : got->doc.paragraphs()) {
        for (const Inline& i : p->inlines) {
            const auto* pic = i.as<Inline::Picture>();
            if (pic == nullptr) continue;
            const auto& c = pic->crop;
            // The four values are joined in array order with single spaces, the exact form the
            // script has to print, since the comparison is between strings.
            crops.push_back(std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                            std::to_string(c[3]));
            keys.push_back(pic->media);
        }
    }
    EXPECT_EQ(crops, expected);
    // The crop comparison above does not stop the test, so this does: the loop below indexes
    // sources by a position in keys.
    ASSERT_EQ(keys.size(), sources.size());
    std::ifstream in(dir.path() / "crops.odt", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    ASSERT_TRUE(zip.has_value());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The first frame of a source records its media key; try_emplace leaves that entry alone
        // for later frames, which must then carry the same key.
        auto [at, fresh] = media_of.try_emplace(sources[i], keys[i]);
        EXPECT_EQ(at->second, keys[i]) << sources[i] << " in two media items";
        // Bytes and distinctness are checked once per source, at its first frame.
        if (!fresh) continue;
        // Keys of sources met earlier must differ, so two pictures cannot be merged into one item.
        for (const auto& [other, key] : media_of) {
            if (other != sources[i]) EXPECT_NE(key, keys[i]) << other << " and " << sources[i] << " share one item";
        }
        auto entry = zip->read(*zip->find("Pictures/" + sources[i]), std::uint64_t{1} << 26);
        ASSERT_TRUE(entry.has_value()) << sources[i];
        ASSERT_TRUE(got->doc.media.contains(keys[i])) << keys[i];
        EXPECT_EQ(got->doc.media.at(keys[i]).data, *entry) << sources[i];
    }
    // Rules out extra items: three frames over two sources must leave exactly two.
    EXPECT_EQ(got->doc.media.size(), media_of.size());
}

}  // namespace TAVRINEL_FILE_LOCAL
