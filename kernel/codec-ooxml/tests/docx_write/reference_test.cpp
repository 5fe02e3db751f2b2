// What other programs see of the packages we write: an independent script
// (zipfile, lxml, xmllint, python-docx) checks the structure of every
// fixture and prints python-docx's view, which must match the model's.
#include "testing/reference.h"
#include "codec-ooxml/docx_write/package.h"
#include "fixture_set.h"
#include "random_model.h"
#include "reference_view.h"
#include "references.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;
namespace fs = std::filesystem;
using offcrypto_test::quote;

// Both probes must succeed: python3 has to import docx and lxml, and xmllint has to be on the
// PATH. Output is thrown away because only the outcome counts. The reference tests pass this to
// the requirement macro before they touch the script's output.
bool have_python_references() {
    return offcrypto_test::run("/usr/bin/python3 -c 'import docx, lxml' >/dev/null") &&
           offcrypto_test::run("command -v xmllint >/dev/null");
}

// Seeds run from 1 to this number inclusive. The writing loop and the random test share the bound,
// so each seed the test asks for is one that was tried here.
constexpr uint32_t RANDOM_PACKAGES = 40;

// The file name is the only link between a seed and its lines in the report, so writer and test
// must both build it here.
std::string random_name(uint32_t seed) {
    return "random-" + std::to_string(seed) + ".docx";
}

// Writes every fixture into one folder and runs the script once over it.
const std::map<std::string, std::vector<std::string>>& script_output() {
    // A static local is initialised once per process, so both tests share one folder and one run
    // of the script, and the returned reference stays valid until the program ends.
    static const auto out = [] {
        std::map<std::string, std::vector<std::string>> files;
        const fs::path dir = offcrypto_test::scratch() / "docx-write-set";
        fs::create_directories(dir);
        for (const auto& [name, doc] : fixture_set()) {
            auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
            // A fixture that cannot be written is skipped here without a failure. It shows up
            // later, as a name the script did not report.
            if (!bytes) continue;
            offcrypto_test::write_file(dir / name, *bytes);
        }
        for (uint32_t seed = 1; seed <= RANDOM_PACKAGES; ++seed)
            if (auto bytes = codec_ooxml::docx_write::write_docx_checked(RandomModel(seed).document()))
                offcrypto_test::write_file(dir / random_name(seed), *bytes);
        // This must come after both writing loops, since the report covers what lies in the folder
        // at that moment.
        files = offcrypto_test::folder_report(std::string(TAVRINEL_TEST_DATA) + "/docx_write/check_packages.py", dir);
        return files;
    }();
    return out;
}

TEST(WriteReference, EveryFixtureIsStructurallySoundAndPythonDocxSeesTheModel) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_references(), "python3-docx, python3-lxml, libxml2-utils");
    const auto& out = script_output();
    for (const auto& [name, doc] : fixture_set()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(out.contains(name)) << "the script did not report " << name;
        std::vector<std::string> errors, view;
        // Splits the report in two while keeping the order of lines, which matters because the
        // view is compared as a sequence.
        for (const auto& line : out.at(name)) (line.starts_with("error ") ? errors : view).push_back(line);
        EXPECT_EQ(errors, std::vector<std::string>{});
        EXPECT_EQ(view, expected_view(doc));
    }
}

// Random models as they come, unpaired markers and all.
TEST(WriteReference, RandomPackagesAreWellFormedAndOpenInPythonDocx) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_references(), "python3-docx, python3-lxml, libxml2-utils");
    const auto& out = script_output();
    for (uint32_t seed = 1; seed <= RANDOM_PACKAGES; ++seed) {
        const std::string name = random_name(seed);
        // Stops the test before at(), which throws for a name that is not in the map.
        ASSERT_TRUE(out.contains(name)) << "the script did not report " << name;
        std::vector<std::string> errors;
        for (const auto& line : out.at(name))
            if (line.starts_with("error ")) errors.push_back(line);
        EXPECT_EQ(errors, std::vector<std::string>{}) << name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
