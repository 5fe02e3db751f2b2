/*
 * Provides the helpers the tests share: byte views, whole-file reads and writes, folder listings,
 * permission bits, a minimal document, and a way to run python3. Failures aren't thrown by the
 * file helpers but show up as empty or zero results, so a test notices them when it compares
 * values. The python helper builds on write_file: it stores the program in the test's temporary
 * folder, runs it through the shell and collects its output.
 */
#pragma once
// Files, folders and python3 for the tests of the interface library.

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-text-model/document.h"
#include "testing/temp_dir.h"

namespace ffi_test {

namespace fs = std::filesystem;
using tavrinel_testing::TempDir;

// The span borrows the text's memory, so the text must outlive it.
inline std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline void write_file(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    // With an error code passed, a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) out.push_back(item.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

inline mode_t mode_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    // Drops the file type bits: a regular file with st_mode 0100600 gives 0600.
    return st.st_mode & 07777;
}

// One section with one paragraph of the given text.
inline tavrinel_text_model::Document one_paragraph(std::string text) {
    namespace tm = tavrinel_text_model;
    tm::Paragraph paragraph;
    paragraph.inlines.push_back(tm::Inline::Text{std::move(text), {}});
    tm::Section section;
    section.blocks.push_back(tm::Block{std::move(paragraph)});
    tm::Document document;
    document.sections.push_back(std::move(section));
    return document;
}

inline bool have_python() {
    return ::access("/usr/bin/python3", X_OK) == 0;
}

// Runs a python3 program with the arguments; its standard output.
inline std::string python(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
    // The name is fixed, so a second call with the same folder overwrites the first script.
    fs::path script = dir / "script.py";
    write_file(script, program);
    std::string command = "/usr/bin/python3 '" + script.string() + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    std::string out;
    // Only standard output is captured, and the exit status is dropped; a failed popen gives an
    // empty string.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

}  // namespace ffi_test
