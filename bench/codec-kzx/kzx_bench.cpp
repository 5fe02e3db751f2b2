// Sealing and opening a 20 MiB package: ours with the default Argon2id
// (65,536 KiB, 3 passes, 4 lanes), its parts (the one derivation, AES-GCM
// alone, the chunk stream with its digest), and the same bytes through
// `gpg --symmetric` (AES-256, no compression, its default iterated S2K) and
// `7z a -mx=0 -mhe=on -p` (AES-256, stored). The commands' times include
// starting the process and writing files, as a user sees them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec-kzx/package/sealed.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-cipher/gcm.h"
#include "tavrinel-crypto/envelope.h"
#include "tavrinel-crypto/header.h"
#include "tavrinel-crypto/stream.h"

namespace {

namespace crypto = tavrinel_crypto;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t package_size = 20 << 20;
const std::string password = "correct horse battery staple";

// Images are already compressed: bytes that do not deflate.
const Bytes& package() {
    static const Bytes bytes = [] {
        Bytes out(package_size);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (auto& b : out) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            b = static_cast<std::uint8_t>(x);
        }
        return out;
    }();
    return bytes;
}

const Bytes& sealed() {
    static const Bytes bytes = *codec_kzx::seal_package(package(), password, std::nullopt);
    return bytes;
}

const std::filesystem::path& work_dir() {
    static const std::filesystem::path dir = [] {
        char name[] = "/tmp/tavrinel-kzx-bench-XXXXXX";
        std::filesystem::path p = mkdtemp(name);
        std::ofstream(p / "package.kzx", std::ios::binary)
            .write(reinterpret_cast<const char*>(package().data()), static_cast<std::streamsize>(package().size()));
        std::filesystem::create_directory(p / "gnupg");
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}

// The container opened to the inner package's bytes, as the reader does
// before it reads the package itself.
void BM_Open_Tavrinel(benchmark::State& state) {
    for (auto _ : state) {
        auto archive = tavrinel_archive::zip::ZipArchive::open(sealed());
        auto header_bytes = archive->extract(*archive->find("encryption.xml"), 65537, true);
        auto stream = archive->extract(*archive->find("package.bin"), 1 << 30, true);
        auto header = crypto::header::EncryptionHeader::from_xml(*header_bytes);
        auto unlocked = crypto::envelope::unlock(*header, crypto::envelope::Credential::password(password));
        auto plain = crypto::stream::decrypt(*stream, unlocked->keys.content_key, header->data);
        if (!plain || plain->size() != package_size) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}

void BM_Argon2id_Default(benchmark::State& state) {
    std::array<std::uint8_t, 16> salt{};
    for (auto _ : state) {
        auto key = crypto::kdf::argon2id(std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
                                         salt, crypto::kdf::default_params);
        benchmark::DoNotOptimize(key);
    }
}

void BM_Gcm_4MiB_Chunks(benchmark::State& state) {
    std::array<std::uint8_t, 32> key{};
    tavrinel_cipher::gcm::Aes256Gcm gcm(key);
    Bytes buffer = package();
    std::array<std::uint8_t, 12> nonce{};
    for (auto _ : state) {
        for (std::size_t at = 0; at < buffer.size(); at += crypto::stream::default_chunk_size) {
            auto tag = gcm.encrypt_in_place(nonce, {}, std::span(buffer).subspan(at, crypto::stream::default_chunk_size));
            benchmark::DoNotOptimize(tag);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}

void BM_Stream_Encrypt(benchmark::State& state) {
    std::array<std::uint8_t, 32> key{};
    crypto::keys::SecretKey content(key);
    Bytes out;
    for (auto _ : state) {
        out.clear();
        auto summary = crypto::stream::encrypt(package(), out, content, {});
        benchmark::DoNotOptimize(summary);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}

void run_command(benchmark::State& state, const std::string& setup, const std::string& command,
                 const std::string& needed) {
    if (std::system(("command -v " + needed + " > /dev/null").c_str()) != 0) {
        state.SkipWithError((needed + " not installed").c_str());
        return;
    }
    if (!setup.empty() && std::system(setup.c_str()) != 0) state.SkipWithError("setup failed");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rc != 0) state.SkipWithError(("failed: " + command).c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_size));
}

std::string gpg() {
    return "gpg --batch --yes --quiet --no-symkey-cache --pinentry-mode loopback --homedir " +
           (work_dir() / "gnupg").string() + " --passphrase '" + password + "'";
}

std::string path(const char* name) { return (work_dir() / name).string(); }

std::string gpg_seal() {
    return gpg() + " --symmetric --cipher-algo AES256 --compress-algo none -o " + path("package.gpg") + " " +
           path("package.kzx");
}

std::string seven_seal() {
    return "rm -f " + path("package.7z") + " && 7z a -bd -y -mx=0 -mhe=on -p'" + password + "' " + path("package.7z") +
           " " + path("package.kzx") + " > /dev/null";
}

void BM_Seal_Gpg(benchmark::State& s) { run_command(s, "", gpg_seal(), "gpg"); }
void BM_Open_Gpg(benchmark::State& s) {
    run_command(s, gpg_seal(), gpg() + " -o " + path("opened.gpg.kzx") + " -d " + path("package.gpg"), "gpg");
}
void BM_Seal_7z(benchmark::State& s) { run_command(s, "", seven_seal(), "7z"); }
void BM_Open_7z(benchmark::State& s) {
    run_command(s, seven_seal(),
                "7z e -bd -y -so -p'" + password + "' " + path("package.7z") + " > " + path("opened.7z.kzx"), "7z");
}

}  // namespace

BENCHMARK(BM_Seal_Tavrinel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Tavrinel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Argon2id_Default)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Gcm_4MiB_Chunks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Stream_Encrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Seal_Gpg)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_Gpg)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Seal_7z)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Open_7z)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir());
    return 0;
}
