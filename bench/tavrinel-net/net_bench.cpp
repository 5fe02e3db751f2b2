// The update engine beside its references, in one run:
//   Ed25519 verification of a 1 MiB manifest beside python3-cryptography's
//   verify (OpenSSL), and beyond its SHA-512 alone;
//   JSON parse of a 4 MiB manifest beside python3's json.loads;
//   a 200 MiB package downloaded from a local HTTPS feed with its SHA-256
//   beside curl -o and sha256sum, and staged beside unzip and sha256sum of
//   every file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "median.h"
#include "shell.h"
#include "tavrinel-cipher/hashes/sha256.h"
#include "tavrinel-cipher/hashes/sha512.h"
#include "tavrinel-cipher/signatures/ed25519.h"
#include "tavrinel-net/json.h"
#include "tavrinel-net/updater/config.h"
#include "tavrinel-net/updater/staging.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened comes back as an empty string, not an error. The Ed25519 part
// relies on this to notice that its peer produced no signature.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The span only borrows the string's storage, so the string must outlive it and stay unchanged
// while it is in use.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Times come in as seconds and are printed in milliseconds. The ratio is ours over the peer's, so
// below 1 means ours is faster: 0.002 and 0.004 print as 2.000 ms, 4.000 ms and ratio 0.50.
void row(const char* name, double ours, double peer, const char* peer_name) {
    std::printf("%-34s %10.3f ms  %-28s %10.3f ms  ratio %.2f\n", name, ours * 1e3, peer_name, peer * 1e3, ours / peer);
}

// A manifest of about `size` bytes: the fields and as many packages as fit.
std::string manifest_of(std::size_t size) {
    std::string out =
        "{\"schema\":1,\"product\":\"quobrix\",\"channel\":\"stable\",\"version\":\"1.2.3\",\"sequence\":7,"
        "\"expires_unix\":1900000000,\"published_at\":\"2026-12-30\",\"notes_ru\":\"Исправлено\",\"packages\":[";
    // Stopping 300 bytes early leaves room for one more entry, which takes under 200 bytes, and
    // the closing brackets, so the text stays just below the size asked for. The subtraction is
    // unsigned, so size must be at least 300. The first entry gets no comma before it, which keeps
    // the array valid JSON.
    for (int i = 0; out.size() < size - 300; ++i)
        out += std::string(i ? "," : "") + "{\"url\":\"https://updates.example/p" + std::to_string(i) +
               ".zip\",\"target\":\"x86_64-unknown-linux-gnu\",\"kind\":\"apps-zip\",\"bytes\":" +
               std::to_string(1000 + i) + ",\"sha256\":\"" + std::string(64, 'a') + "\"}";
    return out + "]}";
}

}  // namespace

int main() {
    // All files of the run live under this one folder, named by process id so that parallel runs
    // do not collide, and removed as a whole at the end.
    const fs::path dir = fs::temp_directory_path() / ("bench-net-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Ends with a space so that each use can append its mode and arguments directly.
    const std::string peers = std::string("python3 '") + BENCH_DIR + "/peers.py' ";
    const std::string key = std::string(NET_TEST_DATA) + "/test-key.pem";
    double load[3] = {};
    // Printed here and again at the end, so a reader can tell whether other work on the machine
    // disturbed the figures.
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    // Ed25519 over a 1 MiB manifest.
    {
        std::string message(1 << 20, '\0');
        // Repeats seven characters: index 0 gives an opening brace, and so does index 7. The
        // signature covers plain bytes, so the text need not parse as JSON.
        for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>("{}\"a1, "[i % 7]);
        // The temporary stream is flushed and closed at the end of this statement, so the peer
        // started next finds the complete file.
        std::ofstream(dir / "message", std::ios::binary) << message;
        // Must run before the two reads below: nothing in this program writes message.sig or
        // message.pub, so they have to come from the peer's script.
        const double python = bench::figure(
            bench::shell(peers + "verify '" + key + "' '" + (dir / "message").string() + "' 50"), "verify");
        const std::string sig = read(dir / "message.sig"), pub = read(dir / "message.pub");
        // An Ed25519 signature is 64 bytes and a public key 32. The check detects a peer that
        // could not run, and it is also what makes the fixed-size spans below valid.
        if (sig.size() == 64 && pub.size() == 32) {
            bool ok = true;
            // Gathering each result in ok means that one failed round out of the fifty is enough
            // to be reported.
            const double ours = bench::median_seconds(50, [&] {
                ok &= tavrinel_cipher::ed25519::verify(std::span<const std::uint8_t, 32>(bytes(pub).data(), 32),
                                                       bytes(message),
                                                       std::span<const std::uint8_t, 64>(bytes(sig).data(), 64));
            });
            const double hash =
                bench::median_seconds(50, [&] { (void)tavrinel_cipher::sha512::sha512(bytes(message)); });
            // The signature belongs to the full message, so with an empty one verification has to
            // say no, hence the negation. Almost nothing is hashed, which leaves the curve
            // arithmetic as the time.
            const double curve = bench::median_seconds(50, [&] {
                ok &= !tavrinel_cipher::ed25519::verify(std::span<const std::uint8_t, 32>(bytes(pub).data(), 32),
                                                        std::span<const std::uint8_t>(),
                                                        std::span<const std::uint8_t, 64>(bytes(sig).data(), 64));
            });
            row("ed25519 verify, 1 MiB", ours, python, "python3 cryptography verify");
            std::printf("%-34s %10.3f ms  (the curve work with an empty message)\n", "  ed25519 verify, empty",
                        curve * 1e3);
            // Subtracts the hash of the same message: 5 ms for the verification and 2 ms for
            // SHA-512 print as 3.000 ms. A wrong answer from either verification above shows at
            // the end of this line.
            std::printf("%-34s %10.3f ms  (SHA-512 alone %.3f ms)%s\n", "  beyond its SHA-512", (ours - hash) * 1e3,
                        hash * 1e3, ok ? "" : "  VERIFY FAILED");
        } else {
            std::printf("ed25519: python3-cryptography missing\n");
        }
    }
    // JSON parse of a 4 MiB manifest.
    {
        const std::string doc = manifest_of(4 << 20);
        // Python parses this file, written from the same text that ours parses in memory.
        std::ofstream(dir / "manifest.json", std::ios::binary) << doc;
        bool ok = true;
        const double ours = bench::median_seconds(20, [&] { ok &= tavrinel_net::json::parse(doc).has_value(); });
        const double python =
            bench::figure(bench::shell(peers + "json '" + (dir / "manifest.json").string() + "' 20"), "loads");
        row(ok ? "json parse, 4 MiB manifest" : "json parse FAILED", ours, python, "python3 json.loads");
    }
    // Download and staging of a 200 MiB package.
    {
        const fs::path served = dir / "feed";
        fs::create_directories(served);
        // Fifty files of 4 MiB make 200 MiB unpacked. Half of each is random and does not
        // compress, the other half is zeros and nearly vanishes, so inflating meets both kinds of
        // data. The JSON entry is written last because it lists the size and SHA-256 gathered for
        // every file in the loop.
        const std::string make_zip =
            "python3 -c \"import hashlib,json,os,zipfile,sys\n"
            "d=sys.argv[1]; files={}\n"
            "with zipfile.ZipFile(d+'/p.zip','w',zipfile.ZIP_DEFLATED,compresslevel=1) as z:\n"
            "  for i in range(50):\n"
            "    b=os.urandom(2<<20)+bytes(2<<20)\n"
            "    n='app/f%d'%i; z.writestr(n,b); files[n]={'bytes':len(b),'sha256':hashlib.sha256(b).hexdigest()}\n"
            "  "
            "z.writestr('quobrix-update.json',json.dumps({'format':1,'version':'2.0','items':['app'],'files':files}))\n"
            "\" '" +
            served.string() + "'";
        bench::shell(make_zip);
        const std::string cert = (dir / "cert.pem").string(), pem = (dir / "key.pem").string();
        // A throwaway certificate for the loopback address. The address is given as a
        // subjectAltName because clients match an IP host against that, and -nodes leaves the key
        // without a passphrase, so the server can load it unattended.
        bench::shell(
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
            "-keyout '" +
            pem + "' -out '" + cert + "' >/dev/null 2>&1");
        ::setenv("CURL_CA_BUNDLE", cert.c_str(), 1);
        // exec replaces the shell that popen starts with python3 itself. The pipe carries the
        // server's standard output, from which its port and process id are read.
        FILE* server = ::popen(("exec python3 '" + std::string(NET_TEST_DATA) + "/feed_server.py' '" + cert + "' '" +
                                pem + "' '" + served.string() + "' 2>/dev/null")
                                   .c_str(),
                               "r");
        int port = 0, pid = 0;
        // Blocks until the server has printed both numbers or closed its output. A server that
        // fails to start yields fewer than two, and the whole part is replaced by a message.
        if (server && std::fscanf(server, "%d %d", &port, &pid) == 2) {
            const std::string package = read(served / "p.zip");
            namespace updater = tavrinel_net::updater;
            namespace manifest = tavrinel_net::manifest;
            updater::UpdaterConfig c;
            c.current = *manifest::Version::parse("1.0");
            c.updates_dir = dir / "updates";
            c.install_root = dir / "install";
            const auto u = updater::Updater::with_transport(c, tavrinel_net::transport::default_transport());
            updater::UpdateInfo info;
            // The same version as in the quobrix-update.json packed into the zip, and above the
            // current version 1.0 set in the configuration.
            info.version = *manifest::Version::parse("2.0");
            manifest::Package p;
            p.url = "https://127.0.0.1:" + std::to_string(port) + "/p.zip";
            // Size and digest are taken from the served file itself, so they describe exactly what
            // the feed sends.
            p.bytes = package.size();
            p.sha256 = tavrinel_cipher::sha256::sha256(bytes(package));
            info.package = p;
            bool ok = true;
            // The second function empties the download folder, so that a file left by one round
            // cannot spare the next its transfer.
            const double ours = bench::median_seconds(
                5, [&] { ok &= u->download(info, [](updater::DownloadProgress) { return true; }).has_value(); },
                [&] { fs::remove_all(dir / "updates" / "downloads"); });
            // curl accepts the self-signed certificate through CURL_CA_BUNDLE, which the child
            // process inherits. The file is hashed only if the transfer succeeded.
            const double peer = bench::median_seconds(5, [&] {
                bench::shell("curl --silent -o '" + (dir / "curl.zip").string() + "' " + p.url + " && sha256sum '" +
                             (dir / "curl.zip").string() + "' >/dev/null");
            });
            row(ok ? "download 200 MiB with SHA-256" : "download FAILED", ours, peer, "curl -o + sha256sum");
            // Unpacks the copy already in memory, so reading the zip from disk is not in our time.
            const double staging = bench::median_seconds(
                5, [&] { ok &= updater::unpack(bytes(package), info.version, dir / "staging").has_value(); },
                [&] { fs::remove_all(dir / "staging"); });
            const double unzip = bench::median_seconds(
                5,
                [&] {
                    // With -o unzip overwrites without asking, since a prompt would stall the run.
                    // The plus sign hands find's results to sha256sum in batches, so process
                    // start-up is not paid once per file.
                    bench::shell("unzip -q -o '" + (served / "p.zip").string() + "' -d '" +
                                 (dir / "unzipped").string() + "' && find '" + (dir / "unzipped").string() +
                                 "' -type f -exec sha256sum {} + >/dev/null");
                },
                [&] { fs::remove_all(dir / "unzipped"); });
            row(ok ? "staging 200 MiB" : "staging FAILED", staging, unzip, "unzip + sha256sum of each");
            ::kill(pid, SIGTERM);
        } else {
            std::printf("download: the local feed did not start\n");
        }
        // pclose waits for the child to exit, which is why SIGTERM is sent before it.
        if (server) ::pclose(server);
    }
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    fs::remove_all(dir);
    return 0;
}
