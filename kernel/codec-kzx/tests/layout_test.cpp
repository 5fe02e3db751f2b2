/*
 * Fixes the rules for part names, media types, digests and error texts of a package, mostly as
 * tables of input and expected result. Each loop streams the input into the failure message, or
 * compares whole texts, so a broken row can be found. The rows sit on the edges of the rules, such
 * as letter case, empty input and lengths just past a limit, so a change in a rule should show up
 * as a single failing row.
 */
#include "codec-kzx/package/layout.h"

#include <gtest/gtest.h>

#include "codec-kzx/package/error.h"
#include "codec-kzx/package/media.h"
#include "support.h"

using namespace kzx_test;
using namespace codec_kzx;

namespace TAVRINEL_FILE_LOCAL {

// True means the part is deflated. The extension is compared in exact case, so .PNG is deflated
// while .png is not, and in dir.png/file the dot belongs to the directory and does not count. A
// name with no extension, or with nothing after the dot, is deflated.
TEST(PackageLayout, CompressionByExactExtension) {
    std::vector<std::pair<std::string, bool>> cases = {
        {"media/image-x.png", false},
        {"media/image-x.PNG", true},
        {"media/image-x.jpeg", false},
        {"media/font-x.woff2", false},
        {"a.kzx", false},
        {"a.kvx", false},
        {"a.zst", false},
        {"a.webp", false},
        {"a.gif", false},
        {"a.jpg", false},
        {"session.bin", true},
        {"foreign/ooxml/word/x.xml", true},
        {"noextension", true},
        {"dir.png/file", true},
        {"trailing.", true},
    };
    for (const auto& [name, deflate] : cases) EXPECT_EQ(method_for(name), deflate) << name;
}

// Empty input still has a digest, 64 lower-case hex digits, and not an empty text.
TEST(PackageLayout, DigestOfNothing) {
    EXPECT_EQ(hex_sha({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex_sha(bytes_of("\n")), "01ba4719c80b6fe911b091a7c05124b64eeece964e09c058ef8f9805daca546b");
}

// The lookup takes the extension without its dot and in exact case: PNG, an empty text and an
// unknown extension all fall back to application/octet-stream.
TEST(PackageLayout, MediaTypeOfExtension) {
    std::vector<std::pair<std::string, std::string>> cases = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"},
        {"PNG", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"bin", "application/octet-stream"},
    };
    for (const auto& [ext, type] : cases) EXPECT_EQ(type_of_ext(ext), type) << ext;
}

// A media name is built from three sources: the media type picks the image, font or file prefix,
// the bytes give the id, and the key gives the extension if it is usable.
TEST(MediaName, KindAndExtension) {
    // SHA-256 of "abc" begins ba7816bf 8f01 cfea 4141 40de5dae2223.
    const Bytes abc = bytes_of("abc");
    // The first 16 digest bytes in UUID grouping, with two digits replaced: cfea becomes 8fea for
    // the version and 4141 becomes 8141 for the variant.
    const std::string id = "ba7816bf-8f01-8fea-8141-40de5dae2223";
    struct Case {
        std::string key;
        std::string type;
        std::string expected;
    };
    // The key's extension is lower-cased and kept up to five characters: JPG gives jpg and jpeg2
    // stays, but jpegxx has six and j g has a space, so both give way to the extension of the
    // type. A type with no known extension gives bin, and an empty type still counts as an image.
    std::vector<Case> cases = {
        {"word/media/image1.png", "image/png", "media/image-" + id + ".png"},
        {"photo.JPG", "image/jpeg", "media/image-" + id + ".jpg"},
        {"photo.jpeg2", "image/jpeg", "media/image-" + id + ".jpeg2"},
        {"photo.jpegxx", "image/jpeg", "media/image-" + id + ".jpg"},
        {"photo.j g", "image/gif", "media/image-" + id + ".gif"},
        {"photo", "image/tiff", "media/image-" + id + ".tif"},
        {"photo.", "image/webp", "media/image-" + id + ".webp"},
        {"pic", "image/x-emf", "media/image-" + id + ".emf"},
        {"pic", "image/emf", "media/image-" + id + ".emf"},
        {"pic", "image/svg+xml", "media/image-" + id + ".svg"},
        {"pic", "", "media/image-" + id + ".bin"},
        {"f.ttf", "font/ttf", "media/font-" + id + ".ttf"},
        {"data", "application/pdf", "media/file-" + id + ".bin"},
        {"dir.d/name", "image/bmp", "media/image-" + id + ".bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_name(c.key, tavrinel_text_model::Media{c.type, abc}), c.expected) << c.key << " " << c.type;
}

// Using a written name as the key must give the same name, or media would be renamed each time a
// package is read and saved.
TEST(MediaName, ANameReadBackNamesItselfAgain) {
    tavrinel_text_model::Media m{"image/png", pattern(100, 3)};
    auto name = media_name("image1.png", m);
    EXPECT_EQ(media_name(name, m), name);
}

// Refused are empty names, absolute paths, dot and dot-dot segments, inner empty segments, drive
// prefixes, backslashes, control characters (C2 85 is U+0085), bytes that are not UTF-8, and
// overlong names. Names the package writes itself are refused too, in any letter case, as
// Word/Document.XML shows. A trailing slash, as in media/, is accepted although word//x is not.
TEST(PackageLayout, SafePartNames) {
    std::vector<std::pair<std::string, bool>> cases = {
        {"word/theme/theme1.xml", true},
        {"customXml/_rels/item1.xml.rels", true},
        {"word/styles.xml", true},  // the DOCX writer drops it in favour of its own
        {"docProps/core.xml", true},
        {"media/image-0.png", true},
        {"media/", true},
        {"", false},
        {"/etc/passwd", false},
        {"../x", false},
        {"word/../../x", false},
        {"word/./x", false},
        {"word//x", false},
        {"C:/x", false},
        {"word\\x", false},
        {"word/x\x01", false},
        {"word/x\xC2\x85", false},
        {"word/\xff", false},
        {"[Content_Types].xml", false},
        {"_rels/.rels", false},
        {"Word/Document.XML", false},
        {"word/_rels/document.xml.rels", false},
        {std::string(4097, 'a'), false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(safe_part_name(name), safe) << name;
}

// The display form carries the detail unchanged, while the debug form quotes it and escapes
// quotes, line breaks and backslashes. Encrypted has no detail in either form.
TEST(KzxError, DisplayAndDebugForms) {
    using K = KzxError::Kind;
    struct Case {
        KzxError error;
        std::string display;
        std::string debug;
    };
    std::vector<Case> cases = {
        {{K::Zip, "не ZIP-архив / not a ZIP archive"},
         "повреждённый пакет / broken package: не ZIP-архив / not a ZIP archive",
         "Zip(\"не ZIP-архив / not a ZIP archive\")"},
        {{K::NotWrite, "text/plain"},
         "не документ Write (mimetype text/plain) / not a Write document",
         "NotWrite(\"text/plain\")"},
        {{K::MissingPart, "content.xml"}, "нет части content.xml / missing part", "MissingPart(\"content.xml\")"},
        {{K::Xml, "a \"b\"\n\\"}, "ошибка XML / XML error: a \"b\"\n\\", "Xml(\"a \\\"b\\\"\\n\\\\\")"},
        {{K::Encrypted, ""}, "документ зашифрован — нужен пароль / encrypted", "Encrypted"},
        {{K::Crypto, "CRYPTO_WRONG_PASSWORD"},
         "расшифровка не удалась / decryption failed: CRYPTO_WRONG_PASSWORD",
         "Crypto(\"CRYPTO_WRONG_PASSWORD\")"},
        {{K::Hash, "content.xml"},
         "часть content.xml повреждена: SHA-256 не совпал / hash mismatch",
         "Hash(\"content.xml\")"},
        {{K::Seal, "CRYPTO_EMPTY_PASSWORD"},
         "шифрование не удалось / encryption failed: CRYPTO_EMPTY_PASSWORD",
         "Seal(\"CRYPTO_EMPTY_PASSWORD\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
    // The explicit length 3 keeps the final NUL in the string; without it the text would end
    // before that byte and its escape would go untested.
    EXPECT_EQ(debug_quoted(std::string("\x01\t\0", 3)), "\"\\u{1}\\t\\0\"");
}

}  // namespace TAVRINEL_FILE_LOCAL
