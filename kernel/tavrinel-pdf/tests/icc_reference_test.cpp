// The built-in profile read by lcms (PIL's ImageCms and transicc) and by the
// icc package's parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support.h"
#include "tavrinel-pdf/icc.h"
#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;

// The stream is a temporary that closes at the end of its statement, so the file is complete when
// the returned path reaches a command. It lies inside dir, which therefore has to outlive that
// command.
std::string write_profile(const tavrinel_testing::TempDir& dir) {
    const auto bytes = tavrinel_pdf::icc::srgb_profile();
    const std::string path = (dir / "srgb.icc").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

TEST(SrgbProfileReference, LcmsLoadsAndMapsIt) {
    // Both tools have to be present: transicc on its own and ImageCms as an import that succeeds.
    TAVRINEL_REQUIRE_REFERENCE(
        have_command("transicc") && run("/usr/bin/python3 -c 'from PIL import ImageCms'").status == 0,
        "liblcms2-utils and python3-pil");
    tavrinel_testing::TempDir dir("pdf-icc");
    const Ran r =
        run("/usr/bin/python3 " + source_path("kernel/tavrinel-pdf/tests/icc_check.py") + " " + write_profile(dir));
    // The script's exit status is the verdict, and its output is printed only on failure.
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(SrgbProfileReference, IccPackageParsesIt) {
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(std::string(TAVRINEL_DEPS_DIR) + "/node_modules/icc"),
                               "npm icc");
    tavrinel_testing::TempDir dir("pdf-icc");
    // The script is given the dependency directory first and the profile path second.
    const Ran r = run("node " + source_path("kernel/tavrinel-pdf/tests/icc_check.js") + " " + TAVRINEL_DEPS_DIR + " " +
                      write_profile(dir));
    EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace TAVRINEL_FILE_LOCAL
