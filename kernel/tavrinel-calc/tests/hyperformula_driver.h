// Driving HyperFormula (npm), an independent spreadsheet engine, under node:
// sheets go to a script of tests/data, values come back one per line as
// "n <number>", "s <JSON text>", "b TRUE", "e <error>" or "x" (empty).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference_script.h"
#include "tavrinel-calc/value.h"

namespace hyperformula_driver {

using tavrinel_calc::value::Value;
using Cells = std::vector<std::pair<std::string, std::string>>;  // "A1", content

struct Sheet {
    Cells cells;
    std::vector<std::string> reads;  // the cells whose values come back, in order
};

inline bool available() {
    return reference_script::node_has("hyperformula");
}

// A value of the engine as the scripts print HyperFormula's.
inline std::string shown(const Value& v) {
    char buf[64];
    switch (v.kind()) {
        case Value::Kind::Empty:
            return "x";
        case Value::Kind::Number:
            std::snprintf(buf, sizeof buf, "n %.17g", v.number());
            return buf;
        case Value::Kind::Bool:
            return v.boolean() ? "b TRUE" : "b FALSE";
        case Value::Kind::Error:
            return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
        case Value::Kind::Text:
            return "s \"" + std::string(v.text_view()) + "\"";
        default:
            return "array";
    }
}

// Equal, or numbers equal to 1e-12 relative to the engine's.
inline bool same(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    if (ours.rfind("n ", 0) == 0 && theirs.rfind("n ", 0) == 0) {
        double x = std::stod(ours.substr(2)), y = std::stod(theirs.substr(2));
        return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(x));
    }
    return false;
}

// The lines `script` (in tests/data) prints for `input`; none when it fails.
inline std::vector<std::string> run(std::string_view script, const std::string& input) {
    std::string path = reference_script::input_file("hyperformula", input);
    auto out = reference_script::output_lines("DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/" +
                                              std::string(script) + "' '" + path + "'");
    std::remove(path.c_str());
    return out;
}

// Each sheet built on its own; the values of its reads, sheet after sheet.
inline std::vector<std::string> evaluate(std::span<const Sheet> sheets) {
    std::string input;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i) input += "----\n";
        for (const auto& [where, content] : sheets[i].cells) input += where + "\t" + content + "\n";
        for (const std::string& read : sheets[i].reads) input += "?" + read + "\n";
    }
    return run("hf_eval.js", input);
}

}  // namespace hyperformula_driver
