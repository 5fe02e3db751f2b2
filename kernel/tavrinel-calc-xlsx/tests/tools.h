// Independent tools the tests check our output with, run through a folder of
// this process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace sheet_test {

namespace fs = std::filesystem;

// A folder of this process, removed when it ends.
inline const fs::path& scratch() {
    return tavrinel_testing::scratch_folder("calc-xlsx");
}

// Binary mode keeps line feeds as they are. The stream is a temporary, so the file is closed
// before a command reads it.
inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string.
inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell expands nothing within single quotes, so spaces, $ and line breaks reach the command
// unchanged.
inline std::string quote(const std::string& s) {
    return "'" + s + "'";
}

// True for exit status 0. The error output goes to one file that the next run overwrites, so
// last_stderr has to be called before that.
inline bool run(const std::string& command) {
    return std::system((command + " 2>" + quote((scratch() / "stderr").string())).c_str()) == 0;
}

inline std::string last_stderr() {
    return read_file(scratch() / "stderr");
}

inline bool have_xmllint() {
    // The static keeps the answer, so the shell is asked once in a process.
    static const bool present = run("command -v xmllint >/dev/null");
    return present;
}

inline bool have_python_module(const std::string& module) {
    return run("/usr/bin/python3 -c 'import " + module + "'");
}

inline std::string script(const std::string& name) {
    return (fs::path(TAVRINEL_TEST_DATA) / name).string();
}

// xmllint --noout on one text; the error output on failure.
inline bool well_formed(const std::string& text, std::string& errors) {
    static int counter = 0;
    // The counter gives each text a file of its own.
    fs::path file = scratch() / ("part" + std::to_string(++counter) + ".xml");
    write_file(file, text);
    bool ok = run("xmllint --noout " + quote(file.string()));
    errors = last_stderr();
    return ok;
}

// Python's "unicode_escape" of a UTF-8 text, the form the peer scripts print.
inline std::string esc(std::string_view s) {
    std::string out;
    // The longest form, \U with eight digits and the closing zero, takes 11 bytes.
    char buf[16];
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = s[i];
        std::uint32_t cp = b;
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (n > 1) {
            // Keeps the payload bits of the lead byte. For é, bytes C3 A9, the mask is 1F: C3
            // gives 3, and 3 shifted by six with 29 from A9 is E9, printed as \xe9.
            cp = b & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
        }
        i += n;
        // The named escapes come before the range below 0x20, which would otherwise print a line
        // feed as \x0a.
        if (cp == '\\')
            out += "\\\\";
        else if (cp == '\n')
            out += "\\n";
        else if (cp == '\t')
            out += "\\t";
        else if (cp == '\r')
            out += "\\r";
        else if (cp < 0x20 || (cp >= 0x7F && cp < 0x100))
            std::snprintf(buf, sizeof buf, "\\x%02x", cp), out += buf;
        else if (cp < 0x7F)
            out += char(cp);
        else if (cp < 0x10000)
            std::snprintf(buf, sizeof buf, "\\u%04x", cp), out += buf;
        else
            std::snprintf(buf, sizeof buf, "\\U%08x", cp), out += buf;
    }
    return out;
}

}  // namespace sheet_test
