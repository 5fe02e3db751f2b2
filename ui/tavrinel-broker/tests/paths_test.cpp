/*
 * Checks where the broker puts its socket and its nonce, and how it names itself for a user and
 * profile. Environment lookups go through a map in place of the real environment, while folders,
 * modes, links and owners are real ones made in a temporary folder. Broker names are compared with
 * a hash computed by a Python script, so the C++ hash is not checked against itself. The nonce
 * tests call new_nonce on a profile, then look at what is left on disk; those that involve another
 * user run only as root.
 */
#include "tavrinel-broker/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "helpers.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;
namespace fs = std::filesystem;

// The returned Env owns its map, so it may outlive the argument. It keeps an unset variable
// (nullopt) apart from one set to an empty string, and the socket folder cases use both.
Env fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto found = vars.find(name);
        if (found == vars.end()) return std::nullopt;
        return found->second;
    };
}

TEST(BrokerName, HashesWithFnv1a64) {
    // With no bytes to mix in, the hash is the FNV-1a starting value itself; "a" below adds one
    // round of xor and multiply.
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
}

// The reference hashes the key bytes it is given; the test states what the
// key is, so the user-name and path rules are checked, not restated.
std::string reference_name(broker_test::TempDir& dir, const std::string& key) {
    // The key travels in a file, not on the command line, so quotes, bars and non-ASCII bytes
    // reach the script unchanged.
    broker_test::write_text(dir / "key", key);
    // The script keeps the product to 64 bits with a modulus, as unsigned overflow does in C++,
    // and prints no newline, so the output file holds exactly the name.
    std::string command =
        "/usr/bin/python3 -c \"import sys\nh=0xcbf29ce484222325\nfor b in open(sys.argv[1],'rb').read():\n"
        "  h=((h^b)*0x100000001b3)%(1<<64)\nprint('quobrix-%016x'%h,end='')\" " +
        (dir / "key").string() + " > " + (dir / "name").string();
    EXPECT_EQ(broker_test::run(command), 0);
    return broker_test::read_text(dir / "name");
}

TEST(BrokerName, AgreesWithAnIndependentHash) {
    TAVRINEL_REQUIRE_REFERENCE(broker_test::have("/usr/bin/python3"), "python3");
    struct Case {
        const char* what;
        std::optional<std::string> user;
        std::string profile;
        std::string key;
    };
    // The key is user, bar, profile. A user name that is not UTF-8 counts as absent and leaves the
    // part before the bar empty, while a bad byte in the profile becomes U+FFFD, the bytes ef bf
    // bd.
    const Case cases[] = {
        {"user present", "anna", "/home/anna/.local/share/Quobrix", "anna|/home/anna/.local/share/Quobrix"},
        {"user absent", std::nullopt, "/p", "|/p"},
        {"user not UTF-8", std::string("an\xff"), "/p", "|/p"},
        {"user in Cyrillic", "Анна", "/p", "Анна|/p"},
        {"profile in other case", "anna", "/P", "anna|/P"},
        {"profile with trailing slash", "anna", "/p/", "anna|/p/"},
        {"profile not UTF-8", "anna", "/p\xff", "anna|/p\xef\xbf\xbd"},
    };
    broker_test::TempDir dir;
    for (const auto& c : cases) EXPECT_EQ(broker_name(c.user, c.profile), reference_name(dir, c.key)) << c.what;
    // The profile is not normalised: a change of case or a trailing slash gives another broker.
    EXPECT_NE(broker_name("anna", "/p"), broker_name("anna", "/P"));
    EXPECT_NE(broker_name("anna", "/p"), broker_name("anna", "/p/"));
}

TEST(SocketFolder, TakesTheRuntimeFolderOnlyWhenItIsPrivate) {
    broker_test::TempDir dir;
    fs::path good = dir / "run";
    fs::create_directory(good);
    ::chmod(good.c_str(), 0700);
    fs::path open = dir / "open";
    fs::create_directory(open);
    ::chmod(open.c_str(), 0755);
    unsigned me = ::geteuid();
    // The fallback carries the user id, so two users without a runtime folder do not share one.
    std::string fallback = "/tmp/quobrix-" + std::to_string(me);
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {"private runtime folder", {{"XDG_RUNTIME_DIR", good.string()}}, good.string()},
        {"unset", {}, fallback},
        {"empty", {{"XDG_RUNTIME_DIR", ""}}, fallback},
        {"relative", {{"XDG_RUNTIME_DIR", "run"}}, fallback},
        {"mode 0755", {{"XDG_RUNTIME_DIR", open.string()}}, fallback},
        {"missing", {{"XDG_RUNTIME_DIR", (dir / "none").string()}}, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(socket_folder(fake_env(c.env), me).string(), c.expected) << c.what;
    // The folder is mode 0700 but belongs to me, so asking for me + 1 tests the check of the owner
    // without needing root.
    EXPECT_EQ(socket_folder(fake_env({{"XDG_RUNTIME_DIR", good.string()}}), me + 1).string(),
              "/tmp/quobrix-" + std::to_string(me + 1));
    auto addr = broker_addr("/p", fake_env({{"XDG_RUNTIME_DIR", good.string()}, {"USERNAME", "anna"}}), me);
    EXPECT_EQ(addr, good / broker_name("anna", "/p"));
}

TEST(Nonce, IsSixtyFourHexDigitsPrivateToTheUser) {
    broker_test::TempDir dir;
    // Neither level exists yet, so new_nonce has to create both "a" and the profile folder.
    fs::path profile = dir / "a" / "Quobrix";
    auto nonce = new_nonce(profile);
    ASSERT_TRUE(nonce) << nonce.error().text;
    std::string stored = broker_test::read_text(profile / "broker.nonce");
    EXPECT_EQ(stored, *nonce);
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((profile / "broker.nonce").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(profile / "broker.nonce.tmp"));

    // A second start finds the folder and the old nonce in place; it must succeed all the same and
    // write a new value.
    auto again = new_nonce(profile);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *nonce);
}

TEST(Nonce, AnotherUserCanReadNeitherTheFileNorTheFolder) {
    TAVRINEL_REQUIRE_REFERENCE(broker_test::have("setpriv"), "setpriv (util-linux)");
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a command as another user";
    broker_test::TempDir dir;
    // The nobody user must reach the profile, so that only its own mode stops it.
    ::chmod(dir.path().c_str(), 0755);
    fs::path profile = dir / "Quobrix";
    ASSERT_TRUE(new_nonce(profile));
    // Drops the user, the group and the extra groups, since root's groups could otherwise still
    // grant access.
    const std::string as_nobody = "setpriv --reuid 65534 --regid 65534 --clear-groups ";
    EXPECT_NE(broker_test::run(as_nobody + "cat " + (profile / "broker.nonce").string() + " >/dev/null 2>&1"), 0);
    EXPECT_NE(broker_test::run(as_nobody + "ls " + profile.string() + " >/dev/null 2>&1"), 0);
    // The control: nobody can list the parent, so the two failures above come from the profile's
    // modes and not from setpriv failing to run.
    EXPECT_EQ(broker_test::run(as_nobody + "ls " + dir.path().string() + " >/dev/null 2>&1"), 0);
    // A nonce file made readable by mistake is narrowed again by the next start.
    ::chmod(profile.c_str(), 0755);
    ::chmod((profile / "broker.nonce").c_str(), 0644);
    ASSERT_TRUE(new_nonce(profile));
    EXPECT_NE(broker_test::run(as_nobody + "cat " + (profile / "broker.nonce").string() + " >/dev/null 2>&1"), 0);
}

// new_nonce writes through broker.nonce.tmp. Following a link there would overwrite the link's
// target, so the call must fail, leave the target's text alone and put no nonce in place.
TEST(Nonce, ALinkPlantedAsTheStagingFileIsRefused) {
    broker_test::TempDir dir;
    fs::path profile = dir / "Quobrix";
    fs::create_directory(profile);
    fs::path target = dir / "victim";
    broker_test::write_text(target, "keep me");
    fs::create_symlink(target, profile / "broker.nonce.tmp");
    auto nonce = new_nonce(profile);
    ASSERT_FALSE(nonce);
    EXPECT_EQ(broker_test::read_text(target), "keep me");
    EXPECT_FALSE(fs::exists(profile / "broker.nonce"));
}

TEST(Nonce, AStagingFileOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    broker_test::TempDir dir;
    fs::path profile = dir / "Quobrix";
    fs::create_directory(profile);
    broker_test::write_text(profile / "broker.nonce.tmp", "");
    // The staging file is empty and an ordinary file; only its owner differs, so the refusal can
    // rest on nothing else.
    ASSERT_EQ(::chown((profile / "broker.nonce.tmp").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(new_nonce(profile));
}

TEST(FullPath, IsLexicalAndAbsolute) {
    fs::path cwd = fs::current_path();
    struct Case {
        std::string in;
        fs::path expected;
    };
    // Paths are resolved as text, so those that do not exist work too. Going up from
    // "/missing/dir/.." keeps the trailing slash, a relative path starts at the current folder,
    // and a backslash is an ordinary character.
    const Case cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b//c", "/a/b/c"}, {"x/y", cwd / "x/y"}, {"/missing/dir/..", "/missing/"},
        {"/a\\b", "/a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(full_path(c.in), c.expected) << c.in;
}

TEST(FileName, IsTheLastComponent) {
    struct Case {
        std::string_view in;
        std::optional<std::string_view> expected;
    };
    // A trailing slash is ignored, so "/d/" gives "d". The root, an empty path and one ending in
    // ".." have no name.
    const Case cases[] = {{"/d/a.txt", "a.txt"}, {"/d/", "d"},       {"a", "a"},      {"/d/..", std::nullopt},
                          {"/", std::nullopt},   {"", std::nullopt}, {"a\\b", "a\\b"}};
    for (const auto& c : cases) EXPECT_EQ(file_name_of(c.in), c.expected) << c.in;
}

}  // namespace TAVRINEL_FILE_LOCAL
