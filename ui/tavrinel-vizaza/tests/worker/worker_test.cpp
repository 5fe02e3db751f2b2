// Opens through a real parse worker. Started with the worker switch, the
// program serves as its own worker; the hold switch makes the worker spin on
// every workbook of the given size, so a test can kill it mid-decode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/import/generated_csv.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/handler.h"
#include "tavrinel-ffi/sandbox/jobs.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/bridge/cells.h"
#include "tavrinel-vizaza/bridge/core.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrinel_vizaza::book;

// The program's main passes this switch, followed by a byte count, to the workers it starts; the
// worker branch of the same main reads both back.
constexpr std::string_view HOLD_SWITCH = "--hold-workbooks-of-size";
namespace imp = tavrinel_vizaza::app::import;
// A CSV request of this many bytes spins in the worker, so a test can kill it.
constexpr std::size_t HELD_CSV_BYTES = 77'777;

// Its size in bytes is what triggers the hold, so a workbook of exactly this size can't be opened
// through the worker in these tests.
const fs::path HELD = fs::path(TAVRINEL_TEST_DATA) / "window.xlsx";

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A /proc file, empty once its process is gone (a read of it then fails).
std::string read_proc(const fs::path& path) {
    std::string out;
    // The descriptor is close-on-exec because the process starts workers while tests poll here,
    // and they must not inherit it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        // End of file and a failed read both end the loop, so a process that dies midway yields
        // whatever was read before.
        if (got <= 0) break;
        out.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return out;
}

struct Worker {
    pid_t pid = 0;
    // User plus system time in clock ticks, not milliseconds; sysconf gives the ticks per second.
    unsigned long long cpu_ticks = 0;
};

// Our own parse workers, with the processor time each has used.
std::vector<Worker> own_workers() {
    std::vector<Worker> out;
    std::error_code ec;
    // With the error code overload, an unreadable /proc gives an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = read_proc(entry.path() / "cmdline");
        // The arguments in cmdline are separated by NUL bytes, which the string keeps, so the
        // search covers all of them and not just the program's name.
        if (cmdline.find(tavrinel_ffi::sandbox::WORKER_ARGUMENT) == std::string::npos) continue;
        // The command's name may hold spaces: the fields start after its ')'.
        const std::string stat = read_proc(entry.path() / "stat");
        // The last ')' is taken because the name itself may contain one: in "12 (a) b) S 7" the
        // state S starts two characters after it.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long long ppid = 0;
        fields >> state >> ppid;
        // Workers of another test process running at the same time have a different parent and
        // must not be killed from here.
        if (ppid != ::getpid()) continue;
        std::string skip;
        // State and parent are fields 3 and 4 of stat; skipping nine more passes fields 5 to 13,
        // leaving user time (14) and system time (15) next.
        for (int i = 0; i < 9; ++i) fields >> skip;
        unsigned long long utime = 0, stime = 0;
        fields >> utime >> stime;
        out.push_back({static_cast<pid_t>(std::stoll(name)), utime + stime});
    }
    return out;
}

// The worker that has spun for half a second: it holds the decode.
std::optional<pid_t> spinning_worker(std::chrono::seconds deadline) {
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        for (const Worker& w : own_workers())
            if (w.cpu_ticks >= static_cast<unsigned long long>(ticks / 2)) return w.pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

TEST(BookWorker, KilledWorkerFailsTheOpenAndTheNextOpenWorks) {
    const std::string before = read_all(HELD);
    ASSERT_FALSE(before.empty());

    // The open blocks until its worker answers or dies, so it runs on another thread while this
    // one finds the worker and kills it.
    auto opening = std::async(std::launch::async, [] { return Book::open(HELD.string()); });
    auto pid = spinning_worker(std::chrono::seconds(30));
    ASSERT_TRUE(pid) << "no worker took the open";
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    // Waiting with a deadline comes before get(), which would otherwise block without limit if the
    // death went unnoticed.
    ASSERT_EQ(opening.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto failed = opening.get();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), HELD.string() + ": " + std::string(tavrinel_ffi::sandbox::message::CRASHED));
    // The file the open was reading is as it was.
    EXPECT_EQ(read_all(HELD), before);

    // A fresh worker takes the next open.
    const fs::path other = fs::temp_directory_path() / ("vizaza-worker-" + std::to_string(::getpid()) + ".xlsx");
    {
        auto made = Book::make();
        ASSERT_TRUE(made) << made.error();
        ASSERT_TRUE(made->set_input(0, 0, 0, "после / after"));
        ASSERT_TRUE(made->set_input(0, 1, 0, "=2*21"));
        ASSERT_TRUE(made->save_xlsx(other.string()));
    }
    auto reopened = Book::open(other.string());
    std::error_code ec;
    // Removed before the assertion, so a failed reopen leaves no temporary file behind.
    fs::remove(other, ec);
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(reopened->text(0, 0, 0), "после / after");
    EXPECT_EQ(reopened->text(0, 1, 0), "42");
}

TEST(CsvWorker, GeneratedFilesGiveTheSameRowsInTheWorkerAndHere) {
    for (const auto& g : vizaza_test::generated_csv(300)) {
        // One request goes through the worker and its encoded reply, the other straight to the
        // parser, so a difference points to the transport or the encoding.
        auto worker = tavrinel_ffi::sandbox::run_job(imp::CSV_JOB, imp::csv_request(g.bytes, g.options));
        auto* reply = std::get_if<tavrinel_ffi::sandbox::Bytes>(&worker);
        ASSERT_TRUE(reply) << "the worker did not parse";
        auto there = imp::decode_reply(*reply);
        ASSERT_TRUE(there) << there.error();
        auto here = imp::parse(g.bytes, g.options);
        ASSERT_TRUE(here) << here.error();
        EXPECT_EQ(*there, *here) << g.bytes;
    }
}

TEST(CsvWorker, TheWorkersLimitMessageReachesTheCaller) {
    std::string lines;
    // The inclusive bound makes one row more than allowed: a limit of 3 would give four one-cell
    // lines.
    for (std::uint64_t i = 0; i <= imp::MAX_CELLS; ++i) lines += "x\n";
    auto rows = imp::parsed_rows(lines, {}, nullptr);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error(), imp::CELL_LIMIT_TEXT);
}

// Four bytes of options and three of length before the file's bytes.
std::string held_csv() {
    // 77,777 less the 7 header bytes leaves 77,770 letters.
    return std::string(HELD_CSV_BYTES - 7, 'a');
}

TEST(CsvWorker, AKilledWorkerFailsTheImportAndLeavesTheWorkbook) {
    const fs::path file = fs::temp_directory_path() / ("vizaza-held-" + std::to_string(::getpid()) + ".csv");
    {
        std::ofstream out(file, std::ios::binary);
        out << held_csv();
    }
    // If the request's header changes length, this fails at once instead of the search for a
    // spinning worker timing out.
    ASSERT_EQ(imp::csv_request(held_csv(), {}).size(), HELD_CSV_BYTES);
    auto made = tavrinel_vizaza::app::App::make();
    ASSERT_TRUE(made) << made.error();
    tavrinel_vizaza::app::App& a = *made;
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "было"));
    ASSERT_FALSE(a.start_import_csv(file.string()));
    auto pid = spinning_worker(std::chrono::seconds(30));
    ASSERT_TRUE(pid) << "no worker took the parse";
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (a.bulk_job && a.bulk_job->running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // No frame loop runs here, so the test itself polls for the finished job's outcome.
    ASSERT_TRUE(a.poll_bulk(0));
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, tavrinel_ffi::sandbox::message::CRASHED);
    EXPECT_EQ(a.book.input(0, 0, 0), "было");
    EXPECT_EQ(a.book.sheet_count(), 1u);
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const bool worker = argc > 1 && std::string_view(argv[1]) == tavrinel_ffi::sandbox::WORKER_ARGUMENT;
    // Registered ahead of the role check, so the worker knows the job before it begins serving.
    tavrinel_ffi::sandbox::register_job(imp::CSV_JOB, [](std::span<const std::uint8_t> request) {
        if (request.size() == HELD_CSV_BYTES)
            for (volatile std::uint64_t i = 0;; i = i + 1) {}
        return imp::csv_job(request);
    });
    if (worker) {
        if (argc > 3 && std::string_view(argv[2]) == HOLD_SWITCH) {
            const std::uint64_t size = std::strtoull(argv[3], nullptr, 10);
            tavrinel_ffi::sandbox::testing::set_book_decode_hook([size](std::span<const std::uint8_t> bytes) {
                if (bytes.size() != size) return;
                // The volatile counter keeps the endless loop from being optimised away, and its
                // steady processor use is what spinning_worker looks for.
                for (volatile std::uint64_t i = 0;; i = i + 1) {}
            });
        }
        // The decode hook has to be in place by now, since nothing after this call runs in a
        // worker.
        tavrinel_ffi::sandbox::init();  // serves and ends the process
        return 0;
    }
    // The link is resolved to a real path here, so workers start from this very binary.
    auto spec = tavrinel_ffi::sandbox::worker_spec(fs::read_symlink("/proc/self/exe"));
    spec.args.push_back(std::string(HOLD_SWITCH));
    spec.args.push_back(std::to_string(fs::file_size(HELD)));
    tavrinel_ffi::sandbox::enable(std::move(spec));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
