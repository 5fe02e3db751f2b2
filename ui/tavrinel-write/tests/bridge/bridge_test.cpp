// Texts in and out of the kernel: the NUL refusal before any call, paths
// that must be UTF-8, lossy decoding, the two buffer sizings and the
// calling thread's last error.
#include <gtest/gtest.h>

#include "bridge/support.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/bridge/bridge.h"
#include "tavrinel-write/bridge/snapshot.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace kernel_test;
using kernel::Error;

// The texts with a NUL are built with an explicit length, since a string made from the bare
// literal would end at the first NUL. The message gives the zero-based byte offset of the first
// NUL: "ab\0\0" reports 2.
TEST(KernelText, NulIsRefusedAtItsOffset) {
    struct Case {
        std::string text;
        std::optional<std::string> error;
    } cases[] = {
        {std::string("a\0b", 3), "nul byte found in provided data at position: 1"},
        {std::string("\0", 1), "nul byte found in provided data at position: 0"},
        {std::string("ab\0\0", 4), "nul byte found in provided data at position: 2"},
        {"", std::nullopt},
        {"Привет", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = kernel::cstr(c.text);
        if (c.error) {
            ASSERT_FALSE(got) << c.text.size();
            EXPECT_EQ(got.error(), (Error{Error::Kind::Nul, *c.error}));
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, c.text);
            // An accepted text reaches its terminator at its full length, so a C callee sees all
            // of it: 12 bytes for the six Cyrillic letters of the last case.
            EXPECT_EQ(std::strlen(got->c_str()), c.text.size());
        }
    }
}

// Each command gets a text with a NUL at offset 1 and has to fail before crossing into the kernel.
// The unchanged call counter shows that no call was made, and the checks after the loop show that
// nothing was left behind in the document or on disk.
TEST(KernelText, NulArgumentMakesNoKernelCall) {
    kernel::KernelDoc doc = typed({"Текст"});
    const std::string name("a\0b", 3);
    // The lambdas hold the document and the name by reference, so they may run only while both are
    // alive, as they do inside this test.
    struct Case {
        const char* command;
        std::function<kernel::Result<void>()> run;
    } cases[] = {
        {"insert_bookmark", [&] { return doc.insert_bookmark(name); }},
        {"goto_bookmark", [&] { return doc.goto_bookmark(name); }},
        {"set_para_style", [&] { return doc.set_para_style(name); }},
        {"insert_link target", [&] { return doc.insert_link(name, std::nullopt); }},
        {"insert_link text", [&] { return doc.insert_link("https://example.org", name); }},
        {"set_font", [&] { return doc.set_font(name, 24); }},
        {"save_kzx password", [&] { return doc.save_kzx("/tmp/never-written.kzx", name); }},
    };
    const std::uint64_t revision = doc.revision();
    for (const Case& c : cases) {
        // The counter is compared with its value just before the command, so calls made while
        // building the document do not matter.
        const std::uint64_t before = kernel::kernel_calls();
        const auto got = c.run();
        EXPECT_EQ(kernel::kernel_calls(), before) << c.command;
        ASSERT_FALSE(got) << c.command;
        EXPECT_EQ(got.error().text, "nul byte found in provided data at position: 1") << c.command;
    }
    EXPECT_EQ(doc.revision(), revision);
    EXPECT_TRUE(doc.bookmarks().empty());
    EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.kzx"));
}

// The author has its NUL at offset 2 and the initials at offset 0. The reported 2 shows that the
// author is checked before the initials, and the empty comment list that a refusal halfway through
// the arguments adds nothing.
TEST(KernelText, SeveralTextsStopAtTheFirstNul) {
    kernel::KernelDoc doc = typed({"Текст"});
    ASSERT_TRUE(doc.select_all());
    const auto got = doc.add_comment("body", std::string("au\0thor", 7), std::string("\0", 1));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text, "nul byte found in provided data at position: 2");
    EXPECT_TRUE(doc.comments().empty());
}

// Bytes that cannot begin or continue a sequence are replaced one by one, while a valid beginning
// that breaks off gives a single replacement: E2 82 gives one, ED A0 80 gives three, because A0
// may not follow ED. The literal "a\xFF" is cut before "b" since b is a hex digit and would be
// read into the escape.
TEST(KernelText, LossyDecoding) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\xD0\x9F\xD1\x80", "Пр"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        // A cut sequence is one replacement, then the next character.
        {"\xE2\x82"
         "x",
         "\xEF\xBF\xBD"
         "x"},
        {"\xD0", "\xEF\xBF\xBD"},
        // A surrogate's encoding is not UTF-8.
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kernel::lossy(std::span<const char>(c.bytes.data(), c.bytes.size())), c.text) << c.bytes;
}

// A field ends at its first NUL or, if it has none, at its full width, so "abcd" in four bytes
// needs no terminator. What follows the NUL is ignored. The cut is made by bytes and can leave
// half a letter: the lone C3 decodes to a replacement character.
TEST(KernelText, FixedFields) {
    struct Case {
        std::string field;
        std::string text;
    } cases[] = {
        {std::string("Arial\0\0\0", 8), "Arial"},
        {std::string("abcd", 4), "abcd"},
        {std::string("\0xyz", 4), ""},
        {std::string("ab\xC3\0", 4), "ab\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kernel::fixed_field(std::span<const char>(c.field.data(), c.field.size())), c.text);
}

// The border is inclusive: 256 bytes still come back from the first call, and 257 need a second
// one. An empty text costs a call as well. The filler is ASCII, so its length in letters equals
// its length in bytes.
TEST(KernelText, ShortTextsTakeOneCallUpTo256Bytes) {
    struct Case {
        std::size_t bytes;
        std::uint64_t calls;
    } cases[] = {{0, 1}, {255, 1}, {256, 1}, {257, 2}, {1000, 2}};
    for (const Case& c : cases) {
        const std::string text(c.bytes, 'w');
        kernel::KernelDoc doc = typed({text});
        // Read after the document is typed, so that the difference covers para_text alone.
        const std::uint64_t before = kernel::kernel_calls();
        EXPECT_EQ(doc.para_text(0), text) << c.bytes;
        EXPECT_EQ(kernel::kernel_calls() - before, c.calls) << c.bytes;
    }
}

TEST(KernelText, LongTextsAreProbedFirst) {
    // Only the body differs, so the difference in calls is the body's read.
    auto calls_for = [](const std::string& body) {
        // A fresh document for each body keeps all other calls equal between the two runs. The
        // checks in this lambda are EXPECT ones because ASSERT returns without a value, which a
        // lambda returning a number cannot do.
        kernel::KernelDoc doc = typed({"Комментарий"});
        EXPECT_TRUE(doc.select_all());
        EXPECT_TRUE(doc.add_comment(body, "Анна", "А"));
        const std::uint64_t before = kernel::kernel_calls();
        const auto comments = doc.comments();
        const std::uint64_t calls = kernel::kernel_calls() - before;
        EXPECT_EQ(comments.size(), 1u);
        if (!comments.empty()) EXPECT_EQ(comments[0].body, body);
        return calls;
    };
    const std::uint64_t empty = calls_for("");
    const std::uint64_t long_body = calls_for(std::string(300, 'x'));
    // A 300-byte body takes exactly one call more than an empty one. The counts are unsigned, so a
    // smaller long count would wrap to a huge number and fail here too.
    EXPECT_EQ(long_body - empty, 1u);
}

// Calls that succeed do not clear the stored text: after two good commands it still holds the list
// error. It therefore says nothing about whether the latest call worked; the returned result does.
TEST(KernelText, LastErrorKeepsTheFirstFailure) {
    kernel::KernelDoc doc = typed({"Текст"});
    const auto failed = doc.set_list(7);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, Error::Kind::Kernel);
    EXPECT_EQ(failed.error().text, "неверный вид списка / invalid list kind");
    ASSERT_TRUE(doc.select_all());
    ASSERT_TRUE(doc.insert_text("x"));
    EXPECT_EQ(kernel::last_error(), "неверный вид списка / invalid list kind");
}

// The kernel's message is longer than its first NUL would suggest, so it must be taken by length
// and not as a C string. The name after the gap is looked for to show that the tail of the message
// survived.
TEST(KernelText, NulInAKernelMessageReadsAsASpace) {
    ASSERT_TRUE(fonts_ready());
    auto outcome = kernel::KernelDoc::open_checked(fixture("nul-name.docx"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Failed>(outcome));
    const std::string& text = std::get<kernel::Failed>(outcome).error.text;
    EXPECT_NE(text.find("dup  name.xml"), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(kernel::last_error(), text);
}

// Each of the two broken bytes in the name becomes its own replacement character, and the message
// as a whole is valid UTF-8 afterwards.
TEST(KernelText, BrokenUtf8InAKernelMessageReadsAsReplacement) {
    ASSERT_TRUE(fonts_ready());
    auto outcome = kernel::KernelDoc::open_checked(fixture("broken-name.docx"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Failed>(outcome));
    const std::string& text = std::get<kernel::Failed>(outcome).error.text;
    EXPECT_NE(text.find("dup\xEF\xBF\xBD\xEF\xBF\xBDname.xml"), std::string::npos) << text;
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(text));
}

TEST(KernelText, LastErrorIsPerThread) {
    kernel::KernelDoc doc = typed({"Текст"});
    ASSERT_FALSE(doc.set_list(7));
    // The starting value tells an empty answer from a thread that wrote nothing. The join comes
    // before the read, since the thread writes to this variable by reference.
    std::string other = "unset";
    std::thread([&] { other = kernel::last_error(); }).join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(kernel::last_error(), "неверный вид списка / invalid list kind");
}

// An empty name and one with a space are judged by the kernel and cost a call each. A name with a
// NUL cannot be passed on, so the answer is a plain false with no call, and the caller gets no
// error text.
TEST(KernelText, VersionAndBookmarkNames) {
    EXPECT_EQ(kernel::version(), "0.9.4");
    ASSERT_TRUE(fonts_ready());
    struct Case {
        std::string name;
        bool valid;
        std::uint64_t calls;
    } cases[] = {
        {"Закладка1", true, 1},
        {"chapter_2", true, 1},
        {"", false, 1},
        {"with space", false, 1},
        {std::string("a\0b", 3), false, 0},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = kernel::kernel_calls();
        EXPECT_EQ(kernel::valid_bookmark_name(c.name), c.valid) << c.name;
        EXPECT_EQ(kernel::kernel_calls() - before, c.calls) << c.name;
    }
}

TEST(KernelPaths, NotUtf8IsRefusedAndNothingIsWritten) {
    tavrinel_testing::TempDir dir("write-kernel");
    kernel::KernelDoc doc = typed({"Текст"});
    auto snapshot = doc.recovery_snapshot();
    // The error text is streamed only if the assertion fails, so error() is not touched on a
    // result that holds a value.
    ASSERT_TRUE(snapshot) << snapshot.error().text;
    // The bytes FF and FE occur nowhere in UTF-8, yet a Linux file name may hold them, so the path
    // is usable for the file system and refused by the bridge.
    const std::filesystem::path bad = dir.path() / "bad\xFF\xFEname.docx";
    const auto before = listing(dir.path());
    struct Case {
        const char* what;
        std::function<kernel::Result<void>()> run;
    } cases[] = {
        {"open",
         [&]() -> kernel::Result<void> {
             // Opening yields a document, not an empty result, so it is reduced to the table's
             // common type. An unexpected success returns an empty result and fails the assertion
             // in the loop.
             auto opened = kernel::KernelDoc::open(bad);
             if (opened) return {};
             return std::unexpected(opened.error());
         }},
        {"save_docx", [&] { return doc.save_docx(bad); }},
        {"save_kzx", [&] { return doc.save_kzx(bad, std::nullopt); }},
        {"save_recovery_kzx", [&] { return doc.save_recovery_kzx(bad, std::nullopt); }},
        {"export_odt", [&] { return doc.export_odt(bad); }},
        {"export_pdf", [&] { return doc.export_pdf(bad); }},
        {"snapshot", [&] { return snapshot->write(bad, std::nullopt); }},
    };
    for (const Case& c : cases) {
        const std::uint64_t calls = kernel::kernel_calls();
        const auto got = c.run();
        ASSERT_FALSE(got) << c.what;
        EXPECT_EQ(got.error(), (Error{Error::Kind::Path, "путь не UTF-8 / path is not UTF-8"})) << c.what;
        EXPECT_EQ(kernel::kernel_calls(), calls) << c.what;
    }
    // These two calls stand outside the table because their results have other shapes: a variant
    // of outcomes, and a result with a wording of its own for templates.
    const auto checked = kernel::KernelDoc::open_checked(bad, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<kernel::Failed>(checked));
    EXPECT_EQ(std::get<kernel::Failed>(checked).error.text, "путь не UTF-8 / path is not UTF-8");
    const auto tmpl = kernel::KernelDoc::open_template_checked(bad, std::nullopt);
    ASSERT_FALSE(tmpl);
    EXPECT_EQ(tmpl.error().text, "Путь шаблона не UTF-8 / template path is not UTF-8");
    EXPECT_EQ(listing(dir.path()), before);
    // The same folder takes a valid name byte for byte.
    const std::filesystem::path good = dir.path() / "Отчёт.docx";
    ASSERT_TRUE(doc.save_docx(good));
    EXPECT_TRUE(listing(dir.path()).contains("Отчёт.docx"));
}

}  // namespace TAVRINEL_FILE_LOCAL
