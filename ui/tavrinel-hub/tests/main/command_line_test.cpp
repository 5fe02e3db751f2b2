#include "tavrinel-hub/main/command_line.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub;
using namespace tavrinel_hub::command_line;

Opts options(const std::vector<std::string>& args) {
    auto role = choose(args);
    auto* display = std::get_if<DisplayRole>(&role);
    EXPECT_NE(display, nullptr);
    return display ? display->opts : Opts{};
}

TEST(CommandLine, RoleChoice) {
    auto check = choose(std::vector<std::string>{"--env-check", "r.json", "--theme", "x"});
    ASSERT_TRUE(std::holds_alternative<EnvCheckRole>(check));
    EXPECT_EQ(std::get<EnvCheckRole>(check).receipt, "r.json");

    auto helper = choose(std::vector<std::string>{"--update-helper"});
    ASSERT_TRUE(std::holds_alternative<UpdateHelperRole>(helper));
    EXPECT_TRUE(std::get<UpdateHelperRole>(helper).args.empty());
    auto lossy = choose(std::vector<std::string>{"--update-helper", "apply", "a\xFF"});
    EXPECT_EQ(std::get<UpdateHelperRole>(lossy).args, (std::vector<std::string>{"apply", "a\xEF\xBF\xBD"}));

    auto worker = choose(std::vector<std::string>{"--settings-worker"});
    ASSERT_TRUE(std::holds_alternative<WorkerRole>(worker));
    EXPECT_EQ(std::get<WorkerRole>(worker).worker_switch, "--settings-worker");
}

TEST(CommandLine, OptionValues) {
    Opts none = options({});
    EXPECT_EQ(none.size, (Size{1440, 900}));
    EXPECT_EQ(none.scale, 2.0f);
    EXPECT_FALSE(none.theme);
    EXPECT_FALSE(none.frame_log);

    Opts twice = options({"--size", "800x600", "--theme", "dark", "--size", "+1024x+768", "--theme", "hc"});
    EXPECT_EQ(twice.size, (Size{1024, 768}));
    EXPECT_EQ(twice.theme, Theme::HighContrast);

    // Paths keep their bytes; texts are read as UTF-8.
    Opts bytes = options({"--screenshot", "/tmp/\xFF.png", "--scene", "\xFF", "--quit-after", "+5", "--scale", "0.5"});
    EXPECT_EQ(bytes.screenshot->native(), "/tmp/\xFF.png");
    EXPECT_EQ(bytes.scene, "\xEF\xBF\xBD");
    EXPECT_EQ(bytes.quit_after, 5u);
    EXPECT_EQ(bytes.scale, 0.5f);

    Opts all = options({"--ax-dump", "--frame-log", "--templates-org", "/org", "--text-input", "a|b|c",
                        "--update-smoke", "restart", "--dump-frame", "f.png"});
    EXPECT_TRUE(all.ax_dump);
    EXPECT_TRUE(all.frame_log);
    EXPECT_EQ(*all.templates_org, "/org");
    EXPECT_EQ(*all.text_input, "a|b|c");
    EXPECT_EQ(*all.update_smoke, "restart");
    EXPECT_EQ(*all.dump_frame, "f.png");
}

TEST(CommandLine, TheFirstErrorEndsTheParse) {
    auto r = parse_options(std::vector<std::string>{"--theme", "Dark", "--bogus"});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "тема: light | dark | hc");
    // A value is taken whatever it looks like.
    auto v = parse_options(std::vector<std::string>{"--scene", "--theme"});
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->scene, "--theme");
}

}  // namespace TAVRINEL_FILE_LOCAL
