// A window over the committed workbook, and what its saved file holds as
// the python dump prints it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace app_test {

namespace fs = std::filesystem;
using namespace tavrinel_vizaza;
using tavrinel_vizaza::app::App;

class KernelGuard {
  public:
    KernelGuard() = default;
    ~KernelGuard() { book::kernel() = book::Kernel{}; }
};

// The block write refusing the n-th cell whose input it is asked for
// (counted over all calls from 1; 0 refuses none) as the kernel refuses a bad
// formula there: the cells before it are written, it and the rest are not.
struct BlockFailure {
    int inputs = 0;
    int failing = 0;
};
inline BlockFailure& block_failure() {
    static BlockFailure f;
    return f;
}
inline int failing_block_write(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                               uint32_t col2, uint32_t flags, const TavrinelBlockCell* cells, uint64_t cell_count,
                               const char* bytes, uint64_t byte_count, const TavrinelCellStyle* styles,
                               uint64_t style_count, TavrinelBlockUndo* undo) noexcept {
    constexpr std::uint32_t INPUT = 4, TYPED = 8;
    constexpr std::string_view REFUSED = "=(";
    std::vector<TavrinelBlockCell> sent(cells, cells + cell_count);
    std::string text;
    std::uint64_t at = 0;
    for (TavrinelBlockCell& c : sent) {
        const std::string_view input(bytes + at, c.input_length), code(bytes + at + c.input_length, c.code_length),
            typed(bytes + at + c.input_length + c.code_length, c.typed_length);
        at += c.input_length + c.code_length + c.typed_length;
        const bool refused = (c.parts & INPUT) && ++block_failure().inputs == block_failure().failing;
        text += refused ? REFUSED : input;
        text += code;
        text += refused && (c.parts & TYPED) ? REFUSED : typed;
        if (refused) {
            c.input_length = REFUSED.size();
            if (c.parts & TYPED) c.typed_length = REFUSED.size();
        }
    }
    (void)byte_count;
    return tavrinel_book_write_block(book, sheet, row1, col1, row2, col2, flags, sent.data(), sent.size(), text.data(),
                                     text.size(), styles, style_count, undo);
}

inline fs::path scratch(const std::string& name) {
    static int n = 0;
    const fs::path path =
        fs::temp_directory_path() / ("vizaza-app-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + name);
    // A process ended earlier with the same number may have left its file here.
    std::error_code ignored;
    fs::remove(path, ignored);
    return path;
}

inline App blank_app(app::Settings settings = {}) {
    auto a = App::make(settings);
    EXPECT_TRUE(a) << a.error();
    return std::move(*a);
}

// The window after opening the committed workbook.
inline App fixture_app() {
    App a = blank_app();
    auto opened = book::Book::open(std::string(TAVRINEL_TEST_DATA) + "/window.xlsx");
    EXPECT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    return a;
}

// The answer of a password checked off the window thread, taken as the
// next frame's poll takes it once the hash has ended.
inline void take_password_answer(App& a) {
    while (a.password_check && a.password_check->running()) ::usleep(1000);
    a.poll_password_check();
}

// The password dialog's OK and the frames after it: closed once the
// protection is lifted, else still open with its message.
inline app::protect::Outcome answer_password(App& a) {
    if (a.confirm_protect(*a.protect_dialog) == app::protect::Outcome::Closed) return app::protect::Outcome::Closed;
    take_password_answer(a);
    return a.protect_dialog ? app::protect::Outcome::Stays : app::protect::Outcome::Closed;
}

// The background job run to its end and its result taken, as the frames after it do.
inline void finish_bulk(App& a) {
    if (a.bulk_job) a.bulk_job->shared->held = false;
    while (a.bulk_job && a.bulk_job->running()) ::usleep(1000);
    a.poll_bulk(a.now);
}

inline bool have_openpyxl() {
    return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
}

// What a command prints on its standard output.
inline std::string command_output(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// What a script of the program's tests prints about a file, errors included.
inline std::string script_output(const std::string& script, const fs::path& file) {
    return command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-vizaza/tests/" +
                          script + " '" + file.string() + "' 2>&1");
}

// Saves a copy of the window's workbook and prints what openpyxl reads.
inline std::string dump(App& a) {
    const fs::path file = scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    EXPECT_TRUE(saved) << saved.error();
    std::string out = script_output("app/dump_book.py", file);
    fs::remove(file);
    return out;
}

// What openpyxl reads of the saved file's sizes and frozen panes.
inline std::string read_layout(App& a) {
    const fs::path file = scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    EXPECT_TRUE(saved) << saved.error();
    std::string out = script_output("app/read_layout.py", file);
    fs::remove(file);
    return out;
}

// A folder of the test's own, removed with everything in it.
struct Folder {
    fs::path path = scratch("-folder");
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path operator/(const std::string& name) const { return path / name; }
};

inline std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A python3 child running `script` with `args`, once it printed `ready`
// (it holds a lock then); -1 when it ended before. The script says it in one
// os.write: a second write after this end is closed would kill it.
inline pid_t python_child(const std::string& script, const std::vector<std::string>& args, const std::string& ready) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    std::vector<const char*> argv = {"python3", "-c", script.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    char buf[64];
    for (;;) {
        const ssize_t got = ::read(out[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        said.append(buf, static_cast<std::size_t>(got));
        if (said.find(ready) != std::string::npos) break;
    }
    ::close(out[0]);
    if (said.find(ready) == std::string::npos) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

inline void select(App& a, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
    a.anchor = {r1, c1};
    a.cursor = {r2, c2};
    a.extra_areas.clear();
}

}  // namespace app_test
