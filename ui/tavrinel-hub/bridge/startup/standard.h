#pragma once
// The window's two back-ends as the start centre opens: the recent list and
// the queued launcher. Nothing here waits for the broker: the connection is
// made on its own thread, launches wait on the launcher's thread, and the
// recent list shows the profile list until the attempt ends.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tavrinel-hub/bridge/async_launcher.h"
#include "tavrinel-hub/bridge/startup/connector.h"
#include "tavrinel-hub/bridge/startup/recents.h"
#include "tavrinel-hub/bridge/startup/routed.h"
#include "tavrinel-hub/model/launcher.h"
#include "tavrinel-hub/model/recents.h"

namespace tavrinel_hub::startup {

// The process route's launcher for a profile (the app core's, which this
// level cannot name).
using ProcessLaunchers = std::function<std::unique_ptr<app::Launcher>(const std::filesystem::path& profile)>;
using StartLauncher =
    std::function<std::expected<std::unique_ptr<async_launcher::AsyncLauncher>, std::string>(async_launcher::Factory)>;

// What the window and the tests give the assembly.
struct Assembly {
    ProcessLaunchers process;
    std::filesystem::path profile;  // the profile folder
    std::vector<std::filesystem::path> usual_dirs;
    Connect connect = connect_hub;
    StartLauncher start_launcher = async_launcher::AsyncLauncher::with_factory_stop;
    // The profile list; the file-backed one over "hub-folders.tsv" when unset.
    std::function<std::unique_ptr<recents::ChangeList>()> profile_list;
    std::optional<Makers> makers;  // the installed workers when unset
};

// The profile folder and the user's usual folders, from the environment alone.
Assembly installed_assembly(ProcessLaunchers process);

struct Startup {
    std::unique_ptr<recents::Recents> recents;
    std::unique_ptr<app::Launcher> launcher;
};

// Never fails: without its threads it gives the profile list and the
// launcher that says the queue could not be made.
Startup standard(Waker waker, Assembly assembly);

// The routes' launchers: the broker's (falling back to the process
// launcher for a new document) and the process launcher.
BackendFactory route_backends(ProcessLaunchers process);

}  // namespace tavrinel_hub::startup
