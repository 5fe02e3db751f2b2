/*
 * Checks the bounded reading of regular files: which paths are read whole, which fault the others
 * give, and how a read is stopped midway. The cases use real files, links, a fifo and a device,
 * since the outcome depends on how the system opens them. The text and byte readers go through the
 * same table and must agree.
 */
#include "tavrinel-file-platform/regular_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace TAVRINEL_FILE_LOCAL {

namespace fp = tavrinel_file_platform;
using fp::RegularFault;

// A fresh temporary directory that is deleted with its contents at the end of the test.
struct Folder {
    Folder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tavrinel-regular-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

TEST(ReadRegular, WhatIsReadAndWhatIsRefused) {
    Folder f;
    // Three full pieces and a short one, so a read up to the limit needs several pieces and ends
    // on a partial one. The limit is inclusive: LIMIT bytes are read, LIMIT + 1 are refused.
    constexpr std::size_t LIMIT = 3 * fp::REGULAR_READ_PIECE_BYTES + 5;
    std::ofstream(f / "empty");
    std::ofstream(f / "small") << "two\nlines\n";
    std::ofstream(f / "at-limit") << std::string(LIMIT, 'a');
    std::ofstream(f / "past-limit") << std::string(LIMIT + 1, 'b');
    // The target is an ordinary readable file, so the refusal is owed to the link alone.
    ASSERT_EQ(::symlink((f / "small").c_str(), (f / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(f / "folder");
    // When size is set, fault and os_code are not compared. The last row goes through a regular
    // file as if it were a folder, hence ENOTDIR rather than ENOENT.
    struct Case {
        std::string path;
        std::optional<std::size_t> size;  // read whole, or refused as `fault`
        RegularFault fault;
        int os_code;
    } cases[] = {
        {f / "empty", 0, {}, 0},
        {f / "small", 10, {}, 0},
        {f / "at-limit", LIMIT, {}, 0},
        {f / "past-limit", std::nullopt, RegularFault::TooLarge, 0},
        {f / "absent", std::nullopt, RegularFault::Missing, ENOENT},
        {f / "link", std::nullopt, RegularFault::Link, ELOOP},
        // Opened without waiting for a writer, then refused.
        {f / "fifo", std::nullopt, RegularFault::NotRegular, 0},
        {f / "folder", std::nullopt, RegularFault::NotRegular, 0},
        {"/dev/null", std::nullopt, RegularFault::NotRegular, 0},
        {f / "small/below", std::nullopt, RegularFault::Io, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto text = fp::read_regular(c.path, LIMIT);
        auto bytes = fp::read_regular_bytes(c.path, LIMIT);
        ASSERT_EQ(text.has_value(), c.size.has_value());
        ASSERT_EQ(bytes.has_value(), c.size.has_value());
        if (c.size) {
            EXPECT_EQ(text->size(), *c.size);
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *text);
        } else {
            EXPECT_EQ(text.error().fault, c.fault);
            EXPECT_EQ(text.error().os_code, c.os_code);
            EXPECT_EQ(bytes.error().fault, c.fault);
        }
    }
    EXPECT_EQ(*fp::read_regular(f / "small", LIMIT), "two\nlines\n");
}

// The callback says stop on its third call, and the count must stay at 3, so it is not asked again
// after that. The second read is never told to stop within 100 calls and must return all four
// pieces, which also have to fit in the 1 MiB limit.
TEST(ReadRegular, StopIsAskedBetweenPieces) {
    Folder f;
    std::ofstream(f / "big") << std::string(4 * fp::REGULAR_READ_PIECE_BYTES, 'c');
    int asked = 0;
    auto read = fp::read_regular(f / "big", 1 << 20, [&] { return ++asked == 3; });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().fault, RegularFault::Cancelled);
    EXPECT_EQ(asked, 3);
    asked = 0;
    EXPECT_EQ(fp::read_regular(f / "big", 1 << 20, [&] { return ++asked > 100; })->size(),
              4 * fp::REGULAR_READ_PIECE_BYTES);
}

TEST(OpenRegular, GivesTheOpenedFilesStatus) {
    Folder f;
    std::ofstream(f / "x") << "12345";
    // The struct keyword is needed because stat names a function as well as a type.
    struct ::stat st {};
    auto file = fp::open_regular(f / "x", &st);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->is_open());
    EXPECT_EQ(st.st_size, 5);
}

}  // namespace TAVRINEL_FILE_LOCAL
