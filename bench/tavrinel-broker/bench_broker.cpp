// The broker's wire side by side with a plain blocking Unix-socket echo, the
// cost of a large reply, and detection against file(1) over one list.
//
// Frames: the far end is the same raw echo in both runs; only the near end
// differs (a connection's halves with read_frame/write_frame, or raw send and
// recv into a reused buffer).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/transport.h"
#include "tavrinel-broker/wire.h"

namespace {

using namespace tavrinel_broker;
namespace fs = std::filesystem;

// A stream socket may hand over fewer bytes than asked, so this loops until n have arrived. End of
// stream and errors both give false, and bytes already read stay in p. With n at 0 it returns true
// without touching the socket.
bool recv_all(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed far end into a
// false return; without it SIGPIPE would end the process.
bool send_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Echoes whole frames until the stream ends.
void echo(int fd) {
    // Kept across frames, so it stops allocating once it has held the largest one.
    std::vector<std::uint8_t> buffer;
    for (;;) {
        std::uint8_t prefix[4];
        if (!recv_all(fd, prefix, 4)) break;
        std::uint32_t n;
        // The length is read in the machine's own byte order and does not count the prefix, hence
        // 4 + n below.
        std::memcpy(&n, prefix, 4);
        buffer.resize(4 + n);
        std::memcpy(buffer.data(), prefix, 4);
        // Nothing goes back before the whole frame has arrived. A caller on one thread can
        // therefore send even a 16 MiB frame to the end before it starts reading.
        if (!recv_all(fd, buffer.data() + 4, n) || !send_all(fd, buffer.data(), buffer.size())) break;
    }
    ::close(fd);
}

// A connected socket pair whose far end is served by an echo thread. That thread owns and closes
// its descriptor; near belongs to this object.
struct Link {
    Link() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        near = fds[0];
        peer = std::thread(echo, fds[1]);
    }
    // The shutdown must come before the join: it ends the stream that echo is reading, and without
    // it the join would wait forever. It acts on the socket itself, so it works even while a
    // duplicate of near is open.
    ~Link() {
        ::shutdown(near, SHUT_WR);
        peer.join();
        if (near >= 0) ::close(near);
    }
    int near;
    std::thread peer;
};

// Builds a frame whose body size the caller chooses; 0 stands for a Ping call. Other sizes must be
// at least 10, because body - 10 is unsigned and would wrap to a huge length. For 64 << 10 the
// string holds 65536 - 10 = 65526 characters.
std::vector<std::uint8_t> frame_of(std::size_t body) {
    if (body == 0) return Message{Message::Call{1, request::Ping{}}}.encode_frame();
    Out out(true);
    out.u8(3);
    out.u8(2);
    out.strs(std::vector<std::string>{std::string(body - 10, 'x')});
    return std::move(out).frame();
}

// One round trip at a time: the latency of a frame through the halves, read
// into the buffer a connection thread keeps (as the plain echo keeps its own).
void BM_RoundTrip_Halves(benchmark::State& state) {
    // Declared before conn and so destroyed after it: the connection is gone by the time the echo
    // thread is joined.
    Link link;
    // The duplicate gives the connection a descriptor of its own, leaving link.near for the
    // destructor of Link to shut down and close.
    Conn conn = adopt_connection(::dup(link.near));
    auto frame = frame_of(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> body;
    for (auto _ : state) {
        if (!write_frame(conn.writer, frame)) state.SkipWithError("write");
        auto got = read_frame_into(conn.reader, body);
        // The result has two layers, and both must hold before body counts as a frame.
        if (!got || !*got) state.SkipWithError("read");
        benchmark::DoNotOptimize(body.data());
    }
    // Times two because each frame travels out and back.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size() * 2));
    conn.closer();
}

// The echo returns exactly the bytes sent, so back has the size of the frame and the prefix needs
// no parsing.
void BM_RoundTrip_Plain(benchmark::State& state) {
    Link link;
    auto frame = frame_of(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> back(frame.size());
    for (auto _ : state) {
        if (!send_all(link.near, frame.data(), frame.size())) state.SkipWithError("write");
        if (!recv_all(link.near, back.data(), back.size())) state.SkipWithError("read");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size() * 2));
}

// A writer thread keeps frames flowing while this thread reads the echoes.
constexpr int STREAM_FRAMES = 16;

void BM_Stream_Halves(benchmark::State& state) {
    Link link;
    Conn conn = adopt_connection(::dup(link.near));
    auto frame = frame_of(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> body;
    for (auto _ : state) {
        // Writing needs its own thread here. With several frames under way the echo can block in
        // send when the socket buffers fill, and then it stops reading; one thread that wrote all
        // 16 first could wait on it forever. Starting and joining the thread is timed in both
        // stream runs.
        std::thread writer([&] {
            for (int i = 0; i < STREAM_FRAMES; ++i) (void)write_frame(conn.writer, frame);
        });
        for (int i = 0; i < STREAM_FRAMES; ++i) {
            (void)read_frame_into(conn.reader, body);
            benchmark::DoNotOptimize(body.data());
        }
        // Joined within the iteration, so the frames of two writers can't interleave on the
        // socket.
        writer.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size() * STREAM_FRAMES * 2));
    conn.closer();
}

void BM_Stream_Plain(benchmark::State& state) {
    Link link;
    auto frame = frame_of(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> back(frame.size());
    for (auto _ : state) {
        std::thread writer([&] {
            for (int i = 0; i < STREAM_FRAMES; ++i) send_all(link.near, frame.data(), frame.size());
        });
        for (int i = 0; i < STREAM_FRAMES; ++i) {
            // Prefix and body are read separately, as a framed reader would, but the body length
            // comes from the known frame size.
            std::uint8_t prefix[4];
            recv_all(link.near, prefix, 4);
            recv_all(link.near, back.data(), back.size() - 4);
            benchmark::DoNotOptimize(back.data());
        }
        writer.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size() * STREAM_FRAMES * 2));
}

// Body sizes are 0, 64 KiB and 16 MiB. Real time is used because half of the work happens on the
// echo thread, which the CPU time of this thread would miss.
BENCHMARK(BM_RoundTrip_Halves)->Arg(0)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_RoundTrip_Plain)->Arg(0)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_Stream_Halves)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();
BENCHMARK(BM_Stream_Plain)->Arg(64 << 10)->Arg(16 << 20)->UseRealTime();

// Times encoding and decoding together on one message built before the loop. Document 40, for
// example, falls in session-5 and window-9, as 40 % 7 = 5 and 40 % 31 = 9.
void BM_DocumentsReply(benchmark::State& state) {
    reply::Documents documents;
    for (int i = 0; i < 4096; ++i)
        documents.documents.push_back(LiveDocument{
            "session-" + std::to_string(i % 7), "window-" + std::to_string(i % 31), "document-" + std::to_string(i),
            "write", "Отчёт за квартал " + std::to_string(i),
            "/home/anna/Документы/отчёт-" + std::to_string(i) + ".docx", i % 3 == 0, i % 31 == 0, 1700000000ull + i});
    Message message{Message::Reply{5, std::move(documents)}};
    for (auto _ : state) {
        auto body = message.encode();
        auto back = Message::decode(body);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 4096));
}
BENCHMARK(BM_DocumentsReply);

// 10,000 files made of the detection fixtures under varied names.
struct Mixed {
    Mixed() {
        folder = fs::temp_directory_path() / ("bench-detect-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::vector<fs::path> sources;
        for (const auto& entry : fs::directory_iterator(TAVRINEL_DETECT_FIXTURES))
            if (entry.path().filename() != "expected.txt") sources.push_back(entry.path());
        // Directory order is unspecified; sorting gives file i the same content on every run over
        // the same fixtures.
        std::sort(sources.begin(), sources.end());
        static const char* const suffixes[] = {".docx", ".xlsx", ".odt", ".pdf", ".txt", ".bin", ".png", ""};
        std::ofstream list(folder / "list");
        for (int i = 0; i < 10000; ++i) {
            // Names cycle through the eight suffixes independently of the content: i = 10 gives 10
            // % 8 = 2, so f10.odt.
            fs::path file = folder / ("f" + std::to_string(i) + suffixes[i % std::size(suffixes)]);
            // Overwriting is required: both detection benchmarks hold their own Mixed, and the
            // folder name depends only on the process id, so the second one fills the same folder
            // again.
            fs::copy_file(sources[i % sources.size()], file, fs::copy_options::overwrite_existing);
            files.push_back(file);
            list << file.string() << "\n";
        }
    }
    ~Mixed() { fs::remove_all(folder); }
    fs::path folder;
    std::vector<fs::path> files;
};

void BM_Detect10000(benchmark::State& state) {
    // Built on the first call and kept until the program exits, so repeated calls by the library
    // neither copy the files again nor time the copying.
    static Mixed mixed;
    for (auto _ : state)
        for (const auto& file : mixed.files) benchmark::DoNotOptimize(detect_app(file));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mixed.files.size()));
}

void BM_Detect10000_File(benchmark::State& state) {
    static Mixed mixed;
    // One process reads the whole list, so its start and that of the shell are timed once per
    // 10,000 files.
    std::string command = "file --mime-type -f " + (mixed.folder / "list").string() + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("file failed");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mixed.files.size()));
}
BENCHMARK(BM_Detect10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The work runs in a child process, whose CPU time is not that of this thread; only real time
// shows it.
BENCHMARK(BM_Detect10000_File)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
