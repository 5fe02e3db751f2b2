// The environment check's row table and its names both ways.
#include <gtest/gtest.h>

#include "tavrinel-hub/model/env_check.h"

namespace TAVRINEL_FILE_LOCAL {

namespace ec = tavrinel_hub::env_check;

// Ids match exactly, case included: "OS" is as unknown as "zzz". An unknown id yields the title
// "?" and an empty subtitle, not an error.
TEST(EnvCheckNames, RowTitles) {
    struct Case {
        std::string id, title, subtitle;
    };
    const std::vector<Case> cases = {
        {"os", "ОС и версия", "версия системы, архитектура"},
        {"net", "Лента обновлений (сеть)", "HTTPS-запрос манифеста, подпись"},
        {"zzz", "?", ""},
        {"OS", "?", ""},
        {"", "?", ""},
    };
    for (const auto& c : cases) {
        auto [title, subtitle] = ec::name_of(c.id);
        EXPECT_EQ(title, c.title) << c.id;
        EXPECT_EQ(subtitle, c.subtitle) << c.id;
    }
}

TEST(EnvCheckNames, StatusAndActionWords) {
    // Goes from status to word and back. status_from returns an optional, so a word it cannot read
    // compares unequal to s and fails here.
    for (auto s : {ec::Status::Ok, ec::Status::Warn, ec::Status::Fail, ec::Status::Skip})
        EXPECT_EQ(ec::status_from(ec::status_name(s)), s);
    // Neither a trailing blank nor a change of case is forgiven.
    EXPECT_FALSE(ec::status_from("ok "));
    EXPECT_FALSE(ec::status_from("OK"));
    struct Case {
        std::string word;
        ec::Action action;
    };
    // Unlike statuses, an unknown action word is no failure: "open" and "" fall back to None, just
    // as "-" does.
    const std::vector<Case> cases = {{"assoc", ec::Action::Assoc}, {"how", ec::Action::How},
                                     {"cmd", ec::Action::Command}, {"-", ec::Action::None},
                                     {"open", ec::Action::None},   {"", ec::Action::None}};
    for (const auto& c : cases) EXPECT_EQ(ec::action_from(c.word), c.action) << c.word;
    // The word for Command is "cmd", so it can't be derived from the enumerator's name.
    EXPECT_EQ(ec::action_name(ec::Action::Command), "cmd");
}

}  // namespace TAVRINEL_FILE_LOCAL
