/*
 * Checks the broker's wire format from both sides: bytes that must decode or be refused with a
 * given text, and messages that must encode to given bytes and read back equal. Hand-written
 * tables hold the edge cases and a few fixed encodings. For breadth, seeded random messages are
 * written as JSON lines, encoded by a separate Python script, and its output is compared with
 * encode and fed to decode. A new message case therefore touches the random builders and the name
 * tables, and the JSON visitor too if it carries fields.
 */
#include "tavrinel-broker/proto.h"

#include <gtest/gtest.h>

#include <random>

#include "helpers.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;
using broker_test::hex;
using broker_test::unhex;

// One body without its frame length, and how decode answers it. The refusal is compared whole, so
// a changed wording fails the test even when the bytes are still refused.
struct DecodeCase {
    const char* what;
    const char* body;     // hexadecimal
    const char* refusal;  // nullptr when it decodes
};

// Headers: 01 request, 02 reply, 03 event; id 2a000000.
const DecodeCase DECODE_CASES[] = {
    {"empty body", "", "брокер: сообщение обрезано / broker: bad message"},
    {"request of five bytes has no tag", "012a000000", "брокер: сообщение обрезано / broker: bad message"},
    {"six bytes with tag 7 are a Ping", "012a00000007", nullptr},
    {"request tag 0", "012a00000000", "брокер: неизвестное сообщение / broker: unknown message"},
    {"request tag 16 is a Quit", "012a00000010", nullptr},
    {"request tag 17", "012a00000011", "брокер: неизвестное сообщение / broker: unknown message"},
    {"reply tag 0", "022a00000000", "брокер: неизвестное сообщение / broker: unknown message"},
    {"reply tag 8", "022a00000008", "брокер: неизвестное сообщение / broker: unknown message"},
    {"event of one byte", "03", "брокер: сообщение обрезано / broker: bad message"},
    {"event tag 0", "0300", "брокер: неизвестное сообщение / broker: unknown message"},
    {"event tag 6 is a Quit", "0306", nullptr},
    {"event tag 7", "0307", "брокер: неизвестное сообщение / broker: unknown message"},
    {"unknown kind", "04", "брокер: неизвестное сообщение / broker: unknown message"},
    {"kind 0", "00", "брокер: неизвестное сообщение / broker: unknown message"},
    {"one byte after a Ping", "012a0000000700", "брокер: неизвестное сообщение / broker: unknown message"},
    {"Pong cut inside its pid", "022a0000000501", "брокер: сообщение обрезано / broker: bad message"},
    {"str not UTF-8",
     "022a00000002"
     "01000000"
     "ff",
     "брокер: строка не UTF-8 / broker: bad message"},
    {"str longer than the body",
     "022a00000002"
     "05000000"
     "6162",
     "брокер: сообщение обрезано / broker: bad message"},
    {"event OpenPaths count above bytes left",
     "0302"
     "05000000"
     "00000000",
     "брокер: слишком длинный список / broker: bad message"},
    {"count equal to the bytes left is truncated",
     "0302"
     "04000000"
     "00000000",
     "брокер: сообщение обрезано / broker: bad message"},
    {"count 0 with nothing after",
     "0302"
     "00000000",
     nullptr},
    {"optional-string flag 2 reads as present",
     "0303"
     "02"
     "01000000"
     "78",
     nullptr},
    {"Documents count 4097",
     "022a00000006"
     "01100000",
     "брокер: неизвестное сообщение / broker: unknown message"},
    {"Clients count 4097",
     "022a00000007"
     "01100000",
     "брокер: неизвестное сообщение / broker: unknown message"},
    {"DocumentSnapshot count 4097",
     "012a0000000b"
     "00000000"
     "01100000",
     "брокер: неизвестное сообщение / broker: unknown message"},
    {"Opened how 0",
     "022a00000004"
     "01000000"
     "00000000"
     "00"
     "00",
     "брокер: неизвестное сообщение / broker: unknown message"},
    {"Opened how 5",
     "022a00000004"
     "01000000"
     "00000000"
     "00"
     "05",
     "брокер: неизвестное сообщение / broker: unknown message"},
    {"Opened how 4",
     "022a00000004"
     "01000000"
     "00000000"
     "00"
     "04",
     nullptr},
    {"Recent count above what follows",
     "022a00000003"
     "02000000",
     "брокер: сообщение обрезано / broker: bad message"},
    {"Hello with bool 7",
     "012a00000001"
     "00000000"
     "01000000"
     "02000000"
     "00000000"
     "07",
     nullptr},
};

TEST(Decode, EdgeCasesGiveTheirRefusals) {
    // Three refusals are easily mixed up. A list count larger than the bytes left is too long at
    // once: 5 with four bytes after it. A count of 4 with four bytes passes that check and fails
    // later as truncated, because an entry needs more than one byte. Where a cap applies, as for
    // Documents, 4097 is refused as an unknown message.
    for (const auto& c : DECODE_CASES) {
        auto decoded = Message::decode(unhex(c.body));
        if (c.refusal == nullptr) {
            // The text after << is evaluated only when the check fails, so error() is not asked of
            // a message that decoded.
            EXPECT_TRUE(decoded.has_value()) << c.what << ": " << decoded.error().text;
        } else {
            // An assertion, not an expectation, because the next lines read error(), which exists
            // only after a refusal. It ends the whole loop.
            ASSERT_FALSE(decoded.has_value()) << c.what;
            EXPECT_EQ(decoded.error().text, c.refusal) << c.what;
            EXPECT_EQ(decoded.error().kind, ErrorKind::InvalidData) << c.what;
        }
    }
}

TEST(Decode, NonCanonicalBytesReadAsTheTableSays) {
    auto hello =
        Message::decode(unhex("012a00000001"
                              "00000000"
                              "01000000"
                              "02000000"
                              "00000000"
                              "07"));
    ASSERT_TRUE(hello);
    // Any byte but 0 is a true bool: here 07. The bytes before it are an empty app, pid 1, version
    // 2 and an empty nonce.
    EXPECT_TRUE(std::get<request::Hello>(std::get<Message::Call>(hello->value).request).events);
    auto event =
        Message::decode(unhex("0303"
                              "02"
                              "01000000"
                              "78"));
    ASSERT_TRUE(event);
    // Flag 2 counts as present just as 1 does, so the one-byte string after it is read and the
    // body ends exactly there.
    EXPECT_EQ(std::get<event::NewDocument>(std::get<Event>(event->value)).template_request, "x");
}

TEST(Decode, AStringListCountAboveTheBytesLeftIsTooLong) {
    // Open: paths count 9 with four bytes after it.
    auto decoded =
        Message::decode(unhex("010100000002"
                              "09000000"
                              "00000000"));
    ASSERT_FALSE(decoded);
    // Nine entries cannot fit in the four bytes left, so the count is refused before any string is
    // read.
    EXPECT_EQ(decoded.error().text, "брокер: слишком длинный список / broker: bad message");
}

TEST(Encode, RenumberedTagsAndTheGoldenPing) {
    struct Row {
        Message message;
        const char* body;
    };
    // Numbers go low byte first: id 0x01020304 becomes 04030201. "write" is its length 05000000
    // and then five letters, and an absent optional is the single byte 00. The list rows are
    // empty, so they pin the header and the count alone.
    const Row rows[] = {
        {Message{Message::Call{0x01020304, request::Ping{}}}, "010403020107"},
        {Message{Message::Call{1, request::NewDocument{"write", std::nullopt}}},
         "010100000008"
         "05000000"
         "7772697465"
         "00"},
        {Message{Message::Call{1, request::Activated{}}}, "010100000009"},
        {Message{Message::Call{1, request::DocumentPaths{}}},
         "01010000000a"
         "00000000"},
        {Message{Message::Reply{1, reply::Opened{}}},
         "020100000004"
         "00000000"},
        {Message{Message::Reply{1, reply::Documents{}}},
         "020100000006"
         "00000000"},
        {Message{event::DocumentsChanged{5}},
         "0304"
         "0500000000000000"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(hex(row.message.encode()), row.body);
        auto back = Message::decode(row.message.encode());
        ASSERT_TRUE(back) << row.body;
        EXPECT_EQ(*back, row.message);
        // A frame is the body behind a four-byte length. The bodies here are at most 16 bytes, so
        // the low byte alone, which comes first, must equal the size.
        auto frame = row.message.encode_frame();
        ASSERT_EQ(frame.size(), row.message.encode().size() + 4);
        EXPECT_EQ(frame[0], row.message.encode().size());
    }
}

// 5000 entries lie above the count at which Documents, Clients and DocumentSnapshot are refused in
// the table, so this keeps that cap from being put on Recent too.
TEST(Decode, AFiveThousandEntryRecentReplyDecodes) {
    reply::Recent big;
    for (int i = 0; i < 5000; ++i)
        big.entries.push_back(Recent{"/d/" + std::to_string(i), "write", "t", 1, 2, i % 2 == 0});
    Message m{Message::Reply{9, big}};
    auto back = Message::decode(m.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
}

// Random messages, described as JSON for the independent encoder.
class Random {
  public:
    // The seed fixes the generator's sequence, so a failing message can be met again by running
    // the test again.
    explicit Random(unsigned seed) : rng_(seed) {}

    std::uint32_t u32() { return static_cast<std::uint32_t>(rng_()); }
    std::uint64_t u64() { return (std::uint64_t{u32()} << 32) | u32(); }
    bool flip() { return rng_() & 1; }
    // Gives 0 to n - 1; n must not be 0, as it is the divisor.
    std::size_t below(std::size_t n) { return rng_() % n; }

    // Joins 0 to 6 pieces, so empty strings occur. The pieces are one to four bytes long in UTF-8,
    // which makes byte length and character count differ, and some need escaping in JSON. All are
    // valid UTF-8, because decode refuses anything else.
    std::string str() {
        static const char* const pieces[] = {"a", "Z", "0", " ", "\t", "\"", "\\",
                                             "/", "ж", "Ё", "€", "😀",  "\n", "\x01"};
        std::string s;
        for (std::size_t n = below(7); n > 0; --n) s += pieces[below(std::size(pieces))];
        return s;
    }
    std::vector<std::string> strs() {
        std::vector<std::string> v(below(4));
        for (auto& s : v) s = str();
        return v;
    }
    std::optional<std::string> opt() { return flip() ? std::optional(str()) : std::nullopt; }

  private:
    std::mt19937 rng_;
};

std::string json_str(const std::string& s) {
    std::string out = "\"";
    // Taken as unsigned: with a signed char, bytes from 0x80 up would be negative, fall below 0x20
    // and be escaped as control characters.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Room for the six characters of an escape and the closing zero.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Builds the text of one JSON object, with fields in the order they are added. Each add returns
// the object itself so that calls can be chained.
class Json {
  public:
    Json& add(const char* name, const std::string& v) { return raw(name, json_str(v)); }
    // Needed beside the std::string overload: without it a literal would turn into bool, a
    // built-in conversion, and be written as true.
    Json& add(const char* name, const char* v) { return raw(name, json_str(v)); }
    // Smaller unsigned numbers must be widened by the caller, as in std::uint64_t{r.count}; a bare
    // 32-bit value would be ambiguous between this overload and the one for bool.
    Json& add(const char* name, std::uint64_t v) { return raw(name, std::to_string(v)); }
    Json& add(const char* name, bool v) { return raw(name, v ? "true" : "false"); }
    // An absent value is written as null, which stays apart from a present but empty string, "".
    Json& add(const char* name, const std::optional<std::string>& v) { return raw(name, v ? json_str(*v) : "null"); }
    Json& add(const char* name, const std::vector<std::string>& v) {
        std::string list = "[";
        for (std::size_t i = 0; i < v.size(); ++i) list += (i ? "," : "") + json_str(v[i]);
        return raw(name, list + "]");
    }
    // Writes an array of objects; record turns one item into a Json, whose text is joined with
    // commas. No items give [].
    template <typename T, typename F>
    Json& list(const char* name, const std::vector<T>& items, F record) {
        std::string list = "[";
        for (std::size_t i = 0; i < items.size(); ++i) list += (i ? "," : "") + record(items[i]).text();
        return raw(name, list + "]");
    }
    // The value must already be JSON, for only the name is quoted here. The body is kept without
    // its braces, so an empty body tells that no comma is needed.
    Json& raw(const char* name, const std::string& v) {
        body_ += (body_.empty() ? "" : ",") + json_str(name) + ":" + v;
        return *this;
    }
    std::string text() const { return "{" + body_ + "}"; }

  private:
    std::string body_;
};

Json json_of(const DocumentState& d) {
    return Json()
        .add("document_id", d.document_id)
        .add("title", d.title)
        .add("path", d.path)
        .add("dirty", d.dirty)
        .add("active", d.active);
}
Json json_of(const LiveDocument& d) {
    return Json()
        .add("session_id", d.session_id)
        .add("window_id", d.window_id)
        .add("document_id", d.document_id)
        .add("app", d.app)
        .add("title", d.title)
        .add("path", d.path)
        .add("dirty", d.dirty)
        .add("active", d.active)
        .add("last_active", d.last_active);
}
Json json_of(const Recent& r) {
    return Json()
        .add("path", r.path)
        .add("app", r.app)
        .add("title", r.title)
        .add("last_opened", r.last_opened)
        .add("count", std::uint64_t{r.count})
        .add("pinned", r.pinned);
}
// The enumerator's number is the index, 0 to 3, the same range random_reply draws from. The byte
// on the wire is another matter: the decode table refuses 0 and accepts 4.
Json json_of(const Opened& o) {
    static const char* const names[] = {"Forwarded", "Spawned", "Unknown", "Failed"};
    return Json().add("path", o.path).add("app", o.app).add("how", names[static_cast<int>(o.how)]);
}
Json json_of(const ClientInfo& c) {
    return Json().add("app", c.app).add("pid", std::uint64_t{c.pid});
}

// Wraps the overloaded json_of in one object for each type, since the bare name of an overloaded
// function could not be passed to Json::list, which deduces the type of its argument.
template <typename T>
auto records = [](const T& item) { return json_of(item); };

// Builds one request for each number from 0 to 15 with random fields. The braces matter: their
// parts are evaluated left to right, so the draws come in field order, which arguments in
// parentheses would not promise. The number is a position in this switch and not the tag on the
// wire.
Request random_request(Random& r, std::size_t which) {
    switch (which) {
        case 0:
            return request::Hello{r.str(), r.u32(), r.u32(), r.str(), r.flip()};
        case 1:
            return request::Open{r.strs(), r.opt()};
        case 2:
            return request::Touch{r.str(), r.str(), r.str()};
        case 3:
            return request::Recent{r.u32()};
        case 4:
            return request::Pin{r.str(), r.flip()};
        case 5:
            return request::Remove{r.str()};
        case 6:
            return request::Ping{};
        case 7:
            return request::Activated{};
        case 8:
            return request::DocumentPaths{r.strs()};
        case 9:
            return request::NewDocument{r.str(), r.opt()};
        case 10: {
            request::DocumentSnapshot s{r.str(), {}};
            // 0 to 3 documents, so the empty list is met as well.
            for (std::size_t n = r.below(4); n > 0; --n)
                s.documents.push_back({r.str(), r.str(), r.opt(), r.flip(), r.flip()});
            return s;
        }
        case 11:
            return request::LiveDocuments{};
        case 12:
            return request::FocusDocument{r.str()};
        case 13:
            return request::Clients{};
        case 14:
            return request::Stop{};
        default:
            return request::Quit{};
    }
}

// The same for replies, 0 to 6, with lists of 0 to 3 entries. 64-bit fields draw the full width,
// so the high four bytes are tested too.
Response random_reply(Random& r, std::size_t which) {
    switch (which) {
        case 0:
            return reply::Ok{};
        case 1:
            return reply::Error{r.str()};
        case 2: {
            reply::Recent out;
            for (std::size_t n = r.below(4); n > 0; --n)
                out.entries.push_back({r.str(), r.str(), r.str(), r.u64(), r.u32(), r.flip()});
            return out;
        }
        case 3: {
            reply::Documents out;
            for (std::size_t n = r.below(4); n > 0; --n)
                out.documents.push_back(
                    {r.str(), r.str(), r.str(), r.str(), r.str(), r.opt(), r.flip(), r.flip(), r.u64()});
            return out;
        }
        case 4: {
            reply::Opened out;
            // below(4) keeps the cast within the four values that have a name in json_of.
            for (std::size_t n = r.below(4); n > 0; --n)
                out.outcomes.push_back({r.str(), r.opt(), static_cast<How>(r.below(4))});
            return out;
        }
        case 5:
            return reply::Pong{r.u32()};
        default: {
            reply::Clients out;
            for (std::size_t n = r.below(4); n > 0; --n) out.clients.push_back({r.str(), r.u32()});
            return out;
        }
    }
}

// The same for events, 0 to 5; anything above gives Quit.
Event random_event(Random& r, std::size_t which) {
    switch (which) {
        case 0:
            return event::RecentChanged{};
        case 1:
            return event::OpenPaths{r.strs()};
        case 2:
            return event::NewDocument{r.opt()};
        case 3:
            return event::DocumentsChanged{r.u64()};
        case 4:
            return event::FocusDocument{r.str()};
        default:
            return event::Quit{};
    }
}

// Read by the variant's index, so the order must be that of the alternatives in Request. It is not
// the order of the wire tags: Activated stands at 7 with tag 9, and NewDocument at 9 with tag 8.
const char* const REQUEST_NAMES[] = {
    "Hello",     "Open",          "Touch",       "Recent",           "Pin",           "Remove",        "Ping",
    "Activated", "DocumentPaths", "NewDocument", "DocumentSnapshot", "LiveDocuments", "FocusDocument", "Clients",
    "Stop",      "Quit"};
// Also in variant order, which again parts from the tags: Documents stands at 3 but has tag 6, and
// Opened at 4 has tag 4.
const char* const REPLY_NAMES[] = {"Ok", "Error", "Recent", "Documents", "Opened", "Pong", "Clients"};
// Here position and tag do run together: OpenPaths at 1 has tag 2, and Quit at 5 has tag 6.
const char* const EVENT_NAMES[] = {"RecentChanged",    "OpenPaths",     "NewDocument",
                                   "DocumentsChanged", "FocusDocument", "Quit"};

// Visitor that adds the fields of one request, reply or event to a Json begun by describe. It
// holds a reference, so it must not outlive that object.
struct Fields {
    Json& j;
    void operator()(const request::Hello& h) {
        j.add("app", h.app)
            .add("pid", std::uint64_t{h.pid})
            .add("version", std::uint64_t{h.version})
            .add("nonce", h.nonce)
            .add("events", h.events);
    }
    void operator()(const request::Open& o) { j.add("paths", o.paths).add("app", o.app); }
    void operator()(const request::Touch& t) { j.add("path", t.path).add("app", t.app).add("title", t.title); }
    void operator()(const request::Recent& r) { j.add("limit", std::uint64_t{r.limit}); }
    void operator()(const request::Pin& p) { j.add("path", p.path).add("pinned", p.pinned); }
    void operator()(const request::Remove& r) { j.add("path", r.path); }
    void operator()(const request::DocumentPaths& d) { j.add("paths", d.paths); }
    // The member is template_request, as template is a reserved word in C++, but the JSON field is
    // plain "template".
    void operator()(const request::NewDocument& n) { j.add("app", n.app).add("template", n.template_request); }
    void operator()(const request::DocumentSnapshot& s) {
        j.add("window_id", s.window_id).list("documents", s.documents, records<DocumentState>);
    }
    void operator()(const request::FocusDocument& f) { j.add("document_id", f.document_id); }
    void operator()(const reply::Error& e) { j.add("message", e.message); }
    void operator()(const reply::Recent& r) { j.list("entries", r.entries, records<Recent>); }
    void operator()(const reply::Documents& d) { j.list("documents", d.documents, records<LiveDocument>); }
    void operator()(const reply::Opened& o) { j.list("outcomes", o.outcomes, records<Opened>); }
    void operator()(const reply::Pong& p) { j.add("pid", std::uint64_t{p.pid}); }
    void operator()(const reply::Clients& c) { j.list("clients", c.clients, records<ClientInfo>); }
    void operator()(const event::OpenPaths& o) { j.add("paths", o.paths); }
    void operator()(const event::NewDocument& n) { j.add("template", n.template_request); }
    void operator()(const event::DocumentsChanged& d) { j.add("generation", d.generation); }
    void operator()(const event::FocusDocument& f) { j.add("document_id", f.document_id); }
    // Messages without fields add nothing. The constraint is what guards the others: a message
    // type that has fields but no overload above fails to compile, instead of being described
    // without them.
    template <typename T>
    requires std::is_empty_v<T>
    void operator()(const T&) {}
};

// Gives a message as one JSON object: kind, id, case name, then its fields. Events carry no id.
// The result has no raw newline, so one message takes one line of the script's input.
std::string describe(const Message& m) {
    Json j;
    if (const auto* call = std::get_if<Message::Call>(&m.value)) {
        j.add("kind", "request").add("id", std::uint64_t{call->id}).add("case", REQUEST_NAMES[call->request.index()]);
        std::visit(Fields{j}, call->request);
    } else if (const auto* r = std::get_if<Message::Reply>(&m.value)) {
        j.add("kind", "reply").add("id", std::uint64_t{r->id}).add("case", REPLY_NAMES[r->response.index()]);
        std::visit(Fields{j}, r->response);
    } else {
        const auto& e = std::get<Event>(m.value);
        j.add("kind", "event").add("case", EVENT_NAMES[e.index()]);
        std::visit(Fields{j}, e);
    }
    return j.text();
}

TEST(Encode, AgreesWithAnIndependentEncoderForEveryCase) {
    TAVRINEL_REQUIRE_REFERENCE(broker_test::have("/usr/bin/python3"), "python3");
    Random r(2024);
    std::vector<Message> messages;
    // Each round makes every case once, 16 requests, 7 replies and 6 events, so 20 rounds give 580
    // messages. The counts must grow with the switches and name tables, or a new case is never
    // drawn.
    for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < 16; ++i) messages.push_back(Message{Message::Call{r.u32(), random_request(r, i)}});
        for (std::size_t i = 0; i < 7; ++i) messages.push_back(Message{Message::Reply{r.u32(), random_reply(r, i)}});
        for (std::size_t i = 0; i < 6; ++i) messages.push_back(Message{random_event(r, i)});
    }
    broker_test::TempDir dir;
    std::string described;
    for (const auto& m : messages) described += describe(m) + "\n";
    broker_test::write_text(dir / "in.jsonl", described);
    // The script reads the descriptions and writes one line of hexadecimal for each message, in
    // the same order; the loop below pairs them by position.
    ASSERT_EQ(broker_test::run("/usr/bin/python3 " + broker_test::script("wire_reference.py") + " " +
                               (dir / "in.jsonl").string() + " " + (dir / "out.txt").string()),
              0);
    std::istringstream lines(broker_test::read_text(dir / "out.txt"));
    std::string line;
    for (const auto& m : messages) {
        // Stops at the first missing line, since without it nothing is left to compare.
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, hex(m.encode())) << describe(m);
        // Decodes the script's bytes, not our own, so a mistake shared by encode and decode cannot
        // cancel itself out.
        auto back = Message::decode(unhex(line));
        ASSERT_TRUE(back) << describe(m) << ": " << back.error().text;
        EXPECT_EQ(*back, m) << describe(m);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
