// Running the reference tools the tests compare with.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace reference {

// Until popen succeeds, status stays -1. After that it holds what pclose returned, which is a wait
// status and not a bare exit code, so 0 means a normal exit with code 0.
struct Command {
    int status = -1;
    std::string out;
};

// Runs a shell command, its standard input from `input` when given.
inline Command run(const std::string& command, const std::string* input = nullptr) {
    Command r;
    std::string line = command;
    std::filesystem::path in;
    // popen gives a pipe in one direction only, so the input goes through a file. Its name holds
    // just the process id, so calls with input must not overlap within one process.
    if (input) {
        in = std::filesystem::temp_directory_path() / ("codec-odf-in-" + std::to_string(getpid()));
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the shell opens it.
        std::ofstream(in, std::ios::binary).write(input->data(), static_cast<std::streamsize>(input->size()));
        line += " < '" + in.string() + "'";
    }
    FILE* pipe = popen((line + " 2>/dev/null").c_str(), "r");
    if (pipe) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
        r.status = pclose(pipe);
    }
    if (input) std::filesystem::remove(in);
    return r;
}

inline bool python_has(std::string_view module) {
    return run("/usr/bin/python3 -c 'import " + std::string(module) + "'").status == 0;
}

inline std::string data_script(std::string_view name) {
    return std::string(TAVRINEL_TEST_DATA) + "/" + std::string(name);
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines "name<TAB>text" gathered by name, in order; a line without a tab
// counts under the empty name.
inline std::map<std::string, std::vector<std::string>> by_name(const std::string& out) {
    std::map<std::string, std::vector<std::string>> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // Only the first tab splits; later ones stay in the text.
        auto tab = line.find('\t');
        if (tab == std::string::npos) {
            found[""].push_back(line);
        } else {
            found[line.substr(0, tab)].push_back(line.substr(tab + 1));
        }
    }
    return found;
}

class TempDir {
  public:
    // Two directories alive in one process need different tags, because an equal path is emptied
    // here.
    explicit TempDir(std::string_view tag)
        : path_(std::filesystem::temp_directory_path() /
                ("codec-odf-" + std::string(tag) + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace reference
