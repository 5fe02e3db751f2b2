#pragma once
// Independent encryptors and decryptors for the encryption tests: the npm
// packages of tools/deps/offcrypto.npm driven by tests/data/reference.js, and
// Debian's msoffcrypto-tool. Files go through a temporary folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace offcrypto_test {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

inline Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes test_data(const std::string& name) {
    return read_file(fs::path(TAVRINEL_TEST_DATA) / name);
}

// A folder of this process, removed when it ends.
inline const fs::path& scratch() {
    return tavrinel_testing::scratch_folder("offcrypto");
}

inline std::string quote(const std::string& s) {
    return "'" + s + "'";
}

inline bool run(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Runs a /usr/bin/python3 script over a folder and splits what it prints by
// its "file NAME" lines.
inline std::map<std::string, std::vector<std::string>> folder_report(const std::string& script, const fs::path& dir) {
    const fs::path report = dir / "report.txt";
    std::system(
        ("/usr/bin/python3 " + quote(script) + " " + quote(dir.string()) + " > " + quote(report.string())).c_str());
    std::map<std::string, std::vector<std::string>> files;
    std::ifstream in(report);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("file "))
            current = line.substr(5);
        else
            files[current].push_back(line);
    }
    return files;
}

inline bool have_node_references() {
    static const bool present = run("command -v node >/dev/null") &&
                                fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/officecrypto-tool") &&
                                fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules/xlsx-populate");
    return present;
}

// Runs a reference.js command on `input`; the output file's bytes, or
// nothing when the tool failed.
inline std::optional<Bytes> node_reference(const std::string& command, const Bytes& input, const std::string& arg,
                                           const std::string& extra = "") {
    static int counter = 0;
    const fs::path in = scratch() / ("in" + std::to_string(++counter));
    const fs::path out = scratch() / ("out" + std::to_string(counter));
    write_file(in, input);
    const std::string script = (fs::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-ooxml/tests/data/reference.js").string();
    const std::string line = "NODE_PATH=" + quote((fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string()) + " node " +
                             quote(script) + " " + command + " " + quote(in.string()) + " " + quote(out.string()) +
                             " " + quote(arg) + " " + extra;
    if (!run(line)) return std::nullopt;
    return read_file(out);
}

// "ok" or "bad" from the reference recomputation of the integrity HMAC.
inline std::string node_integrity(const Bytes& file, const std::string& password) {
    const fs::path in = scratch() / "integrity";
    const fs::path out = scratch() / "integrity.txt";
    write_file(in, file);
    const std::string script = (fs::path(TAVRINEL_SOURCE_DIR) / "kernel/codec-ooxml/tests/data/reference.js").string();
    run("NODE_PATH=" + quote((fs::path(TAVRINEL_DEPS_DIR) / "node_modules").string()) + " node " + quote(script) +
        " check-integrity " + quote(in.string()) + " " + quote(password) + " > " + quote(out.string()));
    Bytes text = read_file(out);
    return std::string(text.begin(), text.end());
}

// Decrypts with msoffcrypto-tool, its check of the integrity HMAC on.
inline std::optional<Bytes> msoffcrypto_decrypt(const Bytes& file, const std::string& password) {
    const fs::path in = scratch() / "ms-in";
    const fs::path out = scratch() / "ms-out";
    write_file(in, file);
    fs::remove(out);
    const std::string script =
        "import msoffcrypto, sys\n"
        "f = msoffcrypto.OfficeFile(open(sys.argv[1], \"rb\"))\n"
        "f.load_key(password=sys.argv[3])\n"
        "f.decrypt(open(sys.argv[2], \"wb\"), verify_integrity=True)\n";
    if (!run("/usr/bin/python3 -c " + quote(script) + " " + quote(in.string()) + " " + quote(out.string()) + " " +
             quote(password)))
        return std::nullopt;
    return read_file(out);
}

inline bool have_msoffcrypto() {
    return run("/usr/bin/python3 -c 'import msoffcrypto' >/dev/null");
}

}  // namespace offcrypto_test
