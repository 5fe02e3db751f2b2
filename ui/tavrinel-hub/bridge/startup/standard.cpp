/*
 * Puts together the recent list and the launcher that the window starts with. The connector, the
 * launcher and the recent list are joined by one gate and one waker slot, so the route set by the
 * list reaches the requests waiting in the launcher. If the connector, the launcher or the first
 * request cannot be had, reduced() supplies a plain profile list and a launcher that refuses
 * launches.
 */
#include "tavrinel-hub/bridge/startup/standard.h"

#include "tavrinel-broker/paths.h"
#include "tavrinel-hub/bridge/broker/launcher.h"
#include "tavrinel-hub/bridge/workers/documents/file_recents.h"
#include "tavrinel-hub/model/recent.h"

namespace tavrinel_hub::startup {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<recents::ChangeList> profile_list_of(const Assembly& a) {
    if (a.profile_list) return a.profile_list();
    auto command = content_worker::WorkerCommand::installed_for("--recents-worker");
    // A worker command that cannot be found is no error here: the list is still made, with an
    // empty optional in place of the command.
    std::optional<content_worker::WorkerCommand> given;
    if (command) given = std::move(*command);
    return std::make_unique<recents::FileRecents>(a.profile / recents::FOLDERS_FILE, a.usual_dirs, std::move(given));
}

Startup reduced(const Assembly& a) {
    return Startup{profile_list_of(a), std::make_unique<Unavailable>()};
}

}  // namespace

Assembly installed_assembly(ProcessLaunchers process) {
    Assembly a;
    a.process = std::move(process);
    a.profile = tavrinel_broker::profile_dir();
    a.usual_dirs = recents::usual_dirs();
    return a;
}

BackendFactory route_backends(ProcessLaunchers process) {
    // Undecided and Stopped give null, which RoutedLauncher turns into its stopped text. The
    // broker's launcher also receives a process launcher of its own.
    return [process = std::move(process)](Route route, const fs::path& profile) -> std::unique_ptr<app::Launcher> {
        if (route == Route::Process) return process(profile);
        if (route != Route::Broker) return nullptr;
        return std::make_unique<broker::BrokerLauncher>(broker::BrokerLauncher::for_profile(profile, process(profile)));
    };
}

Startup standard(Waker waker, Assembly a) {
    auto gate = std::make_shared<Gate>();
    auto slot = std::make_shared<WakerSlot>();
    auto connector = Connector::start(slot, waker, a.connect);
    if (!connector) return reduced(a);
    // The lambda holds copies of the profile, gate and backends, so it does not depend on this
    // call's local assembly.
    auto launcher = a.start_launcher(
        [profile = a.profile, gate, backends = route_backends(a.process)](std::shared_ptr<std::atomic<bool>> stop) {
            return std::make_unique<RoutedLauncher>(profile, gate, std::move(stop), backends);
        });
    if (!launcher) {
        gate->set(Route::Stopped);
        return reduced(a);  // the connector goes with this scope, its stop flag raised
    }
    // StartupRecents begins with FIRST_ATTEMPT pending, so the attempt has to be requested before
    // the connector is moved into it.
    if (!connector->request(FIRST_ATTEMPT)) return reduced(a);
    auto makers = a.makers ? *a.makers : installed_makers(a.profile);
    auto recents = std::make_unique<StartupRecents>(std::move(*connector), gate, slot, a.profile, profile_list_of(a),
                                                    std::move(makers));
    recents->set_waker(waker);
    (*launcher)->set_waker(waker);
    return Startup{std::move(recents), std::move(*launcher)};
}

}  // namespace tavrinel_hub::startup
