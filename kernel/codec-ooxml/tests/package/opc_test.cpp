/*
 * Checks how an OOXML package is opened and read: finding parts by name, reading them leniently
 * with part or strictly with checked_part, listing relationships and resolving their targets. Most
 * tests open small ZIP files from the test data; the size limits use an archive built in memory.
 * Results come in two layers, an error if something failed and an empty optional if the part is
 * absent. Error texts are compared word for word, so changing a message means changing the tests.
 */
#include "codec-ooxml/package/opc.h"

#include "references.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace codec_ooxml::opc {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Relationship. Without it a failed comparison would print the raw bytes of the object.
void PrintTo(const Relationship& r, std::ostream* os) {
    *os << "{" << r.identifier << ", " << r.type << ", " << r.target << ", " << r.external << "}";
}
}  // namespace codec_ooxml::opc

namespace TAVRINEL_FILE_LOCAL {

using codec_ooxml::opc::Package;
using codec_ooxml::opc::PackageError;
using codec_ooxml::opc::Relationship;
using offcrypto_test::Bytes;

// For archives that are expected to open; tests of refused ones call Package::open themselves.
// ASSERT_TRUE cannot be used here because it returns without a value.
Package open_fixture(const std::string& name) {
    auto package = Package::open(offcrypto_test::test_data("opc/" + name));
    EXPECT_TRUE(package) << name << ": " << package.error();
    return std::move(*package);
}

std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The whole content of word/document.xml in several fixtures. The cap test also relies on its
// exact size.
const std::string DOC = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";

TEST(PackageLookup, NamesFoldOnlyAsciiCaseAndLeadingSlashes) {
    const Package package = open_fixture("single.zip");
    struct Case {
        std::string name;
        bool found;
    };
    // Leading slashes are dropped and A to Z folded, nothing more. A doubled slash inside a name,
    // a backslash or a percent escape makes it a different name. In the upper-case accented name T
    // folds to t, but the accented letters do not fold, so it is not found.
    const Case cases[] = {
        {"word/document.xml", true},    {"/Word/Document.XML", true},  {"//word/document.xml", true},
        {"WORD/DOCUMENT.XML", true},    {"word//document.xml", false}, {"word\\document.xml", false},
        {"word/document%2Exml", false}, {"\u00e9t\u00e9.xml", true},   {"\u00c9T\u00c9.xml", false},
        {"/\u00e9t\u00e9.XML", true},   {"word/missing.xml", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(package.has(c.name), c.found) << c.name;
        auto part = package.part(c.name);
        // A missing part is not an error: the call succeeds and holds an empty optional.
        ASSERT_TRUE(part) << c.name;
        EXPECT_EQ(part->has_value(), c.found) << c.name;
        auto checked = package.checked_part(c.name, 1024);
        ASSERT_TRUE(checked) << c.name;
        EXPECT_EQ(checked->has_value(), c.found) << c.name;
    }
    EXPECT_EQ(text(**package.part("/Word/Document.XML")), DOC);
    // The name returned is not the spelling asked for.
    EXPECT_EQ((*package.checked_part("//WORD/document.xml", 1024))->name, "word/document.xml");
}

// A part read again from the bytes checked_part gave is what `part` gives,
// under any spelling of its name, and costs the archive's budget the same.
TEST(PackageLookup, APartReadAgainIsThePartAsReadAgain) {
    for (const std::string name : {"word/document.xml", "/Word/Document.XML", "\u00e9t\u00e9.xml"}) {
        // Two packages over the same file let the budgets be compared: both read the part once
        // with checked_part, then one reads it again with part and the other hands the held bytes
        // to part_again.
        const Package read = open_fixture("single.zip");
        const Package again = open_fixture("single.zip");
        const auto first = read.checked_part(name, 1024);
        const auto held = again.checked_part(name, 1024);
        ASSERT_TRUE(first && *first && held && *held) << name;
        const auto part = read.part(name);
        const auto reused = again.part_again(name, (*held)->bytes);
        ASSERT_TRUE(part && *part && reused && *reused) << name;
        EXPECT_EQ(**reused, **part) << name;
        // Handing bytes back must be charged like unpacking them, or the total limit would depend
        // on which call was used.
        EXPECT_EQ(again.archive().budget(), read.archive().budget()) << name;
        EXPECT_TRUE(again.damaged().empty()) << name;
    }
}

TEST(PackageLookup, NamesDifferingOutsideAsciiAreTwoParts) {
    const Package package = open_fixture("accents.zip");
    const std::pair<std::string, std::string> cases[] = {
        {"\u00c9T\u00c9.xml", "upper"},
        {"/\u00c9t\u00c9.XML", "upper"},
        {"\u00e9t\u00e9.xml", "lower"},
        {"\u00e9T\u00e9.xml", "lower"},
    };
    for (const auto& [name, content] : cases) {
        EXPECT_EQ(text(**package.part(name)), content) << name;
        auto checked = package.checked_part(name, 1024);
        ASSERT_TRUE(checked) << name << ": " << checked.error().display();
        ASSERT_TRUE(*checked) << name;
        EXPECT_EQ(text((*checked)->bytes), content) << name;
    }
    // The first accented letter is upper case and the second lower case, so the name matches
    // neither entry.
    EXPECT_FALSE(package.has("\u00c9t\u00e9.xml"));
}

TEST(PackageLookup, LastOfFoldedNamesWinsAndCheckedReadIsAmbiguous) {
    const Package package = open_fixture("folded.zip");
    EXPECT_TRUE(package.has("word/document.xml"));
    // Two entries have names that fold to the same one. The lenient read takes the later entry,
    // while checked_part refuses to choose.
    EXPECT_EQ(text(**package.part("word/document.xml")), "second");
    EXPECT_EQ(text(**package.part("Word/Document.xml")), "second");
    auto checked = package.checked_part("word/document.xml", 1024);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind, PackageError::Kind::Ambiguous);
    EXPECT_EQ(checked.error().display(), "Неоднозначная часть пакета / Ambiguous package part: word/document.xml");
    // The message repeats the name as the caller wrote it, with slash and capitals.
    EXPECT_EQ(package.checked_part("/WORD/document.xml", 1024).error().display(),
              "Неоднозначная часть пакета / Ambiguous package part: /WORD/document.xml");
}

TEST(PackageOpen, OddArchivesGiveTheirResults) {
    struct Case {
        std::string file;
        std::string open_error;  // empty: opens
    };
    // An exactly repeated entry name stops the archive from opening, unlike names that are equal
    // only after folding. A wrong CRC, encryption or an unsupported method does not stop it; those
    // show when the entry is read.
    const Case cases[] = {
        {"repeated.zip", "ZIP: word/document.xml: имя записи повторяется / duplicate entry name"},
        {"no-directory.zip", ""},
        {"bad-crc.zip", ""},
        {"encrypted-flag.zip", ""},
        {"method-12.zip", ""},
    };
    for (const Case& c : cases) {
        auto package = Package::open(offcrypto_test::test_data("opc/" + c.file));
        if (c.open_error.empty()) {
            EXPECT_TRUE(package) << c.file << ": " << package.error();
        } else {
            ASSERT_FALSE(package) << c.file;
            EXPECT_EQ(package.error().kind, PackageError::Kind::Open);
            EXPECT_EQ(package.error().display(), c.open_error);
        }
    }
    const Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
    EXPECT_EQ(Package::open(junk).error().display(), "ZIP: не ZIP-архив / not a ZIP archive");
    EXPECT_EQ(Package::open(Bytes{}).error().display(), "ZIP: не ZIP-архив / not a ZIP archive");
}

TEST(PackageRead, DamagedEntriesGiveTheirTexts) {
    struct Case {
        std::string file;
        std::string part_error;     // empty: `part` returns the document
        std::string checked_error;  // empty: `checked_part` returns it
    };
    const std::string name = "word/document.xml";
    // The name appears twice in a message because the package puts the part name before the
    // archive's own text, which starts with the entry name. Only the CRC case separates the two
    // calls: part gives the bytes and checked_part fails.
    const Case cases[] = {
        {"no-directory.zip", "", ""},
        {"bad-crc.zip", "", name + ": " + name + ": CRC-32 не совпала / CRC mismatch"},
        {"encrypted-flag.zip", name + ": " + name + " (зашифрована / encrypted): метод не поддерживается / unsupported",
         name + ": " + name + " (зашифрована / encrypted): метод не поддерживается / unsupported"},
        {"method-12.zip", name + ": " + name + " (метод / method 12): метод не поддерживается / unsupported",
         name + ": " + name + " (метод / method 12): метод не поддерживается / unsupported"},
    };
    for (const Case& c : cases) {
        const Package package = open_fixture(c.file);
        auto part = package.part(name);
        if (c.part_error.empty()) {
            ASSERT_TRUE(part) << c.file << ": " << part.error();
            EXPECT_EQ(text(**part), DOC) << c.file;
        } else {
            ASSERT_FALSE(part) << c.file;
            EXPECT_EQ(part.error().display(), c.part_error);
        }
        auto checked = package.checked_part(name, 1024);
        if (c.checked_error.empty()) {
            ASSERT_TRUE(checked) << c.file << ": " << checked.error();
            EXPECT_EQ(text((*checked)->bytes), DOC);
        } else {
            ASSERT_FALSE(checked) << c.file;
            EXPECT_EQ(checked.error().display(), c.checked_error);
        }
    }
}

TEST(PackageRead, CrcMismatchIsReadButRecorded) {
    const Package package = open_fixture("bad-crc.zip");
    // Damage is found by reading, so the list is empty after opening. Two reads under different
    // spellings then give one entry.
    EXPECT_TRUE(package.damaged().empty());
    ASSERT_TRUE(package.part("/Word/document.xml"));
    ASSERT_TRUE(package.part("word/document.xml"));
    EXPECT_EQ(package.damaged(), std::vector<std::string>{"word/document.xml"});
    EXPECT_TRUE(open_fixture("single.zip").damaged().empty());
}

TEST(PackageRead, CheckedPartHonoursTheCallersCap) {
    const Package package = open_fixture("single.zip");
    // The cap is inclusive: one byte less than the part's size is refused, the exact size passes.
    auto checked = package.checked_part("word/document.xml", DOC.size() - 1);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().display(),
              "word/document.xml: word/document.xml: запись больше предела / entry too large");
    EXPECT_TRUE(package.checked_part("word/document.xml", DOC.size()));
}

TEST(PackageRels, RelationshipsOfPartsInDocumentOrder) {
    const Package package = open_fixture("rels.zip");
    // Internal targets are expected as full part names, while the external one keeps its query and
    // fragment untouched. A relationship without a type is kept with an empty one.
    const std::vector<Relationship> word = {
        {"rId1", "t/image", "word/media/a.png", false},    {"rId2", "t/link", "http://example.com/x?y#z", true},
        {"rId3", "t/lower", "customXml/item1.xml", false}, {"rId4", "", "word/styles.xml", false},
        {"rId7", "t/first", "word/footnotes.xml", false},
    };
    struct Case {
        std::string source;
        std::vector<Relationship> expected;
    };
    // The empty source stands for the package itself. A source without relationships gives an
    // empty list and not an error.
    const Case cases[] = {
        {"",
         {{"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
           "word/document.xml", false}}},
        {"word/document.xml", word},
        {"document.xml", {{"top", "", "media/b.png", false}}},
        {"word/styles.xml", {}},
    };
    for (const Case& c : cases) {
        auto rels = package.rels(c.source);
        ASSERT_TRUE(rels) << c.source << ": " << rels.error();
        EXPECT_EQ(*rels, c.expected) << c.source;
    }
    auto broken = package.rels("word/broken.xml");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, PackageError::Kind::Relationships);
    // Just the start is compared, up to the name of the relationships part and the XML mark; the
    // rest is the parser's wording.
    EXPECT_TRUE(broken.error().display().starts_with("word/_rels/broken.xml.rels: XML: ")) << broken.error();
}

TEST(PackageRels, AnyChildNamedRelationshipCounts) {
    auto rels = open_fixture("plain-rels.zip").rels("");
    ASSERT_TRUE(rels);
    EXPECT_EQ(*rels, (std::vector<Relationship>{{"a", "", "word/document.xml", false}, {"b", "", "x", false}}));
}

TEST(PackageRels, RelationshipsPartNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "_rels/.rels"},
        {"word/document.xml", "word/_rels/document.xml.rels"},
        {"/word/document.xml", "word/_rels/document.xml.rels"},
        {"document.xml", "_rels/document.xml.rels"},
        {"a/b/c.xml", "a/b/_rels/c.xml.rels"},
    };
    // The folder _rels goes in beside the source and .rels after its file name: a/b/c.xml gives
    // a/b/_rels/c.xml.rels. The empty source follows the same pattern and gives _rels/.rels.
    for (const auto& [source, rels] : cases) EXPECT_EQ(codec_ooxml::opc::rels_name(source), rels) << source;
}

TEST(Resolve, TargetsAgainstAFolder) {
    struct Case {
        std::string base, target, expected;
    };
    // The base is a folder, not the part holding the reference. A target with a leading slash
    // ignores it, and steps above the root are dropped: "word" with "../../../x.xml" gives
    // "x.xml". Query and fragment are cut off first, so "#only" leaves an empty target and the
    // base itself. Percent escapes stay as written.
    const Case cases[] = {
        {"word", "media/image1.png", "word/media/image1.png"},
        {"word", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word", "/word/styles.xml", "word/styles.xml"},
        {"word", "../../../x.xml", "x.xml"},
        {"word", "footnotes.xml#note", "word/footnotes.xml"},
        {"", "word/document.xml", "word/document.xml"},
        {"word", "media/a.png?x=1", "word/media/a.png"},
        {"word", "./a//b/./c.xml", "word/a/b/c.xml"},
        {"word/sub", "..", "word"},
        {"word", "#only", "word"},
        {"/a//b/", "c%20D.xml", "a/b/c%20D.xml"},
        {"word", "", "word"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codec_ooxml::opc::resolve(c.base, c.target), c.expected) << c.base << " + " << c.target;
}

TEST(PackageRead, CapsAndTheSharedBudget) {
    constexpr uint64_t QUARTER = uint64_t{256} << 20;
    // Four parts of 256 MiB use up the 1 GiB budget; the fifth is refused
    // before it is unpacked, and one byte over the part cap is refused too.
    std::vector<zip_builder::Entry> entries;
    for (int i = 0; i < 5; ++i) entries.push_back({.name = "p" + std::to_string(i), .data = {}, .zeros = QUARTER});
    entries.push_back({.name = "over", .data = {}, .zeros = QUARTER + 1});
    auto package = Package::open(zip_builder::build(entries));
    ASSERT_TRUE(package) << package.error();
    // Read first on purpose: a part refused for its size must cost nothing, since the four
    // quarters read next still have to fill the budget exactly.
    EXPECT_EQ(package->part("over").error().display(), "over: over: запись больше предела / entry too large");
    // Each part is released at the end of its pass, yet the fifth is still refused. The budget
    // counts what has been unpacked in total, not what is held at the moment.
    for (int i = 0; i < 4; ++i) {
        auto part = package->part("p" + std::to_string(i));
        ASSERT_TRUE(part) << part.error();
        EXPECT_EQ((*part)->size(), QUARTER);
    }
    EXPECT_EQ(package->part("p4").error().display(),
              "p4: p4: распакованный архив больше общего предела / archive unpacks beyond the total budget");
    // Going over a limit is not damage, so neither refusal is recorded.
    EXPECT_TRUE(package->damaged().empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
