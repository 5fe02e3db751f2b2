#include "tavrinel-hub/main/entry.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "tavrinel-ffi/sandbox/client.h"
#include "tavrinel-hub/bridge/broker/recents.h"
#include "tavrinel-hub/bridge/updates/system.h"
#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"
#include "tavrinel-hub/bridge/workers/dictionary/dictionary_run.h"
#include "tavrinel-hub/bridge/workers/documents/content_extract.h"
#include "tavrinel-hub/bridge/workers/documents/folder_worker.h"
#include "tavrinel-hub/bridge/workers/documents/preview_worker.h"
#include "tavrinel-hub/bridge/workers/env_check/env_report.h"
#include "tavrinel-hub/bridge/workers/recovery/recovery_worker.h"
#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"
#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"
#include "tavrinel-hub/main/command_line.h"
#include "tavrinel-hub/main/screenshot.h"
#include "tavrinel-hub/main/window.h"
#include "tavrinel-ui/host/frame_log.h"

namespace tavrinel_hub {

namespace {

constexpr int STATUS_FAILED = 1;
constexpr int STATUS_COMMAND_LINE = 2;

struct Routine {
    std::string_view worker_switch;
    bool (*run)();
};

// The switch must also be known to worker_limits::find, since choose makes a WorkerRole only from
// what that finds. A switch listed only here would end up as an unknown option.
constexpr Routine ROUTINES[] = {
    {"--recents-worker", &recents::FileRecents::worker_main},
    {"--broker-recents-worker", &broker::BrokerRecents::worker_main},
    {"--preview-worker", &preview::worker_main},
    {"--content-worker", &content_worker::worker_main},
    {"--folder-worker", &folder_worker::worker_main},
    {"--template-catalog-worker", &template_catalog_worker::worker_main},
    {"--settings-worker", &settings_worker::worker_main},
    {"--dictionary-worker", &dictionary_worker::worker_main},
    {"--recovery-worker", &recovery_worker::worker_main},
    {"--diagnostics-worker", &diagnostics_worker::worker_main},
    {"--env-check-worker", &env_check::worker_main},
};

void say(std::string line) {
    // The newline joins the text first so that both go out in one write. A failed write is
    // ignored, as there is nowhere left to report it.
    line += '\n';
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

int run_worker(std::string_view worker_switch) {
    for (const auto& r : ROUTINES)
        if (r.worker_switch == worker_switch) return r.run() ? 0 : STATUS_FAILED;
    // Reached when worker_limits knows a switch that has no routine in the table above.
    return STATUS_FAILED;
}

// A screenshot path selects the picture; otherwise the window opens. Both report through the same
// result, whose error text goes to standard error.
int run_display(Opts opts) {
    std::expected<void, std::string> done;
    if (opts.screenshot) {
        auto file = *opts.screenshot;
        done = screenshot(opts, file);
    } else {
        // The environment can only switch the log on; a --frame-log given on the command line
        // stays in force either way.
        if (tavrinel_ui::host::frame_log_from_environment("tavrinel-hub")) opts.frame_log = true;
        // Copied out first, so that no argument of the call reads opts while another hands it
        // over.
        Size size = opts.size;
        done = run_window(WINDOW_TITLE, size, std::move(opts));
    }
    if (done) return 0;
    say(done.error());
    return STATUS_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name, which choose does not expect.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // The kernel's confined parse worker, which the preview and content workers start.
    if (args.size() == 1 && args[0] == tavrinel_ffi::sandbox::WORKER_ARGUMENT) tavrinel_ffi::sandbox::serve();
    auto role = command_line::choose(args);
    if (auto* worker = std::get_if<command_line::WorkerRole>(&role)) return run_worker(worker->worker_switch);
    if (auto* check = std::get_if<command_line::EnvCheckRole>(&role))
        return env_check::cli_main(check->receipt) ? 0 : STATUS_FAILED;
    if (auto* helper = std::get_if<command_line::UpdateHelperRole>(&role))
        return updates_net::helper_main(helper->args);
    if (auto* refusal = std::get_if<command_line::Refusal>(&role)) {
        say(refusal->message);
        return STATUS_COMMAND_LINE;
    }
    // The branches above have returned for the other four roles, so get finds a DisplayRole. A
    // role added to the variant needs its own branch before this, or get throws.
    return run_display(std::move(std::get<command_line::DisplayRole>(role).opts));
}

}  // namespace tavrinel_hub
