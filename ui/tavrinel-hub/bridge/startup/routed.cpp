/*
 * Passes launcher requests on to a backend chosen by the route that the gate shares with the rest
 * of start-up. The four request methods all go through backend(), which blocks while the route is
 * undecided and hands back either a launcher or the text to return. The launcher it builds is kept
 * for later requests until the route changes. That cached pair has no lock, so calls must not
 * overlap.
 */
#include "tavrinel-hub/bridge/startup/routed.h"

namespace tavrinel_hub::startup {

RoutedLauncher::RoutedLauncher(std::filesystem::path profile, std::shared_ptr<Gate> gate,
                               std::shared_ptr<std::atomic<bool>> stop, BackendFactory factory)
    : profile_(std::move(profile)), gate_(std::move(gate)), stop_(std::move(stop)), factory_(std::move(factory)) {}

std::expected<app::Launcher*, std::string> RoutedLauncher::backend() {
    Route route = gate_->route();
    // The gate wakes every waiter when it is set; the slice bounds how long a
    // raised stop flag goes unseen when nothing sets it.
    while (route == Route::Undecided && !stop_->load()) route = gate_->wait(ROUTE_WAIT_SLICE);
    if (route == Route::Undecided || route == Route::Stopped || stop_->load())
        return std::unexpected(std::string(TEXT_STOPPED));
    // The caller gets a borrowed pointer: backend_ keeps ownership, and a later call that finds
    // another route destroys the launcher behind it.
    if (route_ == route && backend_) return backend_.get();
    backend_.reset();  // the previous route's, before the new one is made
    // Cleared until the factory has succeeded, so a null result leaves no route recorded and the
    // next request tries the factory again.
    route_.reset();
    backend_ = factory_(route, profile_);
    if (!backend_) return std::unexpected(std::string(TEXT_STOPPED));
    route_ = route;
    return backend_.get();
}

std::expected<void, std::string> RoutedLauncher::launch(std::uint8_t kind,
                                                        const std::optional<std::filesystem::path>& path,
                                                        const std::optional<std::string>& template_request) {
    auto b = backend();
    if (!b) return std::unexpected(b.error());
    return (*b)->launch(kind, path, template_request);
}

std::expected<void, std::string> RoutedLauncher::reveal(const std::filesystem::path& path) {
    auto b = backend();
    if (!b) return std::unexpected(b.error());
    return (*b)->reveal(path);
}

std::expected<std::vector<app::LiveDocument>, std::string> RoutedLauncher::live_documents() {
    auto b = backend();
    if (!b) return std::unexpected(b.error());
    return (*b)->live_documents();
}

std::expected<void, std::string> RoutedLauncher::focus_live_document(std::string_view document_id) {
    auto b = backend();
    if (!b) return std::unexpected(b.error());
    return (*b)->focus_live_document(document_id);
}

}  // namespace tavrinel_hub::startup
