// Whatever state a file's document property parts are in, and whatever
// characters XML 1.0 forbids its text and kept content hold, a workbook or a
// document that opens can be saved, and every part of the result is one a
// strict XML parser reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "doc/documents.h"
#include "support.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-ffi/tavrinel.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using ffi_test::TempDir;

// XML allows a declaration only at the very start of a part, so each part text here begins with
// this string and adds its root element after it.
constexpr char DECL[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Ends in a slash because a relationship type is made by appending its last segment: "worksheet"
// gives the link from workbook to sheet, "officeDocument" the link from package to main part.
constexpr char REL[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// DECL is wrapped in a std::string because two character arrays cannot be joined with +. This
// constant and CORE_GOOD must stay above STATES: namespace-scope objects in one source file are
// initialised in the order they are defined, and STATES copies both.
const std::string APP_GOOD = std::string(DECL) +
                             "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "extended-properties\"><Application>Maker</Application></Properties>";
const std::string CORE_GOOD = std::string(DECL) +
                              "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                              "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                              "<dc:title>Title</dc:title></cp:coreProperties>";

// The states a property part arrives in: nothing for absent.
struct State {
    const char* name;
    // An empty string and nullopt are different cases. An empty string still yields a part of zero
    // bytes with a relationship pointing to it, while nullopt yields neither part nor
    // relationship.
    std::optional<std::string> app, core;
};

// The well-formed entry has to stay first, since PLAIN_PROPERTIES is copied from index 0. The
// garbled entries break one part at a time and keep the other good, so a failure tells which part
// caused it.
const State STATES[] = {
    {"well-formed", APP_GOOD, CORE_GOOD},
    {"garbled app", std::string(DECL) + "<Properties><Application>Maker</Properties>", CORE_GOOD},
    {"garbled core", APP_GOOD, std::string(DECL) + "<cp:coreProperties><dc:title>x"},
    {"forbidden character", std::string(DECL) + "<Properties>\x01</Properties>", CORE_GOOD},
    {"empty", std::string(), std::string()},
    {"absent", std::nullopt, std::nullopt},
};

// The span borrows the string's memory and owns nothing, so the string must outlive its use.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Builds the package's root relationships. The main part always gets rId1; the property parts get
// rId2 and rId3 only if the state holds a value, so the absent state leaves no relationship to a
// missing part. The target is relative to the package root, such as "xl/workbook.xml".
std::string rels(const std::string& main_type, const std::string& main_target, const State& state) {
    std::string out = std::string(DECL) +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" +
                      REL + main_type + "\" Target=\"" + main_target + "\"/>";
    // This asks whether the optional holds a value, not whether its text is empty, so a zero-byte
    // part is linked too.
    if (state.app)
        out += "<Relationship Id=\"rId2\" Type=\"" + std::string(REL) +
               "extended-properties\" Target=\"docProps/app.xml\"/>";
    if (state.core)
        out +=
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
            "metadata/core-properties\" Target=\"docProps/core.xml\"/>";
    return out + "</Relationships>";
}

// The caller's overrides give the main parts their specific content types, which the plain "xml"
// default would not. The two docProps overrides are written whatever the state, so in the absent
// state they name parts the package does not contain.
std::string types(const std::string& overrides) {
    return std::string(DECL) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
           overrides +
           "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
           "vnd.openxmlformats-package.core-properties+xml\"/></Types>";
}

// Takes the part list by value so that it can append the property parts, which puts them after the
// caller's parts. The part texts live in this list until the zip has been finished, which keeps
// the spans from bytes() valid.
std::vector<std::uint8_t> package(const State& state, std::vector<std::pair<std::string, std::string>> parts) {
    if (state.app) parts.emplace_back("docProps/app.xml", *state.app);
    if (state.core) parts.emplace_back("docProps/core.xml", *state.core);
    tavrinel_archive::zip::ZipWriter zip;
    // EXPECT is used because an ASSERT macro returns without a value and would not compile in a
    // function that returns a vector.
    for (const auto& [name, text] : parts) EXPECT_TRUE(zip.add(name, bytes(text), true).has_value()) << name;
    return std::move(zip).finish();
}

// The smallest workbook with one sheet. The cells text lands inside row 1, so its cells need
// references such as A1. The tail goes after sheetData and directly under the worksheet root,
// which is where an extLst belongs.
std::vector<std::uint8_t> workbook(const State& state, const std::string& cells = "<c r=\"A1\"><v>42</v></c>",
                                   const std::string& tail = "") {
    const std::string sheet_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return package(
        state, {{"[Content_Types].xml", types("<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + sheet_type +
                                              "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
                                              "ContentType=\"" +
                                              sheet_type + "worksheet+xml\"/>")},
                {"_rels/.rels", rels("officeDocument", "xl/workbook.xml", state)},
                {"xl/workbook.xml",
                 std::string(DECL) + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                     "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 std::string(DECL) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                     REL + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                {"xl/worksheets/sheet1.xml",
                 std::string(DECL) +
                     "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                     "<row r=\"1\">" +
                     cells + "</row></sheetData>" + tail + "</worksheet>"}});
}

// The paragraph text lands inside the single w:p. The root declares the m prefix as well as w, so
// a caller can pass math elements without declaring a namespace of its own.
std::vector<std::uint8_t> document(const State& state, const std::string& paragraph = "<w:r><w:t>text</w:t></w:r>") {
    return package(
        state,
        {{"[Content_Types].xml", types("<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>")},
         {"_rels/.rels", rels("officeDocument", "word/document.xml", state)},
         {"word/document.xml", std::string(DECL) +
                                   "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                   "main\" xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
                                   "<w:body><w:p>" +
                                   paragraph + "</w:p></w:body></w:document>"}});
}

// The import runs only if python was found. The shell's exit status is zero just when lxml loads,
// and the error output is dropped so that a missing module leads to a skipped or refused
// reference, not to noise.
bool have_lxml() {
    return ffi_test::have_python() && std::system("/usr/bin/python3 -c 'import lxml' 2>/dev/null") == 0;
}

// Every XML part of the package, as python's zipfile and lxml read it:
// empty when all parse, else the first refusal.
std::string strict_read(const fs::path& path, const TempDir& dir) {
    // The script hands lxml the raw bytes of each part, because lxml refuses an already decoded
    // string that carries an encoding declaration. The suffix test also takes in
    // [Content_Types].xml and the relationship parts. The break ends the loop at the first
    // refusal, so the text names a single part.
    return ffi_test::python(R"(import sys, zipfile
from lxml import etree
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if name.endswith(('.xml', '.rels')):
            try:
                etree.fromstring(z.read(name))
            except etree.XMLSyntaxError as e:
                print(name, e)
                break
)",
                            {path.string()}, dir);
}

// Each state is written to disk, opened, then saved twice from the same handle: first as a
// recovery copy, then over the file it was opened from. Both results go through the strict parser,
// so source is by then the saved workbook and no longer the input.
TEST(PropertyParts, EveryWorkbookThatOpensSaves) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    for (const State& state : STATES) {
        SCOPED_TRACE(state.name);
        TempDir dir;
        const fs::path source = dir / "book.xlsx";
        const auto bytes = workbook(state);
        ffi_test::write_file(source, std::string(bytes.begin(), bytes.end()));
        TavrinelBook* book = nullptr;
        // An ASSERT, because the saves below need a handle; a failed open ends the whole test,
        // later states included. The saves use EXPECT so that the handle is still freed after a
        // failure.
        ASSERT_EQ(tavrinel_book_open(source.c_str(), "en", &book), 0) << tavrinel_last_error();
        const fs::path copy = dir / "copy.xlsx";
        EXPECT_EQ(tavrinel_book_save_recovery_xlsx(book, copy.c_str()), 0) << tavrinel_last_error();
        EXPECT_EQ(tavrinel_book_save_xlsx(book, source.c_str()), 0) << tavrinel_last_error();
        tavrinel_book_free(book);
        EXPECT_EQ(strict_read(source, dir), "");
        EXPECT_EQ(strict_read(copy, dir), "");
    }
}

// The same round trip for a text document, with one save over the source. It also needs the font
// bundle, which the workbook test does not ask for.
TEST(PropertyParts, EveryDocumentThatOpensSaves) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    TAVRINEL_REQUIRE_REFERENCE(doc_test::have_bundle(), "the font bundle (tools/fonts)");
    for (const State& state : STATES) {
        SCOPED_TRACE(state.name);
        TempDir dir;
        const fs::path source = dir / "text.docx";
        const auto bytes = document(state);
        ffi_test::write_file(source, std::string(bytes.begin(), bytes.end()));
        TavrinelDoc* doc = nullptr;
        ASSERT_EQ(tavrinel_doc_open(source.c_str(), &doc), 0) << tavrinel_last_error();
        EXPECT_EQ(tavrinel_doc_save_docx(doc, source.c_str()), 0) << tavrinel_last_error();
        tavrinel_doc_free(doc);
        EXPECT_EQ(strict_read(source, dir), "");
    }
}

// Characters XML 1.0 forbids, as they stand and as references.
const char* const FAULTS[] = {"\x01",         "\x08",  "\x0B",  "\x0C", "\x1F",     "\xEF\xBF\xBE",
                              "\xEF\xBF\xBF", "&#x1;", "&#11;", "&#0;", "&#xFFFE;", "&#xFFFF;"};

// A fixed good pair of property parts, so that in the tests below the fault under test is the one
// thing wrong with the package.
const State PLAIN_PROPERTIES = STATES[0];

// Makes a fault readable in a failure trace: printable ASCII stays as it is and other bytes become
// hex. So "&#x1;" is shown unchanged, while U+FFFE, stored as three UTF-8 bytes, is shown as
// \xEF\xBF\xBE.
std::string fault_name(std::string_view fault) {
    std::string out;
    // The bytes are read as unsigned char because a signed one would turn 0xEF negative, and %02X
    // would then print it as FFFFFFEF, cut to fit the buffer.
    for (unsigned char c : fault) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", c);
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + std::string(hex);
    }
    return out;
}

// Opened and saved: the open refuses the file, or the save succeeds with
// parts lxml reads.
template <class Open, class Save, class Free>
void open_save(const std::vector<std::uint8_t>& bytes, const char* name, Open open, Save save, Free free) {
    TempDir dir;
    const fs::path source = dir / name;
    ffi_test::write_file(source, std::string(bytes.begin(), bytes.end()));
    int status = 0;
    // The open callback returns the handle and reports its status through the reference, so a null
    // handle can be checked for the reason it was refused.
    auto* handle = open(source, status);
    // Refused with its reason is an outcome; anything else is a fault.
    if (!handle) {
        // Only -2 counts as a refusal of the content. The early return matters: without a handle
        // there is nothing to save or free, and the file on disk still holds the fault.
        EXPECT_EQ(status, -2) << tavrinel_last_error();
        return;
    }
    // An EXPECT, so that the handle is freed even when the save fails.
    EXPECT_EQ(save(handle, source), 0) << tavrinel_last_error();
    free(handle);
    EXPECT_EQ(strict_read(source, dir), "");
}

// Puts each of the twelve faults in three places, 36 documents in all: ordinary run text, math
// text, and a math attribute whose whole value is the fault. Text and attributes are separate
// cases because a writer escapes them differently.
TEST(ForbiddenCharacters, DocumentsOpenRefusedOrSaveStrictXml) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    TAVRINEL_REQUIRE_REFERENCE(doc_test::have_bundle(), "the font bundle (tools/fonts)");
    for (const char* fault : FAULTS) {
        // Copying from a C string loses nothing here: no fault holds a raw zero byte, and the zero
        // character appears only as the reference "&#0;".
        const std::string f = fault;
        const std::pair<const char*, std::string> places[] = {
            {"text", "<w:r><w:t>a" + f + "b</w:t></w:r>"},
            {"kept math text", "<m:oMath><m:r><m:t>a" + f + "b</m:t></m:r></m:oMath>"},
            {"kept math attribute", "<m:oMath><m:d><m:dPr><m:begChr m:val=\"" + f +
                                        "\"/></m:dPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:d></m:oMath>"},
        };
        for (const auto& [place, paragraph] : places) {
            SCOPED_TRACE(fault_name(f) + " in " + place);
            open_save(
                document(PLAIN_PROPERTIES, paragraph), "text.docx",
                [](const fs::path& p, int& status) {
                    TavrinelDoc* d = nullptr;
                    status = tavrinel_doc_open(p.c_str(), &d);
                    return d;
                },
                [](TavrinelDoc* d, const fs::path& p) { return tavrinel_doc_save_docx(d, p.c_str()); },
                [](TavrinelDoc* d) { tavrinel_doc_free(d); });
        }
    }
}

TEST(ForbiddenCharacters, WorkbooksOpenRefusedOrSaveStrictXml) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    // The worksheet root does not declare the m prefix, so each m:oMath below carries this
    // declaration itself. Without it the sheet would be refused for an unbound prefix and the
    // fault would never be tested.
    const std::string math_ns = "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
    for (const char* fault : FAULTS) {
        const std::string f = fault;
        // Each entry holds a finished package, not a fragment as in the document test, because the
        // faults go to different places: the cell text through the cells argument, the math
        // through the tail. The inlineStr type keeps the text in the sheet, so no shared strings
        // part is needed.
        const std::pair<const char*, std::vector<std::uint8_t>> places[] = {
            {"text", workbook(PLAIN_PROPERTIES, "<c r=\"A1\" t=\"inlineStr\"><is><t>a" + f + "b</t></is></c>")},
            {"kept math text", workbook(PLAIN_PROPERTIES, "<c r=\"A1\"><v>1</v></c>",
                                        "<extLst><ext uri=\"{0A}\"><m:oMath " + math_ns + "><m:r><m:t>a" + f +
                                            "b</m:t></m:r></m:oMath></ext></extLst>")},
            {"kept math attribute",
             workbook(PLAIN_PROPERTIES, "<c r=\"A1\"><v>1</v></c>",
                      "<extLst><ext uri=\"{0A}\"><m:oMath " + math_ns + "><m:d><m:dPr><m:begChr m:val=\"" + f +
                          "\"/></m:dPr></m:d></m:oMath></ext></extLst>")},
        };
        for (const auto& [place, bytes] : places) {
            SCOPED_TRACE(fault_name(f) + " in " + place);
            open_save(
                bytes, "book.xlsx",
                [](const fs::path& p, int& status) {
                    TavrinelBook* b = nullptr;
                    status = tavrinel_book_open(p.c_str(), "en", &b);
                    return b;
                },
                [](TavrinelBook* b, const fs::path& p) { return tavrinel_book_save_xlsx(b, p.c_str()); },
                [](TavrinelBook* b) { tavrinel_book_free(b); });
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
