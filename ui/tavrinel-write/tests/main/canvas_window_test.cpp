// The real program under a virtual display: its first frame's accessibility
// dump shows the first page where the canvas geometry puts it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;

std::string run(const std::string& cmd) {
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buf{};
    while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    ::pclose(pipe);
    return out;
}

TEST(CanvasWindow, FirstPageWhereTheGeometrySaysInTheAccessibilityDump) {
    TAVRINEL_REQUIRE_REFERENCE(std::system("command -v xvfb-run >/dev/null 2>&1") == 0, "xvfb");
    char t[] = "/tmp/tavrinel-write-canvas-XXXXXX";
    const fs::path dir = ::mkdtemp(t);
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const std::string d = dir.string();
    const std::string out =
        run("cd '" + d + "' && env HOME='" + d + "' XDG_CONFIG_HOME='" + d + "/config' XDG_RUNTIME_DIR='" + d +
            "/runtime' QUOBRIX_PROFILE='" + d + "/profile' TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR='" +
            TAVRINEL_FONTS_BUILD_DIR + "' xvfb-run -a -s '-screen 0 1920x1200x24 -nolisten tcp' timeout 120 '" +
            TAVRINEL_WRITE_PROGRAM + "' --quit-after 0 --ax-dump 2>&1");
    // A 1440 × 900 window: navigation 240 px, styles 300 px, so the canvas is
    // 900 px wide from x 240 and, below the ruler, starts at y 183. A4 at
    // zoom 1 is 793.7 px wide: left edge 240 + 53.15, top 183 + 24, cut by the
    // status bar at y 876.
    EXPECT_NE(out.find("ax: Text «Документ» [240, 163, 900×713]"), std::string::npos) << out;
    EXPECT_NE(out.find("ax: Text «Страница 1» [293, 207, 794×669]"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
