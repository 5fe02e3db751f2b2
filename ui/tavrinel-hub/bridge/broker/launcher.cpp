#include "tavrinel-hub/bridge/broker/launcher.h"

#include "tavrinel-broker/apps.h"
#include "tavrinel-broker/server.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::broker {

namespace {

namespace tb = tavrinel_broker;

bool has_program(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(tb::AppKind::Write) ||
           kind == static_cast<std::uint8_t>(tb::AppKind::Vizaza);
}

const tb::App& app_of(std::uint8_t kind) {
    return tb::app_of(static_cast<tb::AppKind>(kind));
}

bool handled(tb::How how) {
    return how == tb::How::Forwarded || how == tb::How::Spawned;
}

}  // namespace

BrokerLauncher::BrokerLauncher(std::filesystem::path profile, std::unique_ptr<app::Launcher> fallback)
    : profile_(std::move(profile)), fallback_(std::move(fallback)) {}

BrokerLauncher BrokerLauncher::for_profile(std::filesystem::path profile, std::unique_ptr<app::Launcher> fallback) {
    return BrokerLauncher(std::move(profile), std::move(fallback));
}

std::expected<tb::client::Client*, std::string> BrokerLauncher::connection() {
    // The broker closes a connection without events that stays quiet for
    // long; a new one takes its place before the request. When none can be
    // made, the request fails on the old one, as on a broker gone.
    if (client_ && client_->events().sender_gone())
        if (auto fresh = tb::client::Client::connect(profile_, CLIENT_NAME, false)) client_ = std::move(*fresh);
    if (client_) return client_.get();
    // The system's reason is dropped: the user can only try again. A broker
    // that is full says so in its own words, which tell the user to wait.
    auto made = tb::client::Client::connect(profile_, CLIENT_NAME, false);
    if (!made && made.error().text == tb::server::TEXT_BROKER_FULL) return std::unexpected(made.error().text);
    if (!made) return std::unexpected(std::string(TEXT_NO_BROKER));
    client_ = std::move(*made);
    return client_.get();
}

std::string BrokerLauncher::dropped(const tb::Error& e) {
    client_.reset();
    return std::string(TEXT_BROKER) + e.text;
}

std::expected<void, std::string> BrokerLauncher::launch(std::uint8_t kind,
                                                        const std::optional<std::filesystem::path>& path,
                                                        const std::optional<std::string>& template_request) {
    if (kind >= tb::APPS.size() || !has_program(kind)) {
        const std::string name = kind < tb::APPS.size() ? std::string(app_of(kind).name) : std::string("?");
        return std::unexpected("Quobrix " + name + " выйдет в следующих версиях");
    }
    const tb::App& app = app_of(kind);
    if (!path) {
        auto c = connection();
        if (!c) return std::unexpected(c.error());
        auto made = (*c)->new_doc(std::string(app.id), template_request);
        if (!made) return std::unexpected(dropped(made.error()));
        if (handled(made->how)) return {};
        if (!fallback_) return std::unexpected(std::string(TEXT_NO_BROKER));
        return fallback_->launch(kind, std::nullopt, template_request);
    }
    const std::string text = path->native();
    if (!tavrinel_unicode::utf::valid_utf8(text)) return std::unexpected(std::string(TEXT_NOT_UTF8));
    auto c = connection();
    if (!c) return std::unexpected(c.error());
    auto opened = (*c)->open({text}, std::string(app.id));
    if (!opened) return std::unexpected(dropped(opened.error()));
    if (!opened->empty() && handled(opened->front().how)) return {};
    if (!opened->empty() && opened->front().how == tb::How::Unknown)
        return std::unexpected(text + ": тип файла не определён");
    return std::unexpected(text + ": Quobrix " + std::string(app.name) + " не запустился");
}

std::expected<void, std::string> BrokerLauncher::reveal(const std::filesystem::path& path) {
    return app::reveal_in_file_manager(path);
}

std::expected<std::vector<app::LiveDocument>, std::string> BrokerLauncher::live_documents() {
    const bool kept = client_ != nullptr;
    auto c = connection();
    if (!c) return std::unexpected(c.error());
    auto docs = (*c)->live_documents();
    // The broker may have closed a kept connection before its end reached us;
    // reading the list changes nothing, so it is asked once more on a new one.
    if (!docs && kept) {
        client_.reset();
        if (auto again = connection()) docs = (*again)->live_documents();
    }
    if (!docs) return std::unexpected(dropped(docs.error()));
    return std::move(*docs);
}

std::expected<void, std::string> BrokerLauncher::focus_live_document(std::string_view document_id) {
    auto c = connection();
    if (!c) return std::unexpected(c.error());
    auto focused = (*c)->focus_document(std::string(document_id));
    if (!focused) return std::unexpected(dropped(focused.error()));
    return {};
}

}  // namespace tavrinel_hub::broker
