// A generated 500-page document with 20 MiB of images: saved as a package
// and opened again; sealed with the default Argon2id (65,536 KiB, 3 passes,
// 4 lanes) and opened again, whole and in parts (the one derivation, AES-GCM
// alone, the chunk stream with its digest); and the same package bytes
// through `gpg --symmetric` (AES-256, no compression, its default iterated
// S2K) and `7z a -mx=0 -mhe=on -p` (AES-256, stored). The commands' times
// include starting the process and writing files, as a user sees them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec-kzx/package/sealed.h"
#include "codec-kzx/package/write.h"
#include "parts_random_document.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-cipher/ciphers/gcm.h"
#include "tavrinel-crypto/envelope.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/stream.h"

namespace {

namespace crypto = tavrinel_crypto;
using Bytes = std::vector<std::uint8_t>;

// Compares the cost of each step between a document in memory and an encrypted file, with shell
// commands timed on the same input. The inputs form a chain of statics, each built once on first
// use: document() feeds package(), which feeds sealed() and work_dir(). Benchmarks of our code
// time calls inside the process, while run_command times a shell command by the wall clock and
// reports that as manual time. Nearly all rates are given against the size of the unsealed
// package, so they can be read side by side. main removes the work folder only after the
// benchmarks have run.
const std::string password = "correct horse battery staple";
constexpr int pages = 500;
constexpr int IMAGES = 40;
// 524,288 bytes; 40 of them make 20,971,520 bytes, the 20 MiB of pictures.
constexpr std::size_t IMAGE_BYTES = 512 << 10;

// Images are already compressed: bytes that do not deflate, one picture
// every few pages.
const tavrinel_text_model::Document& document() {
    // The lambda runs once, at the first call, and later calls return the same object. The
    // generator's argument and the start value of x are fixed, so every run of the program
    // measures the same document.
    static const auto doc = [] {
        auto d = parts_random::Generator(2026).long_document(pages);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        auto& blocks = d.sections[0].blocks;
        for (int i = 0; i < IMAGES; ++i) {
            Bytes data(IMAGE_BYTES);
            for (auto& b : data) {
                // One xorshift step on 64 bits. The start value must not be zero: zero shifted and
                // xored stays zero, and the pictures would then deflate to almost nothing.
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                b = static_cast<std::uint8_t>(x);
            }
            // The key is both the name in the media map and the reference the picture holds below,
            // so the two must stay equal. Numbers run from 1 to 40.
            std::string key = "word/media/image" + std::to_string(i + 1) + ".png";
            d.media.emplace(key, tavrinel_text_model::Media{"image/png", std::move(data)});
            tavrinel_text_model::Paragraph p;
            tavrinel_text_model::Inline::Picture picture;
            picture.media = key;
            picture.width = tavrinel_text_model::Length{3000000};
            picture.height = tavrinel_text_model::Length{2000000};
            p.inlines.push_back(std::move(picture));
            // Spreads the pictures evenly over the first section. The size is read again on each
            // pass and has grown by the pictures already inserted: with 4,000 blocks at the start,
            // i = 0 goes to the front, i = 10 to 4010 * 10 / 40 = 1002 and i = 39 to 4039 * 39 /
            // 40 = 3938.
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() * i / IMAGES),
                          tavrinel_text_model::Block{std::move(p)});
        }
        return d;
    }();
    return doc;
}

const Bytes& package() {
    // Holds one finished package for the life of the program. Callers take it by reference, so
    // none of them may change it; a benchmark that needs to write into it makes its own copy.
    static const Bytes bytes = *codec_kzx::write_kzx_checked(document());
    return bytes;
}

std::int64_t package_size() {
    return static_cast<std::int64_t>(package().size());
}

void BM_Save_Document(benchmark::State& state) {
    for (auto _ : state) {
        auto out = codec_kzx::write_kzx_checked(document());
        // SkipWithError marks the run as failed but does not leave the loop body, so the statement
        // after it still runs.
        if (!out) state.SkipWithError(out.error().display().c_str());
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(out);
    }
    // Bytes are counted as iterations times the package size, also where the timed call starts
    // from the document, so this rate compares with the sealing ones.
    state.SetBytesProcessed(state.iterations() * package_size());
    state.SetLabel(std::to_string(package().size()) + " bytes");
}

void BM_Open_Document(benchmark::State& state) {
    for (auto _ : state) {
        auto read = codec_kzx::read_kzx_session(package(), codec_kzx::Source::Opened);
        if (!read) state.SkipWithError(read.error().display().c_str());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

void BM_Save_Sealed_Document(benchmark::State& state) {
    for (auto _ : state) {
        // Starts from the document, so the time covers building the package as well as sealing it.
        // BM_Seal_Tavrinel starts from finished package bytes and shows the sealing alone.
        auto out = codec_kzx::write_kzx_encrypted(document(), {}, password, std::nullopt);
        if (!out) state.SkipWithError(out.error().display().c_str());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

const Bytes& sealed() {
    // Sealed once with the same password the two opening benchmarks use, so the cost of sealing is
    // not paid again in each iteration.
    static const Bytes bytes = *codec_kzx::seal_package(package(), password, std::nullopt);
    return bytes;
}

void BM_Open_Sealed_Document(benchmark::State& state) {
    for (auto _ : state) {
        // Goes from the sealed container to the document in one call; BM_Open_Tavrinel stops at
        // the inner package's bytes.
        auto read = codec_kzx::read_kzx_session_with_password(sealed(), password, codec_kzx::Source::Opened);
        if (!read) state.SkipWithError(read.error().display().c_str());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

const std::filesystem::path& work_dir() {
    // Creates the folder, the input file and the gpg home once, at the first call. The functions
    // that build command lines call this, so the files exist before any command runs.
    static const std::filesystem::path dir = [] {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/tavrinel-kzx-bench-XXXXXX";
        std::filesystem::path p = mkdtemp(name);
        // The stream is a temporary that is closed at the end of this statement, so the whole file
        // is on disk before a command reads it.
        std::ofstream(p / "package.kzx", std::ios::binary)
            .write(reinterpret_cast<const char*>(package().data()), static_cast<std::streamsize>(package().size()));
        std::filesystem::create_directory(p / "gnupg");
        // gpg warns about a home folder that others can access, so the folder is cut down to its
        // owner.
        std::filesystem::permissions(p / "gnupg", std::filesystem::perms::owner_all);
        return p;
    }();
    return dir;
}

void BM_Seal_Tavrinel(benchmark::State& state) {
    for (auto _ : state) {
        auto out = codec_kzx::seal_package(package(), password, std::nullopt);
        if (!out) state.SkipWithError(out.error().display().c_str());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

// The container opened to the inner package's bytes, as the reader does
// before it reads the package itself.
void BM_Open_Tavrinel(benchmark::State& state) {
    for (auto _ : state) {
        auto archive = tavrinel_archive::zip::ZipArchive::open(sealed());
        // The header is needed first: it holds what unlock needs to get the content key from the
        // password, and its data part goes into the decryption of the stream.
        auto header_bytes = archive->extract(*archive->find("encryption.xml"), 65537, true);
        auto stream = archive->extract(*archive->find("package.bin"), 1 << 30, true);
        auto header = crypto::header::EncryptionHeader::from_xml(*header_bytes);
        // The password is worked through again in each iteration, so the time includes a full key
        // derivation and not just the decryption.
        auto unlocked = crypto::envelope::unlock(*header, crypto::envelope::Credential::password(password));
        auto plain = crypto::stream::decrypt(*stream, unlocked->keys.content_key, header->data);
        // Only the length is compared with the original package, which keeps a comparison of 20
        // MiB out of the timed loop.
        if (!plain || plain->size() != package().size()) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

// Reports time alone, without a byte rate, since the cost comes from the parameters and not from
// the size of a package.
void BM_Argon2id_Default(benchmark::State& state) {
    std::array<std::uint8_t, 16> salt{};
    for (auto _ : state) {
        auto key =
            crypto::kdf::argon2id(std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
                                  salt, crypto::kdf::DEFAULT_PARAMS);
        benchmark::DoNotOptimize(key);
    }
}

void BM_Gcm_4MiB_Chunks(benchmark::State& state) {
    std::array<std::uint8_t, 32> key{};
    tavrinel_cipher::gcm::Aes256Gcm gcm(key);
    // A copy, because encryption works in place and package() is shared with the other benchmarks.
    // Each iteration encrypts what the one before it left, which is the same amount of work.
    Bytes buffer = package();
    // Rounds down to whole chunks, so that the subspan below never reaches past the end. With
    // chunks of 4 MiB, 21 MiB would become 5 chunks, or 20 MiB.
    buffer.resize(buffer.size() / crypto::stream::DEFAULT_CHUNK_SIZE * crypto::stream::DEFAULT_CHUNK_SIZE);
    std::array<std::uint8_t, 12> nonce{};
    for (auto _ : state) {
        for (std::size_t at = 0; at < buffer.size(); at += crypto::stream::DEFAULT_CHUNK_SIZE) {
            auto tag =
                gcm.encrypt_in_place(nonce, {}, std::span(buffer).subspan(at, crypto::stream::DEFAULT_CHUNK_SIZE));
            benchmark::DoNotOptimize(tag);
        }
    }
    // Uses the rounded length, not package_size(), because the tail that was cut off is never
    // encrypted.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void BM_Stream_Encrypt(benchmark::State& state) {
    std::array<std::uint8_t, 32> key{};
    crypto::keys::SecretKey content(key);
    Bytes out;
    for (auto _ : state) {
        // clear() empties the vector but keeps its capacity, so its memory can be used again by
        // the next iteration.
        out.clear();
        auto summary = crypto::stream::encrypt(package(), out, content, {});
        benchmark::DoNotOptimize(summary);
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

// Runs one external tool as a benchmark. The setup runs once and untimed, to make the input that
// an opening command needs; an empty setup is skipped. Benchmarks that call this must be
// registered with UseManualTime, or the times set here are not the ones reported.
void run_command(benchmark::State& state, const std::string& setup, const std::string& command,
                 const std::string& needed) {
    // The shell's command -v fails when the tool is not on the path, and the benchmark is then
    // marked as skipped instead of timing a failing command.
    if (std::system(("command -v " + needed + " > /dev/null").c_str()) != 0) {
        state.SkipWithError((needed + " not installed").c_str());
        return;
    }
    if (!setup.empty() && std::system(setup.c_str()) != 0) state.SkipWithError("setup failed");
    for (auto _ : state) {
        // The clock goes around the whole std::system call, since the work is done in child
        // processes that this process's CPU time does not cover.
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rc != 0) state.SkipWithError(("failed: " + command).c_str());
    }
    state.SetBytesProcessed(state.iterations() * package_size());
}

std::string gpg() {
    // The common start of every gpg command. --batch with --yes lets each iteration overwrite the
    // last output without a question, loopback mode lets --passphrase work without a prompt, and
    // --no-symkey-cache keeps the agent from saving the derivation between iterations. The
    // password contains spaces, so it is quoted for the shell.
    return "gpg --batch --yes --quiet --no-symkey-cache --pinentry-mode loopback --homedir " +
           (work_dir() / "gnupg").string() + " --passphrase '" + password + "'";
}

std::string path(const char* name) {
    return (work_dir() / name).string();
}

std::string gpg_seal() {
    return gpg() + " --symmetric --cipher-algo AES256 --compress-algo none -o " + path("package.gpg") + " " +
           path("package.kzx");
}

std::string seven_seal() {
    // 7z's add command updates an archive that already exists, so the old one is deleted first and
    // each iteration writes a new one. The && passes a failure of either command on to
    // run_command.
    return "rm -f " + path("package.7z") + " && 7z a -bd -y -mx=0 -mhe=on -p'" + password + "' " + path("package.7z") +
           " " + path("package.kzx") + " > /dev/null";
}

void BM_Seal_Gpg(benchmark::State& s) {
    run_command(s, "", gpg_seal(), "gpg");
}
void BM_Open_Gpg(benchmark::State& s) {
    // The setup seals the package itself, so this benchmark also works when a filter leaves
    // BM_Seal_Gpg out.
    run_command(s, gpg_seal(), gpg() + " -o " + path("opened.gpg.kzx") + " -d " + path("package.gpg"), "gpg");
}
void BM_Seal_7z(benchmark::State& s) {
    run_command(s, "", seven_seal(), "7z");
}
void BM_Open_7z(benchmark::State& s) {
    run_command(s, seven_seal(),
                "7z e -bd -y -so -p'" + password + "' " + path("package.7z") + " > " + path("opened.7z.kzx"), "7z");
}

}  // namespace

// Each benchmark is repeated five times and only the aggregates, such as mean, median and
// deviation, are printed.
BENCHMARK(BM_Save_Document)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Document)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Save_Sealed_Document)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Sealed_Document)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Seal_Tavrinel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Tavrinel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Argon2id_Default)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Gcm_4MiB_Chunks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Stream_Encrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// UseManualTime makes the library take the times that run_command sets; the tools' work happens
// outside this process.
BENCHMARK(BM_Seal_Gpg)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Gpg)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Seal_7z)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_7z)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();

// Written out instead of using the library's ready-made main, because the agent and the work
// folder have to be cleaned up after the last benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // gpg leaves an agent with sockets in its home folder.
    std::system(("gpgconf --homedir " + (work_dir() / "gnupg").string() + " --kill gpg-agent 2> /dev/null").c_str());
    // With an error code remove_all reports a failure here instead of throwing, for example when a
    // stopping agent removes its own socket during the walk.
    std::error_code ignored;
    std::filesystem::remove_all(work_dir(), ignored);
    return 0;
}
