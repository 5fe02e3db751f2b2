// The bytes are a script of plain-text buffer calls: inserts of texts that
// may not be UTF-8 at offsets anywhere (near 2^64 too), deletes of ranges
// in any order, copies into short buffers. A std::string model predicts
// every code and the text after each call.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/utf.h"

namespace {

class Script {
  public:
    // The bytes are borrowed, not copied, so a Script must not outlive the input.
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    // Past the end of the input this gives 0, so a call cut short by the end still gets all its
    // arguments.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Mostly inside the text or just past it, sometimes near 2^64.
    std::uint64_t offset(std::uint64_t len) {
        // With len 5, byte 13 gives 13 % 6 = 1, 0xF2 gives 7, and 0xFF followed by 3 gives
        // UINT64_MAX - 3. The modulus is len + 1 so that the end of the text can be chosen as
        // well.
        const std::uint8_t b = byte();
        if (b == 0xFF) return UINT64_MAX - byte();
        if (b >= 0xF0) return len + (b - 0xF0);
        return len == 0 ? 0 : b % (len + 1);
    }
    std::string text() {
        const std::size_t n = byte() % 12;
        std::string out;
        for (std::size_t i = 0; i < n && !done(); ++i) out.push_back(static_cast<char>(byte()));
        return out;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// The range test comes first and the end counts as a boundary, so s[at] is read only for a byte
// inside the text. In a text of one two-byte character, 0 and 2 are boundaries and 1 is not.
bool on_boundary(const std::string& s, std::uint64_t at) {
    return at <= s.size() && (at == s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string copied(const TavrinelDocument* d) {
    std::uint64_t length = 0;
    check(tavrinel_document_copy_text(d, nullptr, 0, &length) == (length == 0 ? 0 : 4));
    // The spare byte keeps the vector non-empty when the text is empty; only the first length
    // bytes go into the result.
    std::vector<std::uint8_t> out(length + 1);
    check(tavrinel_document_copy_text(d, out.data(), out.size(), &length) == 0);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    TavrinelDocument* d = tavrinel_document_new(script.byte() % 2 == 0 ? 1 : 8);
    check(d != nullptr);
    std::string model;
    while (!script.done()) {
        const std::uint8_t op = script.byte() % 4;
        if (op == 0 || op == 1) {
            const std::uint64_t at = script.offset(model.size());
            const std::string t = script.text();
            const bool valid = tavrinel_unicode::utf::valid_utf8(t);
            // A refused insert must leave the document alone, so the model changes only when 0 is
            // expected.
            const int want = !on_boundary(model, at) || !valid ? 2 : 0;
            check(tavrinel_document_insert_text(d, at, reinterpret_cast<const std::uint8_t*>(t.data()), t.size()) ==
                  want);
            if (want == 0) model.insert(static_cast<std::size_t>(at), t);
        } else if (op == 2) {
            const std::uint64_t start = script.offset(model.size()), end = script.offset(model.size());
            // An empty range on a boundary is accepted and erases nothing; a reversed range, or
            // one with an end inside a character, must give 2.
            const int want = end < start || !on_boundary(model, start) || !on_boundary(model, end) ? 2 : 0;
            check(tavrinel_document_delete_text(d, start, end) == want);
            if (want == 0) model.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        } else {
            std::uint8_t small[4];
            std::uint64_t length = 0;
            const std::uint64_t capacity = script.byte() % 5;
            const int code = tavrinel_document_copy_text(d, small, capacity, &length);
            // The full length is reported even when the text does not fit: 3 bytes into a capacity
            // of 2 give code 4 and length 3. Code 0 means at most 4 bytes, so the comparison below
            // stays inside small.
            check(length == model.size() && code == (capacity >= model.size() ? 0 : 4));
            if (code == 0) check(std::memcmp(small, model.data(), model.size()) == 0);
        }
        // Refused calls are checked too, by length alone; the contents are compared in full after
        // the loop.
        check(tavrinel_document_text_len(d) == model.size());
    }
    check(copied(d) == model);
    tavrinel_document_free(d);
    return 0;
}
