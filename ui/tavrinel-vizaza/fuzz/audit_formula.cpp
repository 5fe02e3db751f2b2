// The auditing tools' readings of any formula text: no crash, every range
// normalised and on the sheet, each evaluation step a slice on character
// boundaries that the next step after its replacement never repeats forever.
// The input is made valid UTF-8 first (each ill-formed sequence one U+FFFD):
// a formula's text is always UTF-8, since the kernel refuses cell input that
// is not and writes a formula back from its parse, and the values put in
// place of each step are its texts too, so a byte that begins no character
// never reaches the tools.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/auditing.h"
#include "tavrinel-vizaza/model/grid.h"

namespace {

using namespace tavrinel_vizaza;

void check(const grid::Range& r) {
    if (r.first_row > r.last_row || r.first_col > r.last_col || r.last_row >= grid::ROWS || r.last_col >= grid::COLS)
        std::abort();
}

bool boundary(std::string_view s, std::size_t at) {
    return at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

// What a formula can hold: the bytes with each ill-formed sequence replaced.
std::string as_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();)
        tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(bytes, pos));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = as_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string formula = "=" + text;
    const auto refs = trace::formula_refs(formula);
    const auto with_sheets = circular::refs_with_sheets(formula);
    if (refs.size() != with_sheets.size()) std::abort();
    for (std::size_t i = 0; i < refs.size(); ++i) {
        check(refs[i].range);
        if (!(refs[i].range == with_sheets[i].range)) std::abort();
        if (with_sheets[i].sheet && !refs[i].qualified) std::abort();
    }
    (void)circular::sheet_prefix(text);
    // Each step shrinks the text to a one-character value, so it ends.
    std::string walk = text;
    for (std::size_t round = 0; round <= text.size() + 1; ++round) {
        const auto step = eval_formula::next_step(walk);
        if (!step) break;
        if (step->first > step->second || step->second > walk.size()) std::abort();
        if (!boundary(walk, step->first) || !boundary(walk, step->second)) std::abort();
        if (step->first == 0 && step->second == walk.size()) break;
        walk.replace(step->first, step->second - step->first, "1");
    }
    return 0;
}
