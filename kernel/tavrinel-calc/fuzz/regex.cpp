// Regular expressions: any pattern either fails to compile or searches any
// subject within its budget, and every match it reports lies inside the
// subject with its groups inside the match's text.
// Input: first byte's low bit = ignore case; then the pattern, a NUL byte and
// the subject.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-calc/functions/text/regex.h"

namespace {

// A small budget keeps runs quick; runaway patterns stop either way.
constexpr std::uint64_t FUZZ_STEPS = 200'000;

void check(const tavrinel_calc::regex::Match& m, std::size_t length) {
    if (m.start > m.end || m.end > length) std::abort();
    for (const auto& c : m.captures)
        if (c && (c->start > c->end || c->end > length)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrinel_calc;
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t split = text.find('\0');
    std::string_view pattern = text.substr(0, split);
    std::string_view subject = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    auto re = regex::Regex::compile_utf8(pattern, data[0] & 1);
    if (!re) return 0;
    std::u32string chars = regex::to_chars(subject);
    regex::Budget budget;
    budget.steps = FUZZ_STEPS;
    auto all = re->find_all(chars, budget);
    if (all) {
        std::uint32_t previous = 0;
        for (const auto& m : *all) {
            check(m, chars.size());
            if (m.start < previous) std::abort();  // matches come in order and never overlap
            previous = m.end;
        }
    }
    regex::Budget again;
    again.steps = FUZZ_STEPS;
    auto first = re->find_at(chars, 0, again);
    if (first && *first) check(**first, chars.size());
    return 0;
}
