// Our reading of DOCX files made by python-docx and LibreOffice agrees with
// python-docx's own view of them: paragraph texts, styles, direct run and
// paragraph formatting, numbering references, tables, sections, list
// definitions with their start overrides, and the settings kept.
//
// Differences the reader is meant to have, and which the view allows:
// | python-docx                         | this reader                                  |
// | "left"/"right" below mode 13        | start and end (printed back as left/right)    |
// | every underline style by name       | on or off                                    |
// | runs split as written               | adjacent runs of equal formatting joined     |
// | no deleted text                     | deleted text kept between revision marks     |
// Those tied to particular text are in DIFFERENCES below.
#include "codec-ooxml/docx/docx.h"

#include "docx/view.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
using offcrypto_test::quote;

bool have_python_docx() {
    return offcrypto_test::run("/usr/bin/python3 -c 'import docx' >/dev/null");
}

std::map<std::string, std::vector<std::string>> split_files(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("file ")) current = line.substr(5);
        out[current].push_back(line);
    }
    return out;
}

// Where our reading differs from python-docx's by design: in `file` (every
// file for "*"), the peer's `peer` reads as `ours`.
struct Difference {
    std::string_view file, peer, ours, why;
};
constexpr Difference DIFFERENCES[] = {
    {"*", "fmt=bullet text=\uF0B7", "fmt=bullet text=\u2022",
     "a bullet written as a symbol font's private-use code reads as the character it shows"},
    {"body-levels.docx", "fmt=bullet text=\uF02D", "fmt=bullet text=\u2212", "the same, for a Symbol minus"},
    {"body-fields.docx", "text=Page 1 of 1.", "text=Page  of .",
     "page and page-count fields are one inline each, without their cached number"},
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(PythonDocxReference, ReadingAgreesWithPythonDocx) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_docx(), "python3-docx");
    const fs::path dir = offcrypto_test::scratch() / "python-docx";
    fs::create_directories(dir);
    const fs::path data = fs::path(TAVRINEL_TEST_DATA) / "docx";
    ASSERT_TRUE(offcrypto_test::run("/usr/bin/python3 " + quote((data / "make_python_docx.py").string()) + " " +
                                    quote(dir.string())));
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".docx") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 5u);
    // The LibreOffice-written fixtures are committed (make_libreoffice_body.sh).
    for (const auto& f : fs::directory_iterator(data))
        if (f.path().extension() == ".docx" && f.path().filename().string().starts_with("body-"))
            files.push_back(f.path());
    ASSERT_GE(files.size(), 11u);
    std::string command = "/usr/bin/python3 " + quote((data / "python_docx_view.py").string());
    for (const auto& f : files) command += " " + quote(f.string());
    command += " > " + quote((dir / "view.txt").string());
    ASSERT_TRUE(offcrypto_test::run(command));
    const auto reference = offcrypto_test::read_file(dir / "view.txt");
    const auto theirs = split_files(std::string(reference.begin(), reference.end()));
    std::vector<int> used(std::size(DIFFERENCES));
    for (const auto& f : files) {
        auto doc = codec_ooxml::docx::read_docx(offcrypto_test::read_file(f));
        ASSERT_TRUE(doc) << f << ": " << doc.error();
        const std::string name = f.filename().string();
        ASSERT_TRUE(theirs.contains(name)) << name;
        ASSERT_GT(theirs.at(name).size(), 5u) << name;
        std::vector<std::string> expected = theirs.at(name);
        for (std::string& line : expected)
            for (size_t i = 0; i < std::size(DIFFERENCES); ++i)
                if (const auto& d = DIFFERENCES[i];
                    (d.file == "*" || d.file == name) && line.find(d.peer) != std::string::npos) {
                    line.replace(line.find(d.peer), d.peer.size(), d.ours);
                    ++used[i];
                }
        EXPECT_EQ(joined(docx_view::view(name, *doc)), joined(expected)) << name;
    }
    for (size_t i = 0; i < std::size(DIFFERENCES); ++i)
        EXPECT_GT(used[i], 0) << DIFFERENCES[i].file << ": " << DIFFERENCES[i].peer;
}

}  // namespace TAVRINEL_FILE_LOCAL
