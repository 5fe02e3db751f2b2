// Property parts written by python-docx, patched here and read back by it.
#include "tavrinel-text-model/properties/docx_property_roles.h"
#include "tavrinel-text-model/properties/property_patch.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace edit = tavrinel_text_model::properties::edit;
using tavrinel_text_model::properties::docx_parts::DocxPropertyRole;
using tavrinel_xml::source::SourceDocument;

namespace TAVRINEL_FILE_LOCAL {

// Captures standard output only and drops the exit status, so a caller that needs the status has
// the command print it. A pipe that can't be opened gives an empty string, which looks the same as
// a command that printed nothing.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool have_docx() {
    return run("/usr/bin/python3 -c 'import docx; print(1)' 2>/dev/null") == "1\n";
}

TEST(PropertyReference, PythonDocxRelationshipsAndRootsAreOurs) {
    TAVRINEL_REQUIRE_REFERENCE(have_docx(), "python3-docx");
    // The process id keeps concurrent test processes out of one another's directory.
    auto dir = std::filesystem::temp_directory_path() / ("props-ref-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The backslashes survive the raw string and reach the shell, which turns \" back into a plain
    // quote inside its double-quoted argument.
    auto out = run("cd " + dir.string() + R"( && /usr/bin/python3 -c "
import docx, zipfile, re
docx.Document().save('a.docx')
z = zipfile.ZipFile('a.docx')
for m in re.finditer(r'Type=\"([^\"]+)\" Target=\"(docProps/[a-z]+\.xml)\"', z.read('_rels/.rels').decode()):
    print(m.group(1), m.group(2))
open('core.xml', 'wb').write(z.read('docProps/core.xml'))
")");
    std::istringstream lines(out);
    std::string type, target;
    int seen = 0;
    while (lines >> type >> target) {
        auto role = DocxPropertyRole::from_relationship(type);
        ASSERT_TRUE(role) << type;
        auto part = SourceDocument::parse(run(
            "cd " + dir.string() +
            " && /usr/bin/python3 -c \"import zipfile,sys; sys.stdout.buffer.write(zipfile.ZipFile('a.docx').read('" +
            target + "'))\""));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->elements[0].expanded, role->root());
        ++seen;
    }
    // Without this count an empty listing would skip the loop, and the test would go on with no
    // root compared.
    EXPECT_EQ(seen, 2);

    // Title and created patched in place; python-docx reads both back.
    auto core = SourceDocument::parse(slurp(dir / "core.xml"));
    ASSERT_TRUE(core);
    auto reserved = edit::opaque_prefixes(*core);
    edit::Replacements r;
    // The result has two levels: the outer one reports failure, the inner one is empty when the
    // root has no such child. Hence the double dereference to get the element index.
    auto title = edit::unique(*core, 0, "http://purl.org/dc/elements/1.1/", "title");
    ASSERT_TRUE(title && *title);
    ASSERT_TRUE(edit::text_patch(*core, **title, "Tom & \"Jerry\"", r));
    auto markup = edit::new_element(*core, 0, "http://purl.org/dc/terms/", "modified", {}, "2025-02-03T04:05:06Z",
                                    reserved, true);
    ASSERT_TRUE(markup);
    auto old = edit::unique(*core, 0, "http://purl.org/dc/terms/", "modified");
    ASSERT_TRUE(old);
    // The stored element is deleted in the same batch that appends its successor. Spans are taken
    // from the unpatched core, so the edits have to be applied together by with_replacements.
    if (*old) r.push_back({core->elements[**old].span, ""});
    edit::append(*core, 0, *markup, r);
    auto patched = core->with_replacements(r);
    ASSERT_TRUE(patched);
    // The temporary stream is closed at the end of this statement, so xmllint sees the whole file.
    std::ofstream(dir / "core2.xml", std::ios::binary) << *patched;
    EXPECT_EQ(run("xmllint --noout " + (dir / "core2.xml").string() + " 2>&1; echo $?"), "0\n");
    auto read = run("cd " + dir.string() + R"( && /usr/bin/python3 -c "
import docx, zipfile
src = zipfile.ZipFile('a.docx'); dst = zipfile.ZipFile('b.docx', 'w')
for i in src.infolist():
    dst.writestr(i, open('core2.xml', 'rb').read() if i.filename == 'docProps/core.xml' else src.read(i))
dst.close()
p = docx.Document('b.docx').core_properties
print(p.title); print(p.modified.isoformat())
")");
    // The date is expected back without the Z it was written with.
    EXPECT_EQ(read, "Tom & \"Jerry\"\n2025-02-03T04:05:06\n");
    std::filesystem::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
