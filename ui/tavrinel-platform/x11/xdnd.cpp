/*
 * Runs the receiving end of an X11 drag and drop, from the messages a source sends to local file
 * paths. An enter message records the source and whether it offers text/uri-list, position
 * messages are answered with a status, and a drop asks for the list through the selection. The
 * list then arrives whole, or in INCR chunks gathered in list_, and finish turns it into paths,
 * reports to the source and resets the state. Nothing here waits: handle takes one event at a
 * time, and the caller watches deadline and calls expire when it passes.
 */
#include "tavrinel-platform/x11/xdnd.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "tavrinel-base/ascii.h"
#include "tavrinel-platform/x11/selection.h"

namespace tavrinel_platform::x11 {

namespace {

// A path with a NUL cannot be opened as what it names.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // An escape needs two more characters: in "a%4" the % is at index 1 and 1 + 2 reaches
            // the size 3, so the whole text is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = tavrinel_base::ascii::hex_digit(text[i + 1]);
            const int lo = tavrinel_base::ascii::hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so "%00" is refused as well as a raw NUL.
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

std::optional<std::string> path_of(std::string_view uri, std::string_view own_host) {
    constexpr std::string_view scheme = "file://";
    if (!tavrinel_base::ascii::starts_with_fold(uri, scheme)) return std::nullopt;
    uri.remove_prefix(scheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !tavrinel_base::ascii::equal_fold(host, "localhost") &&
        (own_host.empty() || !tavrinel_base::ascii::equal_fold(host, own_host)))
        return std::nullopt;
    // Decoding comes after the split, so an escaped slash (%2F) in the host part cannot move the
    // boundary between host and path.
    return percent_decode(uri.substr(slash));
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list, std::string_view own_host) {
    std::vector<std::string> paths;
    if (list.size() > max_uri_list_bytes) return paths;
    while (!list.empty() && paths.size() < max_dropped_files) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // A last line without a newline is still read; the whole rest is then removed, which ends
        // the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = path_of(line, own_host)) paths.push_back(std::move(*path));
    }
    return paths;
}

namespace {

constexpr long xdnd_version = 5;
// The oldest version whose messages carry what this target reads.
constexpr long oldest_version = 3;
// A type list longer than this is not a drag source's.
constexpr long max_offered_types = 1024;

}  // namespace

// The atoms the exchange uses, looked up once per target. Passing False to XInternAtom creates a
// name the server does not know yet, so the comparisons in handle never meet None for want of a
// name.
struct DropTarget::Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, type_list, action_copy, uri_list, incr,
        incoming;
    explicit Atoms(Display* d) {
        const auto get = [d](const char* name) { return XInternAtom(d, name, False); };
        aware = get("XdndAware");
        enter = get("XdndEnter");
        position = get("XdndPosition");
        status = get("XdndStatus");
        leave = get("XdndLeave");
        drop = get("XdndDrop");
        finished = get("XdndFinished");
        selection = get("XdndSelection");
        type_list = get("XdndTypeList");
        action_copy = get("XdndActionCopy");
        uri_list = get("text/uri-list");
        incr = get("INCR");
        incoming = get("TAVRINEL_DROP");
    }
};

// Marks the window as a drop target by setting XdndAware to the version spoken; sources look for
// that property before they send anything.
DropTarget::DropTarget(Display* display, ::Window window)
    : display_(display), window_(window), atoms_(std::make_unique<Atoms>(display)) {
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so this must not
    // become a 32-bit integer.
    const long version = xdnd_version;
    XChangeProperty(display_, window_, atoms_->aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    char host[256] = {};
    // The zeroed buffer and the length one short keep a final NUL even if the name is cut. On
    // failure host_ stays empty.
    if (gethostname(host, sizeof host - 1) == 0) host_ = host;
}

// Defined here because unique_ptr needs the complete Atoms to delete it, and the header only
// declares that type.
DropTarget::~DropTarget() = default;

// Two limits apply and the earlier wins. A chunk heard 58 seconds after the drop would allow
// silence until 63, but the read still ends at 60. Without a read there is no deadline.
std::optional<std::chrono::steady_clock::time_point> DropTarget::deadline() const {
    if (!reading_) return std::nullopt;
    return std::min(heard_ + max_drop_silence, started_ + max_drop_read);
}

// Does not look at the clock itself: a call during a read ends it at once, and a call at another
// time does nothing.
void DropTarget::expire() {
    if (reading_) finish(false, nullptr);
}

bool DropTarget::handle(const XEvent& ev, std::vector<std::string>& dropped) {
    const Atoms& a = *atoms_;
    switch (ev.type) {
        case ClientMessage: {
            const XClientMessageEvent& m = ev.xclient;
            if (m.window != window_ || m.format != 32) return false;
            const Atom t = m.message_type;
            if (t != a.enter && t != a.position && t != a.leave && t != a.drop) return false;
            client_message(m);
            return true;
        }
        case SelectionNotify: {
            const XSelectionEvent& s = ev.xselection;
            if (s.requestor != window_ || s.selection != a.selection) return false;
            // The answer is ours but no longer wanted: the read has ended, or the transfer has
            // already moved on to chunks.
            if (!reading_ || incr_) return true;
            // None means the source could not convert its selection to the type asked for.
            if (s.property == None) {
                finish(false, nullptr);
                return true;
            }
            std::optional<PropertyData> p = take_property(display_, window_, a.incoming, max_uri_list_bytes);
            if (!p || p->too_large) {
                finish(false, nullptr);
            } else if (p->type == a.incr) {
                // The size announced is a lower bound: the chunks are counted too.
                if (p->format == 32 && static_cast<unsigned long>(p->first_long()) > max_uri_list_bytes) {
                    finish(false, nullptr);
                    return true;
                }
                // The deletion just made asks for the first chunk.
                incr_ = true;
                heard_ = std::chrono::steady_clock::now();
            } else {
                const auto bytes = p->bytes();
                list_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                // A list that came in one piece counts only as 8-bit data; any other format
                // reports a failed drop.
                finish(p->format == 8, &dropped);
            }
            return true;
        }
        case PropertyNotify: {
            const XPropertyEvent& p = ev.xproperty;
            if (p.window != window_ || p.atom != a.incoming) return false;
            // Taking a chunk deletes the property, and that raises a PropertyNotify too. Only a
            // new value is a chunk.
            if (!reading_ || !incr_ || p.state != PropertyNewValue) return true;
            std::optional<PropertyData> chunk =
                take_property(display_, window_, a.incoming, max_uri_list_bytes - list_.size());
            if (!chunk) return true;  // gone before we read it; the next one comes
            if (chunk->too_large || chunk->format != 8) {
                finish(false, nullptr);
                return true;
            }
            const auto bytes = chunk->bytes();
            // A chunk of zero length is how INCR marks the end of the data.
            if (bytes.empty()) {
                finish(true, &dropped);
                return true;
            }
            list_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            heard_ = std::chrono::steady_clock::now();
            return true;
        }
        default:
            return false;
    }
}

// Every message carries the source window in its first long. Enter may start a new drag; the
// others count only if they come from the recorded source, and not once its drop is being read.
void DropTarget::client_message(const XClientMessageEvent& m) {
    const Atoms& a = *atoms_;
    const auto from = static_cast<::Window>(m.data.l[0]);
    if (m.message_type == a.enter) {
        // A new drag cannot cut into a list being read.
        if (!reading_) enter(m);
        return;
    }
    if (from == 0 || from != source_ || reading_) return;
    if (m.message_type == a.position) {
        // No rectangle: the source asks again on every move, which costs a
        // message and keeps the answer right if the window changes below it.
        send(a.status, offered_ ? 1 | 2 : 0, 0, 0, offered_ ? static_cast<long>(a.action_copy) : None);
    } else if (m.message_type == a.leave) {
        reset();
    } else if (m.message_type == a.drop) {
        // A drop without a list on offer is still answered, so that the source can end its side.
        if (!offered_) {
            finish(false, nullptr);
            return;
        }
        // Clears what an earlier transfer may have left under this name, so that what is read next
        // is the answer to this request.
        XDeleteProperty(display_, window_, a.incoming);
        const Time time = static_cast<Time>(m.data.l[2]);
        XConvertSelection(display_, a.selection, a.uri_list, a.incoming, window_, time);
        // The request must leave Xlib's buffer now, since the answer comes as a later event.
        XFlush(display_);
        reading_ = true;
        incr_ = false;
        list_.clear();
        started_ = heard_ = std::chrono::steady_clock::now();
    }
}

// Starts from a clean state, so a new enter replaces a drag that never sent its leave. If the
// version is too old, source_ stays 0 and client_message ignores what follows.
void DropTarget::enter(const XClientMessageEvent& m) {
    const Atoms& a = *atoms_;
    reset();
    // The version is in the top byte and bit 0 tells of a longer type list: 0x05000001 means
    // version 5 with the list in a property.
    const long version = static_cast<long>(static_cast<unsigned long>(m.data.l[1]) >> 24);
    const auto from = static_cast<::Window>(m.data.l[0]);
    if (version < oldest_version || from == 0) return;
    source_ = from;
    version_ = std::min(version, xdnd_version);
    if ((m.data.l[1] & 1) == 0) {
        for (int i = 2; i < 5; ++i) offered_ = offered_ || static_cast<Atom>(m.data.l[i]) == a.uri_list;
        return;
    }
    // More than three types: the list is on the source window.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most max_offered_types entries are read, and a text/uri-list beyond them goes unseen.
    // False leaves the property in place, as it belongs to the source.
    if (XGetWindowProperty(display_, source_, a.type_list, 0, max_offered_types, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* types = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) offered_ = offered_ || types[i] == a.uri_list;
        }
        XFree(data);
    }
}

// Sends to source_ with our window in the first long, so it must run before reset clears the
// source.
void DropTarget::send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = source_;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(window_);
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    // A source that vanished makes this fail as a protocol error, which the
    // window's handler absorbs.
    XSendEvent(display_, source_, False, NoEventMask, &ev);
    XFlush(display_);
}

// The one way a drop ends, good or bad. A null dropped means there is nothing to deliver, and a
// list that yields no path is reported as a failure.
void DropTarget::finish(bool ok, std::vector<std::string>* dropped) {
    const Atoms& a = *atoms_;
    std::vector<std::string> paths;
    if (ok && dropped != nullptr) paths = paths_from_uri_list(list_, host_);
    ok = ok && !paths.empty();
    // Before version 5 the message carries only the target.
    if (version_ >= 5)
        send(a.finished, ok ? 1 : 0, ok ? static_cast<long>(a.action_copy) : None, 0, 0);
    else
        send(a.finished, 0, 0, 0, 0);
    if (reading_) XDeleteProperty(display_, window_, a.incoming);
    for (std::string& p : paths) dropped->push_back(std::move(p));
    reset();
}

void DropTarget::reset() {
    source_ = 0;
    version_ = 0;
    offered_ = false;
    reading_ = false;
    incr_ = false;
    list_ = {};
}

}  // namespace tavrinel_platform::x11
