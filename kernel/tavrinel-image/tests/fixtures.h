// The generated fixture folder the peer tests share: made once by
// make_fixtures.py and node_reference.js, and made again when either changes.
#pragma once

#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace image_test {

// Gives tests a shared folder of generated files. fixture_dir compares a stamp of the generator
// scripts' contents with the one stored in the folder; if they differ and have_fixture_tools finds
// what the scripts need, it runs them again. read_file gives an empty vector for a file it cannot
// open, so a missing stamp counts as a stale one. files_in then lists one kind of file from a
// folder.
inline std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool have_fixture_tools() {
    const std::string node =
        "NODE_PATH=" TAVRINEL_DEPS_DIR "/node_modules node -e 'require(\"pngjs\"); require(\"jpeg-js\")'";
    for (const std::string& c :
         {std::string("command -v cjpeg"), std::string("command -v exiftool"), std::string("test -x /usr/bin/convert"),
          std::string("/usr/bin/python3 -c 'import PIL'"), node}) {
        if (std::system((c + " >/dev/null 2>&1").c_str()) != 0) return false;
    }
    return true;
}

// Empty when the tools are missing or the scripts fail.
inline std::filesystem::path fixture_dir() {
    namespace fs = std::filesystem;
    const fs::path here = fs::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-image/tests";
    const fs::path dir = fs::current_path() / "image-fixtures";
    std::string stamp;
    for (const char* script : {"make_fixtures.py", "node_reference.js"}) {
        const auto bytes = read_file(here / script);
        stamp += std::to_string(std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()))) + "\n";
    }
    // Tests run as parallel processes: one makes the folder, the others wait.
    const int lock = ::open((fs::current_path() / "image-fixtures.lock").c_str(), O_CREAT | O_RDWR, 0644);
    // The lock file lies beside the folder, so remove_all does not delete it while other processes
    // wait on it.
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // Read after the lock is requested, so a process that waited finds the new stamp and skips the
    // work.
    const auto old = read_file(dir / "stamp");
    bool ok = std::string(old.begin(), old.end()) == stamp;
    if (!ok && have_fixture_tools()) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string cmd = "/usr/bin/python3 " + (here / "make_fixtures.py").string() + " " + dir.string() +
                                " && NODE_PATH=" TAVRINEL_DEPS_DIR "/node_modules node " +
                                (here / "node_reference.js").string() + " " + dir.string();
        ok = std::system(cmd.c_str()) == 0;
        // Written last and only on success, so a run that broke off is made again next time.
        if (ok) std::ofstream(dir / "stamp") << stamp;
    }
    // Closing the descriptor releases the lock.
    if (lock >= 0) ::close(lock);
    return ok ? dir : fs::path();
}

inline std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir, const std::string& suffix) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // The suffix includes the dot. The extension of a.gif.pil is .pil, so such a file is not
        // listed under .gif.
        if (e.path().extension() == suffix) out.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps it the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace image_test
