// Running an independent reference implementation as a script: what it
// needs is checked first, its input goes in a file, its answers come back one
// per line.
//
// Function calls go to a script as lines "NAME<TAB>arg<TAB>arg...", one
// result comes back per line. Tokens: s<hex of UTF-8> text, n<number>,
// b0/b1 logical, e<error text>, z empty; a script answers x where it has no
// answer of its own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "tavrinel-calc/value.h"

namespace reference_script {

using tavrinel_calc::value::Value;

inline bool python_has(const char* modules) {
    std::string cmd = std::string("/usr/bin/python3 -c 'import ") + modules + "' > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

inline bool node_has(const char* package) {
    std::string path = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/" + package + "/package.json";
    return std::ifstream(path).good() && std::system("node --version > /dev/null 2>&1") == 0;
}

// `text` in a file of the test's temporary folder, named apart per process
// so that tests running side by side never share one; returns its path.
inline std::string input_file(std::string_view name, const std::string& text) {
    std::string path = testing::TempDir() + std::string(name) + "_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << text;
    return path;
}

// What `command` printed, a line an entry, however long; nothing when it
// could not start or exited with a failure, so that a broken script shows as
// missing answers rather than as answers.
inline std::vector<std::string> output_lines(const std::string& command) {
    std::vector<std::string> out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::string line;
    for (int ch; (ch = std::fgetc(p)) != EOF;) {
        if (ch != '\n') {
            line.push_back(char(ch));
            continue;
        }
        out.push_back(line);
        line.clear();
    }
    if (!line.empty()) out.push_back(line);
    if (pclose(p) != 0) out.clear();
    return out;
}

// `command` reads `lines` on its standard input; the values it prints come
// back as numbers (NaN for anything that does not read as one).
inline std::vector<double> numbers(const std::string& command, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::string path = input_file("reference_numbers", text);
    std::vector<double> out;
    for (const std::string& l : output_lines(command + " < '" + path + "'")) {
        char* end = nullptr;
        double v = std::strtod(l.c_str(), &end);
        out.push_back(end == l.c_str() ? NAN : v);
    }
    std::remove(path.c_str());
    return out;
}

struct Case {
    std::string name;
    std::vector<Value> args;
    // Arguments from this one on reach the call as one range of cells (a
    // holiday list); before it, each is a cell of its own.
    std::size_t range_from = SIZE_MAX;
};

inline std::string hex(std::string_view s) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 15]);
    }
    return out;
}

inline std::string token(const Value& v) {
    char buf[40];
    switch (v.kind()) {
        case Value::Kind::Number:
            std::snprintf(buf, sizeof buf, "n%.17g", v.number());
            return buf;
        case Value::Kind::Text:
            return "s" + hex(v.text_view());
        case Value::Kind::Bool:
            return v.boolean() ? "b1" : "b0";
        case Value::Kind::Error:
            return "e" + std::string(tavrinel_calc::value::error_text(v.error()));
        case Value::Kind::Empty:
            return "z";
        case Value::Kind::Array:
            return "array";
    }
    return "?";
}

inline std::string call_text(const Case& c) {
    std::string s = c.name + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) s += (i ? ", " : "") + engine_test::show(c.args[i]);
    return s + ")";
}

// The engine's answers: the arguments in the cells of a row from column A,
// the call in column Z.
inline std::vector<std::string> ours(
    std::span<const Case> cases, tavrinel_calc::date::DateSystem dates = tavrinel_calc::date::DateSystem::Date1900) {
    static constexpr std::uint32_t CALL_COLUMN = 25;
    engine_test::Book b;
    b.wb.set_date_system(dates);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string row = std::to_string(i + 1);
        auto cell = [&](std::size_t j) { return std::string(1, char('A' + j)) + row; };
        std::string formula = "=" + c.name + "(";
        for (std::size_t j = 0; j < c.args.size() && j < CALL_COLUMN; ++j) {
            b.wb.set_value(0, std::uint32_t(i), std::uint32_t(j), c.args[j]);
            if (j > c.range_from) continue;
            formula += (j ? "," : "") + cell(j);
            if (j == c.range_from) formula += ":" + cell(std::max(j, c.args.size() - 1));
        }
        b.set(std::string(1, char('A' + CALL_COLUMN)) + row, formula + ")");
    }
    b.recalc();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < cases.size(); ++i) out.push_back(token(b.wb.value(0, std::uint32_t(i), CALL_COLUMN)));
    return out;
}

// The script's answers; `command` is run with the case file as its last argument.
inline std::vector<std::string> theirs(const std::string& command, std::span<const Case> cases) {
    std::string text;
    for (const Case& c : cases) {
        text += c.name;
        for (const Value& a : c.args) text += '\t' + token(a);
        text += '\n';
    }
    std::string path = input_file("reference_cases", text);
    auto out = output_lines(command + " '" + path + "'");
    std::remove(path.c_str());
    return out;
}

// Equal tokens, or numbers equal to `tolerance` relative to the larger.
inline bool agree(const std::string& mine, const std::string& other, double tolerance = 1e-12) {
    if (mine == other) return true;
    if (mine[0] != 'n' || other[0] != 'n') return false;
    double x = std::stod(mine.substr(1)), y = std::stod(other.substr(1));
    return std::fabs(x - y) <= tolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// Every case agrees, except those `diverges` lists; returns how many were compared.
template <class Diverges>
int compare(std::span<const Case> cases, const std::vector<std::string>& mine, const std::vector<std::string>& other,
            Diverges diverges, double tolerance = 1e-12) {
    EXPECT_EQ(other.size(), cases.size()) << "the reference script failed";
    int compared = 0;
    for (std::size_t i = 0; i < cases.size() && i < other.size(); ++i) {
        if (other[i] == "x" || diverges(cases[i], mine[i], other[i])) continue;
        ++compared;
        EXPECT_TRUE(agree(mine[i], other[i], tolerance))
            << call_text(cases[i]) << ": ours " << mine[i] << ", reference " << other[i];
    }
    return compared;
}

}  // namespace reference_script
