// Encrypted packages made by the npm officecrypto-tool (agile and standard)
// read through the password entry to the document the plain file gives.
#include "codec-ooxml/docx/docx.h"

#include "references.h"
#include "testing/reference.h"

#include "tavrinel-archive/cfb_write.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using codec_ooxml::docx::DocxError;

// A password outside ASCII makes the test depend on how its text is encoded before hashing.
// Widening each byte to UTF-16 would do for Latin letters but gives a different key for these
// Cyrillic ones.
const std::string PASSWORD = "пароль-1";

// The expected value is the reading of the plain file, so both encrypted fixtures have to hold
// that same document. Replacing one file means regenerating the other two.
TEST(EncryptedDocx, PasswordEntryGivesThePlainReading) {
    const auto plain = offcrypto_test::test_data("docx/lists-tables-links.docx");
    auto expected = codec_ooxml::docx::read_docx(plain);
    ASSERT_TRUE(expected) << expected.error();
    for (const std::string name : {"agile", "standard"}) {
        const auto file = offcrypto_test::test_data("docx/encrypted/" + name + ".docx");
        auto read = codec_ooxml::docx::read_docx_with_password(file, PASSWORD);
        ASSERT_TRUE(read) << name << ": " << read.error();
        EXPECT_EQ(*read, *expected) << name;
        EXPECT_EQ(codec_ooxml::docx::read_docx_with_password(file, "wrong").error().display(),
                  "неверный пароль / wrong password")
            << name;
        EXPECT_EQ(codec_ooxml::docx::read_docx(file).error().display(),
                  "документ зашифрован / the document is encrypted")
            << name;
    }
    // A plain package read through the password entry ignores the password.
    EXPECT_EQ(*codec_ooxml::docx::read_docx_with_password(plain, "any"), *expected);
}

// Checks the fixtures with a second implementation and compares raw bytes, not parsed documents.
// If this passes while the reading test fails, the fixtures themselves are ruled out as the cause.
TEST(EncryptedDocx, FixturesDecryptBackWithMsoffcrypto) {
    TAVRINEL_REQUIRE_REFERENCE(offcrypto_test::have_msoffcrypto(), "python3-msoffcrypto-tool");
    const auto plain = offcrypto_test::test_data("docx/lists-tables-links.docx");
    for (const std::string name : {"agile", "standard"}) {
        const auto back = offcrypto_test::msoffcrypto_decrypt(
            offcrypto_test::test_data("docx/encrypted/" + name + ".docx"), PASSWORD);
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(*back, plain) << name;
    }
}

TEST(EncryptedDocx, UnreadableEncryptionInfoNamesTheStream) {
    tavrinel_archive::cfb_write::CfbWriter w;
    // Both stream names are present, but the info content cannot be interpreted.
    w.add("EncryptionInfo", std::vector<uint8_t>{9, 0, 9, 0, 0, 0, 0, 0});
    w.add("EncryptedPackage", std::vector<uint8_t>(64, 1));
    const auto file = std::move(w).finish();
    // Detecting encryption does not depend on parsing the info stream: without a password the
    // answer is still Encrypted.
    EXPECT_EQ(codec_ooxml::docx::read_docx(file).error().kind, DocxError::Kind::Encrypted);
    auto read = codec_ooxml::docx::read_docx_with_password(file, PASSWORD);
    ASSERT_FALSE(read);
    // Once a password is given, the failure belongs to a part: name holds the stream, crypto the
    // underlying error, and display() joins them as "name: error".
    EXPECT_EQ(read.error().kind, DocxError::Kind::Part);
    EXPECT_EQ(read.error().name, "EncryptionInfo");
    ASSERT_TRUE(read.error().crypto);
    EXPECT_EQ(read.error().display(),
              "EncryptionInfo: " + codec_ooxml::offcrypto::decrypt(file, PASSWORD).error().display());
}

}  // namespace TAVRINEL_FILE_LOCAL
