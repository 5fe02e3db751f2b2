/*
 * Turns vector files and the output of other programs into values the tests can compare.
 * read_records keeps fields as text, and a test decodes those it needs with hex. python_oracle
 * joins its requests into one input and hands it to run_command, which passes it through a
 * temporary file and collects the output. Missing files, malformed hex, failed commands and a
 * wrong number of answers throw, so a broken reference shows up as a failed test.
 */
#pragma once
// Shared helpers of the cipher tests: hex, NIST response files, and the
// independent references (python3's hashlib and cryptography, openssl).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace cipher_test {

using Bytes = std::vector<std::uint8_t>;

// Accepts either case and skips spaces and newlines; empty text gives no bytes. The pair "a1"
// becomes 10 * 16 + 1 = 161. Other characters or an odd digit count throw.
inline Bytes hex(std::string_view text) {
    Bytes out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("bad hex");
    };
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\n') digits += c;
    if (digits.size() % 2) throw std::invalid_argument("odd hex");
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(digits[i]) * 16 + nibble(digits[i + 1])));
    return out;
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The Python cryptography vectors must be installed at this absolute path.
inline const std::filesystem::path VECTORS_DIR = "/usr/lib/python3/dist-packages/cryptography_vectors";

// One record of a NIST response file: its keys, the [section] lines in force,
// and whether it carries a bare FAIL line.
struct Record {
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> sections;
    std::string mode;  // a bare "[ENCRYPT]" or "[DECRYPT]" line
    bool fail = false;
    // Throws when the key is absent, so optional fields should be tested with has first.
    const std::string& at(const std::string& key) const { return fields.at(key); }
    bool has(const std::string& key) const { return fields.count(key) > 0; }
};

inline std::string trim(std::string s) {
    // Taking unsigned char matters: isspace is undefined for negative values, which a plain char
    // can hold.
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

// Records end at a blank line, or, where a file puts blank lines inside its
// records, when a key repeats.
inline std::vector<Record> read_records(const std::filesystem::path& path, bool blank_line_ends_record = true) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("missing vector file " + path.string());
    std::vector<Record> out;
    Record current;
    std::map<std::string, std::string> sections;
    std::string mode;
    // Records without fields are dropped, so runs of blank lines add nothing to the result.
    auto flush = [&] {
        if (!current.fields.empty()) out.push_back(current);
        current = Record{};
    };
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty()) {
            if (blank_line_ends_record) flush();
            continue;
        }
        if (line[0] == '#') continue;
        if (line[0] == '[') {
            // The open record belongs to the old section, so it is closed before the section
            // values change.
            flush();
            // "[L = 20]" sets section L to "20", while a line without an equals sign becomes the
            // mode. Other section values stay in force.
            std::string inner = line.substr(1, line.size() - 2);
            auto eq = inner.find('=');
            if (eq == std::string::npos)
                mode = trim(inner);
            else
                sections[trim(inner.substr(0, eq))] = trim(inner.substr(eq + 1));
            continue;
        }
        if (line == "FAIL") {
            current.fail = true;
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // A repeated key starts a new record in either mode, which is what splits files read with
        // blank_line_ends_record off.
        if (current.fields.count(trim(line.substr(0, eq)))) flush();
        // Section values are copied at the first field, so later section lines do not alter this
        // record.
        if (current.fields.empty()) {
            current.sections = sections;
            current.mode = mode;
        }
        current.fields[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    // The last record may end at the end of the file with no blank line after it.
    flush();
    return out;
}

// Runs a command with the given standard input and returns its standard output.
inline std::string run_command(const std::string& command, std::string_view input = {}) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array.
    char in_name[] = "/tmp/tavrinel-cipher-in-XXXXXX";
    int fd = mkstemp(in_name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    std::size_t off = 0;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped.
    while (off < input.size()) {
        ssize_t n = write(fd, input.data() + off, input.size() - off);
        if (n <= 0) throw std::runtime_error("write");
        off += static_cast<std::size_t>(n);
    }
    close(fd);
    // Input comes from a file, so the command cannot block on a full output pipe while this side
    // is still writing to it.
    std::string full = command + " < " + in_name;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen");
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    // pclose waits for the command to end, so the input file is no longer needed when it is
    // removed.
    int status = pclose(pipe);
    unlink(in_name);
    if (status != 0) throw std::runtime_error("command failed: " + command);
    return out;
}

// Sends one request per line to tests/data/oracle.py and returns one answer
// per line.
inline std::vector<std::string> python_oracle(const std::vector<std::string>& requests) {
    std::string input;
    for (const auto& r : requests) input += r + "\n";
    std::string out = run_command(std::string("/usr/bin/python3 ") + TAVRINEL_TEST_DATA + "/oracle.py", input);
    std::vector<std::string> lines;
    std::istringstream stream(out);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    // Callers index the answers by request number, so the counts must agree.
    if (lines.size() != requests.size()) throw std::runtime_error("oracle answered short");
    return lines;
}

// An empty value would vanish between the spaces of a request line, so a dash holds its place.
inline std::string hex_arg(std::span<const std::uint8_t> bytes) {
    return bytes.empty() ? "-" : to_hex(bytes);
}

// The generator is taken by reference, so successive calls continue one sequence.
inline Bytes random_bytes(std::mt19937_64& gen, std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

}  // namespace cipher_test
