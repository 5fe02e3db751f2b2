/*
 * Exercises atomic replacement on a real file system: the target must get the new contents whole,
 * keep its metadata, and stay as it was when a save fails. Most tests make a target in a temporary
 * folder, compare metadata_view before and after, and use leftovers to see that no temporary file
 * remains. Platform subclasses record calls, refuse a step or kill the process at one. Work that
 * may crash, or needs another user, runs in a child whose exit code carries the verdict. Many
 * targets need privileges, since they change owners, inode flags or mounts.
 */
#include "tavrinel-core/atomic_file.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <thread>

#include "fault_platform.h"
#include "support.h"
#include "tavrinel-file-platform/messages.h"
#include "tavrinel-file-platform/posix.h"
#include "tavrinel-file-platform/streams.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fp = tavrinel_file_platform;
using namespace tavrinel_core::atomic_file;
using fp::IoKind;
using test_support::TempDir;

// Looks at the top level of the folder only and matches the prefix at the start of the name, so
// ordinary files are not reported.
std::vector<std::string> leftovers(const TempDir& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
        std::string name = e.path().filename();
        if (name.rfind(TEMP_PREFIX, 0) == 0) out.push_back(name);
    }
    return out;
}

// What a save must keep, read by the independent tools and by stat.
std::string metadata_view(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask keeps the permission, set-id and sticky bits and drops the file type. The link
    // count is included, so a save that left an extra name on the file would show up.
    std::string view = std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_uid) + ":" +
                       std::to_string(st.st_gid) + " nlink " + std::to_string(st.st_nlink) + "\n";
    // Numeric ids make the text independent of account names. The "-m -" below lists attributes of
    // every namespace, not just "user.". Modification time is not part of the view, since a save
    // is bound to change it.
    view += test_support::run("getfacl -p -n '" + path + "' 2>&1");
    view += test_support::run("getfattr -d -m - -e hex --absolute-names '" + path + "' 2>&1");
    return view;
}

// Lowest byte first: le(0x22, 4) gives the bytes 22 00 00 00.
std::string le(std::uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        // rich_target and several other cases store "user." attributes, so without them the whole
        // fixture is skipped.
        if (!test_support::user_xattrs_supported(dir.path())) GTEST_SKIP() << "no user extended attributes here";
    }

    // A target carrying every kind of metadata a save keeps.
    std::string rich_target(const std::string& name, const std::string& content) {
        std::string path = dir / name;
        test_support::write_file(path, content);
        chown(path.c_str(), test_support::NOBODY_UID, test_support::NOGROUP_GID);
        chmod(path.c_str(), 0640);
        // Must come after chmod, which on a file with an ACL would change the mask. setfacl
        // recomputes the mask as the union of the group entries, here rw, so the mode that stat
        // reports turns from 0640 into 0660.
        test_support::run("setfacl -m u:daemon:r,g:daemon:rw '" + path + "'");
        setxattr(path.c_str(), fp::posix::ATTRIBUTES_XATTR, le(0x22, 4).data(), 4, 0);  // hidden, archive
        setxattr(path.c_str(), fp::posix::CREATION_XATTR, le(1'234'567'890'123'456'789ULL, 8).data(), 8, 0);
        std::string url = "https://example.org/report.docx";
        setxattr(path.c_str(), "user.xdg.origin.url", url.data(), url.size(), 0);
        // An attribute with an empty value still exists, and a copy that took length 0 for
        // "absent" would lose it.
        setxattr(path.c_str(), "user.empty", "", 0, 0);
        return path;
    }

    TempDir dir;
};

TEST_F(AtomicFile, ReplacementKeepsEveryKindOfMetadata) {
    std::string path = rich_target("report.kzx", "old content");
    std::string before = metadata_view(path);
    struct stat st {};
    stat(path.c_str(), &st);
    ino_t old_inode = st.st_ino;
    // Proves that the ACL was really set (daemon is user 1). Otherwise the comparison below could
    // pass with nothing to keep.
    ASSERT_NE(before.find("user:1:r--"), std::string::npos) << before;

    ASSERT_TRUE(write_atomic(path, std::string_view("new content")).has_value());
    EXPECT_EQ(test_support::read_file(path), "new content");
    EXPECT_EQ(metadata_view(path), before);
    stat(path.c_str(), &st);
    EXPECT_NE(st.st_ino, old_inode);  // a replacement, not an overwrite
    EXPECT_TRUE(leftovers(dir).empty());
}

// The default string_view has a null data pointer and length 0, so this also covers writing from
// no buffer at all.
TEST_F(AtomicFile, EmptyContentsKeepTheMetadata) {
    std::string path = rich_target("empty.kzx", "something");
    std::string before = metadata_view(path);
    ASSERT_TRUE(write_atomic(path, std::string_view()).has_value());
    EXPECT_EQ(test_support::read_file(path), "");
    EXPECT_EQ(metadata_view(path), before);
}

TEST_F(AtomicFile, BirthTimeIsCarriedWhenNoCreationTimeWasRecorded) {
    std::string path = dir / "plain.txt";
    test_support::write_file(path, "a");
    int fd = open(path.c_str(), O_RDONLY);
    // Read through the descriptor while the file still has no recorded creation time, so the value
    // comes from the file system. The replacement is a new inode with a later birth time of its
    // own; the equality below holds only if the old one was carried over.
    auto birth = fp::posix::creation_time(fd);
    close(fd);
    ASSERT_TRUE(birth.has_value());
    ASSERT_TRUE(write_atomic(path, std::string_view("b")).has_value());
    fd = open(path.c_str(), O_RDONLY);
    auto after = fp::posix::creation_time(fd);
    close(fd);
    EXPECT_EQ(*after, *birth);
}

TEST_F(AtomicFile, NewFileIsPrivateWithoutInheritedAcl) {
    chmod(dir.path().c_str(), 0777);
    // A default ACL is inherited by each file created in the folder, and here it would give
    // everyone full access.
    test_support::run("setfacl -d -m u:nobody:rwx,g::rwx,o::rwx '" + dir.path() + "'");
    std::string control = dir / "control";
    test_support::write_file(control, "");
    // The control file is created in the ordinary way. If it did not inherit the entry, the checks
    // on the saved file would prove nothing.
    ASSERT_NE(test_support::run("getfacl -p -n '" + control + "'").find("user:65534:rwx"), std::string::npos)
        << "the folder's default ACL is not inherited here";

    std::string path = dir / "new.kzx";
    ASSERT_TRUE(write_atomic(path, std::string_view("secret")).has_value());
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    // A size of 0 asks only for the attribute's length, so -1 means that there is no ACL.
    EXPECT_EQ(getxattr(path.c_str(), fp::posix::ACL_XATTR, nullptr, 0), -1);
    // Only the creating user can open it.
    int code = test_support::in_child([&] { return open(path.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; },
                                      /*as_nobody=*/true);
    // The folder is open to all, so it is the file's own mode that turns the other user away.
    EXPECT_EQ(code, 0);
}

TEST_F(AtomicFile, BareFileNamePutsTheTemporaryFileInTheCurrentFolder) {
    std::string cwd = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    test_support::write_file("bare.txt", "old");
    // Records the path and then does the real work, so the save itself runs as usual. The member
    // is mutable because the overridden method is const.
    struct Spy : fp::Platform {
        mutable std::string created;
        std::expected<fp::File, IoError> create_pending(const std::string& path) const override {
            created = path;
            return Platform::create_pending(path);
        }
    } spy;
    auto r = write_atomic("bare.txt", std::string_view("new"), spy);
    // Goes back before the result is judged: a failed ASSERT leaves the test at once, and later
    // tests would then run in the wrong folder.
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_TRUE(r.has_value());
    // A name without a folder part must give "./" and not "/", which would put the temporary file
    // in the root folder.
    EXPECT_EQ(spy.created.rfind(std::string("./") + TEMP_PREFIX, 0), 0u) << spy.created;
    EXPECT_EQ(test_support::read_file(dir / "bare.txt"), "new");
}

TEST_F(AtomicFile, LinkTargetGetsTheContentsAndTheLinkStays) {
    std::filesystem::create_directory(dir / "real");
    std::string file = dir / "real/doc.txt";
    test_support::write_file(file, "old");
    std::string link = dir / "link.txt";
    // The link's text is relative and resolves against the link's own folder, not the current one.
    // The save has to follow it that way.
    ASSERT_EQ(symlink("real/doc.txt", link.c_str()), 0);
    ASSERT_TRUE(write_atomic(link, std::string_view("new")).has_value());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The text is compared as well, since a link made anew with an absolute path would still be a
    // link.
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/doc.txt");
    EXPECT_EQ(test_support::read_file(file), "new");
}

// One target that a save must refuse, with the exact error expected. The target is described by a
// function because the parameters are built before any test has its folder.
struct Refusal {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // returns the target path
    IoKind kind;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class AtomicRefusal : public AtomicFile, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AtomicRefusal, LeavesTheTargetUntouched) {
    const Refusal& c = GetParam();
    std::string path = c.make(dir);
    // Only regular files are read; a read from the FIFO case would wait for a writer.
    std::string content = std::filesystem::is_regular_file(path) ? test_support::read_file(path) : "";
    std::string before = metadata_view(path);
    auto r = write_atomic(path, std::string_view("new content"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().text, c.text);
    // The view includes mode, owner, link count and attributes, so even a refused save that only
    // touched the metadata is caught.
    EXPECT_EQ(metadata_view(path), before);
    if (std::filesystem::is_regular_file(path)) {
        EXPECT_EQ(test_support::read_file(path), content);
    }
    EXPECT_TRUE(leftovers(dir).empty());
    // O_NONBLOCK lets the FIFO case open without a writer at the other end.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);  // let the folder be removed
    close(fd);
}

std::string plain(const TempDir& dir, const char* name) {
    std::string path = dir / name;
    test_support::write_file(path, "old content");
    return path;
}

std::string with_inode_flag(const TempDir& dir, const char* name, int flag) {
    std::string path = plain(dir, name);
    int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    // The present flags are read first and the new one is added, so those the file system has set
    // are written back unchanged. A read-only descriptor is enough for both calls. The flag also
    // blocks deletion, which is why the test clears it at the end.
    ioctl(fd, FS_IOC_GETFLAGS, &flags);
    flags |= flag;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    return path;
}

// Fills the old file's attribute space so that the record of its creation time
// no longer fits beside its streams on the replacement.
std::string attribute_space_full(const TempDir& dir) {
    std::string path = plain(dir, "full.txt");
    std::string value(70000, 'x');
    // 65536 bytes is the largest value Linux takes for one attribute. The loop goes down in steps
    // of 4 until the file system accepts the size.
    std::size_t size = 65536;
    while (size > 0 && setxattr(path.c_str(), "user.big", value.data(), size, 0) != 0) size -= 4;
    // Then the space inside the inode, down to the smallest entry.
    int k = 0;
    // Each size is repeated until it no longer fits, then a smaller one is tried. k grows only on
    // success: if "user.f0" to "user.f2" fit at 256 bytes, the tries at 64 go on from "user.f3".
    // At size 0 just the name needs room.
    for (std::size_t small : {256, 64, 16, 4, 0}) {
        while (setxattr(path.c_str(), ("user.f" + std::to_string(k)).c_str(), value.data(), small, 0) == 0) ++k;
    }
    return path;
}

// The text expected when the metadata cannot be put on the replacement, as opposed to a target
// that is refused from the start.
std::string preserve_text(const char* text) {
    return std::string(PRESERVE_FAILED_PREFIX) + text;
}

// The kind and the whole text must match, so a case that is refused for some other reason fails.
// The last argument turns the case name into the test's suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicRefusal,
    ::testing::Values(Refusal{"directory",
                              [](const TempDir& d) {
                                  std::filesystem::create_directory(d / "folder");
                                  return d / "folder";
                              },
                              IoKind::InvalidInput, "Не обычный файл / Not a regular file"},
                      Refusal{"read_only_mode",
                              [](const TempDir& d) {
                                  std::string p = plain(d, "ro.txt");
                                  // A privileged user could write to this file in spite of its
                                  // mode, so the refusal has to come from looking at the mode bits
                                  // and not from a failed open.
                                  chmod(p.c_str(), 0444);
                                  return p;
                              },
                              IoKind::PermissionDenied, "Файл только для чтения / File is read-only"},
                      Refusal{"read_only_attribute",
                              [](const TempDir& d) {
                                  std::string p = plain(d, "ro-attr.txt");
                                  // Shares 0x20 with the 0x22 of rich_target, which is saved
                                  // without complaint; the refusal here comes from bit 0x01.
                                  setxattr(p.c_str(), fp::posix::ATTRIBUTES_XATTR, le(0x21, 4).data(), 4, 0);
                                  return p;
                              },
                              IoKind::PermissionDenied, "Файл только для чтения / File is read-only"},
                      Refusal{"hard_link",
                              [](const TempDir& d) {
                                  std::string p = plain(d, "linked.txt");
                                  // A rename moves just one name to the new file. The second name
                                  // would go on showing the old content, so such a target is
                                  // refused.
                                  link(p.c_str(), (d / "second-name.txt").c_str());
                                  return p;
                              },
                              IoKind::Unsupported, fp::messages::HARD_LINK},
                      Refusal{"sparse_attribute",
                              [](const TempDir& d) {
                                  std::string p = plain(d, "sparse.txt");
                                  setxattr(p.c_str(), fp::posix::ATTRIBUTES_XATTR, le(0x200, 4).data(), 4, 0);
                                  return p;
                              },
                              IoKind::Unsupported, fp::messages::metadata},
                      Refusal{"immutable",
                              [](const TempDir& d) { return with_inode_flag(d, "immutable.txt", FS_IMMUTABLE_FL); },
                              IoKind::PermissionDenied, fp::os_error(EPERM).text},  // cannot even be opened for writing
                      Refusal{"append_only",
                              [](const TempDir& d) { return with_inode_flag(d, "append.txt", FS_APPEND_FL); },
                              IoKind::PermissionDenied, fp::os_error(EPERM).text},
                      Refusal{"attribute_not_carried",
                              [](const TempDir& d) {
                                  std::string p = plain(d, "trusted.txt");
                                  // Attributes under "trusted." need privileges to set. One that
                                  // is not carried over must stop the save; it may not be dropped
                                  // silently.
                                  setxattr(p.c_str(), "trusted.tavrinel-test", "1", 1, 0);
                                  return p;
                              },
                              IoKind::Unsupported, fp::messages::metadata},
                      Refusal{"fifo",
                              [](const TempDir& d) {
                                  mkfifo((d / "pipe").c_str(), 0600);
                                  return d / "pipe";
                              },
                              IoKind::Unsupported, fp::messages::metadata},
                      Refusal{"stream_beyond_attribute_space", attribute_space_full, IoKind::Unsupported,
                              preserve_text(fp::messages::metadata)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, TargetMadeReadOnlyDuringTheWriteIsRefusedBeforeTheRename) {
    std::string path = plain(dir, "doc.txt");
    // The callback runs after the target has passed the first checks and while the temporary file
    // is being filled. Changing the mode inside it shows that the target is examined again before
    // the rename.
    auto r = replace_with(path, [&](const fp::File& file) {
        chmod(path.c_str(), 0444);
        return fp::write_all(file, "new content");
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::PermissionDenied);
    // Only the end is compared, because the message may have a prefix in front when an existing
    // target is being replaced.
    EXPECT_TRUE(r.error().text.ends_with("Файл только для чтения / File is read-only")) << r.error().text;
    EXPECT_EQ(test_support::read_file(path), "old content");
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(AtomicFile, ReadOnlyFileAppearingDuringTheWriteIsRefusedBeforeTheRename) {
    std::string path = dir / "new.txt";
    // There is no target at the start; the callback puts one there before it writes. A rename
    // would replace that file without asking, so the late check has to notice it.
    auto r = replace_with(path, [&](const fp::File& file) {
        test_support::write_file(path, "someone else's");
        chmod(path.c_str(), 0444);
        return fp::write_all(file, "new content");
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::PermissionDenied);
    EXPECT_EQ(r.error().text, "Файл только для чтения / File is read-only");
    // The other writer's file must survive with its content, and the temporary file must be gone.
    EXPECT_EQ(test_support::read_file(path), "someone else's");
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(AtomicFile, CheckFailingTheSecondTimeLeavesNothingBehind) {
    std::string path = plain(dir, "doc.txt");
    int runs = 0;
    auto r = write_atomic_checked(path, "new content", [&]() -> std::expected<void, IoError> {
        // The check passes on its first run and fails on its second. The old content below shows
        // that the second run comes before the rename, and the empty leftovers that its failure
        // cleans up.
        if (++runs == 2) return std::unexpected(fp::io_error(IoKind::Other, "changed on disk"));
        return {};
    });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text, "changed on disk");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(test_support::read_file(path), "old content");
    EXPECT_TRUE(leftovers(dir).empty());
}

// The caller's check has to come before any look at the target. The spy counts entry_info calls,
// and a refused check must leave the count at 0.
TEST_F(AtomicFile, CheckFailingFirstTimeResolvesNothing) {
    struct Spy : fp::Platform {
        mutable int calls = 0;
        std::expected<fp::EntryInfo, IoError> entry_info(const std::string& p) const override {
            ++calls;
            return Platform::entry_info(p);
        }
    } spy;
    auto r = write_atomic_checked(
        dir / "x", "new",
        [] { return std::expected<void, IoError>(std::unexpected(fp::io_error(IoKind::Other, "no"))); }, spy);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(spy.calls, 0);
}

TEST_F(AtomicFile, SixtyFourTakenNamesGiveUp) {
    struct Taken : fp::Platform {
        mutable int attempts = 0;
        std::expected<fp::File, IoError> create_pending(const std::string&) const override {
            // Answers each attempt as if the name were taken, which is the one outcome that leads
            // to a new name. Without a bound the save would loop for ever.
            ++attempts;
            return std::unexpected(fp::os_error(EEXIST));
        }
    } taken;
    auto r = write_atomic(dir / "doc.txt", std::string_view("x"), taken);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoKind::AlreadyExists);
    EXPECT_EQ(r.error().text, "Не удалось создать файл для сохранения / Cannot allocate a save file");
    // Pins the bound itself: one attempt more or fewer fails.
    EXPECT_EQ(taken.attempts, 64);
}

TEST_F(AtomicFile, TemporaryNameCarriesProcessAndIdentifier) {
    // The first half fills the groups 0190c3a2-5b7e-7f01 and the second 8a2c-3d4e5f607182. The
    // process number is in decimal in front of them.
    tavrinel_core::id::Uuid id(0x0190c3a25b7e7f01ULL, 0x8a2c3d4e5f607182ULL);
    EXPECT_EQ(temp_name(4242, id), ".quobrix-save-4242-0190c3a2-5b7e-7f01-8a2c-3d4e5f607182.tmp");
}

using test_support::FaultPlatform;

TEST_F(AtomicFile, FailureAtAnyStepLeavesTargetAndFolderAsTheyWere) {
    std::string path = rich_target("doc.kzx", "old content");
    std::string before = metadata_view(path);
    // Round n lets the save fail at its step n. Once n is past the last step nothing fails, the
    // save succeeds and the loop ends, so the number of steps need not be known here. The target
    // is made once, before the loop, because each failed round has to leave it fit for the next.
    for (int fail_at = 1;; ++fail_at) {
        FaultPlatform faults;
        faults.fail_at = fail_at;
        auto r = write_atomic(path, std::string_view("new content"), faults);
        if (r.has_value()) {
            EXPECT_GT(fail_at, 8);  // every step was reached and failed once
            break;
        }
        // The injected text must reach the caller, so an error that hides its cause is caught too.
        EXPECT_EQ(r.error().text.find("injected") == std::string::npos, false) << fail_at;
        EXPECT_EQ(test_support::read_file(path), "old content") << fail_at;
        EXPECT_EQ(metadata_view(path), before) << fail_at;
        EXPECT_TRUE(leftovers(dir).empty()) << fail_at;
    }
    // The last round ran without a fault and must have done the complete save.
    EXPECT_EQ(test_support::read_file(path), "new content");
    EXPECT_EQ(metadata_view(path), before);
}

TEST_F(AtomicFile, KillAtAnyStepLeavesTheWholeOldOrTheWholeNewFile) {
    // The contents differ in letter and in length, so a mixture, a cut-off file or new bytes over
    // a longer old file match neither.
    std::string old_content(300000, 'o'), new_content(200000, 'n');
    int killed = 0;
    for (int kill_at = 1;; ++kill_at) {
        // Built anew each round, since a kill after the rename leaves the new content in place.
        std::string path = rich_target("doc.kzx", old_content);
        std::string before = metadata_view(path);
        // The kill ends the whole process, so the save runs in a child and the parent looks at
        // what is left on the disk.
        int code = test_support::in_child([&] {
            FaultPlatform faults;
            faults.kill_at = kill_at;
            return write_atomic(path, std::string_view(new_content), faults).has_value() ? 0 : 1;
        });
        std::string now = test_support::read_file(path);
        EXPECT_TRUE(now == old_content || now == new_content) << kill_at << ": " << now.size() << " bytes";
        // Holds for both outcomes. The metadata must therefore be on the temporary file before the
        // rename, or a kill just after it would show a new file without them.
        EXPECT_EQ(metadata_view(path), before) << kill_at;
        // A killed process cannot clean up, so temporary files are allowed here. They are removed
        // to give the next round an empty start.
        for (const std::string& name : leftovers(dir)) std::filesystem::remove(dir / name);
        // A child ended by SIGKILL reports 128 + 9 = 137. Any other code means that the kill step
        // lay past the end of the save, which must then have succeeded.
        if (code != 128 + SIGKILL) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(now, new_content);
            break;
        }
        ++killed;
    }
    // Guards against a loop that ends early and has tried hardly any step.
    EXPECT_GT(killed, 8);
}

// A save to a name that holds no file yet: a failure at any step leaves no
// file and no temporary one, and the last round writes the file whole.
TEST_F(AtomicFile, FailureAtAnyStepOfASaveToANewFileLeavesNoFile) {
    std::string path = dir / "new.kzx";
    int failed = 0;
    for (int fail_at = 1;; ++fail_at) {
        FaultPlatform faults;
        faults.fail_at = fail_at;
        auto r = write_atomic(path, std::string_view("new content"), faults);
        // Success means that fail_at is past the last step, so every step before it has failed
        // once.
        if (r.has_value()) break;
        ++failed;
        EXPECT_NE(r.error().text.find("injected"), std::string::npos) << fail_at << ": " << r.error().text;
        EXPECT_FALSE(std::filesystem::exists(path)) << fail_at;
        EXPECT_TRUE(leftovers(dir).empty()) << fail_at;
    }
    // The bound is lower than the one for replacing a file with rich metadata, as there is no old
    // file here to carry anything from.
    EXPECT_GT(failed, 4);
    EXPECT_EQ(test_support::read_file(path), "new content");
}

// Killed at any step of a save to a new name, the name holds nothing or the
// whole new file, and a later save to it succeeds.
TEST_F(AtomicFile, KillAtAnyStepOfASaveToANewFileLeavesNothingOrTheWholeFile) {
    std::string content(200000, 'n');
    int killed = 0;
    for (int kill_at = 1;; ++kill_at) {
        std::string path = dir / "new.kzx";
        // The round before may have been killed after its rename. Each round has to start with no
        // file under the name; removing an absent one is no error.
        std::filesystem::remove(path);
        int code = test_support::in_child([&] {
            FaultPlatform faults;
            faults.kill_at = kill_at;
            return write_atomic(path, std::string_view(content), faults).has_value() ? 0 : 1;
        });
        // Either outcome is fine while the child is being killed, but a file that exists must be
        // complete.
        if (std::filesystem::exists(path)) EXPECT_EQ(test_support::read_file(path), content) << kill_at;
        for (const std::string& name : leftovers(dir)) std::filesystem::remove(dir / name);
        if (code != 128 + SIGKILL) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(test_support::read_file(path), content);
            break;
        }
        // A save in the same folder must still work after the kill. It uses another name, so the
        // next round's target is not affected.
        EXPECT_TRUE(write_atomic(dir / "again.kzx", std::string_view("x")).has_value()) << kill_at;
        ++killed;
    }
    EXPECT_GT(killed, 4);
}

TEST_F(AtomicFile, ReaderSeesOnlyWholeVersions) {
    std::string path = dir / "shared.txt";
    // At 1 MiB each, a target written in place would spend long enough half written for a reader
    // to catch it.
    std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    test_support::write_file(path, a);
    pid_t writer = fork();
    if (writer == 0) {
        for (int i = 0; i < 40; ++i) {
            // The file starts as a, and round 0 writes b, round 1 a, and so on, so each of the 40
            // saves really changes the content.
            if (!write_atomic(path, std::string_view(i % 2 ? a : b)).has_value()) _exit(1);
        }
        // _exit skips destructors and GoogleTest's own ending; a normal exit path in the child
        // could remove the folder that the parent is still reading.
        _exit(0);
    }
    int reads = 0, bad = 0, status = 0;
    // WNOHANG returns 0 while the writer is running, so the parent reads as often as it can. The
    // call that ends the loop also collects the child and fills in status.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        std::string now = test_support::read_file(path);
        ++reads;
        if (now != a && now != b) ++bad;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

TEST_F(AtomicFile, UnprivilegedUserCannotKeepAnotherOwnersFileAndChangesNothing) {
    // The folder and the file are both writable by everyone, so the child could write the bytes
    // and do the rename. What it cannot do is give the new file to the old owner, and the save
    // must then fail instead of changing hands.
    chmod(dir.path().c_str(), 0777);
    std::string path = dir / "roots.txt";
    test_support::write_file(path, "old content");
    chmod(path.c_str(), 0666);
    std::string before = metadata_view(path);
    int code = test_support::in_child(
        [&] {
            auto r = write_atomic(path, std::string_view("new content"));
            // The codes 1, 2 and 3 tell apart a save that went through, a text without the prefix
            // and a wrong kind of error.
            if (r.has_value()) return 1;
            if (r.error().text.rfind(PRESERVE_FAILED_PREFIX, 0) != 0) return 2;
            return r.error().kind == IoKind::PermissionDenied ? 0 : 3;
        },
        /*as_nobody=*/true);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test_support::read_file(path), "old content");
    EXPECT_EQ(metadata_view(path), before);
    EXPECT_TRUE(leftovers(dir).empty());
}

TEST_F(AtomicFile, UnprivilegedUserKeepsOwnFilesMetadata) {
    chmod(dir.path().c_str(), 0777);
    std::string path = dir / "mine.txt";
    int code = test_support::in_child(
        [&] {
            // Written inside the child so that the file belongs to the unprivileged user, who can
            // then keep all of its metadata without special rights.
            test_support::write_file(path, "old content");
            chmod(path.c_str(), 0640);
            setxattr(path.c_str(), "user.note", "kept", 4, 0);
            setxattr(path.c_str(), fp::posix::CREATION_XATTR, le(42, 8).data(), 8, 0);
            setxattr(path.c_str(), fp::posix::ATTRIBUTES_XATTR, le(0x2, 4).data(), 4, 0);
            std::string before = metadata_view(path);
            auto r = write_atomic(path, std::string_view("new content"));
            if (!r.has_value()) {
                // The child reports to the parent by exit code alone, so the details go to stderr.
                std::fprintf(stderr, "%s\n", r.error().text.c_str());
                return 1;
            }
            std::string after = metadata_view(path);
            if (after != before) std::fprintf(stderr, "%s\n---\n%s\n", before.c_str(), after.c_str());
            return after == before && test_support::read_file(path) == "new content" ? 0 : 2;
        },
        /*as_nobody=*/true);
    EXPECT_EQ(code, 0);
}

// A file system without extended attributes (ramfs): a file with nothing to
// carry is still saved in place, and a new one is still private.
TEST(AtomicFileWithoutAttributes, SavesWhenNothingNeedsCarrying) {
    TempDir dir;
    std::string mount_point = dir / "ramfs";
    std::filesystem::create_directory(mount_point);
    // run gives back the command's output, and "ok" is printed only if the mount succeeded. An
    // error message would be in the output as well because of 2>&1.
    if (test_support::run("mount -t ramfs none '" + mount_point + "' 2>&1 && echo ok") != "ok\n") {
        GTEST_SKIP() << "cannot mount a ramfs here";
    }
    std::string path = mount_point + "/doc.txt";
    test_support::write_file(path, "old");
    chmod(path.c_str(), 0644);
    // No ASSERT stands between the mount and the umount. The results are collected first and
    // judged after the folder is released, so a failure does not leave the mount behind.
    auto saved = write_atomic(path, std::string_view("new"));
    auto created = write_atomic(mount_point + "/new.txt", std::string_view("fresh"));
    struct stat st {
    }, fresh{};
    stat(path.c_str(), &st);
    stat((mount_point + "/new.txt").c_str(), &fresh);
    std::string content = test_support::read_file(path);
    test_support::run("umount '" + mount_point + "'");
    ASSERT_TRUE(saved.has_value()) << saved.error().text;
    ASSERT_TRUE(created.has_value()) << created.error().text;
    EXPECT_EQ(content, "new");
    // The existing file keeps its 0644, while the one that was not there before gets 0600.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(fresh.st_mode & 07777, 0600u);
}

// Run under strace by the ordering test below.
TEST(AtomicFileTrace, DISABLED_SaveOnce) {
    const char* path = std::getenv("TAVRINEL_TRACE_TARGET");
    // The variable is set by the test that starts strace; a plain run with disabled tests switched
    // on has no target and skips.
    if (!path) GTEST_SKIP();
    ASSERT_TRUE(write_atomic(path, std::string_view("new content")).has_value());
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string result_of(const std::string& line) {
    // Takes what follows the last "= ", so a line ending in ") = 7" gives "7". It is kept as text
    // because it is only matched against other lines.
    return line.substr(line.rfind("= ") + 2);
}

// Runs its own binary again under strace with the single save selected, then reads the order of
// system calls from the trace. The order cannot be seen in the finished file; it matters only when
// the machine stops in the middle.
TEST(AtomicFileTrace, FlushesTheFileBeforeTheRenameAndTheFolderAfter) {
    TempDir dir;
    std::string path = dir / "doc.txt";
    test_support::write_file(path, "old content");
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    // readlink does not end the text with a zero byte, and the size passed above leaves room for
    // one.
    self[n] = '\0';
    std::string trace = test_support::run(
        "TAVRINEL_TRACE_TARGET='" + path + "' strace -f -qq -e trace=openat,fsync,renameat,renameat2 '" + self +
        "' --gtest_also_run_disabled_tests --gtest_filter=AtomicFileTrace.DISABLED_SaveOnce 2>&1");
    // Containers and hardened systems may forbid tracing, which says nothing about the save.
    if (trace.find("PTRACE_TRACEME") != std::string::npos ||
        trace.find("Operation not permitted") != std::string::npos) {
        GTEST_SKIP() << "cannot trace here";
    }
    auto lines = lines_of(trace);
    std::string temp_fd;
    // Positions are stored as i + 1, so 0 means "not seen" and the comparisons at the end fail for
    // a missing step.
    std::size_t created = 0, flushed = 0, renamed = 0, folder_flushed = 0;
    std::string folder_fd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // O_EXCL picks out the call that creates the temporary file; its result is the descriptor
        // whose fsync is looked for next.
        if (l.find("openat(") != std::string::npos && l.find(TEMP_PREFIX) != std::string::npos &&
            l.find("O_EXCL") != std::string::npos) {
            created = i + 1;
            temp_fd = result_of(l);
        } else if (!temp_fd.empty() && l.find("fsync(" + temp_fd + ")") != std::string::npos && !renamed) {
            // Only flushes before the rename count, and a later one replaces an earlier one.
            flushed = i + 1;
        } else if (l.find("renameat") != std::string::npos && l.find(TEMP_PREFIX) != std::string::npos &&
                   l.find("\"doc.txt\"") != std::string::npos) {
            renamed = i + 1;
            std::size_t comma = l.find(", ", l.find(TEMP_PREFIX));
            // Cuts out the argument after the temporary name, the descriptor of the folder renamed
            // into. In renameat(5, "….tmp", 5, "doc.txt") the first comma found follows the
            // temporary name, and the text up to the next comma is "5".
            folder_fd = l.substr(comma + 2, l.find(',', comma + 2) - comma - 2);
        } else if (renamed && l.find("fsync(" + folder_fd + ")") != std::string::npos) {
            folder_flushed = i + 1;
        }
    }
    // The chain runs 0 < created < flushed < renamed < folder_flushed. The file's flush must come
    // before its new name appears, and the folder's flush after it, as that is what makes the
    // rename itself last.
    EXPECT_GT(created, 0u) << trace;
    EXPECT_GT(flushed, created) << trace;
    EXPECT_GT(renamed, flushed) << trace;
    EXPECT_GT(folder_flushed, renamed) << trace;
    EXPECT_EQ(test_support::read_file(path), "new content");
}

}  // namespace TAVRINEL_FILE_LOCAL
