#include "tavrinel-platform/x11/selection.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tavrinel_platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// A transfer whose requestor stopped deleting the property is dropped after this.
constexpr std::chrono::milliseconds transfer_idle{5000};
// INCR chunks of this size keep the reader busy on one while the next is
// written; larger ones measured slower against xclip.
constexpr std::size_t incr_chunk_bytes = std::size_t{1} << 20;
// More than this many transfers at once is a requestor flooding us.
constexpr std::size_t max_transfers = 32;

// The length of the well-formed sequence at `i`, or 0 with `bad` set to
// the length of its maximal ill-formed part (one U+FFFD each, as Unicode
// recommends).
std::size_t sequence_length(std::span<const std::uint8_t> b, std::size_t i, std::size_t* bad = nullptr) {
    const std::uint8_t c = b[i];
    std::size_t need = 0;
    std::uint8_t low = 0x80, high = 0xbf;  // the second byte's range
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        need = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
        need = 2;
        if (c == 0xe0) low = 0xa0;   // overlong
        if (c == 0xed) high = 0x9f;  // surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        need = 3;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;  // past U+10FFFF
    }
    std::size_t k = 0;
    while (need != 0 && k < need && i + 1 + k < b.size()) {
        const std::uint8_t n = b[i + 1 + k];
        if (k == 0 ? (n < low || n > high) : (n & 0xc0) != 0x80) break;
        ++k;
    }
    if (need != 0 && k == need) return need + 1;
    if (bad != nullptr) *bad = 1 + k;
    return 0;
}

// Appends the text of `bytes` and returns how many were used: all of them
// when `last`, else all but a sequence cut off at the end. Stops at a NUL.
std::size_t append_utf8(std::string& out, std::span<const std::uint8_t> bytes, bool last, bool& ended) {
    // Well-formed runs are copied whole; a clipboard is mostly one run.
    std::size_t run = 0, i = 0;
    const auto flush = [&] { out.append(reinterpret_cast<const char*>(bytes.data()) + run, i - run); };
    while (i < bytes.size()) {
        const std::uint8_t c = bytes[i];
        if (c == 0) {
            ended = true;
            break;
        }
        if (c < 0x80) {
            ++i;
            // Eight bytes at a time while they are all ASCII and none is NUL.
            while (i + 8 <= bytes.size()) {
                std::uint64_t w;
                std::memcpy(&w, bytes.data() + i, 8);
                const bool has_zero = ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
                if ((w & 0x8080808080808080ull) != 0 || has_zero) break;
                i += 8;
            }
            continue;
        }
        std::size_t bad = 1;
        const std::size_t n = sequence_length(bytes, i, &bad);
        if (n != 0) {
            i += n;
            continue;
        }
        if (!last && i + bad == bytes.size() && c >= 0xc2 && c <= 0xf4) break;  // the rest comes next
        flush();
        out += "\xef\xbf\xbd";
        i += bad;
        run = i;
    }
    flush();
    return ended ? bytes.size() : i;
}

// Xlib and XCB copy a reply through two buffers of its size; for a
// megabyte chunk each was fresh memory from the system every time, which
// cost more than the transfer. Quarter-megabyte slices are served again
// from the allocator's own memory and still need few round trips.
constexpr long incr_slice_units = 64 * 1024;

// Reads one INCR chunk into `text` in slices; the server deletes the
// property, asking for the next chunk, once the last slice is read.
std::optional<IncrText::State> take_chunk(Display* d, ::Window w, Atom prop, std::optional<IncrText>& text) {
    for (long offset = 0;; offset += incr_slice_units) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* raw = nullptr;
        if (XGetWindowProperty(d, w, prop, offset, incr_slice_units, True, AnyPropertyType, &type, &format, &count,
                               &after, &raw) != Success)
            return std::nullopt;
        const std::unique_ptr<unsigned char, XFreeData> data(raw);
        if (type == None || format != 8) {
            if (type != None) XDeleteProperty(d, w, prop);
            return std::nullopt;
        }
        // The first chunk's type is the transfer's.
        if (!text) {
            text.emplace(type == XA_STRING);
            // The owner's size is often 0. Reserving the cap costs address
            // space only, where growing by doubling copies the text and
            // faults it in several times over.
            text->reserve(max_selection_bytes);
        }
        // Nothing past a whole slice: the property shrank under us and ends there.
        if (count == 0 && offset > 0) return IncrText::State::More;
        const IncrText::State s = text->add({data.get(), count});
        if (s == IncrText::State::TooLarge) {
            if (after > 0) XDeleteProperty(d, w, prop);
            return s;
        }
        if (after == 0 || s == IncrText::State::Done) return s;
    }
}

}  // namespace

void append_scalar(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::optional<PropertyData> take_property(Display* d, ::Window w, Atom property, std::size_t limit) {
    PropertyData p;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // One unit past the limit shows whether anything lies beyond it; the
    // server deletes the property only when nothing does.
    const long units = static_cast<long>(limit / 4 + 1);
    if (XGetWindowProperty(d, w, property, 0, units, True, AnyPropertyType, &p.type, &p.format, &p.count, &after,
                           &data) != Success)
        return std::nullopt;
    p.data.reset(data);
    if (p.type == None) return std::nullopt;
    const std::size_t unit = p.format == 8 ? 1 : p.format == 16 ? 2 : 4;
    if (after > 0 || p.count * unit > limit) {
        XDeleteProperty(d, w, property);
        p.data.reset();
        p.count = 0;
        p.too_large = true;
    }
    return p;
}

std::string text_from_utf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    bool ended = false;
    append_utf8(out, bytes, true, ended);
    return out;
}

std::string text_from_latin1(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t c : bytes) {
        if (c == 0) break;
        append_scalar(out, c);
    }
    return out;
}

std::string latin1_from_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::span<const std::uint8_t> bytes(b, text.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i);
        if (n == 1) {
            out += static_cast<char>(bytes[i]);
        } else if (n == 2 && bytes[i] <= 0xc3) {
            out += static_cast<char>((bytes[i] & 0x1f) << 6 | (bytes[i + 1] & 0x3f));
        } else {
            out += '?';
        }
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

void IncrText::reserve(std::size_t bytes) {
    text_.reserve(std::min(bytes, limit_));
    // A large text faulted in page by page costs more than copying it;
    // huge pages, where the system grants them, need 1/512 as many faults.
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(text_.data()) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(text_.data()) + text_.capacity()) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

IncrText::State IncrText::add(std::span<const std::uint8_t> chunk) {
    if (chunk.size() > limit_ - size_) {
        text_ = {};
        join_ = {};
        return State::TooLarge;
    }
    size_ += chunk.size();
    const bool last = chunk.empty();
    if (ended_) return last ? State::Done : State::More;
    if (latin1_) {
        for (std::uint8_t c : chunk) {
            if (c == 0) {
                ended_ = true;
                break;
            }
            append_scalar(text_, c);
        }
        return last ? State::Done : State::More;
    }
    std::span<const std::uint8_t> in = chunk;
    if (!join_.empty()) {
        join_.insert(join_.end(), chunk.begin(), chunk.end());
        in = join_;
    }
    const std::size_t used = append_utf8(text_, in, last, ended_);
    std::vector<std::uint8_t> rest(in.begin() + static_cast<std::ptrdiff_t>(used), in.end());
    join_ = std::move(rest);
    return last ? State::Done : State::More;
}

struct Clipboard::Atoms {
    Atom clipboard, targets, utf8_string, text_plain_utf8, text, incr, manager, save_targets, incoming, saving,
        timestamp;
    explicit Atoms(Display* d) {
        const auto get = [d](const char* name) { return XInternAtom(d, name, False); };
        clipboard = get("CLIPBOARD");
        targets = get("TARGETS");
        utf8_string = get("UTF8_STRING");
        text_plain_utf8 = get("text/plain;charset=utf-8");
        text = get("TEXT");
        incr = get("INCR");
        manager = get("CLIPBOARD_MANAGER");
        save_targets = get("SAVE_TARGETS");
        incoming = get("TAVRINEL_CLIPBOARD");
        saving = get("TAVRINEL_SAVE_TARGETS");
        timestamp = get("TAVRINEL_TIMESTAMP");
    }
};

struct Clipboard::Transfer {
    ::Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> data;
    std::size_t offset = 0;
    Clock::time_point active;
};

Clipboard::Clipboard(Display* display, ::Window window)
    : display_(display), window_(window), atoms_(std::make_unique<Atoms>(display)) {
    // Both in 4-byte units; a quarter of the request in bytes is one unit each.
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    chunk_bytes_ = static_cast<std::size_t>(std::max(units, 1024L));
}

Clipboard::~Clipboard() = default;

template <class Match>
bool Clipboard::wait_for(XEvent& out, Match match, Clock::time_point deadline) {
    const auto thunk = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        return (*reinterpret_cast<Match*>(arg))(*ev) ? True : False;
    };
    for (;;) {
        // Takes only the matching event: everything else stays queued in order.
        if (XCheckIfEvent(display_, &out, thunk, reinterpret_cast<XPointer>(&match))) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 100))) < 0 && errno != EINTR) return false;
        if (p.revents & (POLLHUP | POLLERR)) return false;
    }
}

Time Clipboard::server_time() {
    // A zero-length append makes the server stamp a PropertyNotify for us.
    XChangeProperty(display_, window_, atoms_->timestamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent ev;
    const ::Window w = window_;
    const Atom a = atoms_->timestamp;
    if (wait_for(
            ev,
            [w, a](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == a;
            },
            Clock::now() + selection_step))
        return ev.xproperty.time;
    return CurrentTime;
}

void Clipboard::set_text(std::string text, Time time) {
    if (time == CurrentTime) time = server_time();
    text_ = std::make_shared<const std::string>(std::move(text));
    latin1_.reset();
    XSetSelectionOwner(display_, atoms_->clipboard, window_, time);
    owned_ = XGetSelectionOwner(display_, atoms_->clipboard) == window_;
    owned_since_ = time;
    if (!owned_) text_.reset();
}

std::optional<std::string> Clipboard::text() {
    if (owned_ && text_) return *text_;
    if (XGetSelectionOwner(display_, atoms_->clipboard) == None) return std::nullopt;
    const auto end = Clock::now() + selection_total;
    for (Atom target : {atoms_->utf8_string, XA_STRING}) {
        bool refused = false;
        std::optional<std::string> got = convert(target, end, refused);
        // Only an owner that said no to UTF-8 is asked for STRING; one that
        // did not answer has had its second.
        if (got || !refused) return got;
    }
    return std::nullopt;
}

std::optional<std::string> Clipboard::convert(Atom target, Clock::time_point end, bool& refused) {
    Display* d = display_;
    const ::Window w = window_;
    const Atom prop = atoms_->incoming, selection = atoms_->clipboard;
    const std::pair<::Window, Atom> stale_key{w, prop};
    XDeleteProperty(d, w, prop);
    XConvertSelection(d, selection, target, prop, w, CurrentTime);
    XEvent ev;
    const auto step = [end] { return std::min(end, Clock::now() + selection_step); };
    if (!wait_for(
            ev,
            [w, selection](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == w && e.xselection.selection == selection;
            },
            step()))
        return std::nullopt;
    if (ev.xselection.property == None) {
        refused = true;
        return std::nullopt;
    }
    // The owner's writes before its answer are queued ahead of it; an INCR
    // transfer must not take them for its first chunk.
    while (XCheckIfEvent(
        d, &ev,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            const auto* key = reinterpret_cast<const std::pair<::Window, Atom>*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == key->first && e->xproperty.atom == key->second;
        },
        reinterpret_cast<XPointer>(const_cast<std::pair<::Window, Atom>*>(&stale_key)))) {}
    std::optional<PropertyData> p = take_property(d, w, prop, max_selection_bytes);
    if (!p || p->too_large) return std::nullopt;
    if (p->type != atoms_->incr) {
        if (p->format != 8) return std::nullopt;
        if (p->type == XA_STRING) return text_from_latin1(p->bytes());
        return text_from_utf8(p->bytes());
    }
    // The owner's size is a lower bound; the chunks themselves are counted.
    if (p->format != 32 || static_cast<unsigned long>(p->first_long()) > max_selection_bytes) return std::nullopt;
    p.reset();
    std::optional<IncrText> text;
    for (;;) {
        if (!wait_for(
                ev,
                [w, prop](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == prop &&
                           e.xproperty.state == PropertyNewValue;
                },
                step()))
            return std::nullopt;
        const std::optional<IncrText::State> s = take_chunk(d, w, prop, text);
        if (!s || *s == IncrText::State::TooLarge) return std::nullopt;
        if (*s == IncrText::State::Done) return text->take();
    }
}

bool Clipboard::handle(const XEvent& ev) {
    switch (ev.type) {
        case SelectionRequest:
            if (ev.xselectionrequest.owner != window_) return false;
            answer(ev.xselectionrequest);
            return true;
        case SelectionClear:
            if (ev.xselectionclear.window != window_ || ev.xselectionclear.selection != atoms_->clipboard) return false;
            owned_ = false;
            text_.reset();
            latin1_.reset();
            return true;
        case PropertyNotify: {
            if (ev.xproperty.state != PropertyDelete) return false;
            for (std::size_t i = 0; i < transfers_.size(); ++i) {
                Transfer& t = *transfers_[i];
                if (t.requestor != ev.xproperty.window || t.property != ev.xproperty.atom) continue;
                advance(t);
                if (t.data == nullptr) transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

void Clipboard::answer(const XSelectionRequestEvent& req) {
    drop_stale_transfers();
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = None;
    reply.xselection.time = req.time;
    // Clients before ICCCM 2 name no property: the target doubles as one.
    const Atom property = req.property == None ? req.target : req.property;
    const Atoms& a = *atoms_;
    if (req.selection == a.clipboard && owned_ && text_) {
        if (req.target == a.targets) {
            const Atom list[] = {a.targets, a.utf8_string, a.text_plain_utf8, XA_STRING, a.text};
            XChangeProperty(display_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), static_cast<int>(std::size(list)));
            reply.xselection.property = property;
        } else if (req.target == a.utf8_string || req.target == a.text_plain_utf8) {
            if (send(req.requestor, property, req.target, text_)) reply.xselection.property = property;
        } else if (req.target == XA_STRING || req.target == a.text) {
            if (!latin1_) latin1_ = std::make_shared<const std::string>(latin1_from_text(*text_));
            if (send(req.requestor, property, XA_STRING, latin1_)) reply.xselection.property = property;
        }
    }
    XSendEvent(display_, req.requestor, False, NoEventMask, &reply);
    XFlush(display_);
}

bool Clipboard::send(::Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> data) {
    if (data->size() <= chunk_bytes_) {
        XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
        return true;
    }
    if (transfers_.size() >= max_transfers) return false;
    // Its deletions of the property pace the chunks.
    XSelectInput(display_, requestor, PropertyChangeMask);
    const long size = static_cast<long>(data->size());
    XChangeProperty(display_, requestor, property, atoms_->incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back(
        std::make_unique<Transfer>(Transfer{requestor, property, type, std::move(data), 0, Clock::now()}));
    return true;
}

void Clipboard::advance(Transfer& t) {
    const std::size_t n = std::min({chunk_bytes_, incr_chunk_bytes, t.data->size() - t.offset});
    XChangeProperty(display_, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data->data() + t.offset), static_cast<int>(n));
    t.offset += n;
    t.active = Clock::now();
    if (n == 0) {
        // The empty chunk just written ends it.
        XSelectInput(display_, t.requestor, NoEventMask);
        t.data.reset();
    }
    XFlush(display_);
}

void Clipboard::drop_stale_transfers() {
    const auto now = Clock::now();
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& t) { return now - t->active > transfer_idle; });
}

void Clipboard::hand_over() {
    if (!owned_ || !text_) return;
    const Atoms& a = *atoms_;
    if (XGetSelectionOwner(display_, a.manager) == None) return;
    const Atom list[] = {a.utf8_string, a.text_plain_utf8, XA_STRING, a.text};
    XChangeProperty(display_, window_, a.saving, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), static_cast<int>(std::size(list)));
    XConvertSelection(display_, a.manager, a.save_targets, a.saving, window_, owned_since_);
    const auto end = Clock::now() + selection_step;
    const ::Window w = window_;
    const Atom manager = a.manager;
    for (;;) {
        XEvent ev;
        // The manager asks us for the text before it answers.
        if (!wait_for(
                ev,
                [w, manager](const XEvent& e) {
                    return e.type == SelectionRequest ||
                           (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) ||
                           (e.type == SelectionNotify && e.xselection.requestor == w &&
                            e.xselection.selection == manager);
                },
                end))
            return;
        if (ev.type == SelectionNotify) return;
        handle(ev);
    }
}

}  // namespace tavrinel_platform::x11
