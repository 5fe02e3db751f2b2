#include <gtest/gtest.h>

#include <thread>

#include "tavrinel-base/cancel.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_base::CancelToken;

// Copies share the flag across threads; a token without a flag stays unset
// whatever is asked of it.
TEST(CancelToken, CopiesShareOneFlag) {
    CancelToken none;
    none.cancel();
    EXPECT_FALSE(none.cancelled());
    EXPECT_FALSE(none.flag());

    CancelToken token = CancelToken::make();
    CancelToken copy = token;
    EXPECT_FALSE(copy.cancelled());
    std::thread([token] { token.cancel(); }).join();
    EXPECT_TRUE(copy.cancelled());
    EXPECT_TRUE(token.cancelled());
    EXPECT_FALSE(CancelToken::make().cancelled());
}

}  // namespace TAVRINEL_FILE_LOCAL
