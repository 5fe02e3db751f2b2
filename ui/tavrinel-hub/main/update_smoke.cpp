/*
 * Drives the updater through a scripted run, one small step per call. A call polls the updater,
 * copies its new log lines to `out`, then acts on the state it finds. An empty result means "call
 * again"; a text ends the run. A state can last over many calls, so the words kept in `done_` let
 * each request go out a single time.
 */
#include "tavrinel-hub/main/update_smoke.h"

#include <algorithm>

namespace tavrinel_hub {

namespace st = updates::state;

bool UpdateSmoke::done(const char* word) const {
    return std::find(done_.begin(), done_.end(), word) != done_.end();
}

bool UpdateSmoke::once(const char* word) {
    if (done(word)) return false;
    done_.emplace_back(word);
    return true;
}

std::optional<std::string> UpdateSmoke::step(updates::Updater& updater, std::uint64_t now,
                                             std::vector<std::string>& out) {
    if (!start_) {
        start_ = now;
        // Said first, whatever the source reports before the first check.
        if (mode_ != "rollback") out.push_back("update smoke: current " + updater.source->current());
    }
    updater.poll(now);
    // `printed_` is an index into the log that lasts between calls, so a line is passed on once;
    // this counts on the log only growing.
    for (; printed_ < updater.log.size(); ++printed_) out.push_back("update log: " + updater.log[printed_]);
    if (updater.notice) return "refused: " + *updater.notice;
    if (mode_ == "rollback" && !done("rollback")) {
        // The second kept entry is the target, so a single one still counts as nothing to go back
        // to and the run keeps waiting.
        auto kept = updater.source->kept_versions();
        if (kept.size() > 1) {
            out.push_back("update smoke: rollback " + updater.source->current() + " → " + kept[1].first);
            updater.ask_rollback(kept[1].first);
            updater.answer_rollback(true, false, now);
            once("rollback");
        } else if (now - *start_ > SMOKE_ROLLBACK_WAIT_MS) {
            // The wait is strict: started at 1000, the run still waits at 6000 and gives up at
            // 6001.
            return std::string("nothing to roll back to");
        }
        return std::nullopt;
    }
    const bool rollback = mode_ == "rollback";
    auto& state = updater.state;
    if (std::holds_alternative<st::Idle>(state)) {
        if (once("check")) updater.check(now);
    } else if (std::holds_alternative<st::UpToDate>(state)) {
        // After a rollback this state does not end the run.
        if (!rollback) return std::string("up to date");
    } else if (auto* a = std::get_if<st::Available>(&state)) {
        if (once("download")) {
            out.push_back("update smoke: found " + a->release.version + " (" + std::to_string(a->release.size) +
                          " bytes)");
            updater.download(now);
        }
    } else if (auto* r = std::get_if<st::Ready>(&state); r && !rollback) {
        if (mode_ == "install") {
            // Arming and quitting take separate steps: the run ends only once the log confirms the
            // staging.
            if (!r->install_on_exit) {
                if (once("on-exit")) updater.set_install_on_exit(true);
            } else if (std::any_of(updater.log.begin(), updater.log.end(), [](const std::string& l) {
                           // Armed now, or in an earlier session.
                           return l.find("подготовлена") != std::string::npos ||
                                  l.find("(с прошлого сеанса)") != std::string::npos;
                       })) {
                return std::string("staged, quitting — the helper installs after exit");
            }
        } else if (once("restart")) {
            updater.restart(now);
        }
    } else if (auto* f = std::get_if<st::Failed>(&state)) {
        return "failed: " + f->text;
    } else if (auto* n = std::get_if<st::Unavailable>(&state)) {
        return "unavailable: " + n->text;
    }
    return std::nullopt;
}

}  // namespace tavrinel_hub
