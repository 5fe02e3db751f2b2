/*
 * Checks recovery copies from end to end: a snapshot is built from a document and an encoded
 * session record, written to disk through the C interface, then read back by the codec or by
 * Python's zipfile. Snapshot supplies the handle and keeps the session text, so that the tests can
 * compare what comes back with what went in. The write call reports refusals by a negative code
 * and leaves the wording in tavrinel_last_error, so each code is checked together with its text.
 * Refused writes are also checked for what they leave on disk.
 */
#include "tavrinel-ffi/files/recovery_snapshot.h"

#include <gtest/gtest.h>

#include "codec-kzx/package/read.h"
#include "codec-kzx/package/sealed.h"
#include "support.h"
#include "tavrinel-ffi/files/saved_file.h"
#include "tavrinel-ffi/tavrinel.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ffi_test;
namespace sf = tavrinel_ffi::saved_file;
namespace tm = tavrinel_text_model;

tm::Document document() {
    return one_paragraph("Автосохранение");
}

// Owns the handle and frees it once in the destructor. Do not copy a Snapshot: both copies would
// free the same handle.
struct Snapshot {
    TavrinelRecoverySnapshot* handle;
    std::string session;
    Snapshot() {
        sf::Version v{"/home/u/report.kzx", "/home/u/report.kzx", std::nullopt, {}};
        session = sf::encode_session(v, "notice").value();
        handle = tavrinel_ffi::recovery_snapshot::make(document(), session);
    }
    ~Snapshot() { tavrinel_recovery_snapshot_free(handle); }
};

std::vector<std::uint8_t> file_bytes(const fs::path& p) {
    std::string s = read_file(p);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(RecoverySnapshot, WrittenTwiceReadsBackAsTheSameDocumentAndSession) {
    TempDir dir;
    Snapshot snapshot;
    fs::path copy = dir / "v2-copy.kzx";
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, copy.c_str(), nullptr), 0) << tavrinel_last_error();
    // The second write lands on an existing file, so it covers replacement as well as creation.
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, copy.c_str(), nullptr), 0) << tavrinel_last_error();
    auto back = codec_kzx::read_kzx_session(file_bytes(copy), codec_kzx::Source::OwnRecoveryCopy);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->document, document());
    ASSERT_TRUE(back->session);
    EXPECT_EQ(std::string(back->session->begin(), back->session->end()), snapshot.session);
    // The bytes stored in the copy must still decode as a session record. from_session returns the
    // restored cell first and the caller's text second.
    auto restored = sf::SavedFile::from_session(*back->session);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->second, "notice");
}

TEST(RecoverySnapshot, PythonFindsTheSessionEntry) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    TempDir dir;
    Snapshot snapshot;
    fs::path copy = dir / "c.kzx";
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, copy.c_str(), nullptr), 0);
    // Hex keeps the binary record intact on its way through Python's text output; print adds the
    // newline expected below.
    std::string out = python(
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
        "print(z.read('session.bin').hex())\n",
        {copy.string()}, dir);
    EXPECT_EQ(out, sf::hex(bytes(snapshot.session)) + "\n");
}

TEST(RecoverySnapshot, APasswordSealsTheCopyAndAnEmptyOneDoesNot) {
    TempDir dir;
    Snapshot snapshot;
    fs::path sealed = dir / "sealed.kzx", empty = dir / "empty.kzx", none = dir / "none.kzx";
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, sealed.c_str(), "пароль"), 0);
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, empty.c_str(), ""), 0);
    ASSERT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, none.c_str(), nullptr), 0);
    // An empty password counts as none. Comparing whole files also requires that two writes of one
    // snapshot give identical bytes.
    EXPECT_EQ(read_file(empty), read_file(none));
    EXPECT_FALSE(codec_kzx::is_encrypted(file_bytes(none)));

    auto bytes_sealed = file_bytes(sealed);
    EXPECT_TRUE(codec_kzx::is_encrypted(bytes_sealed));
    // Reading without a password reports Encrypted and a wrong password reports Crypto, so a
    // caller can tell "ask for a password" from "ask again".
    EXPECT_EQ(codec_kzx::read_kzx_session(bytes_sealed, codec_kzx::Source::OwnRecoveryCopy).error().kind,
              codec_kzx::KzxError::Kind::Encrypted);
    EXPECT_EQ(codec_kzx::read_kzx_session_with_password(bytes_sealed, "другой", codec_kzx::Source::OwnRecoveryCopy)
                  .error()
                  .kind,
              codec_kzx::KzxError::Kind::Crypto);
    auto opened = codec_kzx::read_kzx_session_with_password(bytes_sealed, "пароль", codec_kzx::Source::OwnRecoveryCopy);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->document, document());
}

TEST(RecoverySnapshot, AFullStoreGivesTheQuotaText) {
    TempDir dir;
    Snapshot snapshot;
    // Empty files reach the limit of 256 by count alone while adding nothing to the byte total, so
    // the refusal below comes from the count.
    for (int i = 0; i < 256; ++i) write_file(dir / ("v2-" + std::to_string(i) + ".kzx"), "");
    fs::path copy = dir / "one-more.kzx";
    EXPECT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, copy.c_str(), nullptr), -1);
    EXPECT_EQ(std::string(tavrinel_last_error()),
              copy.string() +
                  ": Лимит автокопий: 1073741824 байт / 256 файлов. Сохраните документ вручную или освободите место в "
                  "Vav; существующие копии сохранены / recovery quota exceeded");
    EXPECT_FALSE(fs::exists(copy));
    // Replacing a copy that is already there stays within the count.
    EXPECT_EQ(tavrinel_recovery_snapshot_write(snapshot.handle, (dir / "v2-0.kzx").c_str(), nullptr), 0);
}

TEST(RecoverySnapshot, BadArgumentsWriteNothing) {
    TempDir dir;
    Snapshot snapshot;
    fs::path copy = dir / "c.kzx";
    struct Case {
        const TavrinelRecoverySnapshot* snapshot;
        const char* path;
        const char* password;
        const char* expected;
    };
    // Each row spoils one argument and leaves the others usable. The bytes C0 AF are an overlong
    // form of "/" and ED A0 80 encodes a surrogate; UTF-8 forbids both. A password that is not
    // UTF-8 is reported with the same text as such a path.
    const Case cases[] = {
        {nullptr, copy.c_str(), nullptr, tavrinel_ffi::recovery_snapshot::NULL_SNAPSHOT_TEXT},
        {snapshot.handle, nullptr, nullptr, tavrinel_ffi::recovery_snapshot::NULL_PATH_TEXT},
        {snapshot.handle, "/tmp/\xc0\xaf.kzx", nullptr, tavrinel_ffi::recovery_snapshot::PATH_NOT_UTF8_TEXT},
        {snapshot.handle, copy.c_str(), "\xed\xa0\x80", tavrinel_ffi::recovery_snapshot::PATH_NOT_UTF8_TEXT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tavrinel_recovery_snapshot_write(c.snapshot, c.path, c.password), -3);
        EXPECT_STREQ(tavrinel_last_error(), c.expected);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

TEST(RecoverySnapshot, AnOversizedSessionIsTheEncodersRefusal) {
    TempDir dir;
    // One byte over 1 MiB (1,048,576 + 1). make still returns a handle for it, and the refusal
    // comes only from the write, with -2 rather than the -3 of bad arguments.
    TavrinelRecoverySnapshot* handle = tavrinel_ffi::recovery_snapshot::make(document(), std::string(1'048'577, 's'));
    fs::path copy = dir / "c.kzx";
    EXPECT_EQ(tavrinel_recovery_snapshot_write(handle, copy.c_str(), nullptr), -2);
    EXPECT_NE(std::string(tavrinel_last_error()).find("1 MiB"), std::string::npos) << tavrinel_last_error();
    EXPECT_FALSE(fs::exists(copy));
    // The checks above are EXPECT, not ASSERT, so a failure does not return early and skip this
    // call.
    tavrinel_recovery_snapshot_free(handle);
}

}  // namespace TAVRINEL_FILE_LOCAL
