#pragma once
// Shared by the font tests: a pen that records pen calls as text, reading
// fonts from disk, and running the fontTools reference script.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tavrinel-font/face.h"

namespace font_test {

inline std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Pen calls as "M x y;L x y;Q cx cy x y;C ...;Z", the reference script's form.
class Recorder : public tavrinel_font::glyf::Pen {
  public:
    void move_to(float x, float y) override { add("M", {x, y}); }
    void line_to(float x, float y) override { add("L", {x, y}); }
    void quad_to(float cx, float cy, float x, float y) override { add("Q", {cx, cy, x, y}); }
    void cubic_to(float a, float b, float c, float d, float x, float y) override { add("C", {a, b, c, d, x, y}); }
    void close() override { add("Z", {}); }

    std::string text;
    int calls = 0;

  private:
    void add(const char* op, std::initializer_list<float> values) {
        if (!text.empty()) text += ';';
        text += op;
        for (float v : values) text += ' ' + number(v);
        ++calls;
    }
};

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline tavrinel_font::Face load(const std::filesystem::path& path, std::uint32_t index = 0) {
    auto face = tavrinel_font::Face::parse(tavrinel_font::SharedBytes::adopt(read_file(path)), index);
    if (!face) std::abort();
    return *face;
}

inline std::string python() {
    return "/usr/bin/python3";
}

inline std::string reference_script() {
    return std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-font/tests/font_reference.py";
}

inline bool have_fonttools() {
    return std::system((python() + " -c 'import fontTools' >/dev/null 2>&1").c_str()) == 0;
}

// The script's standard output; empty when it failed.
inline std::string run_reference(const std::string& args) {
    std::string command = python() + " " + reference_script() + " " + args;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    return ::pclose(pipe) == 0 ? out : std::string();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The fixture fonts, built once into the tests' working folder and shared
// by every test process; a change to the scripts builds them anew.
inline const std::filesystem::path& fixtures() {
    static const std::filesystem::path dir = [] {
        std::string scripts;
        for (const char* name : {"font_reference.py", "font_fixtures.py"}) {
            std::ifstream in(std::string(TAVRINEL_SOURCE_DIR) + "/kernel/tavrinel-font/tests/" + name,
                             std::ios::binary);
            scripts.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        auto d = std::filesystem::absolute("font-fixtures-" + std::to_string(std::hash<std::string>{}(scripts)));
        if (std::filesystem::exists(d / "done")) return d;
        // One process builds them; the others wait on the lock and find them done.
        int lock = ::open("font-fixtures.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        if (!std::filesystem::exists(d / "done")) {
            auto building = d.string() + ".building-" + std::to_string(::getpid());
            run_reference("build " + building);
            std::ofstream(building + "/done") << "";
            std::error_code ignored;
            std::filesystem::rename(building, d, ignored);
            std::filesystem::remove_all(building, ignored);
        }
        if (lock >= 0) ::close(lock);
        return d;
    }();
    return dir;
}

// Pen-call texts agree: same operators, coordinates within tolerance. The
// reference does not round scaled composite points, so a reference value
// with a fraction may differ from ours by up to half a unit.
inline bool same_outline(const std::string& ours, const std::string& reference) {
    auto spaced = [](std::string s) {
        for (char& c : s)
            if (c == ';') c = ' ';
        return s;
    };
    std::istringstream a(spaced(ours)), b(spaced(reference));
    std::string x, y;
    for (;;) {
        bool ga = static_cast<bool>(a >> x), gb = static_cast<bool>(b >> y);
        if (!ga || !gb) return ga == gb;
        bool xa = std::isalpha(static_cast<unsigned char>(x[0])), ya = std::isalpha(static_cast<unsigned char>(y[0]));
        if (xa || ya) {
            if (x != y) return false;
            continue;
        }
        double u = std::stod(x), v = std::stod(y);
        double tolerance = (v != std::floor(v)) ? 0.5 + 1e-3 : 1e-3;
        if (std::fabs(u - v) > tolerance) return false;
    }
}

}  // namespace font_test
