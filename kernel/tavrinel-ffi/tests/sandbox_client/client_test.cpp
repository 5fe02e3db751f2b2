/*
 * Checks the sandbox client end to end by running this same program in three roles, told apart in
 * `main`: the test runner, a child that plays one named case, and a worker that serves requests. A
 * test calls `child`, which starts the program again through the shell with the case name in an
 * environment variable; `run_case` prints one line per answer, and the test compares the captured
 * text. Separate processes are needed because sandbox settings and hooks belong to a whole
 * process. The printed lines and their order are therefore the contract between `run_case` and the
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codec-kzx/package/write.h"
#include "support.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/handler.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-sandbox/serve.h"
#include "tavrinel-text-model/snapshot.h"
#include "testing/reference.h"

namespace {

using namespace tavrinel_ffi::sandbox;
using codec_kzx::Source;

// The environment variable that carries the case name from `child` to `main`; when it is unset,
// the program runs the tests.
constexpr const char* CASE = "TAVRINEL_CLIENT_CASE";
// A worker started with this ends as one whose filter could not be put on.
constexpr std::string_view UNCONFINED_SWITCH = "--unconfined-for-test";
// The worker prints this with a newline on standard error, and the test expects it at the end of
// the open's error message, without that newline.
constexpr const char* UNCONFINED_LINE =
    "разборщик без ограничений не работает / the parser will not run unconfined: test";
// A worker started with this takes a minute before each document decode.
constexpr std::string_view SLOW_SWITCH = "--slow-decode-for-test";

Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Runs in each role before the sandbox is set up, so a process about to serve as a worker already
// has the jobs by name.
void register_test_jobs() {
    register_job("echo", [](std::span<const std::uint8_t> p) -> std::expected<Bytes, std::string> {
        return Bytes(p.begin(), p.end());
    });
    register_job("spin", [](auto) -> std::expected<Bytes, std::string> {
        // Volatile makes each step a visible effect. A loop without one may be assumed to end, and
        // the optimizer could remove it, leaving nothing for the time limit to stop.
        volatile std::uint64_t i = 0;
        for (;;) i = i + 1;
    });
    register_job("hog", [](auto) -> std::expected<Bytes, std::string> {
        // Touched, so resident memory grows too.
        for (;;) {
            // Nothing is freed, so the total only grows, one MiB a turn, until the memory limit
            // ends the worker.
            char* block = new char[1 << 20];
            std::memset(block, 1, 1 << 20);
        }
    });
    // How many calls the worker's filter has refused so far: decoding needs none.
    register_job("refused", [](auto) -> std::expected<Bytes, std::string> {
        return bytes_of(std::to_string(tavrinel_sandbox::refused_calls()));
    });
    // The exception is not turned into an error text: the memory-limit case expects the crash
    // message for this job, not "boom".
    register_job("throw", [](auto) -> std::expected<Bytes, std::string> { throw std::runtime_error("boom"); });
    // The same name is registered twice on purpose: the later one wins, and the expected answer is
    // "second".
    register_job("twice", [](auto) -> std::expected<Bytes, std::string> { return bytes_of("first"); });
    register_job("twice", [](auto) -> std::expected<Bytes, std::string> { return bytes_of("second"); });
}

// The real path of the running binary as Linux reports it, used both to start the child and to
// name the worker, so neither depends on the working directory or on argv[0].
std::string self() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// What a case prints on standard output: one line per answer.
void say(const std::string& line) {
    // endl flushes, so answers already given reach the output file even if the case dies later.
    std::cout << line << std::endl;
}

// Keeps three outcomes apart in print: output from the job, an error text, and no worker to ask.
// The last line can take the string without a check because the other two alternatives have been
// ruled out.
std::string job_text(const std::variant<Bytes, std::string, Unavailable>& r) {
    if (std::holds_alternative<Unavailable>(r)) return "unavailable";
    if (const auto* out = std::get_if<Bytes>(&r)) return "out " + std::string(out->begin(), out->end());
    return "error " + std::get<std::string>(r);
}

// Opens one package that holds a session, once as an opened file and once as the program's own
// recovery copy. Only the second may hand the session back, so the expected lines read "session
// no" and then "session yes".
void decode_native() {
    Bytes session = bytes_of("S");
    auto package = *codec_kzx::write_kzx_session(ffi_test::one_paragraph("x"), session, "");
    auto opened = doc(package, std::nullopt, Source::Opened);
    auto own = doc(package, std::nullopt, Source::OwnRecoveryCopy);
    say(std::string("doc ") + (opened ? "ok" : "failed") + " session " + (opened && opened->session ? "yes" : "no"));
    say(std::string("own ") + (own ? "ok" : "failed") + " session " + (own && own->session ? "yes" : "no"));
    // Through the worker or not, the same document arrives.
    auto here = decode_doc(package, std::nullopt, Source::OwnRecoveryCopy);
    bool same = own && here && tavrinel_wire::encode(own->document) == tavrinel_wire::encode(here->document) &&
                own->session == here->session;
    say(std::string("same ") + (same ? "yes" : "no"));
}

// Each limit alone can end a job: a worker filling memory on a loaded
// machine spends long in page faults, and must not reach the time limit first.
tavrinel_sandbox::WorkerSpec limited_spec(std::uint32_t cpu_seconds) {
    auto spec = worker_spec(self());
    spec.cpu_seconds = cpu_seconds;
    spec.memory_limit = 512u << 20;
    spec.timeout = std::chrono::seconds(60);
    return spec;
}

// Returns 0 whatever happens; the verdict lies in the printed lines. An unknown name prints
// nothing, which shows up as a mismatch in the test.
int run_case(const std::string& name) {
    if (name == "decode") {
        decode_native();
        say(job_text(run_job("echo", bytes_of("hi"))));
        say(job_text(run_job("twice", {})));
        // Asked last, after the decodes and the other jobs, so that its count can take in what
        // they did.
        say(job_text(run_job("refused", {})));
    } else if (name == "time-limit") {
        enable(limited_spec(1));
        say("spin: " + job_text(run_job("spin", {})));
    } else if (name == "memory-limit") {
        enable(limited_spec(50));
        // `throw` comes after `hog` in the same process, so it also shows that a job still reaches
        // a worker after an earlier one was ended at its limit.
        for (const char* job : {"hog", "throw"}) say(std::string(job) + ": " + job_text(run_job(job, {})));
    } else if (name == "missing") {
        // Starting fails because no such file exists. The job must then answer with an error, not
        // "unavailable", which is kept for a sandbox that is switched off.
        auto spec = worker_spec("/nonexistent/tavrinel-worker");
        enable(spec);
        auto package = *codec_kzx::write_kzx_session(ffi_test::one_paragraph("x"), {}, "");
        auto opened = doc(package, std::nullopt, Source::Opened);
        say(opened ? "decoded" : opened.error().message);
        say(job_text(run_job("echo", bytes_of("hi"))));
    } else if (name == "pictures") {
        std::string png = ffi_test::read_file(std::getenv("TAVRINEL_TEST_PNG"));
        Bytes big(png.begin(), png.end());
        // Pads with zero bytes after the end of the picture, up to at least 102,400 bytes; `max`
        // keeps a larger file from being cut. It also sets the size far from the 100 bytes of the
        // other picture, since sizes tell them apart in the output.
        big.resize(std::max<std::size_t>(big.size(), 100 * 1024), 0);
        // In a PNG the signature and header chunk take the first 33 bytes, so 100 bytes still
        // state the picture's dimensions while the image data breaks off. The file must hold at
        // least 100 bytes.
        Bytes cut(png.begin(), png.begin() + 100);
        auto document = ffi_test::one_paragraph("x");
        auto& inlines = document.sections[0].blocks[0].paragraph()->inlines;
        // Each picture needs both a media entry and an inline naming the same key; a picture
        // without its media is what the forged case has refused.
        for (const auto& [media, data] : {std::pair{"big.png", big}, std::pair{"cut.png", cut}}) {
            document.media[media] = {"image/png", data};
            tavrinel_text_model::Inline::Picture picture;
            picture.media = media;
            inlines.push_back(picture);
        }
        auto package = *codec_kzx::write_kzx_session(document, {}, "");
        auto opened = doc(package, std::nullopt, Source::Opened);
        if (!opened) {
            say("failed " + opened.error().message);
            return 0;
        }
        std::string failed = "failed:";
        // The package names its media itself: the item is told by its size.
        for (const auto& m : opened->failed_media)
            failed += " " + std::to_string(opened->document.media[m].data.size());
        say(failed);
        say("suspect: " + std::to_string(opened->suspect_media.size()));
        say(job_text(run_job("refused", {})));
    } else if (name == "book") {
        std::string file = ffi_test::read_file(std::getenv("TAVRINEL_TEST_XLSX"));
        Bytes bytes(file.begin(), file.end());
        auto answered = run(Request{request::DecodeBook{bytes}});
        // Each step yields null when the one before has nothing, so a failed request or a reply of
        // another kind prints "none" and is not dereferenced.
        const auto* reply = answered ? std::get_if<Reply>(&*answered) : nullptr;
        const auto* book = reply ? std::get_if<reply::Book>(&reply->value) : nullptr;
        auto here = decode_book(bytes);
        say(std::string("worker ") + (book ? "book" : "none"));
        // Through the worker or not, the same workbook arrives.
        bool same = book && here && tavrinel_wire::encode(book->book) == tavrinel_wire::encode(*here);
        say(std::string("same ") + (same ? "yes" : "no"));
        say(job_text(run_job("refused", {})));
    } else if (name == "book-open") {
        // The interface's own open, through the worker, against the decoding here.
        const char* path = std::getenv("TAVRINEL_TEST_XLSX");
        TavrinelBook* book = nullptr;
        const int rc = tavrinel_book_open(path, "ru", &book);
        std::string file = ffi_test::read_file(path);
        auto here = decode_book(Bytes(file.begin(), file.end()));
        // The open computes the formulas past the worker, as here.
        if (here) (void)tavrinel_calc::eval::recalc_inner(here->book, {});
        // `rc == 0` stands first because `book` may be read only after a successful open. The same
        // && chain guards `here`.
        bool same = rc == 0 && here && book->cell_formats == here->formats && book->cell_styles == here->styles &&
                    book->layouts == here->layouts && book->workbook.sheets.size() == here->book.sheets.size();
        // `same` in the condition stops at the first difference and also keeps `here` from being
        // read when it holds no workbook. The first four rows and columns of each sheet cover the
        // cells the test writes.
        for (std::size_t s = 0; same && s < here->book.sheets.size(); ++s)
            for (std::uint32_t r = 0; r < 4; ++r)
                for (std::uint32_t c = 0; c < 4; ++c)
                    same = same && book->workbook.value(s, r, c) == here->book.value(s, r, c);
        say("open " + std::to_string(rc) + " same " + (same ? "yes" : "no"));
        tavrinel_book_free(book);
        const std::string cut = std::string(path) + ".cut";
        // An XLSX file is a ZIP archive with its directory at the end, so the first half has lost
        // it and can't be opened.
        ffi_test::write_file(cut, file.substr(0, file.size() / 2));
        // `book` still holds the handle freed above, so printing "null" shows that a failed open
        // resets the caller's pointer.
        const int cut_rc = tavrinel_book_open(cut.c_str(), "en", &book);
        say("cut " + std::to_string(cut_rc) + (book ? " book" : " null"));
    } else if (name == "unconfined") {
        auto spec = worker_spec(self());
        // Lands in argv[2], behind the worker argument that `worker_spec` puts first; `main` looks
        // for the switch exactly there.
        spec.args.push_back(std::string(UNCONFINED_SWITCH));
        enable(spec);
        auto package = *codec_kzx::write_kzx_session(ffi_test::one_paragraph("x"), {}, "");
        auto opened = doc(package, std::nullopt, Source::Opened);
        say(opened ? "decoded" : opened.error().message);
    } else if (name == "doc-open") {
        // The C interface's open in a program with a worker: its decode runs there.
        const char* path = std::getenv("TAVRINEL_TEST_DOC");
        TavrinelDoc* d = nullptr;
        const int status = tavrinel_doc_open(path, &d);
        std::string line = "open " + std::to_string(status);
        if (d != nullptr) {
            line += " paragraphs " + std::to_string(tavrinel_doc_para_count(d));
            char text[256];
            std::size_t length = 0;
            // The text is taken by its reported length, not up to a terminator, and only when the
            // call succeeds. The expected heading is 37 bytes in UTF-8, well within the buffer.
            if (tavrinel_doc_para_text(d, 0, text, sizeof text, &length) == 0) line += " " + std::string(text, length);
            tavrinel_doc_free(d);
        }
        say(line);
    } else if (name == "doc-forged") {
        // A worker that answers with a document no reader builds.
        tavrinel_ffi::sandbox::testing::set_reply_hook([](Reply& reply) {
            if (auto* d = std::get_if<reply::Doc>(&reply.value)) {
                tavrinel_text_model::Paragraph p;
                p.inlines.push_back(tavrinel_text_model::Inline::Picture{"media/none.png", {}, {}, {}, "", {}, {}});
                d->doc.document.sections.at(0).blocks.push_back(tavrinel_text_model::Block{std::move(p)});
            }
        });
        const char* path = std::getenv("TAVRINEL_TEST_DOC");
        // A made-up non-null value that is neither read nor freed. If the open left the pointer
        // alone on failure, the line would say "handle" and the test would fail.
        TavrinelDoc* d = reinterpret_cast<TavrinelDoc*>(1);
        const int status = tavrinel_doc_open(path, &d);
        say("forged " + std::to_string(status) + (d == nullptr ? " null" : " handle"));
        say(tavrinel_last_error());
    } else if (name == "doc-cancel") {
        // A decode that would run past the worker's time limit, cancelled from
        // another thread; the same file with a token nobody sets, and with one
        // set before the open.
        auto spec = worker_spec(self());
        spec.args.push_back(std::string(SLOW_SWITCH));
        enable(spec);
        const char* path = std::getenv("TAVRINEL_TEST_DOC");
        TavrinelCancelToken* token = tavrinel_cancel_new();
        std::thread later([token] {
            // Gives the open time to get under way before the token is set, while the worker
            // sleeps for a minute.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tavrinel_cancel_request(token);
        });
        TavrinelDoc* d = reinterpret_cast<TavrinelDoc*>(1);
        const auto start = std::chrono::steady_clock::now();
        int status = tavrinel_doc_open_cancellable(path, token, &d);
        // Taken before the join, so waiting for the other thread doesn't count towards the time.
        const auto took = std::chrono::steady_clock::now() - start;
        // The thread uses the token, so it must have finished before the token is used again and
        // freed.
        later.join();
        // Five seconds leaves a slow machine room above the 300 ms, yet lies far below the minute
        // the decode would take, so "at once" can't come from the decode ending by itself.
        say("cancelled " + std::to_string(status) + (d == nullptr ? " null" : " handle") +
            (took < std::chrono::seconds(5) ? " at once" : " late"));
        say(tavrinel_last_error());
        d = reinterpret_cast<TavrinelDoc*>(1);
        // The token stays set after the first open, so this one must be refused as cancelled from
        // the outset.
        status = tavrinel_doc_open_cancellable(path, token, &d);
        say("set before " + std::to_string(status) + (d == nullptr ? " null" : " handle"));
        tavrinel_cancel_free(token);
        d = reinterpret_cast<TavrinelDoc*>(1);
        // A null token is an argument error with its own status, -3, and is not taken to mean
        // "can't be cancelled".
        status = tavrinel_doc_open_cancellable(path, nullptr, &d);
        say("no token " + std::to_string(status) + (d == nullptr ? " null" : " handle"));
        say(tavrinel_last_error());
    } else if (name == "doc-cancel-unset") {
        const char* path = std::getenv("TAVRINEL_TEST_DOC");
        TavrinelCancelToken* token = tavrinel_cancel_new();
        TavrinelDoc* d = nullptr;
        const int status = tavrinel_doc_open_cancellable(path, token, &d);
        // Freed before the document is used: the token matters only during the open, and the
        // handle must work without it.
        tavrinel_cancel_free(token);
        say("open " + std::to_string(status) +
            (d == nullptr ? "" : " paragraphs " + std::to_string(tavrinel_doc_para_count(d))));
        if (d != nullptr) tavrinel_doc_free(d);
    } else if (name == "extra-arguments") {
        auto spec = worker_spec(self());
        // `main` knows no such switch, so the process must still be recognised as a worker by
        // argv[1] alone.
        spec.args.push_back("--ignored");
        enable(spec);
        say(job_text(run_job("echo", bytes_of("hi"))));
    }
    return 0;
}

// What a child printed on each stream. `out` is compared with the expected text; `err` is shown on
// failure, and its trace lines are counted in one test.
struct Outcome {
    std::string out;
    std::string err;
};

// Runs this program again for one case, with the environment given.
Outcome child(const std::string& name, const std::vector<std::pair<std::string, std::optional<std::string>>>& env) {
    ffi_test::TempDir dir;
    std::string command = "env";
    // A value sets the variable, even to empty, and nullopt removes it with `-u`. `env` takes
    // options only before assignments, so entries to be unset must come first in the list. Values
    // stand in single quotes and must not contain one.
    for (const auto& [k, v] : env) command += v ? " " + k + "='" + *v + "'" : " -u " + k;
    command += " " + std::string(CASE) + "=" + name + " '" + self() + "' >'" + (dir / "out").string() + "' 2>'" +
               (dir / "err").string() + "'";
    // The exit status is not judged; a child that dies early shows as missing lines in `out`.
    [[maybe_unused]] int status = std::system(command.c_str());
    return {ffi_test::read_file(dir / "out"), ffi_test::read_file(dir / "err")};
}

// Counts the marker that the trace prints for each request. Searching on from at + 1 may land
// inside a UTF-8 character, which does no harm because the search compares bytes.
std::size_t trace_lines(const std::string& err) {
    std::size_t n = 0;
    for (std::size_t at = err.find("песочница / sandbox: запрос "); at != std::string::npos;
         at = err.find("песочница / sandbox: запрос ", at + 1))
        ++n;
    return n;
}

// What `decode_native` prints. It heads both expectations below, since documents must come out the
// same with the sandbox on or off.
const std::string DECODED = "doc ok session no\nown ok session yes\nsame yes\n";
// In-process, a job is the caller's to run.
const std::string IN_WORKER = DECODED + "out hi\nout second\nout 0\n";
const std::string IN_PROCESS = DECODED + "unavailable\nunavailable\nunavailable\n";

// Only the exact value "0" switches the worker off; "00", "false", an empty value and no value at
// all leave it on.
TEST(SandboxClient, SwitchedOffOnlyByZero) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        bool worker;
    };
    const Case cases[] = {
        {"0", "0", false},
        {"00", "00", true},
        {"false", "false", true},
        {"empty", "", true},
        {"unset", std::nullopt, true},
    };
    for (const auto& c : cases) {
        auto got = child("decode", {{"TAVRINEL_SANDBOX", c.value}, {"TAVRINEL_SANDBOX_TRACE", "1"}});
        EXPECT_EQ(got.out, c.worker ? IN_WORKER : IN_PROCESS) << c.name << "\n" << got.err;
        // Five requests reach a worker: two documents and three jobs.
        EXPECT_EQ(trace_lines(got.err), c.worker ? 5u : 0u) << c.name << "\n" << got.err;
    }
}

// The message has to name the limit that was hit. A wrong limit ending the job first would give
// another text and fail here.
TEST(SandboxClient, LimitsAndCrashes) {
    auto timed = child("time-limit", {{"TAVRINEL_SANDBOX", std::nullopt}});
    EXPECT_EQ(timed.out, "spin: error " + std::string(message::TIME_LIMIT) + "\n") << timed.err;
    auto filled = child("memory-limit", {{"TAVRINEL_SANDBOX", std::nullopt}});
    EXPECT_EQ(filled.out, "hog: error " + std::string(message::MEMORY_LIMIT) + "\nthrow: error " +
                              std::string(message::CRASHED) + "\n")
        << filled.err;
}

// A worker that cannot start fails the open: nothing is decoded in the
// window program unless that was asked for.
TEST(SandboxClient, MissingWorkerFailsClosed) {
    auto got = child("missing", {{"TAVRINEL_SANDBOX_TRACE", std::nullopt}});
    std::istringstream lines(got.out);
    std::string doc_line, job_line;
    std::getline(lines, doc_line);
    std::getline(lines, job_line);
    // Only the start is compared, because the reason that follows depends on the system; the size
    // check then makes sure there is one.
    EXPECT_TRUE(doc_line.starts_with(message::NO_WORKER)) << got.out << got.err;
    EXPECT_GT(doc_line.size(), message::NO_WORKER.size()) << "the reason follows";
    EXPECT_TRUE(job_line.starts_with("error " + std::string(message::NO_WORKER))) << got.out;
}

// A worker that cannot put its filter on ends before serving; the open
// fails the same way, with the worker's reason.
TEST(SandboxClient, WorkerThatCannotConfineItselfIsAStartFailure) {
    auto got = child("unconfined", {});
    EXPECT_EQ(got.out, std::string(message::NO_WORKER) + UNCONFINED_LINE + "\n") << got.err;
}

// A suspect picture that decodes at the reduced size stays; one that does
// not is never decoded in the window.
TEST(SandboxClient, SuspectPicturesAreProbed) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3-pil");
    ffi_test::TempDir dir;
    // The picture is 5000 by 4000, 20 million pixels of one colour, so it is large to decode but
    // small as a file.
    ffi_test::python("import sys\nfrom PIL import Image\nImage.new('RGB', (5000, 4000), (9, 9, 9)).save(sys.argv[1])\n",
                     {(dir / "big.png").string()}, dir);
    // Python may be there without the imaging module; the script then leaves no file, which this
    // second check notices. The workbook test does the same.
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(dir / "big.png"), "python3-pil");
    auto got = child("pictures", {{"TAVRINEL_TEST_PNG", (dir / "big.png").string()}});
    // "failed: 100" is the size of the cut picture, so the large one passed its probe. No picture
    // is left as suspect, and the filter refused no call.
    EXPECT_EQ(got.out, "failed: 100\nsuspect: 0\nout 0\n") << got.err;
}

TEST(SandboxClient, WorkbookThroughTheWorkerEqualsInProcess) {
    TAVRINEL_REQUIRE_REFERENCE(ffi_test::have_python(), "python3-openpyxl");
    ffi_test::TempDir dir;
    ffi_test::python(R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = 4
ws["A1"].number_format = "0.0%"
ws["A2"] = "=A1*3"
ws["B1"] = "подпись"
ws["B1"].font = Font(italic=True)
wb.create_sheet("Второй")["A1"] = "=Sheet!A2+1"
wb.save(sys.argv[1])
)",
                     {(dir / "book.xlsx").string()}, dir);
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists(dir / "book.xlsx"), "python3-openpyxl");
    // The script leaves the formulas without computed values: A2 is 4 * 3 = 12 and the second
    // sheet's cell 13 once calculated. The "book" case compares the plain decoding, and
    // "book-open" the workbook after calculation.
    auto got = child("book", {{"TAVRINEL_TEST_XLSX", (dir / "book.xlsx").string()}});
    EXPECT_EQ(got.out, "worker book\nsame yes\nout 0\n") << got.err;
    got = child("book-open", {{"TAVRINEL_TEST_XLSX", (dir / "book.xlsx").string()}});
    EXPECT_EQ(got.out, "open 0 same yes\ncut -2 null\n") << got.err;
}

TEST(SandboxClient, TextDocumentOpensThroughTheWorker) {
    const std::string fixtures = TAVRINEL_OPEN_FIXTURES;
    const std::string fonts = TAVRINEL_FONTS_BUILD_DIR;
    // Three formats hold the same text, so one expected line serves them all.
    for (const char* name : {"python.docx", "python.odt", "plain.kzx"}) {
        auto got = child("doc-open", {{"TAVRINEL_TEST_DOC", fixtures + "/" + name}, {"QUOBRIX_FONTS_DIR", fonts}});
        EXPECT_EQ(got.out, "open 0 paragraphs 5 Заголовок документа\n") << name << got.err;
    }
}

// A set token ends an open whose decode is still running: the worker is
// killed and the open fails as cancelled, long before the decode would end.
TEST(SandboxClient, OpenEndsWhenCancelled) {
    const std::string path = std::string(TAVRINEL_OPEN_FIXTURES) + "/python.docx";
    const std::pair<std::string, std::optional<std::string>> fonts{"QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR};
    auto got = child("doc-cancel", {{"TAVRINEL_TEST_DOC", path}, fonts});
    EXPECT_EQ(got.out,
              "cancelled -8 null at once\nОперация отменена / operation cancelled\nset before -8 null\n"
              "no token -3 null\nтокен отмены NULL / null cancel token\n")
        << got.err;
    got = child("doc-cancel-unset", {{"TAVRINEL_TEST_DOC", path}, fonts});
    EXPECT_EQ(got.out, "open 0 paragraphs 5\n") << got.err;
}

TEST(SandboxClient, ForgedWorkerReplyIsRefused) {
    const std::string path = std::string(TAVRINEL_OPEN_FIXTURES) + "/python.docx";
    auto got = child("doc-forged", {{"TAVRINEL_TEST_DOC", path}, {"QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR}});
    // The message names the file first, then says that the worker's reply was at fault, then gives
    // the missing media key.
    EXPECT_EQ(got.out, "forged -2 null\n" + path +
                           ": ответ разборщика / parser reply: рисунок без данных / picture without media: "
                           "media/none.png\n")
        << got.err;
}

TEST(SandboxClient, WorkerArgumentWithOthersStillServes) {
    auto got = child("extra-arguments", {});
    EXPECT_EQ(got.out, "out hi\n") << got.err;
}

}  // namespace

// The order matters: jobs are registered, the role is read from the arguments and the environment,
// the test switches take effect, and only then is the sandbox set up and the case or the tests
// run.
int main(int argc, char** argv) {
    register_test_jobs();
    const char* name = std::getenv(CASE);
    bool worker = argc > 1 && std::string_view(argv[1]) == WORKER_ARGUMENT;
    // These cases set the sandbox up themselves, through `enable`.
    if (worker && argc > 2 && std::string_view(argv[2]) == UNCONFINED_SWITCH) {
        std::fprintf(stderr, "%s\n", UNCONFINED_LINE);
        // `_exit` ends the process without flushing stdio, so the reason has to be pushed out
        // first or the client might have nothing to report.
        std::fflush(stderr);
        ::_exit(tavrinel_sandbox::STATUS_UNCONFINED);
    }
    if (worker && argc > 2 && std::string_view(argv[2]) == SLOW_SWITCH)
        tavrinel_ffi::sandbox::testing::set_decode_hook([] { std::this_thread::sleep_for(std::chrono::minutes(1)); });
    bool enables =
        name != nullptr && (std::string_view(name) == "limits" || std::string_view(name) == "missing" ||
                            std::string_view(name) == "extra-arguments" || std::string_view(name) == "unconfined" ||
                            std::string_view(name) == "doc-cancel");
    // The plain test runner, neither worker nor case, skips this call: its tests use the sandbox
    // only through the children they start.
    if (worker || (name != nullptr && !enables)) init();
    if (name != nullptr) return run_case(name);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
