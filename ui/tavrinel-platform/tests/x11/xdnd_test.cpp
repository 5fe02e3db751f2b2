// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/xdnd.h"
// clang-format on

namespace x = tavrinel_platform::x11;

namespace TAVRINEL_FILE_LOCAL {

using Paths = std::vector<std::string>;

TEST(X11DropList, FileUrisBecomePathsInOrder) {
    struct Case {
        const char* what;
        std::string list;
        Paths expected;
    };
    const Case cases[] = {
        {"a space, a non-file URI between, a Cyrillic name",
         "file:///tmp/a%20b.txt\r\nhttps://example.com/x\r\nfile:///tmp/%D0%AF%D0%B1.odt\r\n",
         {"/tmp/a b.txt", "/tmp/Яб.odt"}},
        {"localhost and own host, any case", "file://LocalHost/a\nfile://Desk/b\nfile://elsewhere/c\n", {"/a", "/b"}},
        {"comments and empty lines", "# from the source\r\n\r\nfile:///x\r\n", {"/x"}},
        {"last line without an end", "file:///x\r\nfile:///y", {"/x", "/y"}},
        {"bad escapes are skipped", "file:///a%2\nfile:///b%zz\nfile:///c%41\n", {"/cA"}},
        {"a NUL in a path is skipped", "file:///a%00b\nfile:///ok\n", {"/ok"}},
        {"no path after the host", "file://localhost\nfile:\nfile:/relative\n", {}},
        {"scheme case", "FILE:///up\n", {"/up"}},
    };
    for (const Case& c : cases) EXPECT_EQ(x::paths_from_uri_list(c.list, "desk"), c.expected) << c.what;
}

TEST(X11DropList, CapsTheListAndTheFiles) {
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "file:///f\r\n";
    EXPECT_EQ(x::paths_from_uri_list(many, "").size(), x::max_dropped_files);
    const std::string huge = "file:///a\r\n" + std::string(x::max_uri_list_bytes, '#');
    EXPECT_TRUE(x::paths_from_uri_list(huge, "").empty()) << "an over-long list is refused whole";
}

}  // namespace TAVRINEL_FILE_LOCAL
