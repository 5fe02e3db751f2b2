/*
 * Tests the sandbox worker's decoding from both sides: the decode functions called directly, and
 * whole requests encoded, handled and decoded again as the worker's caller would see them.
 * Documents come from this program's own writers and from files that Python and Node programs
 * write once per suite; a test asks for its fixture file before using it, as those programs may be
 * absent. Expected error texts are mostly taken from the underlying reader at run time, so the
 * tests pin which reader's answer is passed on and not its wording. The last test lowers the
 * address space limit and therefore runs in a child process.
 */
#include "tavrinel-ffi/sandbox/handler.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/read.h"
#include "codec-kzx/package/sealed.h"
#include "codec-kzx/package/write.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-ooxml/docx/docx.h"
#include "support.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-edit/editor.h"
#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-ffi/sheet/open.h"
#include "tavrinel-text-model/builtin.h"
#include "tavrinel-text-model/snapshot.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
using namespace tavrinel_ffi::sandbox;
using codec_kzx::Source;

// Used for writing the sealed package alone. decode_doc is given just the package and the
// password, so opening it does not depend on this constant.
constexpr tavrinel_crypto::kdf::Argon2Params QUICK{19456, 2, 1};

Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Passes through the wire format in both directions, so a field that is not encoded or read back
// shows up here even if the handler itself is right.
Reply answer(const Request& request) {
    Bytes payload;
    request.put(payload);
    auto reply = tavrinel_wire::decode<Reply>(handle(payload));
    EXPECT_TRUE(reply);
    return std::move(*reply);
}

// Any other kind of answer is recorded as a failure and an empty error returned, so the caller's
// comparisons still run without reading a missing value.
reply::Error error_of(const Reply& r) {
    auto* e = std::get_if<reply::Error>(&r.value);
    EXPECT_NE(e, nullptr);
    return e ? *e : reply::Error{};
}

Bytes read_bytes(const fs::path& path) {
    std::string s = read_file(path);
    return bytes_of(s);
}

// Fixtures the reference programs write, once per test run.
constexpr char FIXTURES[] = R"(
import sys, io, docx
from PIL import Image
out = sys.argv[1]
d = docx.Document()
d.add_paragraph("из python-docx")
d.save(out + "/plain.docx")
png = io.BytesIO()
Image.new("RGB", (5000, 4000), (200, 30, 30)).save(png, "PNG")
open(out + "/big.png", "wb").write(png.getvalue())
from odf.opendocument import OpenDocument
from odf.office import Text
from odf.text import P
for mime, name in (("text", "plain.odt"), ("text-template", "plain.ott")):
    o = OpenDocument("application/vnd.oasis.opendocument." + mime)
    o.text = Text()
    o.body.addElement(o.text)
    o.text.addElement(P(text="из odfpy"))
    o.save(out + "/" + name)
)";

// Encrypts the DOCX fixture with a chosen password and with the default one.
constexpr char ENCRYPT[] = R"(
const fs = require('fs');
const oc = require('officecrypto-tool');
const [, , dir, chosen, fallback] = process.argv;
const plain = fs.readFileSync(dir + '/plain.docx');
fs.writeFileSync(dir + '/chosen.docx', oc.encrypt(plain, {password: chosen}));
fs.writeFileSync(dir + '/default.docx', oc.encrypt(plain, {password: fallback}));
)";

// Not ASCII, so the key has to be derived from the same text encoding on both sides. It is put
// between single quotes in a shell command and must not contain one.
constexpr const char* CHOSEN = "выбранный";

// The files are made once and shared by the tests, which must leave them as they are. A program
// that is missing does not fail the set-up; it leaves files out, and the tests that need them find
// that out by name.
class Decoders : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        if (have_python()) python(FIXTURES, {dir_->path().string()}, *dir_);
        // Encrypting needs the DOCX that python-docx wrote, so this step comes second and is left
        // out when that file is not there.
        if (fs::exists(fixture("plain.docx"))) {
            write_file(*dir_ / "encrypt.js", ENCRYPT);
            // The arguments after the script follow the order it unpacks them in: directory,
            // chosen password, default password. NODE_PATH lets its require calls find the modules
            // in the dependencies directory.
            std::string command = "NODE_PATH='" + (fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string() + "' node '" +
                                  (*dir_ / "encrypt.js").string() + "' '" + dir_->path().string() + "' '" + CHOSEN +
                                  "' '" + std::string(OOXML_DEFAULT_PASSWORD) + "' 2>/dev/null";
            // The result is not looked at: default.docx is the last file the script writes, and
            // the test that needs it checks for that.
            [[maybe_unused]] int status = std::system(command.c_str());
        }
    }
    static void TearDownTestSuite() { delete dir_; }
    static fs::path fixture(const char* name) { return dir_->path() / name; }
    // big.png is written after plain.docx, so finding it means both are there. The ODF files come
    // later still and are checked for separately.
    static bool have_fixtures() { return fs::exists(fixture("big.png")); }
    static TempDir* dir_;
};
TempDir* Decoders::dir_ = nullptr;

TEST_F(Decoders, NativePackagesPlainAndSealed) {
    auto document = one_paragraph("родной");
    Bytes session = bytes_of("S");
    // The session goes into the plain package and is expected back only when the package is opened
    // as the program's own recovery copy.
    auto plain = *codec_kzx::write_kzx_session(document, session, "");
    auto sealed = *codec_kzx::write_kzx_encrypted(document, {}, "верный", QUICK);

    auto opened = decode_doc(plain, std::nullopt, Source::OwnRecoveryCopy);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened->session, session);
    EXPECT_EQ(opened->notice, "");
    EXPECT_FALSE(opened->template_flag);
    // Documents are compared by their encoded bytes, which covers all that the wire format
    // carries.
    EXPECT_EQ(tavrinel_wire::encode(opened->document), tavrinel_wire::encode(document));
    // A package from elsewhere cannot choose where the next save writes.
    EXPECT_FALSE(decode_doc(plain, std::nullopt, Source::Opened)->session);

    EXPECT_TRUE(decode_doc(sealed, "верный", Source::Opened));
    struct Case {
        const char* name;
        std::optional<std::string_view> password;
        std::int32_t code;
        std::string start;
    };
    // Both cases give the PASSWORD code, so the caller can ask for one, but the texts tell a
    // missing password from a wrong one. They are compared by their start, as the native reader
    // adds its own detail.
    const Case cases[] = {
        {"no password", std::nullopt, PASSWORD, std::string(message::ENCRYPTED)},
        {"wrong password", "неверный", PASSWORD, std::string(message::NATIVE_CRYPTO)},
    };
    for (const auto& c : cases) {
        auto got = decode_doc(sealed, c.password, Source::Opened);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().code, c.code) << c.name;
        EXPECT_TRUE(got.error().message.starts_with(c.start)) << c.name << ": " << got.error().message;
    }
    // The reader's detail follows the fixed text.
    EXPECT_GT(decode_doc(sealed, "неверный", Source::Opened).error().message.size(), message::NATIVE_CRYPTO.size());
}

TEST_F(Decoders, ANativePackageIsRefusedWithTheNativeReason) {
    // Native by its mimetype, without its parts: the DOCX reader would only
    // say it has no main document part.
    tavrinel_archive::zip::ZipWriter zip;
    const std::string_view mime = codec_kzx::WRITE_MIME;
    ASSERT_TRUE(zip.add("mimetype", {reinterpret_cast<const std::uint8_t*>(mime.data()), mime.size()}, false));
    const Bytes package = std::move(zip).finish();
    const auto native = codec_kzx::read_kzx_session(package, Source::Opened);
    // Reading it directly must fail as well, as that error supplies the expected text below.
    ASSERT_FALSE(native);
    auto got = decode_doc(package, std::nullopt, Source::Opened);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, UNDECODABLE);
    EXPECT_EQ(got.error().message, native.error().display());
    // Had both readers given the same text, the line above could not tell which of them was passed
    // on.
    EXPECT_NE(got.error().message, codec_ooxml::docx::read_docx(package).error().display());
}

// A plain DOCX carries no session and is not a template. The order of the attempts shows in the
// refusals: bytes that no reader recognises end with the DOCX reader's error.
TEST_F(Decoders, DocxAndOtherFiles) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-docx, python3-pil");
    auto docx = read_bytes(fixture("plain.docx"));
    auto opened = decode_doc(docx, std::nullopt, Source::Opened);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_FALSE(opened->session);
    EXPECT_FALSE(opened->template_flag);

    // With a password only encrypted packages are read: the native reader's
    // refusal is what a plain DOCX gets.
    auto with_pw = decode_doc(docx, "x", Source::Opened);
    ASSERT_FALSE(with_pw);
    EXPECT_EQ(with_pw.error().code, UNDECODABLE);

    // Neither a native package nor an encrypted one, so the text that comes back must be that of
    // the DOCX reader.
    auto junk = bytes_of("neither a package nor a document");
    auto refused = decode_doc(junk, std::nullopt, Source::Opened);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, UNDECODABLE);
    EXPECT_EQ(refused.error().message, codec_ooxml::docx::read_docx(junk).error().display());
}

TEST_F(Decoders, EncryptedDocx) {
    // default.docx is written after chosen.docx, so this one check covers both files.
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(fixture("default.docx")), "node officecrypto-tool");
    auto chosen = read_bytes(fixture("chosen.docx"));
    auto fallback = read_bytes(fixture("default.docx"));
    // No password is given, yet the file opens: the default one is tried before the caller is
    // asked.
    EXPECT_TRUE(decode_doc(fallback, std::nullopt, Source::Opened)) << "the default password opens without one";
    EXPECT_TRUE(decode_doc(chosen, CHOSEN, Source::Opened));
    struct Case {
        const char* name;
        std::optional<std::string_view> password;
        std::string_view message;
    };
    // Without a password the default is tried and does not fit, which must come out as "encrypted"
    // and not as a wrong password, since the user has not entered one.
    const Case cases[] = {
        {"no password", std::nullopt, message::ENCRYPTED},
        {"wrong password", "другой", message::WRONG_PASSWORD},
    };
    for (const auto& c : cases) {
        auto got = decode_doc(chosen, c.password, Source::Opened);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), (DecodeFailure{PASSWORD, std::string(c.message)})) << c.name;
    }
}

TEST_F(Decoders, OdfTextAndTemplate) {
    // The template is saved second, so its presence covers plain.odt too.
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(fixture("plain.ott")), "python3-odf");
    struct Case {
        const char* name;
        bool is_template;
        std::string_view notice;
    };
    const Case cases[] = {{"plain.odt", false, message::ODT_NOTICE}, {"plain.ott", true, message::OTT_NOTICE}};
    for (const auto& c : cases) {
        auto bytes = read_bytes(fixture(c.name));
        auto got = decode_doc(bytes, std::nullopt, Source::Opened);
        ASSERT_TRUE(got) << c.name << ": " << got.error().message;
        EXPECT_EQ(got->template_flag, c.is_template) << c.name;
        // The reader's warnings, if any, follow the check's sentence on lines of their own.
        const bool noted = got->notice.find('\n') != std::string::npos;
        // A notice is the fixed sentence alone, or that sentence, the request to check the layout,
        // and then the warnings from a new line. Which form to expect is read off the presence of
        // a line break, so the test holds whether or not the reader had something to warn about.
        const std::string first = std::string(c.notice) + (noted ? std::string(message::CHECK_LAYOUT) : "");
        EXPECT_TRUE(got->notice.starts_with(first)) << c.name << ": " << got->notice;
        // Nothing may stand between the fixed part and the warnings: either the notice ends there
        // or a line break is next.
        EXPECT_TRUE(got->notice.size() == first.size() || got->notice[first.size()] == '\n') << c.name;
        // Given with a password, an ODF file is not read as one.
        auto with_pw = decode_doc(bytes, "x", Source::Opened);
        ASSERT_FALSE(with_pw) << c.name;
        EXPECT_EQ(with_pw.error().code, UNDECODABLE) << c.name;
    }
}

// A file this program wrote, with nothing the reader takes in part, says
// only that it opened as a copy (the notes' own tests are the reader's).
TEST_F(Decoders, AnOdtWeWroteSaysNothingOfChecking) {
    tavrinel_text_model::Document d;
    // The program's own built-in styles and an ordinary edit, text and a 2 by 2 table, make this a
    // file such as a user would save.
    d.styles = tavrinel_text_model::builtin::new_document_styles(std::nullopt);
    tavrinel_edit::editor::Editor e(std::move(d));
    ASSERT_TRUE(e.insert_text("Привет"));
    ASSERT_TRUE(e.insert_table(2, 2));
    auto got = decode_doc(codec_odf::write::write_odt(e.doc), std::nullopt, Source::Opened);
    ASSERT_TRUE(got) << got.error().message;
    // Compared whole, not by its start: a single warning from the reader would make it longer and
    // fail here.
    EXPECT_EQ(got->notice, message::ODT_NOTICE);
}

// Adds zeros at the end and never shortens. The picture's header and data stay as they were, so
// the file grows while its decoded size does not.
Bytes padded(Bytes b, std::size_t size) {
    b.resize(std::max(size, b.size()), 0);
    return b;
}

// A picture is suspect when it decodes to far more than its file size suggests. 5000 x 4000 is 20
// million pixels: in 100 KiB that is about 195 pixels for each byte, in 2 MiB fewer than 10.
TEST_F(Decoders, ScreensPicturesByDecodedSize) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-pil");
    auto png = read_bytes(fixture("big.png"));
    // Padding cannot shrink a file, so a larger PNG would not have the size the first case names.
    ASSERT_LT(png.size(), 100u * 1024);
    struct Case {
        const char* name;
        Bytes data;
        bool suspect;
    };
    const Case cases[] = {
        {"5000 x 4000 in 100 KiB", padded(png, 100 * 1024), true},
        {"the same in 2 MiB", padded(png, 2 * 1024 * 1024), false},
        {"not a picture", bytes_of("text"), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        DecodedDoc doc;
        doc.document.media["m"] = {"image/png", c.data};
        screen_pictures(doc);
        EXPECT_EQ(doc.suspect_media.size(), c.suspect ? 1u : 0u) << c.name;
        // Screening only marks pictures to look at; failures are recorded by the probing that
        // follows.
        EXPECT_TRUE(doc.failed_media.empty()) << c.name;
    }
}

TEST_F(Decoders, ProbesPicturesAtTheReducedSize) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-pil");
    auto png = read_bytes(fixture("big.png"));
    // Half of the file keeps the header with the dimensions but loses picture data, so the failure
    // must come from decoding and not from reading the size.
    Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    struct Case {
        const char* name;
        Bytes data;
        bool ok;
    };
    const Case cases[] = {{"decodable", png, true}, {"cut", cut, false}, {"not a picture", bytes_of("x"), false}};
    for (const auto& c : cases) {
        auto r = answer(Request{request::ProbeImage{c.data}});
        // A picture that cannot be decoded is still an Image answer, with ok false. An Error
        // answer would leave this pointer null.
        auto* image = std::get_if<reply::Image>(&r.value);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->ok, c.ok) << c.name;
    }
}

TEST_F(Decoders, SuspectPicturesAreProbedUnderOneBudget) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-pil");
    auto png = read_bytes(fixture("big.png"));
    Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    // Builds a new document for each case, as probing empties the list of suspects. The damaged
    // picture stands between two good ones, so the probing has to go on after a failure.
    const auto document = [&] {
        DecodedDoc doc;
        doc.document.media["a"] = {"image/png", padded(png, 100 * 1024)};
        // Half a picture still declares its full dimensions, so it is suspect like the others and
        // fails only once it is probed.
        doc.document.media["b"] = {"image/png", padded(cut, 100 * 1024)};
        doc.document.media["c"] = {"image/png", padded(png, 100 * 1024)};
        screen_pictures(doc);
        EXPECT_EQ(doc.suspect_media.size(), 3u);
        return doc;
    };
    struct Case {
        const char* name;
        std::chrono::milliseconds budget;
        // With time for all, just the damaged picture fails. With no time left the good ones fail
        // too: a picture that was not probed counts as failed, not as sound.
        std::vector<std::string> failed;
    } cases[] = {
        {"time for all", std::chrono::minutes(5), {"b"}},
        {"no time left", std::chrono::milliseconds(0), {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        DecodedDoc doc = document();
        probe_suspects(doc, c.budget);
        EXPECT_EQ(doc.failed_media, c.failed) << c.name;
        // Empty in both cases, since running out of time also settles a suspect.
        EXPECT_TRUE(doc.suspect_media.empty()) << c.name;
    }
    // The worker's answer to a document holds the outcome, no suspect to ask about again.
    auto package = *codec_kzx::write_kzx_session(
        [&] {
            // Small for its declared dimensions, so it is screened as suspect while the package is
            // being decoded.
            auto d = one_paragraph("x");
            d.media["cut.png"] = {"image/png", padded(cut, 100 * 1024)};
            return d;
        }(),
        {}, "");
    // The same path through the worker: decode, screen and probe in one request. One failed
    // picture does not turn the answer into an error; the document comes back with the failure
    // noted beside it.
    auto r = answer(Request{request::DecodeDoc{std::nullopt, package}});
    const auto* got = std::get_if<reply::Doc>(&r.value);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->doc.suspect_media.empty());
    EXPECT_EQ(got->doc.failed_media.size(), 1u);
}

// Workbooks openpyxl writes; the script prints "sheet row column value" for
// each formula it also computes itself.
constexpr char BOOKS[] = R"py(
import sys, re, zipfile, openpyxl
from openpyxl.styles import Font
out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
a, b = 2, 3.5
ws["A1"] = a
ws["A2"] = b
ws["A2"].number_format = "0.00"
ws["A3"] = "=A1*A2+1"
ws["A4"] = "=SUM(A1:A3)"
ws["B1"] = "текст"
ws["B1"].font = Font(bold=True)
ws2 = wb.create_sheet("Второй")
ws2["C2"] = "='Data'!A4*2"
wb.save(out + "/book.xlsx")
a3 = a * b + 1
a4 = a + b + a3
print(0, 2, 0, repr(a3))
print(0, 3, 0, repr(a4))
print(1, 1, 2, repr(a4 * 2))
bad = openpyxl.Workbook()
bad.active["A1"] = "=SUM((1,2))"
bad.save(out + "/bad.xlsx")
with zipfile.ZipFile(out + "/book.xlsx") as src, zipfile.ZipFile(out + "/nosheets.xlsx", "w") as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/workbook.xml":
            data = re.sub(rb"<sheet [^>]*/>", b"", data)
        dst.writestr(item, data)
)py";

// Shares one set of workbooks among the tests, together with the values the script printed while
// it wrote them.
class Workbooks : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        // The script's output is kept because it holds the expected results, worked out in Python
        // and not by the code under test.
        if (have_python()) *expected_ = python(BOOKS, {dir_->path().string()}, *dir_);
    }
    static void TearDownTestSuite() { delete dir_; }
    static Bytes fixture(const char* name) { return read_bytes(dir_->path() / name); }
    // nosheets.xlsx is made last, as a copy of book.xlsx with the sheet entries removed, so its
    // presence covers the other two.
    static bool have_fixtures() { return fs::exists(dir_->path() / "nosheets.xlsx"); }
    static TempDir* dir_;
    static std::string* expected_;
};
TempDir* Workbooks::dir_ = nullptr;
// Allocated here and not in the set-up, so there is a string to assign into, and an empty one to
// read when Python is missing.
std::string* Workbooks::expected_ = new std::string;

TEST_F(Workbooks, RecalculatedValuesMatchThoseComputedInPython) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    // As an open computes them: after the decode, outside the worker's limits.
    auto book = tavrinel_ffi::sheet::decode(fixture("book.xlsx"));
    ASSERT_TRUE(book) << book.error().message;
    std::istringstream lines(*expected_);
    std::size_t sheet;
    std::uint32_t row, col;
    double want;
    int seen = 0;
    // Sheet, row and column count from 0. With 2 and 3.5 as inputs, A3 is 2 * 3.5 + 1 = 8, A4 is 2
    // + 3.5 + 8 = 13.5, and C2 on the second sheet is 27. That last one is right only if
    // references across sheets are computed in order.
    while (lines >> sheet >> row >> col >> want) {
        ++seen;
        ASSERT_LT(sheet, book->book.sheets.size());
        const auto* cell = book->book.sheets[sheet].cells.find(row, col);
        ASSERT_NE(cell, nullptr) << sheet << " " << row << " " << col;
        ASSERT_TRUE(cell->value.is_number()) << sheet << " " << row << " " << col;
        EXPECT_DOUBLE_EQ(cell->value.number(), want) << sheet << " " << row << " " << col;
    }
    // Without this, empty output would skip the loop and the test would pass having compared
    // nothing.
    EXPECT_GT(seen, 0) << "the fixture script printed no values";
    // The side data comes from the same package.
    EXPECT_EQ(book->formats.at({0, 1, 0}), "0.00");
    // Sheet 0, row 0, column 1 is B1, the cell the script made bold.
    EXPECT_TRUE(book->styles.at({0, 0, 1}).bold);
    // One layout for each of the two sheets.
    EXPECT_EQ(book->layouts.size(), 2u);
    EXPECT_TRUE(book->theme);
    EXPECT_TRUE(book->passthrough && book->notices);
}

// Uses a real workbook, where sheets, styles and theme are filled, in place of the small hand-made
// records. Comparing bytes after a second encoding finds fields that are read back differently.
TEST_F(Workbooks, RecordReEncodesToTheSameBytes) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    auto book = decode_book(fixture("book.xlsx"));
    ASSERT_TRUE(book) << book.error().message;
    Bytes first = tavrinel_wire::encode(*book);
    auto back = tavrinel_wire::decode<DecodedBook>(first);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(tavrinel_wire::encode(*back), first);
}

TEST_F(Workbooks, RefusesWhatCannotBeOpenedAsIs) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    auto bad = fixture("bad.xlsx");
    auto read = tavrinel_calc_xlsx::read_xlsx(bad);
    // The package itself reads well; it is the conversion of its formula that fails. The report
    // taken from that conversion is the text the decoder has to pass on.
    ASSERT_TRUE(read);
    auto report = tavrinel_calc_xlsx::to_workbook_diagnosed(*read).report;
    ASSERT_FALSE(report.empty());
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // Three stages of failure: a formula the conversion does not take, a workbook without sheets,
    // and bytes that are no package at all. The caller sees one code for the three and tells them
    // apart by the text.
    const Case cases[] = {
        {"formula not taken", bad, report.display()},
        {"no sheets", fixture("nosheets.xlsx"), std::string(message::NO_SHEETS)},
        {"not a package", bytes_of("junk"), tavrinel_calc_xlsx::read_xlsx(bytes_of("junk")).error().message},
    };
    for (const auto& c : cases) {
        auto got = decode_book(c.bytes);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error().code, UNDECODABLE) << c.name;
        EXPECT_EQ(got.error().message, c.message) << c.name;
        // The handler answers the same failure.
        auto e = error_of(answer(Request{request::DecodeBook{c.bytes}}));
        EXPECT_EQ(e.code, UNDECODABLE) << c.name;
        EXPECT_EQ(e.message, c.message) << c.name;
    }
}

TEST_F(Workbooks, HandlerAnswersTheDecodedBook) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    auto bytes = fixture("book.xlsx");
    auto reply = answer(Request{request::DecodeBook{bytes}});
    auto* book = std::get_if<reply::Book>(&reply.value);
    ASSERT_NE(book, nullptr);
    // The record is decoded a second time directly and compared by its bytes, so the handler may
    // neither add to it nor leave anything out.
    EXPECT_EQ(tavrinel_wire::encode(book->book), tavrinel_wire::encode(*decode_book(bytes)));
}

// The worker's time and processor limits bound reading and parsing: a book
// whose formulas take long to compute is not refused for it.
TEST_F(Workbooks, HandlerAnswersTheBookWithNothingComputed) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    auto reply = answer(Request{request::DecodeBook{fixture("book.xlsx")}});
    auto* book = std::get_if<reply::Book>(&reply.value);
    ASSERT_NE(book, nullptr);
    std::size_t formulas = 0, pending = 0;
    for (const auto& sheet : book->book.book.sheets)
        sheet.cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& c) {
            if (!c.formula) return;
            ++formulas;
            // Adds 1 for a formula that is still pending, so the two counts are equal only when
            // none has been computed.
            pending += c.formula->state == tavrinel_calc::book::FormulaState::Pending;
        });
    // Zero formulas would make the comparison below hold for an empty book.
    EXPECT_GT(formulas, 0u);
    EXPECT_EQ(pending, formulas);
}

TEST_F(Workbooks, HandlerAnswersTheStoredBookWithNothingComputed) {
    TAVRINEL_REQUIRE_REFERENCE(have_fixtures(), "python3-openpyxl");
    auto bytes = fixture("book.xlsx");
    auto reply = answer(Request{request::DecodeBookStored{bytes}});
    auto* book = std::get_if<reply::Book>(&reply.value);
    ASSERT_NE(book, nullptr);
    // The expected record comes from decode_book with its second argument set, which is what
    // separates this request from the ordinary one.
    EXPECT_EQ(tavrinel_wire::encode(book->book), tavrinel_wire::encode(*decode_book(bytes, true)));
    std::size_t formulas = 0, pending = 0;
    // The first sheet is enough here, as it holds two formulas, A3 and A4.
    book->book.book.sheets[0].cells.for_each([&](std::uint32_t, std::uint32_t, const tavrinel_calc::book::Cell& c) {
        if (!c.formula) return;
        ++formulas;
        pending += c.formula->state == tavrinel_calc::book::FormulaState::Pending;
    });
    EXPECT_GT(formulas, 0u);
    EXPECT_EQ(pending, formulas);
}

TEST(Handler, AnswersJobsAndRefusesBadFrames) {
    // Echoes its input and fails on empty input, so one job shows both outcomes. Jobs are found by
    // name, and the name here is not used by the other tests.
    register_job("handler-echo", [](std::span<const std::uint8_t> p) -> std::expected<Bytes, std::string> {
        if (p.empty()) return std::unexpected(std::string("пусто / empty"));
        return Bytes(p.begin(), p.end());
    });
    auto out = answer(Request{request::Job{"handler-echo", bytes_of("abc")}});
    EXPECT_EQ(std::get<reply::Job>(out.value).result, bytes_of("abc"));
    auto err = answer(Request{request::Job{"handler-echo", {}}});
    // A job's own failure travels inside the Job answer and so does an unknown name below; neither
    // becomes an Error answer, which is kept for requests that cannot be read or decoded.
    EXPECT_EQ(std::get<reply::Job>(err.value).result.error(), "пусто / empty");
    auto unknown = answer(Request{request::Job{"tsv", {}}});
    EXPECT_EQ(std::get<reply::Job>(unknown.value).result.error(),
              "задание tsv не зарегистрировано / job not registered");

    Bytes payload;
    // A valid request with one byte too many. Reading must not stop at the last field and ignore
    // the rest, and the refusal must itself be a well-formed answer.
    Request{request::ProbeImage{}}.put(payload);
    payload.push_back(0);
    auto refused = tavrinel_wire::decode<Reply>(handle(payload));
    ASSERT_TRUE(refused);
    auto e = error_of(*refused);
    EXPECT_EQ(e.code, UNDECODABLE);
    EXPECT_EQ(e.message,
              std::string(tavrinel_wire::WORKER_REQUEST_PREFIX) + tavrinel_wire::WireError::trailing().display());
}

// The text must be the DOCX reader's own, as with a direct call: the handler adds no prefix to a
// decoder's failure, unlike the one it puts before a bad request.
TEST(Handler, AnswersDecoderFailuresWithError) {
    auto e = error_of(answer(Request{request::DecodeDoc{std::nullopt, bytes_of("junk")}}));
    EXPECT_EQ(e.code, UNDECODABLE);
    EXPECT_EQ(e.message, codec_ooxml::docx::read_docx(bytes_of("junk")).error().display());
}

// The two jobs ignore their input and differ in the byte they return, so the result tells which of
// them was kept.
TEST(Jobs, RegisteringANameTwiceKeepsTheSecond) {
    register_job("twice", [](auto) -> std::expected<Bytes, std::string> { return Bytes{1}; });
    register_job("twice", [](auto) -> std::expected<Bytes, std::string> { return Bytes{2}; });
    EXPECT_EQ((*find_job("twice"))({}), Bytes{2});
}

// Decodes `file` with room for the decode, not for a recalculation thread's
// least stack; ends 0 when the open fails with the error that says so.
[[noreturn]] void decode_with_little_room(const std::string& file) {
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t mapped = 0;
    // The kernel gives the size in kB after the seven characters of "VmSize:", and stoull skips
    // the blanks before the number. A value of 20000 becomes 20480000 bytes.
    while (std::getline(status, line))
        if (line.starts_with("VmSize:")) mapped = std::stoull(line.substr(7)) * 1024;
    // Measured from what is mapped already, so the room left is 4 MiB however large the test
    // program is. A fixed limit would depend on the build.
    const rlimit limit{mapped + (4 << 20), mapped + (4 << 20)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    // The open computes after the decode, in the caller's process.
    auto opened = tavrinel_ffi::sheet::decode(Bytes(file.begin(), file.end()));
    const auto* error = opened ? nullptr : &opened.error();
    // Both the code and the start of the text are checked: a decode that ran out of memory for
    // another reason must not pass for the thread's failure.
    const bool said =
        error && error->code == INTERNAL && error->message.starts_with("поток пересчёта / recalculation thread: ");
    // Printed so that a failing run shows which error came instead; the parent does not match on
    // it.
    std::fprintf(stderr, "%s\n", error ? error->message.c_str() : "no error");
    // Leaves at once, without destructors or exit handlers, which might need memory the limit no
    // longer allows.
    std::_Exit(said ? 0 : 1);
}

// An open left less room than a recalculation thread needs fails with that
// cause: once the thread's failure ended the parse worker, which the caller
// took as the parser crashing.
TEST(DecodeUnderALimit, ARecalculationThreadThatCannotStartIsAnError) {
    // In this style the child starts the test program anew and runs this test alone, so threads
    // and memory left by earlier tests do not affect the room measured.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = read_file(std::string(TAVRINEL_OPEN_FIXTURES) + "/../books/openpyxl.xlsx");
    // The empty pattern matches whatever the child prints, so the exit code alone decides.
    EXPECT_EXIT(decode_with_little_room(file), ::testing::ExitedWithCode(0), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
