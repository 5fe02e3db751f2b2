// The scripted update run, step by step on a fake clock, over a source whose
// answers the test writes and over the demonstration.
#include "tavrinel-hub/main/update_smoke.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

namespace up = tavrinel_hub::updates;
namespace event = up::event;
using up::UpdateEvent;

// Answers each call with the events the test gave it; notes the calls.
class Scripted : public up::UpdateSource {
  public:
    // What the source answers to each call, written by a test before the source moves into the
    // updater. A call queues a copy of its list and the next poll delivers it; an empty list means
    // the call gets no answer at all.
    std::vector<UpdateEvent> on_check, on_download, on_arm, on_restart, on_rollback;
    // The first entry is the version current() names, so on its own it leaves nothing to go back
    // to. A rollback needs a second entry, which becomes its target.
    std::vector<up::KeptVersion> kept{{"0.9.4", "установлена"}};
    // Not owned: points at the test's own list, which must outlive the source. With null the calls
    // go unnoted.
    std::vector<std::string>* calls = nullptr;

    void set_waker(tavrinel_hub::Waker) override {}
    std::string current() const override { return "0.9.4"; }
    std::vector<up::KeptVersion> kept_versions() const override { return kept; }
    void start_check(up::Channel, std::uint64_t) override { answer("check", on_check); }
    void start_download(const up::Release& r, std::uint64_t) override { answer("download " + r.version, on_download); }
    void cancel_download() override { answer("cancel", {}); }
    void install_on_exit(bool on) override { answer(on ? "arm" : "disarm", on_arm); }
    void restart_now(std::uint64_t) override { answer("restart", on_restart); }
    void rollback(const std::string& v, std::uint64_t) override { answer("rollback " + v, on_rollback); }
    // Hands over the queue and leaves it empty, so a queued event is delivered once.
    std::vector<UpdateEvent> poll(std::uint64_t) override { return std::exchange(queued_, {}); }
    bool busy() const override { return false; }
    std::string origin(up::Channel) const override { return "feed"; }

  private:
    void answer(const std::string& call, const std::vector<UpdateEvent>& events) {
        if (calls) calls->push_back(call);
        // Appends behind events not yet polled, so two calls between polls are answered in the
        // order they were made.
        queued_.insert(queued_.end(), events.begin(), events.end());
    }
    std::vector<UpdateEvent> queued_;
};

struct Outcome {
    std::vector<std::string> lines;  // the "update smoke:" lines, the result's last
    std::vector<std::string> calls;
    std::size_t log_lines = 0;
    // Clock of the step that gave the result; stays 0 when the time runs out first.
    std::uint64_t ended_at = 0;
};

// Steps every 200 ms until the run ends or 20 s have passed.
Outcome run(const std::string& mode, std::unique_ptr<up::UpdateSource> source, std::vector<std::string>* calls) {
    up::Updater updater(std::move(source));
    tavrinel_hub::UpdateSmoke smoke(mode);
    Outcome o;
    // The clock exists only in this loop, so nothing waits for real. From 1,000 to 21,000 in steps
    // of 200 makes at most 101 steps, and a run still undecided then leaves no result line.
    for (std::uint64_t now = 1'000; now <= 21'000; now += tavrinel_hub::SMOKE_TICK_MS) {
        std::vector<std::string> said;
        auto result = smoke.step(updater, now, said);
        for (auto& l : said) {
            // Log lines are counted and kept out of the lines, so the cases compare only the run's
            // own words.
            if (l.starts_with("update log: "))
                ++o.log_lines;
            else
                o.lines.push_back(l);
        }
        if (result) {
            // The result comes without the prefix that the said lines carry, so it is added here.
            o.lines.push_back("update smoke: " + *result);
            o.ended_at = now;
            break;
        }
    }
    // A repeated log line would make the count too high and a lost one too low.
    EXPECT_EQ(o.log_lines, updater.log.size()) << "each log line once";
    if (calls) o.calls = *calls;
    return o;
}

TEST(UpdateSmoke, EachModeOverAScriptedSource) {
    // 9,437,184 is 9 × 1024 × 1024; the found line must print it as plain bytes.
    const up::Release release{"0.9.5", {"Исправления"}, 9'437'184};
    struct Case {
        const char* name;
        std::string mode;
        std::function<void(Scripted&)> script;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"install",
         "install",
         [&](Scripted& s) {
             s.on_check = {event::CheckResult{release}};
             s.on_download = {event::DownloadProgress{1, 9'437'184}, event::Downloaded{}};
             // A log line is the whole answer to arm here, and the run ends as staged. The next
             // case answers the same call with Refused, which ends the run with that text instead.
             s.on_arm = {event::Log{"Установка при выходе подготовлена: пакет распакован и проверен"}};
         },
         {"update smoke: current 0.9.4", "update smoke: found 0.9.5 (9437184 bytes)",
          "update smoke: staged, quitting — the helper installs after exit"},
         {"check", "download 0.9.5", "arm"}},
        {"install refused",
         "install",
         [&](Scripted& s) {
             s.on_check = {event::CheckResult{release}};
             s.on_download = {event::Downloaded{}};
             s.on_arm = {event::Refused{"Сначала загрузите обновление"}};
         },
         {"update smoke: current 0.9.4", "update smoke: found 0.9.5 (9437184 bytes)",
          "update smoke: refused: Сначала загрузите обновление"},
         {"check", "download 0.9.5", "arm"}},
        {"restart refused",
         "restart",
         [&](Scripted& s) {
             s.on_check = {event::CheckResult{release}};
             s.on_download = {event::Downloaded{}};
             s.on_restart = {event::Refused{"Закройте Duver"}};
         },
         {"update smoke: current 0.9.4", "update smoke: found 0.9.5 (9437184 bytes)",
          "update smoke: refused: Закройте Duver"},
         {"check", "download 0.9.5", "restart"}},
        {"up to date",
         "install",
         [](Scripted& s) { s.on_check = {event::CheckResult{}}; },
         {"update smoke: current 0.9.4", "update smoke: up to date"},
         {"check"}},
        {"a build without updates",
         "install",
         [](Scripted& s) { s.on_check = {event::Unavailable{"Обновления недоступны в этой сборке"}}; },
         {"update smoke: current 0.9.4", "update smoke: unavailable: Обновления недоступны в этой сборке"},
         {"check"}},
        {"a failed check",
         "restart",
         [](Scripted& s) { s.on_check = {event::Failed{"нет сети"}}; },
         {"update smoke: current 0.9.4", "update smoke: failed: нет сети"},
         {"check"}},
        {"rollback to the second kept version",
         "rollback",
         [](Scripted& s) {
             // Joins the installed 0.9.4 as the second entry, so the run must pick 0.9.3. Its only
             // call is the rollback, with no check before it.
             s.kept.emplace_back("0.9.3", "сохранена на диске · откат без сети");
             s.on_rollback = {event::Failed{"Откат не удался"}};
         },
         {"update smoke: rollback 0.9.4 → 0.9.3", "update smoke: failed: Откат не удался"},
         {"rollback 0.9.3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        auto source = std::make_unique<Scripted>();
        source->calls = &calls;
        c.script(*source);
        auto o = run(c.mode, std::move(source), &calls);
        EXPECT_EQ(o.lines, c.lines);
        EXPECT_EQ(o.calls, c.calls);
    }
}

TEST(UpdateSmoke, RollbackWithNothingKeptGivesUpAfterFiveSeconds) {
    std::vector<std::string> calls;
    auto source = std::make_unique<Scripted>();
    source->calls = &calls;
    auto o = run("rollback", std::move(source), &calls);
    EXPECT_EQ(o.lines, std::vector<std::string>{"update smoke: nothing to roll back to"});
    // Started at 1,000: 6,000 is not past the wait yet.
    EXPECT_EQ(o.ended_at, 6'200u);
    EXPECT_TRUE(o.calls.empty()) << "no check in a rollback run";
}

TEST(UpdateSmoke, RestartOverTheDemonstrationEndsUpToDate) {
    // The demonstration notes no calls, so no list is passed. Unlike the scripted restart, which
    // is refused, this run finds a release and still ends up to date.
    auto o = run("restart", std::make_unique<up::Demo>("updates.example"), nullptr);
    EXPECT_EQ(o.lines,
              (std::vector<std::string>{"update smoke: current 0.9.0", "update smoke: found 0.9.1 (18874368 bytes)",
                                        "update smoke: up to date"}));
    EXPECT_GE(o.log_lines, 3u);
}

}  // namespace TAVRINEL_FILE_LOCAL
