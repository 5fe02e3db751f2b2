// The text arguments of the searching functions: FIND and SEARCH (needle,
// text, start), the criteria of COUNTIF and the database functions, and
// wildcard lookups. Nothing crashes, the wildcard matcher agrees with a
// plain backtracking one, and a position SEARCH reports is one from which
// the pattern matches. Fields are separated by a 0 byte: needle, text, then
// a start position as decimal text.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-calc/functions/criteria.h"
#include "tavrinel-calc/functions/text/text_search.h"
#include "tavrinel-calc/functions/wildcard.h"
#include "tavrinel-calc/value.h"
#include "tavrinel-unicode/utf.h"

namespace {

using namespace tavrinel_calc;

// The matcher as first written: backtracking over "*" with a bound on work.
// Gives up (nullopt) when the bound is reached.
struct Reference {
    std::u32string_view p, t;
    std::uint64_t work = 0;
    std::optional<bool> at(std::size_t i, std::size_t j) {
        while (i < p.size()) {
            if (++work > 2'000'000) return std::nullopt;
            char32_t c = p[i];
            if (c == U'*') {
                while (i < p.size() && p[i] == U'*') ++i;
                if (i == p.size()) return true;
                for (std::size_t k = j; k <= t.size(); ++k) {
                    auto r = at(i, k);
                    if (!r || *r) return r;
                }
                return false;
            }
            if (j == t.size()) return false;
            if (c == U'?') {
                ++i, ++j;
                continue;
            }
            if (c == U'~' && i + 1 < p.size()) c = p[++i];
            if (c != t[j]) return false;
            ++i, ++j;
        }
        return j == t.size();
    }
};

std::u32string chars(std::string_view s) {
    std::u32string out;
    for (unsigned char c : s) out.push_back(c < 0xF0 ? char32_t(c) : char32_t(0x1F600 + (c & 0xF)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> f;
    for (std::size_t start = 0; f.size() < 3;) {
        std::size_t end = in.find('\0', start);
        if (end == std::string_view::npos) end = in.size();
        f.push_back(in.substr(start, end - start));
        if (end == in.size()) break;
        start = end + 1;
    }
    while (f.size() < 3) f.emplace_back();

    // Wildcards on short texts, against the backtracking reference.
    if (f[0].size() <= 64 && f[1].size() <= 256) {
        std::u32string p = chars(f[0]), t = chars(f[1]);
        functions::wildcard::Matcher m(p);
        Reference ref{p, t};
        auto want = ref.at(0, 0);
        if (want && m.matches(t) != *want) std::abort();
        auto at = m.find(t);
        if (at) {
            std::u32string run = p;
            run += U'*';
            bool quoted = false;
            for (char32_t c : p) quoted = !quoted && c == U'~';
            if (quoted) run.insert(run.size() - 1, 1, U'~');
            Reference from{run, std::u32string_view(t).substr(*at)};
            if (auto r = from.at(0, 0); r && !*r) std::abort();
        }
    }

    // Texts in the engine are UTF-8: what a cell or a formula holds was read as such.
    auto valid = [](std::string_view s) {
        return tavrinel_unicode::utf::from_utf16(tavrinel_unicode::utf::to_utf16(s));
    };
    const std::string needle_text = valid(f[0]), text_text = valid(f[1]);
    value::Value needle = value::Value::text(needle_text);
    value::Value text = value::Value::text(text_text);
    std::vector<value::Value> args{needle, text};
    double start = 1;
    if (std::from_chars(f[2].data(), f[2].data() + f[2].size(), start).ec == std::errc()) args.emplace_back(start);
    for (bool insensitive : {false, true}) {
        value::Value r = functions::text::find(args, insensitive);
        if (r.is_number() && (r.number() < 1 || r.number() > double(value::utf16_units(text_text)) + 1)) std::abort();
    }
    auto crit = functions::criteria::Criterion::make(needle);
    (void)crit.matches(text);
    (void)crit.matches(value::Value(start));
    return 0;
}
