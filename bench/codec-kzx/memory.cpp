// Peak memory of the package readers as a ratio to their input: the ZIP
// reader unpacking every entry, the XML parser in both modes, the
// source-preserving index, and the whole native-package reader, on the
// largest real files of their tests. The heap is counted exactly; the two
// hostile packages (a megabyte that unpacks to a gigabyte, an entry that
// understates its size) run in child processes of their own and report their
// peak resident size, since what matters there is the whole process.
//   bench-readers-memory [PYTHON_SCRIPT_DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "codec-kzx/package/read.h"
#include "codec-kzx/package/write.h"
#include "common/peak_heap.h"
#include "parts_random_document.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-xml/parser.h"
#include "tavrinel-xml/source.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Prints tables of how much memory reading takes, measured in two ways. For ordinary files, row()
// runs a reader inside this process and takes the heap peak above the level at its start, so the
// input, loaded beforehand, is not counted. For the packages built to exhaust memory, hostile()
// generates a file with a Python script, reads it in a forked child and takes the child's peak
// from the kernel, while the child sends its time and result back through a pipe. The load average
// is printed at both ends.
Bytes slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the first three fields, the averages over 1, 5 and 15 minutes. Where the file cannot be
// read they stay empty.
std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Prints one line of the table. A peak of 3,000,000 bytes for an input of 1,000,000 gives 3.00,
// and an empty input gives 0 instead of a division by zero. A reader that returns false still gets
// its line, marked as refused.
void row(const char* reader, const std::string& input, std::size_t bytes, const std::function<bool()>& work) {
    // Must be opened directly before the work, since the heap in use at this point is the level
    // the peak is measured from.
    peak_heap::Scope scope;
    bool ok = work();
    std::size_t peak = scope.above_start();
    std::printf("  %-22s %-44s %10zu %12zu %7.2f%s\n", reader, input.c_str(), bytes, peak,
                bytes ? double(peak) / double(bytes) : 0.0, ok ? "" : "  (refused)");
}

// Each unpacked entry is a temporary that is gone before the next one is read, so the peak follows
// the most demanding entry and not the sum of them all. The first entry that fails ends the walk.
bool read_all(std::span<const std::uint8_t> bytes) {
    auto z = tavrinel_archive::zip::ZipArchive::open(bytes);
    if (!z) return false;
    for (const auto& e : z->entries())
        if (!z->read(e, std::uint64_t{1} << 30)) return false;
    return true;
}

void hostile(const char* what, const fs::path& script, const std::vector<std::string>& args) {
    fs::path out = fs::temp_directory_path() / ("tavrinel-bench-" + std::to_string(getpid()) + ".kzx");
    std::string command = "/usr/bin/python3 '" + script.string() + "' '" + out.string() + "'";
    for (const auto& a : args) command += " " + a;
    if (std::system(command.c_str()) != 0) {
        std::printf("  %-40s (could not generate)\n", what);
        return;
    }
    // Loaded before the fork, so the child finds the bytes in its own memory and the file can be
    // deleted at once. They count in the child's resident size.
    Bytes bytes = slurp(out);
    fs::remove(out);
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto t0 = std::chrono::steady_clock::now();
        auto r = codec_kzx::read_kzx_session(bytes, codec_kzx::Source::Opened);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The answer is the time on the first line and the outcome after it. A refusal is a normal
        // result here and its message is printed.
        std::string text = r ? std::string("opened") : r.error().display();
        text = std::to_string(ms) + "\n" + text;
        (void)!write(fds[1], text.data(), text.size());
        // _Exit skips the exit handlers and does not flush stdio buffers copied from the parent,
        // so no output appears twice.
        std::_Exit(0);
    }
    // The parent has to close its own copy of the writing end, or the loop below would never see
    // the end of the data.
    close(fds[1]);
    std::string reply;
    char buffer[4096];
    // Reads until the child's end closes, which also happens when the child is killed. Reading
    // before waiting keeps a long message from filling the pipe and blocking the child.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    // wait4 returns the usage of this one child, so the Python script that ran before it does not
    // mix into the figure.
    wait4(pid, &status, 0, &ru);
    auto nl = reply.find('\n');
    // Linux gives ru_maxrss in KiB, so dividing by 1024 gives MiB. A child that died without
    // writing leaves an empty reply, printed as 0 ms and "(no answer)".
    std::printf("  %-40s %9zu bytes  %8.0f ms  peak RSS %6.0f MiB\n      %s\n", what, bytes.size(),
                std::atof(reply.substr(0, nl).c_str()), ru.ru_maxrss / 1024.0,
                nl == std::string::npos ? "(no answer)" : reply.substr(nl + 1).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = TAVRINEL_SOURCE_ROOT;
    std::printf("Reader peak heap beyond the input, as a ratio to the input; load average at start %s\n",
                load_average().c_str());
    std::printf("  %-22s %-44s %10s %12s %7s\n", "reader", "input", "bytes", "peak heap", "ratio");

    for (const char* name :
         {"docx--word--styles.xml", "xlsx--xl--worksheets--sheet1.xml", "docx--word--theme--theme1.xml"}) {
        Bytes b = slurp(root / "kernel/tavrinel-xml/tests/data/corpus" / name);
        std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
        // The result is dropped when the lambda returns, but the peak has been recorded by then,
        // so the finished tree is included.
        row("xml parse", name, b.size(), [&] { return tavrinel_xml::parse(text).has_value(); });
        row("xml parse_complete", name, b.size(), [&] { return tavrinel_xml::parse_complete(text).has_value(); });
        row("source index", name, b.size(),
            [&] { return tavrinel_xml::source::SourceDocument::parse(text).has_value(); });
    }

    const Bytes document = *codec_kzx::write_kzx_checked(parts_random::Generator(2026).long_document(200));
    std::vector<std::pair<std::string, Bytes>> packages = {
        {"plain.docx", slurp(root / "kernel/codec-ooxml/tests/data/plain.docx")},
        {"plain.xlsx", slurp(root / "kernel/codec-ooxml/tests/data/plain.xlsx")},
        {"session-media-foreign.kzx",
         slurp(root / "kernel/codec-kzx/fuzz/corpus/kzx-package/session-media-foreign.kzx")},
        {"generated 200-page document.kzx", document},
    };
    for (const auto& [name, bytes] : packages)
        row("zip read every entry", name, bytes.size(), [&] { return read_all(bytes); });
    // A second pass over the same list, since only the .kzx files can go through the whole package
    // reader.
    for (const auto& [name, bytes] : packages)
        if (name.ends_with(".kzx"))
            row("kzx read", name, bytes.size(),
                [&] { return codec_kzx::read_kzx_session(bytes, codec_kzx::Source::Opened).has_value(); });

    std::printf("\nHostile packages, each read in a child process:\n");
    const fs::path script = root / "kernel/codec-kzx/tests/data/make_text_run.py";
    // 1,073,740,800 is 1,024 bytes less than a full GiB.
    hostile("1 GiB of text in one run", script, {"1073740800"});
    hostile("300 MiB of text in one run", script, {"314572800"});
    hostile("200 MiB of text in one run", script, {"209715200"});
    // The second number is the size the entry claims, 1,024 bytes, against the 1,073,741,824 it
    // really unpacks to.
    hostile("declares 1 KiB, inflates to 1 GiB", script, {"1073741824", "1024"});
    std::printf("\nload average at end %s\n", load_average().c_str());
    (void)argc, (void)argv;
}
