// The plain-text buffer: kinds, identifiers, inserting and deleting by byte
// offset with its result codes, copying out, and handles that are not live.
#include <gtest/gtest.h>

#include <string>

#include "tavrinel-ffi/doc/document.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/tavrinel.h"

namespace TAVRINEL_FILE_LOCAL {

// Owns one handle for the length of a test. A kind that is refused leaves the handle null, and the
// destructor then frees null, which has to do nothing.
struct Buffer {
    explicit Buffer(std::uint32_t kind = 1) : handle(tavrinel_document_new(kind)) {}
    ~Buffer() { tavrinel_document_free(handle); }
    TavrinelDocument* handle;
};

// Passes the view's own size, so the text needs no closing NUL, and returns the result code
// unchanged for the test to compare.
int insert(TavrinelDocument* d, std::uint64_t at, std::string_view text) {
    return tavrinel_document_insert_text(d, at, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Asks for the length with a null buffer, then copies into a string of exactly that size. The
// first call may report that the buffer is too small, so code 1 alone is taken as a failure here.
std::string text(const TavrinelDocument* d) {
    std::uint64_t length = 0;
    if (tavrinel_document_copy_text(d, nullptr, 0, &length) == 1) return "<null>";
    std::string out(length, '\0');
    EXPECT_EQ(tavrinel_document_copy_text(d, reinterpret_cast<std::uint8_t*>(out.data()), out.size(), &length), 0);
    return out;
}

// Kinds 1 to 4 and 8 are accepted. The neighbours 0, 5, 7 and 9 and the largest 32-bit value must
// give a null handle.
TEST(PlainBuffer, Kinds) {
    const struct {
        std::uint32_t kind;
        bool made;
    } cases[] = {{0, false}, {1, true},  {2, true}, {3, true},  {4, true},
                 {5, false}, {7, false}, {8, true}, {9, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        Buffer b(c.kind);
        EXPECT_EQ(b.handle != nullptr, c.made) << c.kind;
        if (!b.handle) continue;
        EXPECT_EQ(tavrinel_document_kind(b.handle), c.kind);
        EXPECT_EQ(tavrinel_document_text_len(b.handle), 0u);
    }
}

TEST(PlainBuffer, Edits) {
    Buffer b;
    ASSERT_EQ(insert(b.handle, 0, "abc"), 0);
    ASSERT_EQ(insert(b.handle, 1, "X"), 0);
    EXPECT_EQ(text(b.handle), "aXbc");
    // Deletion takes a start and an end, with the end left out: 1 to 2 removes just the "X" from
    // "aXbc". Equal offsets therefore delete nothing and still succeed, as does inserting zero
    // bytes from a null pointer.
    ASSERT_EQ(tavrinel_document_delete_text(b.handle, 1, 2), 0);
    EXPECT_EQ(text(b.handle), "abc");
    EXPECT_EQ(tavrinel_document_text_len(b.handle), 3u);
    EXPECT_EQ(insert(b.handle, 3, ""), 0);
    EXPECT_EQ(tavrinel_document_insert_text(b.handle, 2, nullptr, 0), 0);
    EXPECT_EQ(tavrinel_document_delete_text(b.handle, 2, 2), 0);
    EXPECT_EQ(text(b.handle), "abc");
}

// Each case checks both the code and the text, so a call that reports an error after a partial
// edit fails too. The offsets near 2^64 matter because adding one byte to UINT64_MAX wraps to 0,
// which would look like a valid place. "\xC3" is a lead byte with nothing after it.
TEST(PlainBuffer, InvalidInputChangesNothing) {
    Buffer b;
    ASSERT_EQ(insert(b.handle, 0, "abc"), 0);
    const struct {
        const char* name;
        int (*call)(TavrinelDocument*);
        int code;
    } cases[] = {
        {"past the end", [](TavrinelDocument* d) { return insert(d, 4, "x"); }, 2},
        {"near 2^64", [](TavrinelDocument* d) { return insert(d, UINT64_MAX, "x"); }, 2},
        {"not UTF-8", [](TavrinelDocument* d) { return insert(d, 0, "\xC3"); }, 2},
        {"NULL data", [](TavrinelDocument* d) { return tavrinel_document_insert_text(d, 0, nullptr, 1); }, 1},
        {"reversed", [](TavrinelDocument* d) { return tavrinel_document_delete_text(d, 2, 1); }, 2},
        {"end past", [](TavrinelDocument* d) { return tavrinel_document_delete_text(d, 0, 4); }, 2},
        {"both near 2^64",
         [](TavrinelDocument* d) { return tavrinel_document_delete_text(d, UINT64_MAX - 1, UINT64_MAX); }, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(b.handle), c.code) << c.name;
        EXPECT_EQ(text(b.handle), "abc") << c.name;
    }
}

// "ё" takes two bytes in UTF-8, so offset 1 falls inside it and is refused as an insertion point
// and as either end of a deletion. Offset 2 is the end of the text and works.
TEST(PlainBuffer, OffsetsInsideACharacter) {
    Buffer b;
    ASSERT_EQ(insert(b.handle, 0, "ё"), 0);
    EXPECT_EQ(insert(b.handle, 1, "x"), 2);
    EXPECT_EQ(tavrinel_document_delete_text(b.handle, 0, 1), 2);
    EXPECT_EQ(tavrinel_document_delete_text(b.handle, 1, 2), 2);
    EXPECT_EQ(text(b.handle), "ё");
    EXPECT_EQ(insert(b.handle, 2, "x"), 0);
    EXPECT_EQ(text(b.handle), "ёx");
}

TEST(PlainBuffer, CopyingOut) {
    Buffer b;
    ASSERT_EQ(insert(b.handle, 0, "abc"), 0);
    std::uint8_t out[4] = {'-', '-', '-', '-'};
    std::uint64_t length = 0;
    // A buffer of 2 is too small for 3 bytes: the call gives 4, reports the needed length and
    // writes nothing, not even the part that would fit.
    EXPECT_EQ(tavrinel_document_copy_text(b.handle, out, 2, &length), 4);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(out[0], '-');
    EXPECT_EQ(tavrinel_document_copy_text(b.handle, out, 4, &length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "abc-");  // no NUL added
    EXPECT_EQ(tavrinel_document_copy_text(b.handle, out, 4, nullptr), 1);
    EXPECT_EQ(tavrinel_document_copy_text(b.handle, nullptr, 4, &length), 1);
    Buffer empty;
    length = 9;
    EXPECT_EQ(tavrinel_document_copy_text(empty.handle, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
}

TEST(PlainBuffer, IdentifiersIncrease) {
    Buffer first, second;
    std::uint8_t a[16], b[16];
    ASSERT_EQ(tavrinel_document_id(first.handle, a), 0);
    ASSERT_EQ(tavrinel_document_id(second.handle, b), 0);
    // memcmp compares from the first byte on, so the later identifier must be greater in plain
    // byte order, even when both are made within the same millisecond.
    EXPECT_LT(std::memcmp(a, b, 16), 0);
    EXPECT_EQ(a[6] >> 4, 7);       // version
    EXPECT_EQ(a[8] & 0xC0, 0x80);  // variant
    EXPECT_EQ(tavrinel_document_id(first.handle, nullptr), 1);
}

TEST(PlainBuffer, HandlesThatAreNotLiveAndTheLastError) {
    // Plants a known message. None of the failing calls below may replace it, which the last line
    // of the test checks: this interface reports through result codes only.
    tavrinel_ffi::render::fail("before");
    TavrinelDocument* freed = tavrinel_document_new(2);
    tavrinel_document_free(freed);
    tavrinel_document_free(nullptr);
    tavrinel_document_free(freed);
    std::uint8_t id[16];
    std::uint64_t length = 7;
    for (TavrinelDocument* d : {static_cast<TavrinelDocument*>(nullptr), freed}) {
        EXPECT_EQ(tavrinel_document_id(d, id), 1);
        // Kind 0 cannot be confused with a real buffer, since creating one of kind 0 is refused.
        EXPECT_EQ(tavrinel_document_kind(d), 0u);
        EXPECT_EQ(tavrinel_document_text_len(d), 0u);
        EXPECT_EQ(tavrinel_document_copy_text(d, nullptr, 0, &length), 1);
        EXPECT_EQ(insert(d, 0, "x"), 1);
        EXPECT_EQ(tavrinel_document_delete_text(d, 0, 0), 1);
    }
    // Another kind of handle is not a buffer either.
    TavrinelDoc* doc = nullptr;
    tavrinel_doc_new(&doc);
    if (doc) EXPECT_EQ(tavrinel_document_kind(reinterpret_cast<TavrinelDocument*>(doc)), 0u);
    tavrinel_doc_free(doc);
    EXPECT_STREQ(tavrinel_last_error(), "before");
}

}  // namespace TAVRINEL_FILE_LOCAL
