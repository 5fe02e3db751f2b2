// Opening a large DOCX, native package and XLSX through a warm parse worker,
// side by side with decoding them in this process, and the parts of the
// worker's cost measured one by one in this process: copying the request,
// the decode the worker runs, encoding and decoding the reply, the picture
// probes. The rest of the difference is the pipe transfer and waking.
//
//   bench-ffi-sandbox [folder [docx|kzx|xlsx]]
// The files are made once by make_sandbox_fixtures.py (python3-docx,
// python3-openpyxl, python3-pil) in the folder, "bench-ffi-sandbox-files"
// in the current folder by default; the native package is written from the
// pictures document by our own writer. The program is its own worker.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "codec-kzx/package/write.h"
#include "common/median.h"
#include "tavrinel-ffi/sandbox/check.h"
#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-ffi/sandbox/decoders.h"
#include "tavrinel-ffi/sandbox/handler.h"

namespace {

namespace fs = std::filesystem;
namespace sb = tavrinel_ffi::sandbox;
using sb::Bytes;

constexpr int ROUNDS = 7;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void fail(const std::string& what) {
    std::fprintf(stderr, "bench-ffi-sandbox: %s\n", what.c_str());
    std::exit(1);
}

// A worker retires after a reply of 64 MiB or 16 requests; each timed
// request waits untimed for the successor, so it finds one idle.
void settle_worker() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

double ms(double seconds) {
    return seconds * 1e3;
}

struct Parts {
    double request = 0, decode = 0, encode = 0, take = 0, probes = 0;
};

void report(const char* name, std::size_t size, double in_process, double worker, const Parts& p) {
    double rest = worker - p.request - p.decode - p.encode - p.take - p.probes;
    std::printf(
        "%s (%.1f MB): in-process %.1f ms, warm worker %.1f ms: %.2fx\n"
        "    parts: request copy %.1f ms, worker's decode %.1f ms, reply encode %.1f ms, reply decode %.1f ms, "
        "picture probes %.1f ms, transfer and waking %.1f ms\n",
        name, static_cast<double>(size) / 1e6, ms(in_process), ms(worker), worker / in_process, ms(p.request),
        ms(p.decode), ms(p.encode), ms(p.take), ms(p.probes), ms(rest));
}

// The median time of `work`, whose result is dropped outside the clock: the
// window keeps what it opened, so freeing it is no part of opening. Through
// the worker each round first waits for an idle one.
double timed(auto&& work, bool through_worker = true) {
    std::vector<double> times;
    for (int i = 0; i < ROUNDS; ++i) {
        if (through_worker) settle_worker();
        auto start = std::chrono::steady_clock::now();
        auto result = work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double kept_seconds(auto&& work) {
    return timed(work, false);
}

// One round of `work`, its result dropped outside the clock.
double once(auto&& work) {
    auto start = std::chrono::steady_clock::now();
    auto result = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Medians of in-process and worker rounds taken in turn, so that a change in
// the machine's load falls on both alike.
std::pair<double, double> side_by_side(auto&& here, auto&& there) {
    std::vector<double> a, b;
    for (int i = 0; i < ROUNDS; ++i) {
        a.push_back(once(here));
        settle_worker();
        b.push_back(once(there));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

void document(const char* name, const Bytes& bytes) {
    auto first = sb::decode_doc(bytes, std::nullopt, codec_kzx::Source::Opened);
    if (!first) fail(std::string(name) + ": " + first.error().message);

    std::size_t probed = 0;
    auto [in_process, worker] = side_by_side(
        [&] {
            auto decoded = sb::decode_doc(bytes, std::nullopt, codec_kzx::Source::Opened);
            if (!decoded) fail("in-process decode");
            return decoded;
        },
        [&] {
            auto got = sb::doc(bytes, std::nullopt, codec_kzx::Source::Opened);
            if (!got) fail(std::string(name) + " through the worker: " + got.error().message);
            probed = got->failed_media.size();
            return got;
        });
    // The worker's open also screens the pictures and has each suspect one
    // decoded at its reduced size; in-process opening leaves both to the
    // window's picture cache. The same work done here, for a like comparison.
    double in_process_checked = kept_seconds([&] {
        auto decoded = sb::decode_doc(bytes, std::nullopt, codec_kzx::Source::Opened);
        if (!decoded) fail("in-process decode");
        sb::screen_pictures(*decoded);
        for (const auto& media : decoded->suspect_media) (void)sb::probe_image(decoded->document.media.at(media).data);
        return decoded;
    });

    // The client sends the file from where it lies, after a head it encodes.
    Parts p;
    p.request = bench::median_seconds(ROUNDS, [&] { (void)sb::decode_doc_head(std::nullopt, bytes.size()); });
    auto screen = [&] {
        sb::DecodedDoc decoded = *sb::decode_doc(bytes, std::nullopt, codec_kzx::Source::Opened);
        sb::screen_pictures(decoded);
        return decoded;
    };
    p.decode = kept_seconds(screen);
    sb::DecodedDoc screened = screen();
    // The worker encodes the reply it has made and frees it afterwards.
    Bytes reply;
    sb::Reply made{sb::reply::Doc{screened}};
    p.encode = bench::median_seconds(ROUNDS, [&] {
        reply = Bytes();
        reply = sb::encode_reply_of(made);
    });
    p.take = kept_seconds([&] {
        auto back = tavrinel_wire::decode<sb::Reply>(reply);
        if (!back || sb::document_fault(std::get<sb::reply::Doc>(back->value).doc.document)) fail("reply decode");
        return back;
    });
    // The window sends each suspect picture back to a worker for a probe.
    p.probes = timed([&] {
        for (const auto& media : screened.suspect_media) {
            auto probe = sb::run(sb::Request{sb::request::ProbeImage{screened.document.media.at(media).data}});
            if (!probe) fail("probe");
        }
        return 0;
    });
    report(name, bytes.size(), in_process, worker, p);
    std::printf("    %zu suspect pictures probed, %zu of them failed\n", screened.suspect_media.size(), probed);
    std::printf("    the same work in-process (decode, picture screening and probes) %.1f ms: worker %.2fx\n",
                ms(in_process_checked), worker / in_process_checked);
}

void workbook(const char* name, const Bytes& bytes) {
    auto [in_process, worker] = side_by_side(
        [&] {
            auto decoded = sb::decode_book(bytes);
            if (!decoded) fail("in-process workbook");
            return decoded;
        },
        [&] {
            auto got = sb::run(sb::Request{sb::request::DecodeBook{Bytes(bytes.begin(), bytes.end())}});
            if (!got || !std::holds_alternative<sb::Reply>(*got)) fail("workbook through the worker");
            if (!std::holds_alternative<sb::reply::Book>(std::get<sb::Reply>(*got).value)) fail("not a workbook reply");
            return got;
        });
    // The request made of a copy of the file, as the caller builds it; the
    // client then sends the copy from where it lies, after a head.
    Parts p;
    p.request = bench::median_seconds(ROUNDS, [&] {
        sb::Request request{sb::request::DecodeBook{Bytes(bytes.begin(), bytes.end())}};
        Bytes head;
        request.put_head(head);
    });
    p.decode = kept_seconds([&] { return sb::decode_book(bytes); });
    sb::DecodedBook book = *sb::decode_book(bytes);
    Bytes reply;
    sb::Reply made{sb::reply::Book{std::move(book)}};
    p.encode = bench::median_seconds(ROUNDS, [&] {
        reply = Bytes();
        reply = sb::encode_reply_of(made);
    });
    p.take = kept_seconds([&] {
        auto back = tavrinel_wire::decode<sb::Reply>(reply);
        if (!back) fail("workbook reply decode");
        return back;
    });
    report(name, bytes.size(), in_process, worker, p);
}

}  // namespace

int main(int argc, char** argv) {
    // Serves when started as the worker; otherwise sets up the sandbox.
    sb::init();
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("bench-ffi-sandbox-files");
    if (!fs::exists(folder / "large.xlsx")) {
        fs::path script = fs::path(TAVRINEL_BENCH_DIR) / "tavrinel-ffi" / "make_sandbox_fixtures.py";
        std::string command = "/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "'";
        if (std::system(command.c_str()) != 0) fail("the fixture script failed");
    }
    fs::path package = folder / "large.kzx";
    if (!fs::exists(package)) {
        auto media = sb::decode_doc(read_file(folder / "media.docx"), std::nullopt, codec_kzx::Source::Opened);
        if (!media) fail("media.docx: " + media.error().message);
        auto written = codec_kzx::write_kzx_checked(media->document);
        if (!written) fail("writing the native package");
        std::ofstream(package, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));
    }
    if (const char* mode = std::getenv("TAVRINEL_SANDBOX"); mode != nullptr && std::string(mode) == "0")
        fail("TAVRINEL_SANDBOX=0 leaves no worker to compare");

    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::string only = argc > 2 ? argv[2] : "";
    if (only.empty() || only == "docx") document("DOCX", read_file(folder / "large.docx"));
    if (only.empty() || only == "kzx") document("native package", read_file(package));
    if (only.empty() || only == "xlsx") workbook("XLSX", read_file(folder / "large.xlsx"));
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
