// The real program started as a user starts it, with a fixture home,
// runtime folder and profile, fixed fonts and the time zone given.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

// The status stays -1 when the command did not end by exiting, which no exit status can equal.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Home {
    fs::path dir;
    Home() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char t[] = "/tmp/tavrinel-vizaza-run-XXXXXX";
        dir = ::mkdtemp(t);
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(dir / "work");
    }
    ~Home() { fs::remove_all(dir); }
    // The destructor deletes the folder, so a copy would delete it under the other owner.
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    fs::path runtime() const { return dir / "runtime"; }
    fs::path work() const { return dir / "work"; }

    // `prefix`: further variables before the program (as env takes them).
    Outcome run(const std::vector<std::string>& args, const std::string& prefix = "",
                const std::string& program = TAVRINEL_VIZAZA_PROGRAM) const {
        // The prefix is not quoted, so it can hold several assignments, and coming last it
        // overrides the ones before it. A run longer than 120 seconds is ended by timeout, which
        // gives status 124.
        std::string cmd = "cd " + quoted(work().string()) + " && env TZ=UTC HOME=" + quoted(dir.string()) +
                          " XDG_RUNTIME_DIR=" + quoted(runtime().string()) +
                          " QUOBRIX_PROFILE=" + quoted((dir / "profile").string()) +
                          " TAVRINEL_NO_SYSTEM_FONTS=1 QUOBRIX_FONTS_DIR=" + quoted(TAVRINEL_FONTS_BUILD_DIR) + " " +
                          prefix + " timeout 120 " + quoted(program);
        for (const auto& a : args) cmd += " " + quoted(a);
        cmd += " >" + quoted((dir / "out.txt").string()) + " 2>" + quoted((dir / "err.txt").string()) + " </dev/null";
        Outcome r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
};

}  // namespace program_test
