// The bytes are a run of formatting calls on a small document: each call's
// code and its arguments (the fields of the paragraph, tab, section and
// picture structures too) come from the bytes. Every call succeeds or fails
// with -3 and a message; then the document is saved in the native format
// and opened again, and must come back equal.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scratch_file.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint32_t u32() {
        return byte() | (std::uint32_t{byte()} << 8) | (std::uint32_t{byte()} << 16) | (std::uint32_t{byte()} << 24);
    }
    // Small values most of the time, so that calls get past their checks.
    std::int64_t length() {
        const std::uint8_t kind = byte();
        if (kind < 200) return std::int64_t{kind} * 12700;
        std::int64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::int64_t{byte()} << (8 * i);
        return v;
    }
    // a + b·length(), wrapping rather than overflowing.
    std::int64_t around(std::int64_t a, std::uint64_t b) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + b * static_cast<std::uint64_t>(length()));
    }
};

const char* const STYLES[] = {"", "Normal", "Heading1", "Title", "nope", "Footer"};
const char* const FONTS[] = {nullptr, "Liberation Sans", "  ", "Liberation Mono"};

int call(TavrinelDoc* doc, Bytes& in) {
    switch (in.byte() % 24) {
        // Operands are read before a call: compilers differ in the order they
        // evaluate a call's arguments, and a saved input must run the same in
        // the fuzzer's build and in the test build.
        case 0: {
            const char* font = FONTS[in.byte() % 4];
            return tavrinel_doc_set_font(doc, font, in.u32() % 4000);
        }
        case 1:
            return tavrinel_doc_set_color(doc, in.u32());
        case 2: {
            const auto color = in.u32();
            return tavrinel_doc_set_highlight(doc, color, in.byte() % 2);
        }
        case 3:
            return tavrinel_doc_set_case(doc, in.byte() % 6);
        case 4:
            return tavrinel_doc_toggle(doc, in.byte() % 9);
        case 5:
            return tavrinel_doc_clear_char_prop(doc, in.byte() % 5);
        case 6:
            return tavrinel_doc_set_alignment(doc, in.byte() % 5);
        case 7: {
            TavrinelParaProps p{in.u32(),    in.length(), in.length(),    in.around(-100 * 12700, 1),
                                in.length(), in.length(), in.byte() % 4u, static_cast<std::int64_t>(in.u32() % 3000)};
            return tavrinel_doc_set_para_props(doc, &p);
        }
        case 8:
            return tavrinel_doc_set_para_style(doc, STYLES[in.byte() % 6]);
        case 9: {
            TavrinelTabStop stops[70];
            const std::size_t n = in.byte() % 70;
            for (std::size_t i = 0; i < n; ++i) stops[i] = {in.length(), in.byte() % 5u, in.byte() % 5u};
            return tavrinel_doc_set_tabs(doc, n ? stops : nullptr, n);
        }
        case 10:
            return tavrinel_doc_set_list(doc, in.byte() % 4);
        case 11:
            return tavrinel_doc_list_level(doc, static_cast<std::int8_t>(in.byte()));
        case 12:
            return tavrinel_doc_restart_list(doc, in.byte());
        case 13:
            return tavrinel_doc_set_hyphenation(doc, in.byte());
        case 14: {
            TavrinelSectionProps p{};
            p.page_width = in.around(360000, 4), p.page_height = in.around(360000, 4);
            p.margin_top = in.length(), p.margin_right = in.length(), p.margin_bottom = in.length();
            p.margin_left = in.length(), p.header_distance = in.length(), p.footer_distance = in.length();
            p.landscape = in.byte() % 2, p.columns = in.byte() % 18, p.column_spacing = in.length();
            p.title_page = in.byte() % 2, p.even_odd = in.byte() % 2;
            return tavrinel_doc_set_section_props(doc, &p);
        }
        case 15:
            return tavrinel_doc_insert_section_break(doc, in.byte() % 3);
        case 16: {
            const auto first = in.byte() % 4;
            return tavrinel_doc_edit_header_footer(doc, first, in.byte() % 2);
        }
        case 17: {
            const auto first = in.byte() % 4;
            return tavrinel_doc_remove_header_footer(doc, first, in.byte() % 2);
        }
        case 18: {
            const auto first = in.byte() % 4;
            return tavrinel_doc_set_page_number(doc, first, in.byte() % 5);
        }
        case 19:
            return tavrinel_doc_set_story(doc, in.byte() % 3);
        case 20: {
            const auto first = in.byte() % 5;
            return tavrinel_doc_insert_table(doc, first, in.byte() % 5);
        }
        case 21: {
            const auto first = in.byte() % 3;
            return tavrinel_doc_set_row_pagination(doc, first, in.byte() % 3);
        }
        case 22: {
            const std::uint32_t para = in.byte() % 4, a = in.byte() % 12, b = in.byte() % 12;
            return tavrinel_doc_select_para(doc, para, a < b ? a : b, a < b ? b : a);
        }
        default: {
            const char* text = "Fuzz text, again. ";
            return tavrinel_doc_insert_text(doc, text, std::strlen(text));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelDoc* doc = nullptr;
    if (tavrinel_doc_new(&doc) != 0) return 0;  // no fonts
    const char* text = "one two three";
    for (int i = 0; i < 3; ++i) {
        tavrinel_doc_insert_text(doc, text, std::strlen(text));
        tavrinel_doc_key(doc, 3, 0);
    }
    Bytes in{data, size};
    for (int steps = 0; in.more() && steps < 64; ++steps) {
        const int status = call(doc, in);
        // -4 is a page index beyond the pages laid out.
        if (status != 0 && status != -3 && status != -4) std::abort();
        if (status != 0 && tavrinel_last_error()[0] == '\0') std::abort();
    }
    const std::string& path = fuzz_support::scratch_file();
    if (tavrinel_doc_save_kzx(doc, path.c_str(), nullptr) != 0) std::abort();
    TavrinelDoc* again = nullptr;
    if (tavrinel_doc_open(path.c_str(), &again) != 0) std::abort();
    if (again->editor.doc.sections != doc->editor.doc.sections || again->editor.doc.styles != doc->editor.doc.styles)
        std::abort();
    tavrinel_doc_free(again);
    tavrinel_doc_free(doc);
    return 0;
}
