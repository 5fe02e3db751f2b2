// An element or attribute name: an immutable string whose buffer is shared
// between copies. A parse builds each distinct name once and hands every
// element and attribute with it a copy, so a large document costs one pointer
// per name; the long "{uri}local" forms would otherwise cost a heap block each.
#pragma once

#include "tavrinel-wire/wire.h"

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace tavrinel_xml {

// A handle of one pointer to a counted Rep whose text is not written after construction. Copies of
// a name may therefore be read, copied and destroyed on different threads, but a single Name
// object that one thread assigns to needs outside locking like any plain pointer.
class Name {
  public:
    Name() noexcept = default;
    // The text ends at the first NUL, and the pointer must not be null. This and the next two
    // constructors copy into a fresh string and pass it to the rvalue one, so building from text
    // never shares a buffer; copying a Name does.
    Name(const char* s) : Name(std::string(s)) {}
    Name(std::string_view s) : Name(std::string(s)) {}
    Name(const std::string& s) : Name(std::string(s)) {}
    Name(std::string&& s);
    Name(const Name& other) noexcept : rep_(other.rep_) { retain(); }
    // Takes over the other's reference without touching the count; the moved-from name is then a
    // valid empty name.
    Name(Name&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    Name& operator=(const Name& other) noexcept {
        // The temporary takes its reference before the old one is dropped, so assigning a name to
        // itself, or to another holder of the same Rep, never frees the text in between.
        Name(other).swap(*this);
        return *this;
    }
    Name& operator=(Name&& other) noexcept {
        // Moving a name onto itself empties it into the temporary and swaps the text back, so the
        // value survives.
        Name(std::move(other)).swap(*this);
        return *this;
    }
    ~Name() { release(); }

    void swap(Name& other) noexcept { std::swap(rep_, other.rep_); }

    // The reference, and each view or iterator taken from it, lasts while some Name still holds
    // the same Rep; for the empty name it is a static string.
    const std::string& str() const noexcept { return rep_ ? rep_->text : empty_string(); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }

    // The read-only part of std::string that callers use on names.
    const char* data() const noexcept { return str().data(); }
    const char* c_str() const noexcept { return str().c_str(); }
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    // As with std::string, an index equal to the size reads the closing NUL, while front and back
    // need a name that is not empty.
    char operator[](std::size_t i) const noexcept { return str()[i]; }
    char front() const noexcept { return str().front(); }
    char back() const noexcept { return str().back(); }
    auto begin() const noexcept { return str().begin(); }
    auto end() const noexcept { return str().end(); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }
    bool contains(std::string_view s) const noexcept { return view().find(s) != std::string_view::npos; }
    bool contains(char c) const noexcept { return view().find(c) != std::string_view::npos; }
    std::size_t find(std::string_view s, std::size_t pos = 0) const noexcept { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const noexcept { return view().find(c, pos); }
    std::size_t rfind(std::string_view s, std::size_t pos = std::string::npos) const noexcept {
        return view().rfind(s, pos);
    }
    std::size_t rfind(char c, std::size_t pos = std::string::npos) const noexcept { return view().rfind(c, pos); }
    // Unlike the searches above this returns a copy, and it throws std::out_of_range when pos is
    // past the end.
    std::string substr(std::size_t pos = 0, std::size_t n = std::string::npos) const { return str().substr(pos, n); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    // One shared Rep, or two empty names, settles it without reading the text. Different pointers
    // prove nothing: two names built separately from "w:p" have a Rep each and must still compare
    // equal, so the bytes decide.
    friend bool operator==(const Name& a, const Name& b) noexcept { return a.rep_ == b.rep_ || a.view() == b.view(); }
    friend bool operator==(const Name& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const Name& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const Name& a, const char* b) noexcept { return a.view() == b; }
    // Orders by bytes, not by address, so the result is the same from run to run: "w:p" comes
    // before "{urn:x}p", as "w" is 0x77 and "{" is 0x7B.
    friend std::strong_ordering operator<=>(const Name& a, const Name& b) noexcept { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const Name& a, std::string_view b) noexcept { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const Name& a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const Name& a, const char* b) noexcept {
        return a.view() <=> std::string_view(b);
    }

    // Joining gives an ordinary std::string with its own buffer; neither operand is changed.
    friend std::string operator+(const Name& a, std::string_view b) { return std::string(a.view()).append(b); }
    friend std::string operator+(std::string_view a, const Name& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const Name& a, const Name& b) { return std::string(a.view()).append(b.view()); }
    // Exact matches for the common left and right operands, so that none of
    // them is ambiguous between the overloads above.
    friend std::string operator+(const char* a, const Name& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const Name& a, const char* b) { return std::string(a.view()).append(b); }
    friend std::string operator+(const std::string& a, const Name& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const Name& a, const std::string& b) { return std::string(a.view()).append(b); }
    friend std::string operator+(const Name& a, char b) { return std::string(a.view()) + b; }
    friend std::string operator+(char a, const Name& b) { return a + std::string(b.view()); }
    friend std::ostream& operator<<(std::ostream& os, const Name& n) { return os << n.str(); }

    void put(tavrinel_wire::Bytes& out) const;
    static tavrinel_wire::Result<Name> take(tavrinel_wire::Reader& r);

  private:
    struct Rep {
        // Starts at 1 for the Name that creates the Rep.
        std::atomic<std::uint32_t> refs;
        std::string text;
    };

    std::string_view view() const noexcept { return str(); }
    static const std::string& empty_string() noexcept;
    void retain() const noexcept {
        // Relaxed order is enough, because the name being copied already holds a reference and the
        // count cannot reach zero meanwhile.
        if (rep_) rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release() noexcept {
        // fetch_sub returns the count before the subtraction, so 1 marks the last holder. The
        // acquire and release order makes what other threads did with the text happen before the
        // delete. The pointer is not cleared, so this suits only a name about to go away.
        if (rep_ && rep_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(rep_);
    }
    static void destroy(Rep* rep) noexcept;

    Rep* rep_ = nullptr;  // null for the empty name
};

}  // namespace tavrinel_xml

template <>
struct std::hash<tavrinel_xml::Name> {
    std::size_t operator()(const tavrinel_xml::Name& n) const noexcept {
        // Hashes the text rather than the pointer, since equal names may have separate buffers and
        // must land in the same bucket.
        return std::hash<std::string_view>()(std::string_view(n));
    }
};
