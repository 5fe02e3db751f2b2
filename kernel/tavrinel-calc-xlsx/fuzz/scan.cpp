// The span scanner and the attribute edits on any text: spans stay inside the
// text, edits change only the start tag, and nothing fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace raw = tavrinel_calc_xlsx::raw;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Where the start tag ends, as the edits see it (quote tracking from the start).
std::size_t tag_end(std::string_view s) {
    char quote = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (quote != 0) {
            if (s[k] == quote) quote = 0;
        } else if (s[k] == '"' || s[k] == '\'') {
            quote = s[k];
        } else if (s[k] == '>') {
            return k;
        }
    }
    return std::string_view::npos;
}

void edits(std::string_view element) {
    std::size_t end = tag_end(element);
    for (std::string_view name : {"priority", "dxfId", "x", "id"}) {
        auto value = raw::attr(element, name);
        if (value)
            check(value->data() >= element.data() && value->data() + value->size() <= element.data() + element.size());
        std::string set = raw::set_attr(element, name, "7");
        std::string removed = raw::remove_attr(element, name);
        if (end == std::string_view::npos) {
            check(set == element);
            check(removed == element);
        } else {
            // The "/" of a self-closing tag may move with the insertion point.
            std::string_view after = element.substr(end);
            check(std::string_view(set).ends_with(after));
            check(std::string_view(removed).ends_with(after));
            if (!value) check(removed == element);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    raw::Namespaces ns = raw::root_namespaces(text);
    std::size_t last_end = 0;
    for (const raw::Span& s : raw::children(text)) {
        check(s.start < s.end && s.end <= text.size() && s.start >= last_end);
        check(text[s.start] == '<' && text[s.end - 1] == '>');
        last_end = s.end;
        std::string_view child = text.substr(s.start, s.end - s.start);
        edits(child);
        (void)raw::with_namespaces(child, ns);
        (void)raw::children(child);
    }
    edits(text);
    (void)raw::with_namespaces(text, ns);
    if (auto e = raw::element(text, "rowBreaks"))
        check(e->data() >= text.data() && e->data() + e->size() <= text.data() + text.size());
    (void)raw::breaks(text, "rowBreaks");
    (void)raw::breaks(text, "colBreaks");
    (void)raw::read(text);
    return 0;
}
