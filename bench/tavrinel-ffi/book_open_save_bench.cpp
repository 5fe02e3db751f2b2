// A workbook of a million cells opened through a warm parse worker and saved
// as XLSX, beside LibreOffice Calc converting it headless (its start-up, a
// one-cell conversion, taken off) and openpyxl loading and saving it. The
// open's parts are timed one by one in this process: the worker's read,
// conversion and recalculation, the reply encoded and decoded back, the
// check; the in-process open is timed beside in a child without a worker.
//
//   bench-ffi-book-open-save [folder [rounds]]
// The files are made once by make_book_million.py (python3-openpyxl) in the
// folder, "bench-ffi-book-open-save-files" in the current folder by default.
// Medians of 5 rounds unless told otherwise; the machine is shared, so the
// load average is printed before and after. The program is its own worker.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "common/median.h"
#include "common/shell.h"
#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/handler.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

namespace fs = std::filesystem;
namespace sb = tavrinel_ffi::sandbox;
using sb::Bytes;

int rounds = 5;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench-ffi-book-open-save: %s\n", what.c_str());
    std::exit(1);
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

double ms(double seconds) {
    return seconds * 1e3;
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

// A worker retires after a large reply; each timed open waits untimed for
// its successor, so it finds one idle.
void settle_worker() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TavrinelBook* open_book(const fs::path& path) {
    TavrinelBook* b = nullptr;
    if (tavrinel_book_open(path.c_str(), "en", &b) != 0) fail(path.string() + ": " + tavrinel_last_error());
    return b;
}

void save_book(TavrinelBook* b, const fs::path& path) {
    if (tavrinel_book_save_xlsx(b, path.c_str()) != 0) fail(path.string() + ": " + tavrinel_last_error());
}

// The open alone, in this process: run as a child with no worker.
int in_process(const fs::path& file) {
    const double open = bench::median_seconds(rounds, [&] { tavrinel_book_free(open_book(file)); });
    std::printf("%.3f\n", open);
    return 0;
}

// LibreOffice converting `file` to XLSX in `out`, median of the rounds.
double office(const fs::path& file, const fs::path& out) {
    const fs::path profile = out / "profile";
    const std::string command = "soffice -env:UserInstallation=file://" + profile.string() +
                                " --headless --convert-to xlsx --outdir '" + (out / "theirs").string() + "' '" +
                                file.string() + "' >/dev/null 2>&1";
    // The first run makes the profile; it is no part of a conversion.
    if (std::system(command.c_str()) != 0) fail("soffice failed on " + file.string());
    return bench::median_seconds(rounds, [&] { [[maybe_unused]] int r = std::system(command.c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--in-process") == 0) {
        rounds = std::atoi(argv[3]);
        return in_process(argv[2]);
    }
    // Serves when started as the worker; otherwise sets up the sandbox.
    sb::init();
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-book-open-save-files");
    if (argc > 2) rounds = std::max(1, std::atoi(argv[2]));
    const fs::path file = folder / "million.xlsx";
    if (!fs::exists(file) || !fs::exists(folder / "one-cell.xlsx")) {
        const fs::path script = fs::path(BENCH_DIR) / "make_book_million.py";
        const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "'";
        if (std::system(command.c_str()) != 0) fail("the fixture script failed");
    }
    if (const char* mode = std::getenv("TAVRINEL_SANDBOX"); mode != nullptr && std::string(mode) == "0")
        fail("TAVRINEL_SANDBOX=0 leaves no worker to time");
    const fs::path out = fs::temp_directory_path() / ("bench-ffi-book-open-save-" + std::to_string(::getpid()));
    fs::create_directories(out / "theirs");
    std::printf("load average before %s", load().c_str());
    std::printf("%s: %.1f MB, %d rounds\n", file.filename().c_str(), double(fs::file_size(file)) / 1e6, rounds);

    // The first open starts the worker; it is no part of the row.
    const fs::path ours = out / "ours.xlsx";
    TavrinelBook* first = open_book(file);
    save_book(first, ours);
    std::vector<double> opens, saves, both;
    for (int i = 0; i < rounds; ++i) {
        settle_worker();
        const auto start = std::chrono::steady_clock::now();
        TavrinelBook* b = open_book(file);
        const auto opened = std::chrono::steady_clock::now();
        save_book(b, ours);
        const auto saved = std::chrono::steady_clock::now();
        tavrinel_book_free(b);
        opens.push_back(std::chrono::duration<double>(opened - start).count());
        saves.push_back(std::chrono::duration<double>(saved - opened).count());
        both.push_back(std::chrono::duration<double>(saved - start).count());
    }
    const double open = bench::median(opens), save = bench::median(saves), ours_total = bench::median(both);

    // The floors of the worker's path, each alone.
    const Bytes bytes = read_file(file);
    sb::DecodedBook decoded;
    const double decode = bench::median_seconds(rounds, [&] {
        auto r = sb::decode_book(bytes);
        if (!r) fail(r.error().message);
        decoded = std::move(*r);
    });
    const sb::Reply reply{sb::reply::Book{decoded}};
    Bytes wire;
    const double encode_reply = bench::median_seconds(rounds, [&] { wire = sb::encode_reply_of(reply); });
    sb::DecodedBook back;
    const double decode_reply = bench::median_seconds(rounds, [&] {
        auto r = tavrinel_wire::decode<sb::Reply>(wire);
        if (!r) fail("the reply does not decode");
        back = std::move(std::get<sb::reply::Book>(r->value).book);
    });
    const double check = bench::median_seconds(rounds, [&] {
        if (auto fault = sb::book_fault(back)) fail("the decoded book has a fault: " + *fault);
    });
    const double accept = bench::median_seconds(
        rounds, [&] { (void)back.book.accept_snapshot(); }, [&] { back.book = decoded.book; });
    const std::string child = bench::shell("TAVRINEL_SANDBOX=0 '/proc/" + std::to_string(::getpid()) +
                                           "/exe' --in-process '" + file.string() + "' " + std::to_string(rounds));
    const double here = std::atof(child.c_str());
    std::printf("ours: open through a warm worker %.0f ms, save_xlsx %.0f ms, open and save %.0f ms\n", ms(open),
                ms(save), ms(ours_total));
    std::printf(
        "    floors: worker's read, conversion and recalculation %.0f ms, reply encode %.0f ms, reply decode %.0f "
        "ms, book_fault %.0f ms, accept_snapshot %.0f ms\n",
        ms(decode), ms(encode_reply), ms(decode_reply), ms(check), ms(accept));
    std::printf("    in-process open %.0f ms\n", ms(here));

    // LibreOffice, its start-up measured on one cell and taken off.
    const double start_up = office(folder / "one-cell.xlsx", out);
    const double calc = office(file, out) - start_up;
    std::printf("LibreOffice Calc: --convert-to xlsx %.0f ms (start-up %.0f ms taken off): %.1fx ours\n", ms(calc),
                ms(start_up), calc / ours_total);
    std::fflush(stdout);
    const std::string openpyxl = "/usr/bin/python3 '" + std::string(BENCH_DIR) + "/book_open_save_openpyxl.py' '" +
                                 file.string() + "' '" + (out / "openpyxl.xlsx").string() + "' " +
                                 std::to_string(rounds);
    if (std::system(openpyxl.c_str()) != 0) std::printf("openpyxl run failed\n");
    tavrinel_book_free(first);
    fs::remove_all(out);
    std::printf("load average after %s", load().c_str());
    return 0;
}
