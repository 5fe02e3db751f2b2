// The bytes are a script of review calls on one handle: typing, selections,
// undo and redo between finds, replaces and replace-alls with fuzzed
// patterns and replacements (not always UTF-8, lengths past the text, NULL
// pointers) and flags. After every call the handle still holds pages, its
// layout is of the editor's revision, and every paragraph of every story
// has the key of its own path.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

class Script {
  public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::vector<char> text() {
        const std::size_t n = byte() % 16;
        std::vector<char> out;
        for (std::size_t i = 0; i < n && !done(); ++i) out.push_back(static_cast<char>(byte()));
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// A text argument: sometimes NULL, sometimes a length past the bytes given as NULL.
struct Text {
    std::vector<char> bytes;
    const char* data = nullptr;
    std::size_t size = 0;
};

Text text_of(Script& s) {
    Text t{s.text()};
    const std::uint8_t how = s.byte() % 8;
    t.data = how == 0 ? nullptr : t.bytes.data();
    t.size = t.bytes.size();
    if (how == 1) {
        t.data = nullptr;
        t.size += 1;
    }
    return t;
}

void one_call(TavrinelDoc* d, Script& s) {
    std::uint8_t found = 0;
    std::int32_t count = 0;
    const std::int32_t flags = static_cast<std::int32_t>(s.byte()) - 8;
    switch (s.byte() % 8) {
        case 0:
        case 1: {
            const Text t = text_of(s);
            tavrinel_doc_insert_text(d, t.data, t.size);
            break;
        }
        case 2:
            tavrinel_doc_select_para(d, s.byte() % 4, s.byte() % 24, s.byte() % 24);
            break;
        case 3:
            tavrinel_doc_undo(d, nullptr);
            break;
        case 4: {
            const Text p = text_of(s);
            tavrinel_doc_find(d, p.data, p.size, flags, s.byte() % 2 ? &found : nullptr);
            break;
        }
        case 5: {
            const Text p = text_of(s), r = text_of(s);
            tavrinel_doc_replace(d, p.data, p.size, r.data, r.size, flags, s.byte() % 2 ? &found : nullptr);
            break;
        }
        case 6: {
            const Text p = text_of(s), r = text_of(s);
            tavrinel_doc_replace_all(d, p.data, p.size, r.data, r.size, flags, s.byte() % 2 ? &count : nullptr);
            break;
        }
        default:
            tavrinel_doc_key(d, 1 + s.byte() % 4, s.byte() % 4);
            break;
    }
}

void check(const TavrinelDoc& d) {
    if (d.pages().empty() || d.laid_out_revision != d.editor.revision) std::abort();
    if (d.layout.lines.size() != d.pages().size()) std::abort();
    namespace path = tavrinel_edit::path;
    for (const path::Root& root : tavrinel_ffi::edit::roots_of(d.editor.doc))
        for (const path::ParaPath& p : path::paragraphs_of(d.editor.doc, root)) {
            auto para = path::paragraph(d.editor.doc, p);
            const auto key =
                para ? d.layout.keys.find(d.editor.doc, tavrinel_ffi::edit::identity(**para)) : std::nullopt;
            if (!key || !(*key == p)) std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelDoc* d = nullptr;
    if (tavrinel_doc_new(&d) != 0) std::abort();
    Script script(data, size);
    for (int calls = 0; calls < 200 && !script.done(); ++calls) {
        one_call(d, script);
        check(*d);
    }
    tavrinel_doc_free(d);
    return 0;
}
