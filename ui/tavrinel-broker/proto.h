#pragma once
// The broker's messages: requests a client sends with an id of its choosing,
// the one reply per request that carries the same id, and events the broker
// pushes without one.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tavrinel-broker/error.h"
#include "tavrinel-broker/wire.h"

namespace tavrinel_broker {

// The protocol version a client names in Hello.
inline constexpr std::uint32_t PROTOCOL_VERSION = 2;
// The cap of the snapshot, live-document and client lists.
inline constexpr std::uint32_t MAX_LIST = 4096;

// One entry of the recent-documents list.
struct Recent {
    std::string path;
    std::string app;
    std::string title;
    std::uint64_t last_opened = 0;  // seconds since 1970-01-01 UTC
    std::uint32_t count = 0;
    bool pinned = false;
    bool operator==(const Recent&) const = default;
};

// One open document of a running application.
struct LiveDocument {
    std::string session_id;
    std::string window_id;
    std::string document_id;
    std::string app;
    std::string title;
    std::optional<std::string> path;  // absent for a document never saved
    bool dirty = false;
    bool active = false;
    std::uint64_t last_active = 0;
    bool operator==(const LiveDocument&) const = default;
    static std::expected<LiveDocument, Error> decode(In& in);
};

// One open document as its own application reports it.
struct DocumentState {
    std::string document_id;
    std::string title;
    std::optional<std::string> path;
    bool dirty = false;
    bool active = false;
    bool operator==(const DocumentState&) const = default;
    static std::expected<DocumentState, Error> decode(In& in);
};

// On the wire the case number plus one.
enum class How : std::uint8_t { Forwarded, Spawned, Unknown, Failed };

struct Opened {
    std::string path;
    std::optional<std::string> app;
    How how = How::Unknown;
    bool operator==(const Opened&) const = default;
};

struct ClientInfo {
    std::string app;
    std::uint32_t pid = 0;
    bool operator==(const ClientInfo&) const = default;
};

namespace request {
struct Hello {
    std::string app;
    std::uint32_t pid = 0;
    std::uint32_t version = 0;
    std::string nonce;
    bool events = false;
    bool operator==(const Hello&) const = default;
};
struct Open {
    std::vector<std::string> paths;
    std::optional<std::string> app;
    bool operator==(const Open&) const = default;
};
struct Touch {
    std::string path;
    std::string app;
    std::string title;
    bool operator==(const Touch&) const = default;
};
struct Recent {
    std::uint32_t limit = 0;
    bool operator==(const Recent&) const = default;
};
struct Pin {
    std::string path;
    bool pinned = false;
    bool operator==(const Pin&) const = default;
};
struct Remove {
    std::string path;
    bool operator==(const Remove&) const = default;
};
struct Ping {
    bool operator==(const Ping&) const = default;
};
struct Activated {
    bool operator==(const Activated&) const = default;
};
struct DocumentPaths {
    std::vector<std::string> paths;
    bool operator==(const DocumentPaths&) const = default;
};
struct NewDocument {
    std::string app;
    std::optional<std::string> template_request;
    bool operator==(const NewDocument&) const = default;
};
struct DocumentSnapshot {
    std::string window_id;
    std::vector<DocumentState> documents;
    bool operator==(const DocumentSnapshot&) const = default;
};
struct LiveDocuments {
    bool operator==(const LiveDocuments&) const = default;
};
struct FocusDocument {
    std::string document_id;
    bool operator==(const FocusDocument&) const = default;
};
struct Clients {
    bool operator==(const Clients&) const = default;
};
struct Stop {
    bool operator==(const Stop&) const = default;
};
// The caller's program is quitting: its other windows are asked to close.
struct Quit {
    bool operator==(const Quit&) const = default;
};
}  // namespace request

// In declaration order; the wire tags are in proto.cpp.
using Request = std::variant<request::Hello, request::Open, request::Touch, request::Recent, request::Pin,
                             request::Remove, request::Ping, request::Activated, request::DocumentPaths,
                             request::NewDocument, request::DocumentSnapshot, request::LiveDocuments,
                             request::FocusDocument, request::Clients, request::Stop, request::Quit>;

namespace reply {
struct Ok {
    bool operator==(const Ok&) const = default;
};
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};
struct Recent {
    std::vector<tavrinel_broker::Recent> entries;
    bool operator==(const Recent&) const = default;
};
struct Documents {
    std::vector<LiveDocument> documents;
    bool operator==(const Documents&) const = default;
};
struct Opened {
    std::vector<tavrinel_broker::Opened> outcomes;
    bool operator==(const Opened&) const = default;
};
struct Pong {
    std::uint32_t pid = 0;
    bool operator==(const Pong&) const = default;
};
struct Clients {
    std::vector<ClientInfo> clients;
    bool operator==(const Clients&) const = default;
};
}  // namespace reply

using Response =
    std::variant<reply::Ok, reply::Error, reply::Recent, reply::Documents, reply::Opened, reply::Pong, reply::Clients>;

namespace event {
struct RecentChanged {
    bool operator==(const RecentChanged&) const = default;
};
struct OpenPaths {
    std::vector<std::string> paths;
    bool operator==(const OpenPaths&) const = default;
};
struct NewDocument {
    std::optional<std::string> template_request;
    bool operator==(const NewDocument&) const = default;
};
struct DocumentsChanged {
    std::uint64_t generation = 0;
    bool operator==(const DocumentsChanged&) const = default;
};
struct FocusDocument {
    std::string document_id;
    bool operator==(const FocusDocument&) const = default;
};
// Close every document, each through its save prompt, and end.
struct Quit {
    bool operator==(const Quit&) const = default;
};
}  // namespace event

using Event = std::variant<event::RecentChanged, event::OpenPaths, event::NewDocument, event::DocumentsChanged,
                           event::FocusDocument, event::Quit>;

struct Message {
    struct Call {
        std::uint32_t id = 0;
        tavrinel_broker::Request request;
        bool operator==(const Call&) const = default;
    };
    struct Reply {
        std::uint32_t id = 0;
        Response response;
        bool operator==(const Reply&) const = default;
    };

    std::variant<Call, Reply, Event> value;

    bool operator==(const Message&) const = default;

    // The body; never fails, applies no limit.
    std::vector<std::uint8_t> encode() const;
    // The body behind its length prefix, ready for write_frame.
    std::vector<std::uint8_t> encode_frame() const;
    static std::expected<Message, tavrinel_broker::Error> decode(std::span<const std::uint8_t> body);
};

}  // namespace tavrinel_broker
