/*
 * Turns a Message into bytes and back. Byte 0 holds the kind; requests and replies follow it with
 * a four-byte id, events do not, and then come a tag byte and the fields of the case. Encoding
 * runs from put_message through put_case to the Codec of the case, decoding from take_message
 * through take_tagged and take_case to the same Codec. The wire format has no field names or type
 * marks, so put and take must agree on order and types. Decoding accepts a body only when its
 * fields use up the last byte.
 */
#include "tavrinel-broker/proto.h"

#include <array>
#include <utility>

#include "tavrinel-base/try.h"

namespace tavrinel_broker {

namespace {

using Result = std::expected<Message, Error>;

// Wire tags by declaration position. Three request cases and two replies
// were renumbered when cases were added, and peers rely on the numbers.
constexpr std::array<std::uint8_t, 16> REQUEST_TAGS{1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11, 12, 13, 14, 15, 16};
// The fourth declared reply is sent as 6, and an incoming 4 selects the fifth. Each array needs
// one entry for each alternative of its variant, in declaration order, and no tag twice, since
// put_case looks up by position and take_tagged takes the first match.
constexpr std::array<std::uint8_t, 7> REPLY_TAGS{1, 2, 3, 6, 4, 5, 7};
constexpr std::array<std::uint8_t, 6> EVENT_TAGS{1, 2, 3, 4, 5, 6};

// The first byte of a body, which decides whether an id follows. The same tag number means
// different cases under different kinds.
constexpr std::uint8_t KIND_REQUEST = 1;
constexpr std::uint8_t KIND_REPLY = 2;
constexpr std::uint8_t KIND_EVENT = 3;

// One error for several causes: an unknown kind or tag, an enum byte out of range, a list count
// above the cap, and bytes left over after the last field. Bodies too short for their header get
// TEXT_TRUNCATED instead.
std::unexpected<Error> unknown() {
    return std::unexpected(bad_message(TEXT_UNKNOWN));
}

// Each case and record: put writes its fields in wire order, take reads them.
template <typename T>
struct Codec;

// A case without fields is sent as its tag alone. Once such a type gains a field it no longer
// matches here, and the build fails until it has a Codec of its own, so the field cannot be lost
// silently.
template <typename T>
requires(std::is_empty_v<T>) struct Codec<T> {
    static void put(Out&, const T&) {}
    static std::expected<T, Error> take(In&) { return T{}; }
};

// A list whose count is capped: refused above the cap before anything is read.
template <typename T>
std::expected<std::vector<T>, Error> take_capped(In& in) {
    TAVRINEL_LET(count, in.u32());
    // The check has to come before reserve, which would otherwise allocate whatever size the peer
    // names.
    if (count > MAX_LIST) return unknown();
    std::vector<T> list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) TAVRINEL_TRY_SET(list.emplace_back(), Codec<T>::take(in));
    return list;
}

// A list without a cap grows as records arrive, so a hostile count costs
// nothing before the bytes run out.
template <typename T>
std::expected<std::vector<T>, Error> take_open(In& in) {
    TAVRINEL_LET(count, in.u32());
    std::vector<T> list;
    // A record that fails to decode ends the whole read, and the records before it are discarded
    // with the list.
    for (std::uint32_t i = 0; i < count; ++i) TAVRINEL_TRY_SET(list.emplace_back(), Codec<T>::take(in));
    return list;
}

// Writes the layout both list readers expect: a u32 count, then the records without separators.
// The cap is applied when reading, so a list meant for take_capped must hold at most MAX_LIST
// records to be accepted by the peer.
template <typename T>
void put_list(Out& out, const std::vector<T>& list) {
    out.u32(static_cast<std::uint32_t>(list.size()));
    for (const auto& item : list) Codec<T>::put(out, item);
}

// The record of one recent file, not to be confused with request::Recent, which holds a limit, or
// reply::Recent, which holds a list of these records.
template <>
struct Codec<Recent> {
    static void put(Out& out, const Recent& r) {
        out.str(r.path);
        out.str(r.app);
        out.str(r.title);
        out.u64(r.last_opened);
        out.u32(r.count);
        out.boolean(r.pinned);
    }
    static std::expected<Recent, Error> take(In& in) {
        Recent r;
        TAVRINEL_TRY_SET(r.path, in.str());
        TAVRINEL_TRY_SET(r.app, in.str());
        TAVRINEL_TRY_SET(r.title, in.str());
        TAVRINEL_TRY_SET(r.last_opened, in.u64());
        TAVRINEL_TRY_SET(r.count, in.u32());
        TAVRINEL_TRY_SET(r.pinned, in.boolean());
        return r;
    }
};

// The field order lives in two places, put here and LiveDocument::decode below, and a change to
// one needs the same change in the other. The path is optional, unlike the ids and the title.
template <>
struct Codec<LiveDocument> {
    static void put(Out& out, const LiveDocument& d) {
        out.str(d.session_id);
        out.str(d.window_id);
        out.str(d.document_id);
        out.str(d.app);
        out.str(d.title);
        out.opt_str(d.path);
        out.boolean(d.dirty);
        out.boolean(d.active);
        out.u64(d.last_active);
    }
    static std::expected<LiveDocument, Error> take(In& in) { return LiveDocument::decode(in); }
};

// Shorter than LiveDocument: session, window, app and last activity are not sent for each
// document. Here too, reading is left to the type's own decode, which must follow the order of
// put.
template <>
struct Codec<DocumentState> {
    static void put(Out& out, const DocumentState& d) {
        out.str(d.document_id);
        out.str(d.title);
        out.opt_str(d.path);
        out.boolean(d.dirty);
        out.boolean(d.active);
    }
    static std::expected<DocumentState, Error> take(In& in) { return DocumentState::decode(in); }
};

template <>
struct Codec<Opened> {
    static void put(Out& out, const Opened& o) {
        out.str(o.path);
        out.opt_str(o.app);
        // The enum travels as its value plus one, so 0 is never a valid byte. Value 0 is sent as
        // 1, and a received 4 becomes value 3.
        out.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(o.how) + 1));
    }
    static std::expected<Opened, Error> take(In& in) {
        Opened o;
        TAVRINEL_TRY_SET(o.path, in.str());
        TAVRINEL_TRY_SET(o.app, in.opt_str());
        TAVRINEL_LET(how, in.u8());
        // Checked before the cast, so that no value outside the four reaches a switch on How. A
        // fifth enum value needs a higher bound here, or peers refuse it as unknown.
        if (how < 1 || how > 4) return unknown();
        o.how = static_cast<How>(how - 1);
        return o;
    }
};

template <>
struct Codec<ClientInfo> {
    static void put(Out& out, const ClientInfo& c) {
        out.str(c.app);
        out.u32(c.pid);
    }
    static std::expected<ClientInfo, Error> take(In& in) {
        ClientInfo c;
        TAVRINEL_TRY_SET(c.app, in.str());
        TAVRINEL_TRY_SET(c.pid, in.u32());
        return c;
    }
};

// The version and the nonce are only carried, not compared, so accepting the peer is up to whoever
// receives the decoded message. The pid and version are both u32 and adjacent; swapping them on
// one side would still decode, with the values exchanged.
template <>
struct Codec<request::Hello> {
    static void put(Out& out, const request::Hello& h) {
        out.str(h.app);
        out.u32(h.pid);
        out.u32(h.version);
        out.str(h.nonce);
        out.boolean(h.events);
    }
    static std::expected<request::Hello, Error> take(In& in) {
        request::Hello h;
        TAVRINEL_TRY_SET(h.app, in.str());
        TAVRINEL_TRY_SET(h.pid, in.u32());
        TAVRINEL_TRY_SET(h.version, in.u32());
        TAVRINEL_TRY_SET(h.nonce, in.str());
        TAVRINEL_TRY_SET(h.events, in.boolean());
        return h;
    }
};

// One optional app applies to the whole list of paths. Its absence is kept apart from an empty
// name by opt_str.
template <>
struct Codec<request::Open> {
    static void put(Out& out, const request::Open& o) {
        out.strs(o.paths);
        out.opt_str(o.app);
    }
    static std::expected<request::Open, Error> take(In& in) {
        request::Open o;
        TAVRINEL_TRY_SET(o.paths, in.strs());
        TAVRINEL_TRY_SET(o.app, in.opt_str());
        return o;
    }
};

// Three strings in a row: a different order in put and take would raise no error and would store a
// title as an app, for instance.
template <>
struct Codec<request::Touch> {
    static void put(Out& out, const request::Touch& t) {
        out.str(t.path);
        out.str(t.app);
        out.str(t.title);
    }
    static std::expected<request::Touch, Error> take(In& in) {
        request::Touch t;
        TAVRINEL_TRY_SET(t.path, in.str());
        TAVRINEL_TRY_SET(t.app, in.str());
        TAVRINEL_TRY_SET(t.title, in.str());
        return t;
    }
};

// Carries the limit as sent; no range is checked here, so 0 and the largest u32 both arrive
// unchanged.
template <>
struct Codec<request::Recent> {
    static void put(Out& out, const request::Recent& r) { out.u32(r.limit); }
    static std::expected<request::Recent, Error> take(In& in) {
        TAVRINEL_LET(limit, in.u32());
        return request::Recent{limit};
    }
};

template <>
struct Codec<request::Pin> {
    static void put(Out& out, const request::Pin& p) {
        out.str(p.path);
        out.boolean(p.pinned);
    }
    static std::expected<request::Pin, Error> take(In& in) {
        request::Pin p;
        TAVRINEL_TRY_SET(p.path, in.str());
        TAVRINEL_TRY_SET(p.pinned, in.boolean());
        return p;
    }
};

template <>
struct Codec<request::Remove> {
    static void put(Out& out, const request::Remove& r) { out.str(r.path); }
    static std::expected<request::Remove, Error> take(In& in) {
        TAVRINEL_LET(path, in.str());
        return request::Remove{std::move(path)};
    }
};

template <>
struct Codec<request::DocumentPaths> {
    static void put(Out& out, const request::DocumentPaths& d) { out.strs(d.paths); }
    static std::expected<request::DocumentPaths, Error> take(In& in) {
        TAVRINEL_LET(paths, in.strs());
        return request::DocumentPaths{std::move(paths)};
    }
};

// The app is required and names who gets the request; event::NewDocument has no such field and
// carries the template request alone.
template <>
struct Codec<request::NewDocument> {
    static void put(Out& out, const request::NewDocument& n) {
        out.str(n.app);
        out.opt_str(n.template_request);
    }
    static std::expected<request::NewDocument, Error> take(In& in) {
        request::NewDocument n;
        TAVRINEL_TRY_SET(n.app, in.str());
        TAVRINEL_TRY_SET(n.template_request, in.opt_str());
        return n;
    }
};

// The window id is sent once for the whole list. The list is capped, so a count above MAX_LIST
// refuses the entire message rather than shortening it.
template <>
struct Codec<request::DocumentSnapshot> {
    static void put(Out& out, const request::DocumentSnapshot& s) {
        out.str(s.window_id);
        put_list(out, s.documents);
    }
    static std::expected<request::DocumentSnapshot, Error> take(In& in) {
        request::DocumentSnapshot s;
        TAVRINEL_TRY_SET(s.window_id, in.str());
        TAVRINEL_TRY_SET(s.documents, take_capped<DocumentState>(in));
        return s;
    }
};

// The same layout as event::FocusDocument; the kind byte and the tag tell the two apart.
template <>
struct Codec<request::FocusDocument> {
    static void put(Out& out, const request::FocusDocument& f) { out.str(f.document_id); }
    static std::expected<request::FocusDocument, Error> take(In& in) {
        TAVRINEL_LET(id, in.str());
        return request::FocusDocument{std::move(id)};
    }
};

// Inside these braces reply::Error is the message sent to the peer, while the plain Error in the
// result type is the local decoding failure.
template <>
struct Codec<reply::Error> {
    static void put(Out& out, const reply::Error& e) { out.str(e.message); }
    static std::expected<reply::Error, Error> take(In& in) {
        TAVRINEL_LET(message, in.str());
        return reply::Error{std::move(message)};
    }
};

// Read without a cap, unlike the document and client lists, so a reply with more than MAX_LIST
// entries still decodes as long as its bytes are there.
template <>
struct Codec<reply::Recent> {
    static void put(Out& out, const reply::Recent& r) { put_list(out, r.entries); }
    static std::expected<reply::Recent, Error> take(In& in) {
        TAVRINEL_LET(entries, take_open<Recent>(in));
        return reply::Recent{std::move(entries)};
    }
};

// Uses the capped reader: a count one above MAX_LIST is refused before the first document is read.
template <>
struct Codec<reply::Documents> {
    static void put(Out& out, const reply::Documents& d) { put_list(out, d.documents); }
    static std::expected<reply::Documents, Error> take(In& in) {
        TAVRINEL_LET(documents, take_capped<LiveDocument>(in));
        return reply::Documents{std::move(documents)};
    }
};

// The outcomes are a list of the Opened records above, each with its own path and How;
// reply::Opened is only the wrapper.
template <>
struct Codec<reply::Opened> {
    static void put(Out& out, const reply::Opened& o) { put_list(out, o.outcomes); }
    static std::expected<reply::Opened, Error> take(In& in) {
        TAVRINEL_LET(outcomes, take_open<Opened>(in));
        return reply::Opened{std::move(outcomes)};
    }
};

template <>
struct Codec<reply::Pong> {
    static void put(Out& out, const reply::Pong& p) { out.u32(p.pid); }
    static std::expected<reply::Pong, Error> take(In& in) {
        TAVRINEL_LET(pid, in.u32());
        return reply::Pong{pid};
    }
};

template <>
struct Codec<reply::Clients> {
    static void put(Out& out, const reply::Clients& c) { put_list(out, c.clients); }
    static std::expected<reply::Clients, Error> take(In& in) {
        TAVRINEL_LET(clients, take_capped<ClientInfo>(in));
        return reply::Clients{std::move(clients)};
    }
};

template <>
struct Codec<event::OpenPaths> {
    static void put(Out& out, const event::OpenPaths& o) { out.strs(o.paths); }
    static std::expected<event::OpenPaths, Error> take(In& in) {
        TAVRINEL_LET(paths, in.strs());
        return event::OpenPaths{std::move(paths)};
    }
};

template <>
struct Codec<event::NewDocument> {
    static void put(Out& out, const event::NewDocument& n) { out.opt_str(n.template_request); }
    static std::expected<event::NewDocument, Error> take(In& in) {
        TAVRINEL_LET(t, in.opt_str());
        return event::NewDocument{std::move(t)};
    }
};

// Carries a number and no documents, so a receiver that wants the list has to get it by another
// message.
template <>
struct Codec<event::DocumentsChanged> {
    static void put(Out& out, const event::DocumentsChanged& d) { out.u64(d.generation); }
    static std::expected<event::DocumentsChanged, Error> take(In& in) {
        TAVRINEL_LET(generation, in.u64());
        return event::DocumentsChanged{generation};
    }
};

template <>
struct Codec<event::FocusDocument> {
    static void put(Out& out, const event::FocusDocument& f) { out.str(f.document_id); }
    static std::expected<event::FocusDocument, Error> take(In& in) {
        TAVRINEL_LET(id, in.str());
        return event::FocusDocument{std::move(id)};
    }
};

// Writes the tag, then the fields. index() gives the declaration position, so the tenth request
// case is sent as tags[9], which is 8. decay_t strips the const reference from the visited type,
// as Codec is specialised for plain types.
template <typename Variant, std::size_t N>
void put_case(Out& out, const Variant& v, const std::array<std::uint8_t, N>& tags) {
    out.u8(tags[v.index()]);
    std::visit([&out](const auto& c) { Codec<std::decay_t<decltype(c)>>::put(out, c); }, v);
}

// Reads the case whose declaration position is `index`.
template <typename Variant, std::size_t... I>
std::expected<Variant, Error> take_case(In& in, std::size_t index, std::index_sequence<I...>) {
    using Taker = std::expected<Variant, Error> (*)(In&);
    // The tag is known only at run time, but each case needs its own type, so the table holds one
    // function for each alternative. The unary plus turns the captureless lambda into a plain
    // function pointer. The index is used unchecked below and must be smaller than the number of
    // cases, which take_tagged ensures.
    static constexpr Taker takers[] = {+[](In& in) -> std::expected<Variant, Error> {
        using T = std::variant_alternative_t<I, Variant>;
        TAVRINEL_LET(value, Codec<T>::take(in));
        return Variant(std::in_place_index<I>, std::move(value));
    }...};
    return takers[index](in);
}

// Translates a wire tag back into a declaration position. Request tag 8 is found at i = 9 and
// reads the tenth case; 0 or 17 matches nothing and is refused without reading a field.
template <typename Variant, std::size_t N>
std::expected<Variant, Error> take_tagged(In& in, std::uint8_t tag, const std::array<std::uint8_t, N>& tags) {
    for (std::size_t i = 0; i < N; ++i)
        if (tags[i] == tag) return take_case<Variant>(in, i, std::make_index_sequence<N>());
    return unknown();
}

// The last branch takes whatever is neither a call nor a reply to be an event, so a further
// alternative in Message::value needs its own branch before it.
void put_message(Out& out, const Message& m) {
    if (const auto* call = std::get_if<Message::Call>(&m.value)) {
        out.u8(KIND_REQUEST);
        out.u32(call->id);
        put_case(out, call->request, REQUEST_TAGS);
    } else if (const auto* reply = std::get_if<Message::Reply>(&m.value)) {
        out.u8(KIND_REPLY);
        out.u32(reply->id);
        put_case(out, reply->response, REPLY_TAGS);
    } else {
        out.u8(KIND_EVENT);
        put_case(out, std::get<Event>(m.value), EVENT_TAGS);
    }
}

std::expected<Message, Error> take_message(std::span<const std::uint8_t> body) {
    if (body.empty()) return std::unexpected(bad_message(TEXT_TRUNCATED));
    std::uint8_t kind = body[0];
    if (kind == KIND_REQUEST || kind == KIND_REPLY) {
        // Kind, four bytes of id and the tag make 6 bytes. This check is what allows the two reads
        // below to be dereferenced without testing them.
        if (body.size() < 6) return std::unexpected(bad_message(TEXT_TRUNCATED));
        In header(body, 1);
        std::uint32_t id = *header.u32();
        std::uint8_t tag = *header.u8();
        // The fields begin after the tag. For the third declared request with id 7, byte 0 is 1,
        // bytes 1 to 4 hold the id, byte 5 is 3, and reading starts at byte 6.
        In in(body, 6);
        if (kind == KIND_REQUEST) {
            TAVRINEL_LET(request, take_tagged<Request>(in, tag, REQUEST_TAGS));
            // Bytes left over mean the peer used another layout. A field appended to a case is
            // therefore refused by peers that do not know it, not skipped.
            if (!in.at_end()) return unknown();
            return Message{Message::Call{id, std::move(request)}};
        }
        TAVRINEL_LET(response, take_tagged<Response>(in, tag, REPLY_TAGS));
        if (!in.at_end()) return unknown();
        return Message{Message::Reply{id, std::move(response)}};
    }
    if (kind == KIND_EVENT) {
        // An event has no id, so its header is the kind and the tag, and its fields start at byte
        // 2.
        if (body.size() < 2) return std::unexpected(bad_message(TEXT_TRUNCATED));
        In in(body, 2);
        TAVRINEL_LET(ev, take_tagged<Event>(in, body[1], EVENT_TAGS));
        if (!in.at_end()) return unknown();
        return Message{std::move(ev)};
    }
    return unknown();
}

}  // namespace

// Reads what the put of Codec<LiveDocument> writes, field by field. The first field that fails
// ends the read with its error, and the partly filled record is dropped.
std::expected<LiveDocument, Error> LiveDocument::decode(In& in) {
    LiveDocument d;
    TAVRINEL_TRY_SET(d.session_id, in.str());
    TAVRINEL_TRY_SET(d.window_id, in.str());
    TAVRINEL_TRY_SET(d.document_id, in.str());
    TAVRINEL_TRY_SET(d.app, in.str());
    TAVRINEL_TRY_SET(d.title, in.str());
    TAVRINEL_TRY_SET(d.path, in.opt_str());
    TAVRINEL_TRY_SET(d.dirty, in.boolean());
    TAVRINEL_TRY_SET(d.active, in.boolean());
    TAVRINEL_TRY_SET(d.last_active, in.u64());
    return d;
}

// The counterpart of the put in Codec<DocumentState>. It stops at its own last field and leaves
// the reader there, which lets take_capped read one record after another.
std::expected<DocumentState, Error> DocumentState::decode(In& in) {
    DocumentState d;
    TAVRINEL_TRY_SET(d.document_id, in.str());
    TAVRINEL_TRY_SET(d.title, in.str());
    TAVRINEL_TRY_SET(d.path, in.opt_str());
    TAVRINEL_TRY_SET(d.dirty, in.boolean());
    TAVRINEL_TRY_SET(d.active, in.boolean());
    return d;
}

// Yields the bare body, starting with the kind byte, which is the form decode takes.
std::vector<std::uint8_t> Message::encode() const {
    Out out;
    put_message(out, *this);
    return std::move(out).body();
}

std::vector<std::uint8_t> Message::encode_frame() const {
    // The flag given here and the call to frame() below belong together, just as encode pairs the
    // default constructor with body(). The message itself is written by the same put_message.
    Out out(true);
    put_message(out, *this);
    return std::move(out).frame();
}

// Expects exactly one message without its frame; an empty body is reported as truncated, and a
// second message behind the first makes the whole body fail.
std::expected<Message, Error> Message::decode(std::span<const std::uint8_t> body) {
    return take_message(body);
}

}  // namespace tavrinel_broker
