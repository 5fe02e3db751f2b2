// Independent tools the tests check our output with, run through a folder of
// this process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/reference.h"
#include "testing/temp_dir.h"

namespace sheet_test {

namespace fs = std::filesystem;

// A folder of this process, removed when it ends.
inline const fs::path& scratch() {
    return tavrinel_testing::scratch_folder("calc-xlsx");
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string quote(const std::string& s) {
    return "'" + s + "'";
}

inline bool run(const std::string& command) {
    return std::system((command + " 2>" + quote((scratch() / "stderr").string())).c_str()) == 0;
}

inline std::string last_stderr() {
    return read_file(scratch() / "stderr");
}

inline bool have_xmllint() {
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
    fs::path file = scratch() / ("part" + std::to_string(++counter) + ".xml");
    write_file(file, text);
    bool ok = run("xmllint --noout " + quote(file.string()));
    errors = last_stderr();
    return ok;
}

}  // namespace sheet_test
