/*
 * Reads two desktop settings, the colour scheme and the animation switch, over the session bus and
 * then keeps them current. Portal::open subscribes to change signals, sends both reads and gathers
 * replies until a shared deadline; read_changes later drains whatever has arrived. Both pass each
 * value through preference_of, which yields a partial Preferences, and lay it over the held one,
 * so news about one setting leaves the other as it was.
 */
#include "tavrinel-platform/desktop/portal.h"

namespace tavrinel_platform::desktop {

namespace {

constexpr std::string_view portal_name = "org.freedesktop.portal.Desktop";
constexpr std::string_view portal_path = "/org/freedesktop/portal/desktop";
constexpr std::string_view settings_interface = "org.freedesktop.portal.Settings";
constexpr std::string_view appearance = "org.freedesktop.appearance";
constexpr std::string_view interface_settings = "org.gnome.desktop.interface";

// Both message loops index args[0] to args[2] and read the first two as text only after this
// check. The kind of the third is left to preference_of.
bool is_settings_signal(const BusMessage& m) {
    return m.type == MessageType::Signal && m.interface == settings_interface && m.member == "SettingChanged" &&
           m.path == portal_path && m.args.size() == 3 && m.args[0].kind == BusValue::Kind::Text &&
           m.args[1].kind == BusValue::Kind::Text;
}

}  // namespace

Preferences preference_of(std::string_view name_space, std::string_view key, const BusValue& value) {
    Preferences p;
    if (name_space == appearance && key == "color-scheme") {
        // A value of an unexpected kind leaves the optional empty, which means "not known" rather
        // than light, so over() keeps what was held before.
        if (value.kind == BusValue::Kind::Unsigned) p.dark = value.unsigned_value == 1;
        if (value.kind == BusValue::Kind::Signed) p.dark = value.signed_value == 1;
    } else if (name_space == interface_settings && key == "enable-animations") {
        // The sense flips here: the setting says animations are on, the preference says motion is
        // reduced, so a stored 0 gives true.
        if (value.kind == BusValue::Kind::Boolean) p.reduced_motion = value.unsigned_value == 0;
    }
    return p;
}

std::unique_ptr<Portal> Portal::open(std::chrono::milliseconds budget) {
    // Connecting, subscribing, asking and waiting all draw on this one deadline; if connecting
    // takes 100 of 250 ms, 150 are left for the rest.
    const auto deadline = BusClock::now() + budget;
    auto bus = BusConnection::open_session(deadline);
    if (!bus) return nullptr;
    std::unique_ptr<Portal> portal(new Portal(std::move(*bus)));
    BusConnection& c = *portal->bus_;
    // The match first, so that no change between the reads and it is lost.
    const std::string match = "type='signal',interface='" + std::string(settings_interface) +
                              "',member='SettingChanged',path='" + std::string(portal_path) + "'";
    if (!c.call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch", {match}},
                deadline))
        return nullptr;
    struct Question {
        std::string_view name_space, key;
        std::uint32_t serial = 0;
        bool answered = false;
    } questions[] = {{appearance, "color-scheme"}, {interface_settings, "enable-animations"}};
    // Both reads go out before any reply is awaited, and the serial kept here pairs each reply
    // with its question, in whatever order they come.
    for (Question& q : questions) {
        auto serial = c.call({portal_name, portal_path, settings_interface, "Read", {q.name_space, q.key}}, deadline);
        if (!serial) return nullptr;
        q.serial = *serial;
    }
    std::size_t open_questions = std::size(questions);
    while (open_questions > 0 && c.wait(deadline)) {
        auto messages = c.receive();
        if (!messages) return nullptr;
        for (const BusMessage& m : *messages) {
            if (is_settings_signal(m)) {
                portal->preferences_ =
                    preference_of(m.args[0].text, m.args[1].text, m.args[2]).over(portal->preferences_);
                continue;
            }
            if (!m.reply_serial || (m.type != MessageType::MethodReturn && m.type != MessageType::Error)) continue;
            for (Question& q : questions) {
                if (q.answered || q.serial != *m.reply_serial) continue;
                q.answered = true;
                // An error reply settles its question too; otherwise a desktop lacking one setting
                // would hold start-up until the deadline.
                --open_questions;
                if (m.type != MessageType::MethodReturn) continue;
                // Anyone on the bus can send a signal; only the portal's count.
                portal->sender_ = m.sender;
                if (m.args.size() == 1)
                    portal->preferences_ = preference_of(q.name_space, q.key, m.args[0]).over(portal->preferences_);
            }
        }
    }
    // A portal that did not answer in time may still send changes later.
    return portal;
}

bool Portal::read_changes() {
    if (bus_ == nullptr) return false;
    auto messages = bus_->receive();
    if (!messages) {
        // Dropping the connection makes connected() false and later calls return at once, while
        // preferences_ keeps the last known values.
        bus_.reset();
        return false;
    }
    bool changed = false;
    for (const BusMessage& m : *messages) {
        if (!is_settings_signal(m) || sender_.empty() || m.sender != sender_) continue;
        const Preferences p = preference_of(m.args[0].text, m.args[1].text, m.args[2]);
        // A signal about a setting not followed here gives an empty result and must not be
        // reported as a change.
        if (!p.dark && !p.reduced_motion) continue;
        preferences_ = p.over(preferences_);
        changed = true;
    }
    return changed;
}

}  // namespace tavrinel_platform::desktop
