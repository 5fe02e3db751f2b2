// Documents cut short: the archive's directory is gone and the parts past the
// cut with it. The reader finds what is left by the local headers; what it
// lost is named, so a cut file never opens as if it were whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec-ooxml/docx/docx.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using codec_ooxml::docx::Notice;
using Bytes = std::vector<uint8_t>;

// pandoc's file: package and main-part relationships, content types naming
// every part, the document's text before its styles.
Bytes fixture() {
    std::ifstream in(fs::path(TAVRINEL_TEST_DATA) / "docx" / "lists-tables-links.docx", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes cut(const Bytes& whole, std::size_t length) {
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min(length, whole.size())));
}

Notice lost(std::string name) {
    return {Notice::Kind::LostPart, std::move(name)};
}

const Notice RECOVERED{Notice::Kind::RecoveredArchive, {}};
// The property reader's own notice for the lost property parts.
const Notice DANGLING{Notice::Kind::PropertiesUnread,
                      {},
                      "связь свойств указывает на отсутствующую часть / Dangling property relationship"};

}  // namespace TAVRINEL_FILE_LOCAL

namespace codec_ooxml::docx {
void PrintTo(const Notice& n, std::ostream* os) {
    *os << n.text();
}
}  // namespace codec_ooxml::docx

namespace TAVRINEL_FILE_LOCAL {

TEST(DocxCut, TheWholeFileGivesNoNotice) {
    auto read = codec_ooxml::docx::read_docx_with_notices(fixture());
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->notices.empty());
}

TEST(DocxCut, LostPartsAreNamed) {
    const Bytes whole = fixture();
    ASSERT_EQ(whole.size(), 10960u) << "the cut points below are the fixture's entry offsets";
    struct Case {
        std::size_t length;
        std::vector<Notice> notices;
    } cases[] = {
        // At the styles' local header: the document and its numbering stay.
        {3024,
         {RECOVERED, lost("docProps/app.xml"), lost("docProps/core.xml"), lost("docProps/custom.xml"),
          lost("word/styles.xml"), lost("word/settings.xml"), lost("word/webSettings.xml"), lost("word/fontTable.xml"),
          lost("word/theme/theme1.xml"), lost("word/footnotes.xml"), lost("word/comments.xml"), DANGLING}},
        // At the main part's relationships: nothing the document refers to
        // can be found, the content types still name the parts.
        {1761,
         {RECOVERED, lost("word/_rels/document.xml.rels"), lost("docProps/app.xml"), lost("docProps/core.xml"),
          lost("docProps/custom.xml"), lost("word/webSettings.xml"), lost("word/numbering.xml"),
          lost("word/settings.xml"), lost("word/theme/theme1.xml"), lost("word/fontTable.xml"), lost("word/styles.xml"),
          lost("word/comments.xml"), lost("word/footnotes.xml"), DANGLING}},
        // Inside the directory: every part is there, only the directory is lost.
        {whole.size() - 30, {RECOVERED}},
    };
    for (const auto& c : cases) {
        auto read = codec_ooxml::docx::read_docx_with_notices(cut(whole, c.length));
        ASSERT_TRUE(read) << c.length << ": " << read.error();
        EXPECT_EQ(read->notices, c.notices) << c.length;
        ASSERT_FALSE(read->document.sections.empty() || read->document.sections[0].blocks.empty()) << c.length;
    }
}

TEST(DocxCut, EveryCutIsRefusedOrNamed) {
    const Bytes whole = fixture();
    for (std::size_t length = 0; length < whole.size(); length += 97) {
        auto read = codec_ooxml::docx::read_docx_with_notices(cut(whole, length));
        if (!read) {
            EXPECT_FALSE(read.error().display().empty()) << length;
            continue;
        }
        EXPECT_NE(std::ranges::find(read->notices, RECOVERED), read->notices.end()) << length;
    }
}

TEST(DocxCut, NoticeTextsInBothLanguages) {
    EXPECT_EQ(RECOVERED.text(),
              "Оглавление архива не найдено (файл обрезан или повреждён), части прочитаны по их заголовкам / The "
              "archive's directory is missing (the file is cut or damaged), the parts were read from their own "
              "headers");
    EXPECT_EQ(lost("word/styles.xml").text(),
              "Части «word/styles.xml» нет в файле (он обрезан или повреждён), её содержимое потеряно / Part "
              "«word/styles.xml» is missing from the file (it is cut or damaged), its content is lost");
}

}  // namespace TAVRINEL_FILE_LOCAL
