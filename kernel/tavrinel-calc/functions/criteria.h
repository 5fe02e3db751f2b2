#pragma once
// Criterion arguments of the conditional aggregates and the database
// functions ("<>", ">=10", "a*", "#N/A", …), and the wildcard matcher that the
// exact-match lookups and text searches share.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "tavrinel-calc/functions/wildcard.h"
#include "tavrinel-calc/value.h"

namespace tavrinel_calc::functions::criteria {

// Numbered as stored.
enum class Op : std::uint8_t { Equal = 0, NotEqual = 1, Less = 2, LessEqual = 3, Greater = 4, GreaterEqual = 5 };

struct Blank {
    friend bool operator==(Blank, Blank) = default;
};

// Already lower-cased (full mapping, so one character may have become several).
struct Pattern {
    std::u32string chars;
    // Whether "*", "?" or "~" occurs: only then does `wildcard` decide equality.
    bool wild = false;
    // `chars` compiled, when wild.
    std::shared_ptr<const wildcard::Matcher> matcher;
    friend bool operator==(const Pattern& a, const Pattern& b) { return a.chars == b.chars && a.wild == b.wild; }
};

using Operand = std::variant<double, bool, value::ErrorKind, Blank, Pattern>;

class Criterion {
  public:
    // Never fails: every value reads as some criterion.
    static Criterion make(const value::Value& v);
    bool matches(const value::Value& v) const;

    Op op = Op::Equal;
    Operand operand = 0.0;
};

// Whether `pattern` ("*" any run, "?" any one character, "~" quoting the next
// character) matches the whole of `text`. Characters compare exactly. A
// pattern used more than once is better compiled once (wildcard::Matcher).
bool wildcard(std::u32string_view pattern, std::u32string_view text);

// The full lower-case mapping of UTF-8 text as scalar values.
std::u32string lower_chars(std::string_view utf8);

}  // namespace tavrinel_calc::functions::criteria
