/*
 * Checks three small parts of the runtime: packing version text into a number, the last-error text
 * held per thread, and the cancel token shared between threads. The error tests write through the
 * internal fail() and read back through the C call tavrinel_last_error(), so both ends must agree
 * on the same thread's slot. The token test goes the other way: it cancels through the C calls and
 * watches the flag from C++.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tavrinel-ffi/runtime/cancel.h"
#include "tavrinel-ffi/runtime/render.h"
#include "tavrinel-ffi/runtime/version.h"
#include "tavrinel-ffi/tavrinel.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ffi::render::fail;
using tavrinel_ffi::version::number;

TEST(VersionNumber, PacksThreePiecesWithoutMasking) {
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    // The pieces sit 16, 8 and 0 bits up, so 0.9.4 gives 9 * 256 + 4 = 2308. A piece that does not
    // parse counts as 0 and the rest keep their places; pieces after the third are ignored.
    const Case cases[] = {
        {"0.9.4", 2308},
        {"1.2.3", 0x010203},
        {"+1.+2.+3", 0x010203},
        {"1.2", 0x010200},
        {"1", 0x010000},
        {"", 0},
        {"1.2.3.4.5", 0x010203},
        {"1..3", 0x010003},
        {"1.-2.3", 0x010003},
        {"1.+.3", 0x010003},
        {"1.2x.3", 0x010003},
        {"1. 2.3", 0x010003},
        {"0.300.0", 300u << 8},  // not masked to 8 bits: spills into the major byte
        {"0.0.4294967295", 4294967295u},
        {"0.0.4294967296", 0},  // above 32 bits: invalid, counts as 0
        {"65536.0.0", 0},       // the shift leaves 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(number(c.text), c.expected) << c.text;
}

TEST(LastError, KeepsEveryByteAndTurnsNulsIntoSpaces) {
    struct Case {
        std::string message;
        std::string expected;
    };
    // Inputs holding a NUL are built with an explicit length, since a plain literal would end at
    // the first one. The C caller reads the message up to a NUL as well, which is why they have to
    // become spaces.
    const Case cases[] = {
        {"", ""},
        {std::string("\0", 1), " "},
        {std::string("a\0\0b", 4), "a  b"},
        {"не UTF-8: \xff\xfe", "не UTF-8: \xff\xfe"},
        {std::string(100'000, 'x'), std::string(100'000, 'x')},
    };
    for (const Case& c : cases) {
        fail(c.message);
        EXPECT_EQ(std::string(tavrinel_last_error()), c.expected);
    }
}

TEST(LastError, OwnedAndBorrowedFormsRecordTheSame) {
    std::string owned = "первое / first";
    fail(std::move(owned));
    EXPECT_STREQ(tavrinel_last_error(), "первое / first");
    fail(std::string_view("второе / second"));
    EXPECT_STREQ(tavrinel_last_error(), "второе / second");
}

// The new thread reads before it writes, so it must find an empty text although the main thread
// has already failed. Its own failure must then leave the main thread's message alone.
TEST(LastError, ThreadsDoNotSeeEachOther) {
    fail("main thread");
    std::string seen;
    std::thread other([&] {
        seen = tavrinel_last_error();
        fail("other thread");
    });
    other.join();
    EXPECT_EQ(seen, "");
    EXPECT_STREQ(tavrinel_last_error(), "main thread");
}

TEST(CancelToken, RequestIsSeenThroughEveryReferenceAndNeverResets) {
    TavrinelCancelToken* token = tavrinel_cancel_new();
    // Taken before the request and kept past the free: the flag has to outlive the token the C
    // caller releases. The final count of 1 shows that the free dropped the token's own reference.
    tavrinel_base::CancelToken held = token->share();
    EXPECT_FALSE(token->is_cancelled());
    std::thread([&] { tavrinel_cancel_request(token); }).join();
    EXPECT_TRUE(token->is_cancelled());
    tavrinel_cancel_request(token);
    EXPECT_TRUE(token->is_cancelled());
    tavrinel_cancel_free(token);
    EXPECT_TRUE(held.cancelled());
    EXPECT_EQ(held.flag().use_count(), 1);
}

}  // namespace TAVRINEL_FILE_LOCAL
