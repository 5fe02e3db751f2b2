// The bytes are a script of review calls on one handle: typing, selections
// and undo between links, bookmarks, comments, tracking, finds, replaces and
// replace-alls, with fuzzed texts (not always UTF-8, lengths past the text,
// NULL pointers), indices and flags. After every call the handle still holds pages, its
// layout is of the editor's revision, and every paragraph of every story
// has the key of its own path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "doc_invariants.h"
#include "tavrinel-ffi/doc/handle.h"
#include "tavrinel-ffi/tavrinel.h"

namespace {

// One input drives one document: Script hands out bytes, one_call turns them into an editing or
// search call, and refs_call takes the links, bookmarks, comments and revisions. Calls share the
// handle, so each meets the text, selection and history left by those before it. Their return
// codes are ignored; only the invariant check after each call, or a crash, can fail a run.
class Script {
  public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    // Past the end this yields zeros, so a call begun on the last bytes still gets all its
    // operands, and at_ never exceeds size_.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::vector<char> text() {
        // The first byte asks for 0 to 15 bytes (20 gives 4); the result is shorter if the input
        // ends first.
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
    // Points into bytes or is null. Moving a Text keeps the pointer good, because the vector's
    // storage moves along; a copy would still point into the original.
    const char* data = nullptr;
    std::size_t size = 0;
};

Text text_of(Script& s) {
    Text t{s.text()};
    const std::uint8_t how = s.byte() % 8;
    t.data = how == 0 ? nullptr : t.bytes.data();
    t.size = t.bytes.size();
    // With five bytes, how 0 passes null with length 5 and how 1 passes null with 6. The added one
    // keeps the length above zero even for an empty text.
    if (how == 1) {
        t.data = nullptr;
        t.size += 1;
    }
    return t;
}

// A NUL-terminated text of the script's bytes, or NULL.
struct CText {
    std::string bytes;
    // The pointer is borrowed from bytes and lasts as long as this object. A temporary made inside
    // a call's argument list lives until that call returns.
    const char* get() const { return null ? nullptr : bytes.c_str(); }
    bool null = false;
};

CText c_text(Script& s) {
    const Text t = text_of(s);
    CText out;
    out.null = t.data == nullptr;
    // Zero bytes are dropped rather than left to end the text early: a, 0, b becomes "ab".
    for (char c : t.bytes)
        if (c != 0) out.bytes.push_back(c);
    return out;
}

void refs_call(TavrinelDoc* d, Script& s) {
    // Every capacity passed with this buffer is a byte % 33, so 0 to 32, and never claims more
    // than the array holds.
    char buffer[32];
    std::size_t length = 0;
    // Not checked against what the document has, so the calls below also get indices of comments
    // and revisions that do not exist.
    const std::uint32_t index = s.byte() % 6;
    switch (s.byte() % 14) {
        case 0:
            tavrinel_doc_insert_bookmark(d, c_text(s).get());
            break;
        case 1:
            tavrinel_doc_remove_bookmark(d, c_text(s).get());
            break;
        case 2:
            tavrinel_doc_goto_bookmark(d, c_text(s).get());
            break;
        case 3: {
            // Declarators in one declaration are initialised left to right, which fixes which
            // bytes become the target and which the shown text.
            const CText target = c_text(s), shown = c_text(s);
            tavrinel_doc_insert_link(d, target.get(), shown.get());
            break;
        }
        case 4: {
            const CText target = c_text(s), shown = c_text(s);
            tavrinel_doc_edit_link(d, target.get(), shown.get());
            break;
        }
        case 5:
            tavrinel_doc_remove_link(d);
            break;
        // Coordinates run from -64 * 20000 = -1280000 to 191 * 20000 = 3820000, so negative
        // positions are tried as well.
        case 6: {
            // Operands are read before a call: compilers differ in the order they
            // evaluate a call's arguments, and a saved input must run the same in
            // the fuzzer's build and in the test build.
            const auto x = (s.byte() - 64) * 20000, y = (s.byte() - 64) * 20000;
            const auto room = s.byte() % 33;
            tavrinel_doc_link_at(d, index % 2, x, y, buffer, room, &length);
            tavrinel_doc_bookmarks(d, buffer, s.byte() % 33, &length);
            break;
        }
        case 7: {
            const CText text = c_text(s), author = c_text(s);
            std::int32_t at = 0;
            tavrinel_doc_add_comment(d, text.get(), author.get(), nullptr, &at);
            break;
        }
        case 8: {
            const CText text = c_text(s);
            tavrinel_doc_reply_comment(d, index, text.get(), "r", "R", nullptr);
            break;
        }
        case 9:
            tavrinel_doc_delete_comment(d, index);
            break;
        case 10: {
            const Text t = text_of(s);
            tavrinel_doc_set_comment_text(d, index, t.data, t.size);
            // The whole byte is passed, so values other than 0 and 1 reach the flag.
            tavrinel_doc_set_comment_done(d, index, s.byte());
            break;
        }
        case 11: {
            std::int32_t parent = 0, page = 0;
            std::uint8_t done = 0;
            std::int64_t x = 0, y = 0;
            tavrinel_doc_comment_state(d, index, &parent, &done, &page, &x, &y);
            // Gives -1 to 4: a byte of 12 becomes 12 % 6 - 1 = -1.
            const std::int32_t which = static_cast<std::int32_t>(s.byte() % 6) - 1;
            const auto room = s.byte() % 33;
            tavrinel_doc_comment_text(d, index, which, buffer, room, &length);
            break;
        }
        case 12: {
            const Text t = text_of(s);
            tavrinel_doc_set_tracking(d, t.data, t.size);
            std::int32_t kind = 0;
            tavrinel_doc_revision_info(d, index, &kind, buffer, s.byte() % 33, &length);
            break;
        }
        default: {
            std::uint8_t found = 0;
            tavrinel_doc_select_revision(d, s.byte() % 2, &found);
            const auto accept = s.byte() % 2;
            tavrinel_doc_resolve_revisions(d, accept, s.byte() % 2);
            tavrinel_doc_insert_page_field(d, s.byte() % 3);
            // An exhausted input reads as 0 and so takes this branch.
            if (s.byte() % 4 == 0) tavrinel_doc_insert_footnote(d);
            break;
        }
    }
}

void one_call(TavrinelDoc* d, Script& s) {
    std::uint8_t found = 0;
    std::int32_t count = 0;
    // Read before the operation is chosen, even for those that ignore it, so the selector is
    // always a call's second byte. The range is -8 to 247, negative flags included.
    const std::int32_t flags = static_cast<std::int32_t>(s.byte()) - 8;
    switch (s.byte() % 10) {
        case 0:
        case 1: {
            const Text t = text_of(s);
            tavrinel_doc_insert_text(d, t.data, t.size);
            break;
        }
        case 2: {
            // from and to are not put in order, so reversed ranges and ends beyond the paragraph
            // occur.
            const auto para = s.byte() % 4, from = s.byte() % 24, to = s.byte() % 24;
            tavrinel_doc_select_para(d, para, from, to);
            break;
        }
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
        case 7: {
            const auto key = 1 + s.byte() % 4;
            tavrinel_doc_key(d, key, s.byte() % 4);
            break;
        }
        default:
            refs_call(d, s);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TavrinelDoc* d = nullptr;
    if (tavrinel_doc_new(&d) != 0) std::abort();
    Script script(data, size);
    // Each call uses at least two bytes while they last, so the cap is reached only by inputs of
    // about 400 bytes or more; it bounds the time of one run.
    for (int calls = 0; calls < 200 && !script.done(); ++calls) {
        one_call(d, script);
        doc_fuzz::check_invariants(*d);
    }
    tavrinel_doc_free(d);
    return 0;
}
