// DOCX property parts edited here, packed into a package written by
// python-docx, and read back by python-docx and exiftool.
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/docx_update.h"
#include "tavrinel-text-model/properties/property_namespaces.h"
#include "tavrinel-text-model/properties/property_read.h"
#include "tavrinel-text-model/properties/property_updates.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "property_tools.h"

using namespace tavrinel_text_model::properties;
using namespace tavrinel_text_model::properties::docx_parts;

namespace TAVRINEL_FILE_LOCAL {

using Entry = PropertyEntryUpdate<CustomProperty>;

using property_tools::run;

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened gives empty Bytes and no
// error, so the test asserts that both parts it loads are non-empty.
Bytes slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    auto text = s.str();
    return {text.begin(), text.end()};
}

// The stream is a temporary, so it is flushed and closed when the statement ends; the tools
// started next see the whole file.
void spill(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The python and exiftool probes drop standard error, so a missing module or tool leaves no
// output: python prints 1 only if docx imports, and exiftool must give more than one character.
bool have_tools() {
    return run("/usr/bin/python3 -c 'import docx; print(1)' 2>/dev/null") == "1\n" &&
           run("exiftool -ver 2>/dev/null").size() > 1 &&
           run("xmllint --version 2>&1").find("xmllint") != std::string::npos;
}

// Packs the parts into the package python-docx wrote, declaring the custom
// part, which its template lacks.
constexpr std::string_view PACK = R"(
import sys, zipfile
src, dst, core, app, custom = sys.argv[1:6]
z = zipfile.ZipFile(src)
out = zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED)
for n in z.namelist():
    data = z.read(n)
    if n == '[Content_Types].xml':
        data = data.replace(b'</Types>', b'<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/></Types>')
    if n == '_rels/.rels':
        data = data.replace(b'</Relationships>', b'<Relationship Id="rIdCustom" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/></Relationships>')
    if n == 'docProps/core.xml': data = open(core, 'rb').read()
    if n == 'docProps/app.xml': data = open(app, 'rb').read()
    out.writestr(n, data)
out.writestr('docProps/custom.xml', open(custom, 'rb').read())
out.close()
)";

// The order of the tuple must match the order of the getline calls in the test. Each value takes
// one line, so a value with a line break would shift the ones after it.
constexpr std::string_view PRINT_CORE = R"(
import sys, docx
p = docx.Document(sys.argv[1]).core_properties
for v in (p.title, p.keywords, p.author, p.subject, p.modified):
    print(v)
)";

TEST(DocxReadBack, EditedPartsReadBackElsewhere) {
    TAVRINEL_REQUIRE_REFERENCE(have_tools(), "python3-docx, exiftool and xmllint");
    // The process id in the name keeps test runs that overlap on one machine from sharing files.
    auto dir = std::filesystem::temp_directory_path() / ("docx-readback-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The line breaks inside the shell's double quotes reach python as a program of several lines.
    // It saves a fresh package and also writes its core and app parts as loose files, which become
    // the input of the edit.
    run("cd " + dir.string() +
        " && /usr/bin/python3 -c \"import docx, zipfile\nd = docx.Document()\nd.core_properties.title = 'Old'\n"
        "d.save('base.docx')\nz = zipfile.ZipFile('base.docx')\nopen('core.xml', "
        "'wb').write(z.read('docProps/core.xml'))\n"
        "open('app.xml', 'wb').write(z.read('docProps/app.xml'))\"");
    Bytes core = slurp(dir / "core.xml");
    Bytes app = slurp(dir / "app.xml");
    ASSERT_FALSE(core.empty());
    ASSERT_FALSE(app.empty());

    // As word processors write it: the variant prefix declared on the root
    // (exiftool finds custom properties only then).
    std::string word_custom =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
        "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Budget\"><vt:i4>5</vt:i4></property>"
        "</Properties>";
    auto imported = DocumentProperties::from_docx_import_parts(
        {{DocxPropertyRole::Core, "docProps/core.xml", core},
         {DocxPropertyRole::App, "docProps/app.xml", app},
         {DocxPropertyRole::Custom, "docProps/custom.xml", Bytes(word_custom.begin(), word_custom.end())}});
    ASSERT_TRUE(imported) << imported.error();
    ASSERT_FALSE(imported->opaque);

    using Keyword = PropertyEntryUpdate<std::string>;
    PropertyUpdates u;
    // Cyrillic letters, an ampersand and angle brackets in one title put both UTF-8 and XML
    // escaping to the test.
    u.title = set_to<std::string>("Зимний отчёт & <план>");
    u.subject = cleared<std::string>();
    u.modification_date = set_to<std::string>("2026-12-17T10:11:12Z");
    // One entry holds both a semicolon and a comma, so the text must come back as a single keyword
    // and not be split at either.
    u.keywords = std::vector<Keyword>{{Keyword::Insert{"alpha; beta, gamma"}}};
    u.template_ = set_to(DocumentTemplate{std::nullopt, "Report.dotx"});
    u.editing_duration = set_to<std::string>("PT1H30M");
    // Replace names source index 0, the Budget property of word_custom, so 5 becomes -42. The four
    // inserts cover one type each: bool, float, string and datetime.
    u.custom = std::vector<Entry>{{Entry::Replace{{"Budget", "int", "-42"}, 0}},
                                  {Entry::Insert{{"Approved", "bool", "true"}}},
                                  {Entry::Insert{{"Rate", "float", "2.5"}}},
                                  {Entry::Insert{{"Owner", "string", "Анна & Co"}}},
                                  {Entry::Insert{{"Due", "datetime", "2027-03-04T05:06:07Z"}}}};
    auto ours = imported->with_updates(u);
    ASSERT_TRUE(ours) << ours.error();
    auto edited = ours->docx_parts();
    ASSERT_TRUE(edited);
    // Every edit here belongs to a role that was imported, so no part is added and three come out.
    ASSERT_EQ(edited->size(), 3u);
    const auto& parts = *edited;

    for (const auto& part : parts) {
        // Only the file name is used, so the edited core.xml and app.xml overwrite the ones
        // extracted earlier, and pack.py finds the names it is given below.
        auto file = dir / std::filesystem::path(part.path).filename();
        spill(file, part.bytes);
        // Messages are merged into the output and the exit status comes last, so the text is
        // exactly 0 and a line break only if xmllint succeeded and stayed silent.
        EXPECT_EQ(run("xmllint --noout " + file.string() + " 2>&1; echo $?"), "0\n") << part.path;
    }
    std::ofstream(dir / "pack.py") << PACK;
    std::ofstream(dir / "core.py") << PRINT_CORE;
    run("cd " + dir.string() + " && /usr/bin/python3 pack.py base.docx out.docx core.xml app.xml custom.xml");

    std::istringstream core_lines(
        run("/usr/bin/python3 " + (dir / "core.py").string() + " " + (dir / "out.docx").string()));
    std::string title, keywords, author, subject, modified;
    std::getline(core_lines, title);
    std::getline(core_lines, keywords);
    std::getline(core_lines, author);
    std::getline(core_lines, subject);
    std::getline(core_lines, modified);
    EXPECT_EQ(title, ours->values->title);
    EXPECT_EQ(title, "Зимний отчёт & <план>");
    ASSERT_EQ(ours->values->keywords.size(), 1u);
    EXPECT_EQ(keywords, ours->values->keywords[0]);
    // The author was not edited, so this checks that an untouched element of the core part still
    // reads the same on both sides.
    EXPECT_EQ(author, ours->values->initial_creator);
    // The subject was cleared: python-docx shows an absent element as an empty string, while our
    // values hold nothing at all.
    EXPECT_EQ(subject, "");
    EXPECT_FALSE(ours->values->subject);
    EXPECT_EQ(modified, "2026-12-17 10:11:12");  // python-docx reads UTC as a naive time

    // With -n exiftool prints raw values, so the edit time is the bare number of minutes, 60 + 30
    // = 90, and not readable text.
    auto exif = run("exiftool -j -n -Title -Keywords -TotalEditTime -Template -Budget -Approved -Rate -Owner -Due " +
                    (dir / "out.docx").string());
    auto has = [&](std::string_view fragment) { return exif.find(fragment) != std::string::npos; };
    EXPECT_TRUE(has("\"Title\": \"Зимний отчёт & <план>\"")) << exif;
    EXPECT_TRUE(has("\"Keywords\": \"alpha; beta, gamma\"")) << exif;
    // The comma in the fragment marks the end of the number, so 900 would not pass for 90.
    EXPECT_TRUE(has("\"TotalEditTime\": 90,")) << exif;
    EXPECT_TRUE(has("\"Template\": \"Report.dotx\"")) << exif;
    EXPECT_TRUE(has("\"Budget\": -42,")) << exif;
    EXPECT_TRUE(has("\"Approved\": true,") || has("\"Approved\": 1,")) << exif;
    EXPECT_TRUE(has("\"Rate\": 2.5,")) << exif;
    EXPECT_TRUE(has("\"Owner\": \"Анна & Co\"")) << exif;
    EXPECT_TRUE(has("\"Due\": \"2027:03:04 05:06:07Z\"")) << exif;

    PropertyValues expected_custom;
    expected_custom.custom = {{"Budget", "int", "-42"},
                              {"Approved", "bool", "true"},
                              {"Rate", "float", "2.5"},
                              {"Owner", "string", "Анна & Co"},
                              {"Due", "datetime", "2027-03-04T05:06:07Z"}};
    // The replaced property keeps its place at the front and the inserts follow in the order they
    // were given.
    EXPECT_EQ(ours->values->custom, expected_custom.custom);
    // The part stores whole minutes only, so the PT1H30M set above is read back as PT90M.
    EXPECT_EQ(ours->values->editing_duration, "PT90M");
    EXPECT_EQ(ours->values->template_, (DocumentTemplate{std::nullopt, "Report.dotx"}));
    std::filesystem::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
