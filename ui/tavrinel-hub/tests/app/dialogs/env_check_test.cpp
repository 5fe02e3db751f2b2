// The environment check dialog over the real check worker, through the
// headless driver.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "main/hub_window.h"
#include "tavrinel-core/temp_folder.h"
#include "testing/temp_dir.h"
#include "workers.h"

namespace hub_test {
namespace TAVRINEL_FILE_LOCAL {

namespace key = tavrinel_platform::key;
namespace event = tavrinel_platform::event;
namespace ec = env_check;

// The program's own check worker with room past its 30 s: a sanitized worker
// on a busy machine may need more, and no row here tests the deadline.
void on_settings(app::App& a) {
    // The button that opens the dialog is looked up on this page. Assigning a new EnvView also
    // drops whatever report or run the old one held.
    a.page = app::Page::Settings;
    a.env_check = ec::EnvView(content_worker::WorkerCommand{
        TAVRINEL_HUB_PROGRAM, {std::string(ec::WORKER_SWITCH)}, std::chrono::seconds(60)});
}

constexpr const char* EMPTY_PANEL = "Выберите строку — здесь будет, что она значит и как поступить.";

// A file association tool that names another program, so the row offers its command.
struct OtherDefault {
    // Puts a folder with a script called xdg-mime at the front of PATH, where the check worker
    // finds it before the real tool. It has to be built before the run starts and to live until
    // the run ends. The old PATH stays behind it, so other programs are still found.
    tavrinel_testing::TempDir bin{"env-dialog-bin"};
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    OtherDefault() {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before it is made executable and run.
        std::ofstream(bin / "xdg-mime") << "#!/bin/sh\necho other-writer.desktop\n";
        ::chmod((bin / "xdg-mime").c_str(), 0755);
        ::setenv("PATH", (bin.path().string() + ":" + old_path).c_str(), 1);
    }
    // The destructor body runs before `bin` is destroyed, so PATH stops naming the folder first.
    ~OtherDefault() { ::setenv("PATH", old_path.c_str(), 1); }
};

// The constructor draws one frame, because clicks and name lookups work on the nodes of a drawn
// frame.
struct Dialog {
    Driven d;
    explicit Dialog(double h = 900) : d(1440, h, 1, on_settings) { d.driver->frame(); }
    app::App& a() { return d.app(); }
    // The frame after the wait is needed for the nodes to show the finished report. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    void settle() {
        auto done = d.driver->wait_for([](const app::App& x) { return !x.env_check.running(); });
        ASSERT_TRUE(done) << done.error();
        d.driver->frame();
    }
    // Finds the panel by its text, either the prompt for no selection or the code part shown for a
    // selected row. An empty string means that neither was drawn.
    std::string panel() const {
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with("Выберите строку") || n.name.find(" · код ") != std::string::npos) return n.name;
        return {};
    }
    // Row names begin with the check's title and a colon, followed by its result, which depends on
    // the machine. The whole name is returned so that a test can click it.
    std::string row_name(std::string_view id) const {
        auto title = std::string(ec::name_of(id).first) + ": ";
        for (const auto& n : d.driver->nodes())
            if (n.name.starts_with(title)) return n.name;
        return {};
    }
    // The pointer is moved over the card first, since a wheel event carries no position of its
    // own. Both events are only queued until the pump.
    void wheel(double dy) {
        d.driver->host().post(event::MouseMove{720, 200});
        d.driver->host().post(event::Wheel{0, dy});
        d.driver->host().pump();
    }
};

// The request has to describe the window as it is, in size, backend and accessibility counts, and
// to name a profile inside the private folder. It is read right after the click, while the run is
// still going.
TEST(EnvCheckDialog, FirstOpeningStartsARunWithTheWindowsRequest) {
    Dialog g;
    ASSERT_TRUE(g.d.driver->click_named("Проверка среды"));
    ASSERT_TRUE(g.a().env_check_open);
    EXPECT_TRUE(g.a().env_check.running());
    EXPECT_TRUE(g.d.has("Проверяем — отдельный процесс, не дольше 30 с…"));
    EXPECT_TRUE(g.d.has("Проверяем…"));
    const auto& q = g.a().env_check.last_request();
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->present);
    EXPECT_EQ(q->backend, "X11");
    EXPECT_EQ(q->width, 1440u);
    EXPECT_EQ(q->height, 900u);
    EXPECT_EQ(q->a11y_total, g.a().access_nodes);
    EXPECT_EQ(q->a11y_named, g.a().access_named);
    EXPECT_TRUE(q->save);
    auto folder = tavrinel_core::temp_folder::private_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(q->profile, std::filesystem::path(*folder) / "quobrix-env-check");
    g.settle();
    ASSERT_TRUE(g.a().env_check.report());
    EXPECT_EQ(g.a().env_check.report()->rows.size(), ec::ROW_COUNT);
    EXPECT_FALSE(g.d.has("Проверяем…"));
    // Closed and opened again with a report: no new run.
    g.d.driver->key(key::Escape);
    EXPECT_FALSE(g.a().env_check_open);
    g.a().open_env_check();
    g.d.driver->frame();
    EXPECT_FALSE(g.a().env_check.running());
}

// The request carries device pixels: 1000 by 700 at scale 1.5 gives 1500 by 1050. The run is
// waited for at the end so that it is over before the window goes.
TEST(EnvCheckDialog, DeviceSizeFollowsTheScale) {
    Driven d(1000, 700, 1.5, on_settings);
    d.driver->frame();
    d.app().open_env_check();
    d.driver->frame();
    ASSERT_TRUE(d.app().env_check.last_request());
    EXPECT_EQ(d.app().env_check.last_request()->width, 1500u);
    EXPECT_EQ(d.app().env_check.last_request()->height, 1050u);
    auto done = d.driver->wait_for([](const app::App& x) { return !x.env_check.running(); });
    EXPECT_TRUE(done);
}

// `other` is declared before the dialog, so the changed PATH is in place when the worker starts
// and is restored only after the dialog is gone. A second click on the selected row clears the
// selection and brings the prompt back.
TEST(EnvCheckDialog, SelectingRowsAndTheCommand) {
    OtherDefault other;
    Dialog g;
    g.a().open_env_check();
    g.d.driver->frame();
    g.settle();
    EXPECT_TRUE(g.panel().starts_with(EMPTY_PANEL)) << g.panel();
    const auto os = g.row_name("os");
    ASSERT_FALSE(os.empty()) << g.d.names();
    ASSERT_TRUE(g.d.driver->click_named(os));
    EXPECT_EQ(g.a().env_check_selected, 0u);
    EXPECT_TRUE(g.panel().starts_with("ОС и версия · ")) << g.panel();
    ASSERT_TRUE(g.d.driver->click_named(os));
    EXPECT_FALSE(g.a().env_check_selected);
    EXPECT_TRUE(g.panel().starts_with(EMPTY_PANEL)) << g.panel();

    // Rows in order or not checked carry no action.
    std::size_t actions = 0;
    // Counts the rows that should offer a button and compares them with the buttons drawn. This
    // holds only while the window is high enough to show each such row, which the default height
    // of 900 provides.
    for (const auto& r : g.a().env_check.report()->rows)
        if ((r.status == ec::Status::Warn || r.status == ec::Status::Fail) && r.action != ec::Action::None) ++actions;
    std::size_t buttons = 0;
    for (const auto& n : g.d.driver->nodes())
        if (n.name == "Команда" || n.name == "Как обойти" || n.name == "Открыть") ++buttons;
    EXPECT_EQ(buttons, actions);

    const auto& rows = g.a().env_check.report()->rows;
    // This code shows that the worker asked the script on PATH and not the machine's own tool; the
    // button and the copied command below depend on it.
    ASSERT_EQ(rows[7].code, "ASSOC_OTHER");
    ASSERT_TRUE(g.d.has("Команда"));
    // One click does three things: it copies the row's hint, selects the row and sets the note
    // that says what was copied.
    auto out = g.d.driver->click_named("Команда");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->clipboard);
    EXPECT_EQ(*out->clipboard, rows[7].hint);
    EXPECT_EQ(g.a().env_check_selected, 7u);
    ASSERT_TRUE(g.a().env_check_note);
    EXPECT_TRUE(g.a().env_check_note->starts_with("Команда скопирована: xdg-mime default tavrinel-write.desktop"));
}

TEST(EnvCheckDialog, WheelMovesOneRowAndStopsAtTheLast) {
    // A 400-high window: the card is 360 high, the row area 126, two rows a view.
    Dialog g(400);
    g.a().open_env_check();
    g.d.driver->frame();
    g.settle();
    g.wheel(1);  // towards the user: down the rows
    EXPECT_EQ(g.a().env_check_scroll, 1u);
    // Together with the first notch this makes 41, enough to reach the end while ROW_COUNT is at
    // most 43. With two rows in view the last position is ROW_COUNT - 2.
    for (int i = 0; i < 40; ++i) g.wheel(1);
    EXPECT_EQ(g.a().env_check_scroll, ec::ROW_COUNT - 2);
    // One notch back moves at once, so notches past the end are not saved up.
    g.wheel(-1);
    EXPECT_EQ(g.a().env_check_scroll, ec::ROW_COUNT - 3);
    // A notch too small moves nothing.
    g.wheel(0.4);
    EXPECT_EQ(g.a().env_check_scroll, ec::ROW_COUNT - 3);
}

// A finished hand-off makes the next frame start a new check and show the result's text as the
// note, here even though the hand-off failed.
TEST(EnvCheckDialog, FinishedHandOffRunsTheCheckAgain) {
    Driven d(1440, 900, 1, [](app::App& a) {
        on_settings(a);
        file_defaults::Hooks hooks;
        // Runs the body in place instead of on a thread, so start() returns with the result
        // already there and the very next frame can take it.
        hooks.spawn = [](std::function<void()> body) -> std::optional<std::string> {
            body();
            return std::nullopt;
        };
        hooks.hand_off = [](bool) { return std::optional(file_defaults::Result{false, "нет страницы"}); };
        a.file_defaults = file_defaults::FileDefaults(hooks);
    });
    d.driver->frame();
    d.app().open_env_check();
    d.driver->frame();
    ASSERT_TRUE(d.driver->wait_for([](const app::App& x) { return !x.env_check.running(); }));
    d.driver->frame();
    // The first run has to be over, or the running check seen below could still be that one.
    ASSERT_FALSE(d.app().env_check.running());
    d.app().file_defaults.start();
    d.driver->frame();
    EXPECT_TRUE(d.app().env_check.running());
    EXPECT_EQ(d.app().env_check_note, "нет страницы");
    ASSERT_TRUE(d.driver->wait_for([](const app::App& x) { return !x.env_check.running(); }));
}

// A report far past the check's own rows, its last row's fix text 64 KiB
// with control characters: each frame stays short, and the command copies
// that text whole.
TEST(EnvCheckDialog, AHugeReportAndAHostileFixTextEndWithTheirText) {
    std::string hint = "xdg-mime default tavrinel-write.desktop ";
    // The size counts bytes, so the two-byte Cyrillic letters count double. A control sequence
    // comes first and then at every seventh piece, which spreads them over the whole text.
    for (int i = 0; hint.size() < 64 * 1024; ++i) hint += i % 7 == 0 ? std::string("\x01\t\r\n\x1b[2J") : "абв ";
    ec::Report report;
    report.os = "test";
    for (std::size_t i = 0; i < 10'000; ++i)
        report.rows.push_back(ec::row("os", ec::Status::Ok, "OK", "—", "в порядке", "", "", ec::Action::None, ""));
    report.rows.back() = ec::row("assoc", ec::Status::Warn, "ASSOC_OTHER", "S07", "другая программа", "\x07\x1b", "",
                                 ec::Action::Command, hint);
    Dialog g;
    // Showing a report before opening keeps the dialog from starting a run that would replace it;
    // the check of running() below confirms that.
    g.a().env_check.show(report);
    g.a().open_env_check();
    const auto timed = [&](const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(timed([&] { g.d.driver->frame(); }), std::chrono::seconds(5));
    EXPECT_FALSE(g.a().env_check.running());
    // One past the last row on purpose: the next frame has to pull the position back into range.
    // That also brings the last row into view, the one row with a command to click.
    g.a().env_check_scroll = report.rows.size();
    EXPECT_LT(timed([&] { g.d.driver->frame(); }), std::chrono::seconds(5));
    EXPECT_LT(g.a().env_check_scroll, report.rows.size());
    // Kept outside the timed step so that a missing button is asserted in the test itself, not
    // inside the lambda.
    std::optional<app::FrameOutput> out;
    EXPECT_LT(timed([&] {
                  auto clicked = g.d.driver->click_named("Команда");
                  if (clicked) out = *clicked;
              }),
              std::chrono::seconds(5));
    // The names are cut to 2'000 bytes because they can hold the 64 KiB text.
    ASSERT_TRUE(out) << g.d.names().substr(0, 2000);
    ASSERT_TRUE(out->clipboard);
    EXPECT_EQ(*out->clipboard, hint);
    EXPECT_EQ(g.a().env_check_selected, report.rows.size() - 1);
    ASSERT_TRUE(g.a().env_check_note);
    EXPECT_TRUE(g.a().env_check_note->starts_with("Команда скопирована: " + hint));
    // Draws once more with the long text now in both the selected row's panel and the note.
    EXPECT_LT(timed([&] { g.d.driver->frame(); }), std::chrono::seconds(5));
    EXPECT_TRUE(g.a().env_check_open);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace hub_test
