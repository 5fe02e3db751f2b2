/*
 * Feeds profile_dir a table of made-up environments and compares the folder it picks, so the real
 * environment of the test run has no influence.
 */
#include "tavrinel-core/profile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_core::profile::Env;
using tavrinel_core::profile::profile_dir;

Env fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto found = vars.find(name);
        // An unset variable gives no value while an empty one gives an empty string; the table
        // holds both, and both must fall through to the next source.
        if (found == vars.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ProfileDir, FollowsThePrecedenceOfTheVariables) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* expected;
    };
    // With no usable variable the folder lies under TMPDIR or else /tmp, and its name ends in the
    // number passed as the second argument.
    const Case cases[] = {
        {"own profile, unchanged", {{"QUOBRIX_PROFILE", "rel/p/"}, {"LOCALAPPDATA", "/l"}}, "rel/p/"},
        {"empty own profile", {{"QUOBRIX_PROFILE", ""}, {"LOCALAPPDATA", "/l"}}, "/l/Quobrix"},
        {"empty local data", {{"QUOBRIX_PROFILE", ""}, {"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}}, "/x/Quobrix"},
        {"home", {{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/Quobrix"},
        {"none of them", {{"QUOBRIX_PROFILE", ""}, {"LOCALAPPDATA", ""}}, "/tmp/Quobrix-1000"},
        {"none, with a temporary folder", {{"TMPDIR", "/var/t"}}, "/var/t/Quobrix-1000"},
    };
    for (const auto& c : cases) EXPECT_EQ(profile_dir(fake_env(c.env), 1000).string(), c.expected) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
