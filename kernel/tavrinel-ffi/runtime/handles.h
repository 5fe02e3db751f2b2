#pragma once
// The live handles of the interface. A caller may hand back a pointer it has
// freed already or one it made up: only a pointer registered here is entered,
// anything else counts as NULL and is never read. A handle is entered by one
// thread at a time; a second thread is turned away at once (`Busy`) instead
// of racing, so a caller that forgets to serialise gets a status, not a crash.

#include <atomic>
#include <cstdint>

namespace tavrinel_ffi::handles {

enum class Kind : std::uint8_t { TextDocument, PlainText, Workbook, PrintJob };

// What the registry keeps of every handle it hands out.
struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    virtual ~Handle() = default;

    // Called on the thread that has just entered the handle alone, before
    // its call reads anything: nothing lets the call go on, a text refuses
    // it with that message (the handle is left at once).
    virtual const char* entered() noexcept { return nullptr; }

    const Kind kind;
    // The thread inside the handle, 0 while none is.
    std::atomic<std::uint64_t> owner{0};
    // Threads inside it together, for handles whose calls only read (see Shared).
    std::atomic<std::uint32_t> readers{0};
};

inline constexpr char BUSY_TEXT[] = "дескриптор занят другим потоком / the handle is in use by another thread";

// Registers a new handle under the address the caller will see.
void add(const void* address, Handle* handle);

// Refused: the handle turned the call away on entry (see `entered`).
enum class Entry : std::uint8_t { Entered, Unknown, Busy, Refused };

// Takes the handle at `address` out of the registry for freeing; Unknown when
// it is not live, Busy when a thread is inside it (it then stays live).
Entry remove(const void* address, Kind kind, Handle*& removed);

// The calling thread inside the live handle at `address`, of `kind`, for its lifetime.
class Inside {
  public:
    Inside(const void* address, Kind kind);
    ~Inside();
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

    Entry entry() const { return entry_; }
    Handle* handle() const { return handle_; }
    // The handle's message for a Refused entry.
    const char* refusal() const { return refusal_; }

  private:
    Handle* handle_ = nullptr;
    Entry entry_ = Entry::Unknown;
    const char* refusal_ = "";
};

// Several threads inside the live handle at `address` at once, for handles
// whose calls change nothing but state they lock themselves. Only an
// exclusive entry turns them away; `remove_shared` waits for them to leave.
class Shared {
  public:
    Shared(const void* address, Kind kind);
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    Entry entry() const { return entry_; }
    Handle* handle() const { return handle_; }
    // Shared entries run no entry check, so none is refused.
    const char* refusal() const { return ""; }

  private:
    Handle* handle_ = nullptr;
    Entry entry_ = Entry::Unknown;
};

// Either way of being inside, for a handle type: its `KIND`, and the handle as that type.
template <class T, class Way = Inside>
class Entered {
  public:
    explicit Entered(const T* address) : way_(address, T::KIND) {}
    Entry entry() const { return way_.entry(); }
    const char* refusal() const { return way_.refusal(); }
    T& operator*() const { return *static_cast<T*>(way_.handle()); }
    T* operator->() const { return static_cast<T*>(way_.handle()); }

  private:
    Way way_;
};

template <class T>
using SharedEntered = Entered<T, Shared>;

// Takes the handle out of the registry, so no thread enters it again, then
// waits until the threads inside it have left; Unknown when it is not live.
Entry remove_shared(const void* address, Kind kind, Handle*& removed);

// The number of live handles, for tests that check nothing leaks.
std::uint64_t live_count();

}  // namespace tavrinel_ffi::handles
