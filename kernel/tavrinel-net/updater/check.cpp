// Opening the engine and the update check.
#include "tavrinel-net/updater/config.h"

namespace tavrinel_net::updater {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view STATE = "state.json";

// Gives 0 when the file is missing or does not parse, when the channel has no entry, or when the
// entry is not an unsigned number.
std::uint64_t last_sequence(const fs::path& updates, manifest::Channel channel) {
    const auto state = read_state(updates, STATE);
    const json::Value* entry = state ? state->get(manifest::name(channel)) : nullptr;
    return entry ? entry->as_u64().value_or(0) : 0;
}

// Writes the whole file anew: the other channels keep their numbers, this one gets the new number,
// and members that are not unsigned numbers are left out. With {"a":5,"b":7}, storing 9 for "b"
// gives {"a":5,"b":9}.
std::expected<void, UpdateError> remember_sequence(const fs::path& updates, manifest::Channel channel,
                                                   std::uint64_t sequence) {
    const auto state = read_state(updates, STATE);
    std::string out = "{";
    if (state && state->as_object()) {
        for (const auto& [name, value] : *state->as_object()) {
            const auto number = value.as_u64();
            if (!number || name == manifest::name(channel)) continue;
            // The comma can always follow, because this channel's own entry is added after the
            // loop.
            out += json::quote(name) + ":" + std::to_string(*number) + ",";
        }
    }
    out += json::quote(manifest::name(channel)) + ":" + std::to_string(sequence) + "}\n";
    return atomic_write(updates / STATE, out);
}

}  // namespace

std::expected<Updater, UpdateError> Updater::create(UpdaterConfig config) {
    return with_transport(std::move(config), transport::default_transport());
}

std::expected<Updater, UpdateError> Updater::with_transport(UpdaterConfig config,
                                                            std::unique_ptr<transport::Transport> transport,
                                                            Clock now) {
    std::error_code e;
    fs::create_directories(config.updates_dir, e);
    if (e) return std::unexpected(io("state dir", e));
    Updater engine(std::move(config), std::move(transport), std::move(now));
    // Runs before the engine is handed out, so a caller gets either an engine whose journal step
    // succeeded or the error.
    if (auto resolved = engine.resolve_journal(); !resolved) return std::unexpected(std::move(resolved).error());
    return engine;
}

// Fetches the manifest and its signature, verifies them together, stores the sequence and only
// then describes the release. Nothing from the manifest is used before it has been verified.
std::expected<UpdateInfo, UpdateError> Updater::check_updates(manifest::Channel channel) const {
    if (config_.feed.empty()) return std::unexpected(UpdateError{UpdateError::Kind::NoFeed, {}, {}, {}, {}});
    std::string base = config_.feed;
    while (base.ends_with('/')) base.pop_back();
    const std::string address = base + "/" + std::string(manifest::name(channel)) + "/latest.json";
    auto fetch = [&](const std::string& url) {
        transport::GetRequest request;
        request.url = url;
        request.max_bytes = transport::MANIFEST_MAX_BYTES;
        request.max_time = transport::MANIFEST_MAX_SECONDS;
        request.proxy = config_.proxy;
        return transport::get_bytes(*transport_, request);
    };
    auto as_error = [](transport::NetError e) { return UpdateError{UpdateError::Kind::Net, {}, std::move(e), {}, {}}; };
    const auto doc = fetch(address);
    if (!doc) return std::unexpected(as_error(doc.error()));
    const auto sig = fetch(address + ".sig");
    if (!sig) return std::unexpected(as_error(sig.error()));

    manifest::TrustPolicy policy;
    policy.keys = config_.keys;
    policy.allowed_hosts = config_.hosts;
    // The policy carries the last stored number for this channel, so verify can compare the
    // manifest against what this installation accepted before.
    policy.last_sequence = last_sequence(config_.updates_dir, channel);
    policy.now = now_();
    policy.channel = channel;
    const auto verified =
        manifest::verify(std::string_view(reinterpret_cast<const char*>(doc->data()), doc->size()),
                         std::string_view(reinterpret_cast<const char*>(sig->data()), sig->size()), policy);
    if (!verified) return std::unexpected(UpdateError{UpdateError::Kind::Manifest, {}, {}, verified.error(), {}});
    // Stored only after verification, so a manifest that fails it cannot move the number. If
    // storing fails, the check fails too and no update is offered.
    if (auto kept = remember_sequence(config_.updates_dir, channel, verified->sequence); !kept)
        return std::unexpected(std::move(kept).error());

    UpdateInfo info;
    info.current = config_.current;
    info.version = verified->version;
    info.notes = verified->notes_ru;
    for (const manifest::Package& p : verified->packages) {
        // The first package for this target is taken. Without one the check still succeeds, with
        // size 0 and newer false, even when the version is higher.
        if (p.target == config_.target) {
            info.package = p;
            break;
        }
    }
    info.size = info.package ? info.package->bytes : 0;
    info.sequence = verified->sequence;
    info.newer = info.package && info.version > info.current;
    info.channel = channel;
    return info;
}

}  // namespace tavrinel_net::updater
