// A small workbook driver for engine tests: cells by A1 address, values as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/address.h"

namespace engine_test {

using tavrinel_calc::book::Workbook;
using tavrinel_calc::value::Value;

inline std::pair<std::uint32_t, std::uint32_t> at(std::string_view a1) {
    auto c = tavrinel_calc::ast::parse_cell(a1);
    if (!c) throw std::runtime_error("bad address in test");
    return {std::uint32_t(c->row.index), std::uint32_t(c->col.index)};
}

// Renders a value as a test expectation: numbers in General form, texts
// quoted, errors and logicals as written, arrays as {a,b;c,d}.
inline std::string show(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::Empty:
            return "<empty>";
        case K::Number:
            return tavrinel_calc::coerce::general_text(v.number());
        case K::Text:
            return "\"" + std::string(v.text_view()) + "\"";
        case K::Bool:
            return v.boolean() ? "TRUE" : "FALSE";
        case K::Error:
            return std::string(tavrinel_calc::value::error_text(v.error()));
        case K::Array: {
            std::string s = "{";
            const auto& a = v.array();
            for (std::size_t r = 0; r < a.rows; ++r) {
                if (r) s += ";";
                for (std::size_t c = 0; c < a.cols; ++c) {
                    if (c) s += ",";
                    s += show(a.at(r, c));
                }
            }
            return s + "}";
        }
    }
    return "?";
}

struct Book {
    Workbook wb;
    Book() { wb.add_sheet("Sheet1"); }

    // "=..." is a formula, anything else typed input.
    void set(std::string_view a1, std::string_view text, std::size_t sheet = 0) {
        auto [r, c] = at(a1);
        auto ok = wb.set_input(sheet, r, c, text);
        if (!ok) ADD_FAILURE() << a1 << ": " << ok.error().message;
    }
    std::string get(std::string_view a1, std::size_t sheet = 0) const {
        auto [r, c] = at(a1);
        return show(wb.value(sheet, r, c));
    }
    void recalc() { wb.recalc(); }
};

}  // namespace engine_test
