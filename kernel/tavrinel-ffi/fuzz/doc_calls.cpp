// The bytes are a script of text-document calls on one handle: typing and
// pasting texts that may not be UTF-8, keys, undo and redo, clicks, moves
// and selections with indices past the end, pages rendered at any zoom into
// short buffers, lines and marks read into NULL or short ones. After every
// call the handle still holds pages, its layout is of the editor's revision,
// and every paragraph of every story has the key of its own path.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <variant>
#include <vector>

#include "doc_invariants.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

class Script {
  public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Small numbers mostly, sometimes the largest ones.
    std::uint32_t number() {
        const std::uint8_t b = byte();
        if (b == 0xFF) return std::numeric_limits<std::uint32_t>::max();
        if (b == 0xFE) return std::uint32_t{byte()} << 24 | std::uint32_t{byte()} << 16 | byte();
        return b;
    }
    std::int64_t coordinate() { return (static_cast<std::int64_t>(byte()) - 32) * 60000; }
    std::vector<char> text() {
        const std::size_t n = byte() % 24;
        std::vector<char> out;
        for (std::size_t i = 0; i < n && !done(); ++i) out.push_back(static_cast<char>(byte()));
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

const float ZOOMS[] = {1.0f, 0.5f, 2.0f, 100.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f, 1e-6f};

void read_calls(TavrinelDoc* d, Script& s) {
    char buffer[64];
    const std::size_t capacity = s.byte() % 65;
    char* dst = s.byte() % 4 == 0 ? nullptr : buffer;
    std::size_t length = 0;
    std::size_t* len = s.byte() % 8 == 0 ? nullptr : &length;
    const std::uint32_t page = s.number(), line = s.number();
    std::int32_t i32 = 0;
    std::int64_t a = 0, b = 0, c = 0, e = 0;
    switch (s.byte() % 9) {
        case 0:
            tavrinel_doc_line(d, page, line, &i32, &a, &b, &c, &e, dst, capacity, len);
            break;
        case 1:
            tavrinel_doc_line_lang(d, page, line, dst, capacity, len);
            break;
        case 2: {
            // Operands are read before a call throughout: compilers differ in the
            // order they evaluate a call's arguments, and a saved input must run
            // the same in the fuzzer's build and in the test build.
            const auto from = s.number(), to = s.number();
            tavrinel_doc_line_span(d, page, line, from, to, &a, &b);
            break;
        }
        case 3: {
            TavrinelFormatMark marks[4];
            TavrinelFormatMark* out = s.byte() % 2 ? marks : nullptr;
            const auto room = s.byte() % 5;
            tavrinel_doc_format_marks(d, page, out, room, len);
            break;
        }
        case 4: {
            TavrinelRect rects[4];
            TavrinelRect* out = s.byte() % 2 ? rects : nullptr;
            const auto room = s.byte() % 5;
            tavrinel_doc_selection_rects(d, page, out, room, len);
            break;
        }
        case 5:
            tavrinel_doc_para_text(d, page, dst, capacity, len);
            break;
        case 6:
            tavrinel_doc_outline_item(d, page, &i32, &i32, dst, capacity, len);
            break;
        case 7:
            tavrinel_doc_link_at_caret(d, page % 3, dst, capacity, len);
            break;
        default:
            tavrinel_doc_undo_label(d, dst, capacity, len);
            tavrinel_doc_selected_text(d, dst, capacity, len);
            break;
    }
    const auto x = s.coordinate(), y = s.coordinate();
    (void)tavrinel_doc_kind_at(d, page, x, y);
    (void)tavrinel_doc_line_kind(d, page, line);
    (void)tavrinel_doc_is_on(d, line);
}

void render(TavrinelDoc* d, Script& s) {
    const std::uint32_t width = s.byte() % 48, height = s.byte() % 48, pad = s.byte() % 3;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4 + pad * height * 4 + 16);
    const float zoom = ZOOMS[s.byte() % std::size(ZOOMS)];
    const auto page = s.number();
    std::uint8_t* out = s.byte() % 6 ? pixels.data() : nullptr;
    tavrinel_doc_render_page(d, page, zoom, out, width * 4 + pad * 4, width, height);
}

void one_call(TavrinelDoc* d, Script& s) {
    std::uint8_t changed = 0;
    switch (s.byte() % 12) {
        case 0:
        case 1: {
            const auto t = s.text();
            tavrinel_doc_insert_text(d, t.empty() && s.byte() % 2 ? nullptr : t.data(), t.size());
            break;
        }
        case 2: {
            const auto t = s.text();
            tavrinel_doc_paste_text(d, t.data(), t.size());
            break;
        }
        case 3: {
            const auto key = s.number() % 7;
            tavrinel_doc_key(d, key, static_cast<std::int32_t>(s.byte()));
            break;
        }
        case 4:
            tavrinel_doc_undo(d, s.byte() % 2 ? &changed : nullptr);
            break;
        case 5:
            tavrinel_doc_redo(d, &changed);
            break;
        case 6: {
            const auto para = s.number(), from = s.number(), to = s.number();
            tavrinel_doc_select_para(d, para, from, to);
            break;
        }
        case 7: {
            const auto page = s.number() % 4;
            const auto x = s.coordinate() * 10, y = s.coordinate() * 10;
            const auto clicks = s.byte() % 5, extend = s.byte() % 2;
            tavrinel_doc_click(d, page, x, y, clicks, extend);
            break;
        }
        case 8: {
            const auto how = s.number() % 15;
            tavrinel_doc_move(d, how, s.byte() % 2);
            break;
        }
        case 9:
            tavrinel_doc_select_all(d);
            break;
        case 10:
            render(d, s);
            break;
        default:
            read_calls(d, s);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelDoc* d = nullptr;
    if (tavrinel_doc_new(&d) != 0) std::abort();
    Script script(data, size);
    for (int calls = 0; calls < 200 && !script.done(); ++calls) {
        one_call(d, script);
        doc_fuzz::check_invariants(*d);
    }
    tavrinel_doc_free(d);
    return 0;
}
