// Recovery snapshots: taken under the document's lock, written on another
// thread while the document goes on changing, plain or encrypted.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "bridge/support.h"
#include "tavrinel-write/bridge/snapshot.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace kernel_test;
using kernel::Error;
using kernel::KernelDoc;

// Walks indexes from zero to para_count(), so the result keeps document order and two documents
// can be compared with a plain ==.
std::vector<std::string> paragraphs(const KernelDoc& doc) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < doc.para_count(); ++i) out.push_back(doc.para_text(i));
    return out;
}

// A file that asks for a password or fails to open records a test failure with the reason and
// yields an empty list, so the caller's comparison with real paragraphs fails too instead of
// throwing from std::get.
std::vector<std::string> reopened(const std::filesystem::path& file, const std::optional<std::string>& password) {
    auto outcome = KernelDoc::open_checked(file, password);
    if (!std::holds_alternative<kernel::Opened>(outcome)) {
        ADD_FAILURE() << file << " did not open"
                      << (std::holds_alternative<kernel::Failed>(outcome)
                              ? ": " + std::get<kernel::Failed>(outcome).error.text
                              : std::string(" (needs a password)"));
        return {};
    }
    return paragraphs(std::get<kernel::Opened>(outcome).doc);
}

std::string zip_names(const std::filesystem::path& file) {
    std::string out;
    // The path goes in as sys.argv[1] instead of being pasted into the Python source. Because
    // stderr is merged into stdout, a Python error ends up in the returned text, which callers
    // print when a name is absent.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, zipfile; "
        "print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" '" +
        file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

TEST(KernelSnapshot, NulInPathOrPasswordWritesNothing) {
    tavrinel_testing::TempDir dir("write-snapshot");
    KernelDoc doc = typed({"Текст"});
    auto snapshot = doc.recovery_snapshot();
    ASSERT_TRUE(snapshot);
    // Kept as a std::string because its size() is the offset expected in the first error: the NUL
    // is appended right after the last character.
    const std::string file = (dir.path() / "copy.kzx").string();
    struct Case {
        std::string path;
        std::optional<std::string> password;
        std::string text;
    } cases[] = {
        {file + std::string("\0x", 2), std::nullopt,
         "nul byte found in provided data at position: " + std::to_string(file.size())},
        {file, std::string("se\0cret", 7), "nul byte found in provided data at position: 2"},
    };
    for (const Case& c : cases) {
        const auto got = snapshot->write(c.path, c.password);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), (Error{Error::Kind::Nul, c.text}));
    }
    // Both refusals must come before any file is created, so not even an empty copy.kzx may
    // remain.
    EXPECT_TRUE(listing(dir.path()).empty());
}

TEST(KernelSnapshot, PlainCopiesWrittenAgainAndAgain) {
    tavrinel_testing::TempDir dir("write-snapshot");
    KernelDoc doc = typed({"Первый", "Второй"});
    auto snapshot = doc.recovery_snapshot();
    ASSERT_TRUE(snapshot);
    // One snapshot serves four writes into three files. absent.kzx comes up twice, so writing over
    // an existing copy must work, and an empty password must give the same plain file as no
    // password.
    const std::pair<const char*, std::optional<std::string>> writes[] = {
        {"absent.kzx", std::nullopt}, {"empty.kzx", ""}, {"absent.kzx", std::nullopt}, {"other.kzx", ""}};
    for (const auto& [name, password] : writes) {
        const auto written = snapshot->write(dir.path() / name, password);
        ASSERT_TRUE(written) << name << ": " << written.error().text;
    }
    for (const char* name : {"absent.kzx", "empty.kzx", "other.kzx"}) {
        const auto names = zip_names(dir.path() / name);
        EXPECT_NE(names.find("session.bin"), std::string::npos) << name << ": " << names;
        EXPECT_NE(names.find(".xml"), std::string::npos) << name << ": " << names;
        EXPECT_EQ(reopened(dir.path() / name, std::nullopt), (std::vector<std::string>{"Первый", "Второй"})) << name;
    }
}

TEST(KernelSnapshot, PasswordCopyOpensOnlyWithIt) {
    tavrinel_testing::TempDir dir("write-snapshot");
    KernelDoc doc = typed({"Тайна"});
    auto snapshot = doc.recovery_snapshot();
    ASSERT_TRUE(snapshot);
    const auto file = dir.path() / "secret.kzx";
    ASSERT_TRUE(snapshot->write(file, std::string("пароль")));
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(KernelDoc::open_checked(file, std::nullopt)));
    // A wrong password gives the same outcome as a missing one, NeedsPassword and not Failed.
    EXPECT_TRUE(std::holds_alternative<kernel::NeedsPassword>(KernelDoc::open_checked(file, "другой")));
    EXPECT_EQ(reopened(file, "пароль"), std::vector<std::string>{"Тайна"});
}

TEST(KernelSnapshot, NeverWrittenTouchesNoDisk) {
    tavrinel_testing::TempDir dir("write-snapshot");
    const auto before = std::filesystem::current_path();
    // With the working directory inside the temporary folder, a file created under a relative name
    // would show up in the listing below.
    std::filesystem::current_path(dir.path());
    {
        KernelDoc doc = typed({"Текст"});
        auto snapshot = doc.recovery_snapshot();
        ASSERT_TRUE(snapshot);
        // Moving the snapshot also covers destruction of both the moved-from and the moved-to
        // object. The block ends before the listing, so anything their destructors or the
        // document's left in the folder would be seen.
        auto moved = std::move(*snapshot);
    }
    std::filesystem::current_path(before);
    EXPECT_TRUE(listing(dir.path()).empty());
}

TEST(KernelSnapshot, WrittenOnAnotherThreadWhileTheDocumentChanges) {
    tavrinel_testing::TempDir dir("write-snapshot");
    auto doc = kernel::LockedDoc::make(typed({"Первый абзац", "Второй абзац", "Третий"}));
    // Snapshot and paragraph list come from a single with() call, so no edit can fall between them
    // and at_snapshot describes exactly what was captured.
    auto taken = doc->with([](KernelDoc& d) { return std::pair{d.recovery_snapshot(), paragraphs(d)}; });
    ASSERT_TRUE(taken);
    ASSERT_TRUE(taken->first) << taken->first.error().text;
    const auto at_snapshot = taken->second;
    kernel::RecoverySnapshot snapshot = std::move(*taken->first);
    const auto file = dir.path() / "autosave.kzx";
    kernel::Result<void> written;
    std::thread writer([&] { written = snapshot.write(file, std::nullopt); });
    // Of the 100 edits, 90 insert text and 10 (i = 9, 19, ... 99) press the key that typed() uses
    // between paragraphs, so both text and structure change while the writer may be running.
    for (int i = 0; i < 100; ++i) {
        auto edited = doc->with([&](KernelDoc& d) {
            if (i % 10 == 9) return d.key(3, 0);
            return d.insert_text("правка ");
        });
        ASSERT_TRUE(edited);
        ASSERT_TRUE(*edited);
    }
    // The writer fills written by reference, so the result may be read only after the join.
    writer.join();
    ASSERT_TRUE(written) << written.error().text;
    // Proves the edits really changed the document; otherwise the match on the next line would say
    // nothing about isolation.
    EXPECT_NE(*doc->with([](KernelDoc& d) { return paragraphs(d); }), at_snapshot);
    EXPECT_EQ(reopened(file, std::nullopt), at_snapshot);
}

}  // namespace TAVRINEL_FILE_LOCAL
