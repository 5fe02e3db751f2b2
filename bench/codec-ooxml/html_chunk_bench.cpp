// Importing a generated 10 MB HTML chunk (paragraphs, nested lists, tables,
// entities) into blocks, beside pandoc reading the same file (-f html -t
// json) and python's html.parser tokenising it. Medians of several runs;
// each peer's time includes its start-up, measured apart on an empty file.
// TAVRINEL_BENCH_NO_PEERS skips the peers. Beside the import, a copy of the
// blocks it gives, which no import goes below.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec-ooxml/html/html.h"
#include "peers.h"

namespace {

constexpr size_t TARGET_BYTES = 10'000'000;
constexpr int ROUNDS = 7;
constexpr int PEER_ROUNDS = 3;

std::string chunk() {
    std::string out = "<html><head><title>bench</title><style>p { margin: 0 }</style></head><body>";
    for (int i = 0; out.size() < TARGET_BYTES; ++i) {
        out += "<h2>Section " + std::to_string(i) +
               "</h2><p>Lorem <b>ipsum</b> dolor &amp; sit <i>amet</i>, съешь "
               "же ещё этих &laquo;мягких&raquo; булок &#8212; " +
               std::to_string(i) + "<br>second line</p>";
        if (i % 5 == 0)
            out += "<ul><li>first &copy;</li><li>second<ol><li>nested one</li><li>nested two</li></ol></li></ul>";
        if (i % 7 == 0)
            out +=
                "<table border=\"1\"><tr><th>head</th><th>other</th></tr><tr><td>cell &lt; one</td><td>cell "
                "two</td></tr></table>";
    }
    return out + "</body></html>";
}

double seconds_of(const std::string& command) {
    std::vector<double> times;
    for (int r = 0; r < PEER_ROUNDS; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return -1;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return docx_peers::median(times);
}

}  // namespace

int main() {
    const bool no_peers = std::getenv("TAVRINEL_BENCH_NO_PEERS") != nullptr;
    const std::string html = chunk();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(html.data()), html.size());
    std::vector<double> times;
    size_t blocks = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto out = codec_ooxml::html::chunk_blocks(bytes, "word/chunk.html");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        blocks = out.size();
    }
    std::printf("html chunk import: %.1f MB, %zu blocks: median %.1f ms of %d\n", html.size() / 1e6, blocks,
                docx_peers::median(times), ROUNDS);
    // What building the blocks costs before any reading: a copy of them, its
    // pages faulted in afresh as the import's are.
    {
        const auto out = codec_ooxml::html::chunk_blocks(bytes, "word/chunk.html");
        times.clear();
        for (int round = 0; round < ROUNDS; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const auto copy = out;
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("a copy of its blocks: median %.1f ms of %d\n", docx_peers::median(times), ROUNDS);
    }
    // The same rounds with freed memory kept, as the parse worker keeps it:
    // above, each round faults in the pages of its result afresh.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    codec_ooxml::html::chunk_blocks(bytes, "word/chunk.html");
    times.clear();
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto out = codec_ooxml::html::chunk_blocks(bytes, "word/chunk.html");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("html chunk import, freed memory kept: median %.1f ms of %d\n", docx_peers::median(times), ROUNDS);
    if (no_peers) return 0;

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrinel-html-bench";
    std::filesystem::create_directories(dir);
    const auto file = dir / "chunk.html", empty = dir / "empty.html";
    std::ofstream(file, std::ios::binary) << html;
    std::ofstream(empty, std::ios::binary) << "<p>x</p>";
    const std::string parser =
        "/usr/bin/python3 -c \"import sys, html.parser; p = html.parser.HTMLParser(); "
        "p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\" ";
    const std::pair<const char*, std::string> peers[] = {
        {"pandoc -f html -t json", "pandoc -f html -t json "},
        {"python html.parser", parser},
    };
    for (const auto& [name, command] : peers) {
        const double whole = seconds_of(command + "'" + file.string() + "'");
        const double start_up = seconds_of(command + "'" + empty.string() + "'");
        if (whole < 0) {
            std::printf("%s: not available\n", name);
            continue;
        }
        std::printf("%s: median %.1f ms of %d (start-up %.1f ms)\n", name, whole, PEER_ROUNDS, start_up);
    }
    std::filesystem::remove_all(dir);
}
