/*
 * Turns calls on a workbook handle into calls through the kernel function table, with a status
 * other than 0 becoming an error text or an empty answer. Text on its way in is refused if it
 * holds a NUL, since it travels as a C string; text read back is checked or repaired as UTF-8.
 * Changing calls run invalidate() first, which moves the generation on and empties the caches that
 * reads refill. Inside a batch inputs are only stored, and the end of the outermost batch picks
 * how to recalculate: whole, screen cells first, or left to a copy. Dropped snapshots go through a
 * queue to a freeing thread.
 */
#include "tavrinel-vizaza/bridge/core.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/bridge/kernel.h"

namespace tavrinel_vizaza::book {

namespace {

// Atomic, so books made on different threads still get different ids.
std::atomic<std::uint64_t> next_id{0};

// Valid UTF-8, or the offset where the first bad sequence starts.
std::optional<std::size_t> first_bad_utf8(std::string_view bytes) {
    // The loop relies on next_utf8 moving pos past what it decoded. For "ab" followed by a stray
    // FF byte it stops with at = 2 and returns 2.
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t at = pos;
        if (tavrinel_unicode::utf::next_utf8(bytes, pos) == 0xFFFD) {
            // A replacement character that was in the text is three bytes
            // EF BF BD; anything else the decoder replaced was bad input.
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
            // The length is tested first, which keeps byte(1) and byte(2) inside the text when a
            // bad sequence ends it.
            if (pos - at != 3 || byte(0) != 0xEF || byte(1) != 0xBF || byte(2) != 0xBD) return at;
        }
    }
    return std::nullopt;
}

// Valid text is copied as it is; only text with a bad sequence is decoded and encoded again, each
// bad sequence coming out as U+FFFD.
std::string lossy(std::string_view bytes) {
    if (!first_bad_utf8(bytes)) return std::string(bytes);
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(bytes, pos));
    return out;
}

}  // namespace

Kernel& kernel() {
    static Kernel table;
    return table;
}

// Call it straight after the failed kernel call, before another one can put a different text in
// place.
std::string last_error() {
    const char* text = kernel().last_error();
    return text ? lossy(text) : std::string();
}

// The kernel gets these texts through c_str(), where "a\0b" would end after "a" and a shortened
// text would be stored or opened without notice.
Result<std::string> c_string(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::unexpected(std::string(NUL_TEXT));
    return std::string(text);
}

// Two layers: the outer one fails on a NUL, the inner one is empty when no text was given. An
// empty text stays a present, empty string.
Result<std::optional<std::string>> optional_c_string(std::optional<std::string_view> text) {
    if (!text) return std::optional<std::string>();
    auto checked = c_string(*text);
    if (!checked) return std::unexpected(checked.error());
    return std::optional<std::string>(std::move(*checked));
}

// strnlen stops at size, so a field filled to its last byte, with no NUL, is not read past its
// end.
std::string field_text(const char* field, std::size_t size) {
    return lossy(std::string_view(field, strnlen(field, size)));
}

Result<std::string> checked_utf8(std::string bytes) {
    if (const auto at = first_bad_utf8(bytes))
        return std::unexpected("некорректный UTF-8 в байте " + std::to_string(*at) + " / invalid UTF-8 at byte " +
                               std::to_string(*at));
    return bytes;
}

std::string kernel_version() {
    const char* text = kernel().version();
    return text ? text : "";
}

namespace {

// A snapshot holds alone what the book rewrote since it was taken, and
// freeing that takes as long as freeing as much of a workbook: one thread
// of its own frees dropped snapshots in turn, so that whoever drops the last
// holder (the window thread) does not wait. Where no thread starts, the
// dropping thread frees it. The process's end waits for the queue. The
// freeing call is the one the kernel table held when the snapshot was
// dropped, so the thread never reads the table.
class SnapshotFreer {
  public:
    using Free = decltype(Kernel::free);

    // Takes over the handle: it is either queued or freed before this returns. The thread starts
    // with the first dropped snapshot, so a process that drops none has no such thread.
    void free(TavrinelBookSnapshot* handle) {
        const Free call = kernel().free;
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) {
                // This runs from a destructor, where an escaping exception would end the process.
                // After a failed start thread_ stays unjoinable, so this handle is freed below and
                // the next drop tries again.
                try {
                    thread_ = std::thread([this] { run(); });
                } catch (const std::system_error&) {}
            }
            if (thread_.joinable()) {
                queue_.emplace_back(handle, call);
                // Null from here on means the queue owns the handle; without this it would be
                // freed twice.
                handle = nullptr;
            }
        }
        // Both branches run after the lock is released: a long free here does not block other
        // droppers, and the woken thread can take the mutex at once.
        if (handle) {
            call(handle);
        } else {
            ready_.notify_one();
        }
    }
    ~SnapshotFreer() {
        {
            // stopping_ is set under the mutex so that run() cannot test it, miss the change and
            // then sleep through the notify.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The wait also ends when stopping_ is set, but only an empty queue leaves the loop,
            // so handles still queued at the process's end are freed first.
            if (queue_.empty()) return;
            // Copied, not referenced: pop_front destroys the element before the call uses it.
            const auto [handle, call] = queue_.front();
            queue_.pop_front();
            // Freed without the lock, or a thread dropping a snapshot would wait for the whole
            // free, which the queue exists to prevent.
            lock.unlock();
            call(handle);
            lock.lock();
        }
    }

    // Guards queue_, stopping_ and the start of thread_.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<TavrinelBookSnapshot*, Free>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

SnapshotFreer& snapshot_freer() {
    static SnapshotFreer freer;
    return freer;
}

}  // namespace

Snapshot::~Snapshot() {
    if (handle_) snapshot_freer().free(handle_);
}

Result<> Snapshot::save_recovery_xlsx(std::string_view path) const {
    auto p = c_string(path);
    if (!p) return std::unexpected(p.error());
    if (kernel().save_recovery_xlsx(handle_, p->c_str()) != 0) return std::unexpected(last_error());
    return {};
}

// Only a handle newly taken over gets a new id; the moves below carry the old one along.
Book::Book(TavrinelBook* handle) : handle_(handle), id_(next_id.fetch_add(1)) {}

Result<Book> Book::make(std::string_view locale) {
    auto l = c_string(locale);
    if (!l) return std::unexpected(l.error());
    TavrinelBook* handle = nullptr;
    if (kernel().book_new(l->c_str(), &handle) != 0 || !handle) return std::unexpected(last_error());
    return Book(handle);
}

namespace {

// Shared by both ways of opening; `stored` only picks the table entry. On success the caller owns
// the handle and must wrap it in a Book.
Result<TavrinelBook*> open_handle(std::string_view path, std::string_view locale, bool stored) {
    auto p = c_string(path);
    if (!p) return std::unexpected(p.error());
    auto l = c_string(locale);
    if (!l) return std::unexpected(l.error());
    TavrinelBook* handle = nullptr;
    const auto call = stored ? kernel().open_stored : kernel().open;
    if (call(p->c_str(), l->c_str(), &handle) != 0 || !handle) {
        // The text is read before the free below, so nothing that call does can replace it.
        std::string text = last_error();
        if (handle) kernel().free(handle);
        return std::unexpected(std::move(text));
    }
    return handle;
}

}  // namespace

Result<Book> Book::open(std::string_view path, std::string_view locale) {
    auto handle = open_handle(path, locale, false);
    if (!handle) return std::unexpected(std::move(handle.error()));
    return Book(*handle);
}

Result<Book> Book::open_stored(std::string_view path, std::string_view locale) {
    auto handle = open_handle(path, locale, true);
    if (!handle) return std::unexpected(std::move(handle.error()));
    return Book(*handle);
}

Book Book::from_background(TavrinelBook* handle) {
    return Book(handle);
}

// The source's handle becomes null, so its destructor frees nothing. Id and generation travel with
// the contents, so a state noted before the move is still recognised. InputBatch and StoredReads
// keep the address of their Book, so do not move a book while one of them lives.
Book::Book(Book&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      id_(other.id_),
      generation_(other.generation_),
      in_batch_(other.in_batch_),
      pending_recalc_(other.pending_recalc_),
      first_areas_(std::move(other.first_areas_)),
      batch_inputs_(std::move(other.batch_inputs_)),
      used_ranges_(std::move(other.used_ranges_)),
      print_caches_(std::move(other.print_caches_)) {}

Book& Book::operator=(Book&& other) noexcept {
    // Without this test a self-move would free the handle and then keep it.
    if (this != &other) {
        if (handle_) kernel().free(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = other.id_;
        generation_ = other.generation_;
        in_batch_ = other.in_batch_;
        pending_recalc_ = other.pending_recalc_;
        first_areas_ = std::move(other.first_areas_);
        batch_inputs_ = std::move(other.batch_inputs_);
        used_ranges_ = std::move(other.used_ranges_);
        print_caches_ = std::move(other.print_caches_);
    }
    return *this;
}

Book::~Book() {
    if (handle_) kernel().free(handle_);
}

// Run before the kernel call and not undone if that call fails, so a refused change also moves the
// generation on. That costs a fresh read but never leaves an old cached value.
void Book::invalidate() {
    ++generation_;
    used_ranges_.clear();
    print_caches_.clear();
}

std::pair<std::uint32_t, std::uint32_t> Book::used_range(std::uint32_t sheet) const {
    if (auto it = used_ranges_.find(sheet); it != used_ranges_.end()) return it->second;
    std::int32_t rows = 0, cols = 0;
    std::pair<std::uint32_t, std::uint32_t> range{0, 0};
    // The kernel's counts are signed; a negative one is taken as a failure, not cast to a huge
    // unsigned number.
    if (kernel().used_range(handle_, sheet, &rows, &cols) == 0 && rows >= 0 && cols >= 0)
        range = {static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols)};
    // A failure is kept as empty until the next change.
    used_ranges_[sheet] = range;
    return range;
}

Result<> Book::set_input(std::uint32_t sheet, std::uint32_t row, std::uint32_t col, std::string_view text) {
    invalidate();
    auto t = c_string(text);
    if (!t) return std::unexpected(t.error());
    // The deferred call stores the input without computing; end_batch recalculates for the whole
    // batch.
    const auto call = in_batch_ ? kernel().set_input_deferred : kernel().set_input;
    if (call(handle_, sheet, row, col, t->c_str()) != 0) return std::unexpected(last_error());
    if (in_batch_) {
        pending_recalc_ = true;
        // Inputs 1 to 16 are listed as one-cell areas. The 17th drops the list, and it stays
        // dropped for later inputs until end_batch puts an empty one back.
        if (batch_inputs_ && batch_inputs_->size() < FIRST_INPUTS)
            batch_inputs_->push_back({sheet, row, col, row, col});
        else
            batch_inputs_.reset();
    }
    return {};
}

Result<std::optional<std::vector<std::uint32_t>>> Book::set_input_rows(std::uint32_t sheet, std::uint32_t row,
                                                                       std::uint32_t col, std::string_view text) {
    // More rows than this are measured again as a whole sheet.
    constexpr std::size_t ROWS_REPORTED = 4096;
    if (in_batch_) {
        if (auto stored = set_input(sheet, row, col, text); !stored) return std::unexpected(stored.error());
        // Nothing is computed inside a batch, so the rows affected are not known yet; the empty
        // answer tells the caller that any row may have changed.
        return std::optional<std::vector<std::uint32_t>>{};
    }
    invalidate();
    auto t = c_string(text);
    if (!t) return std::unexpected(t.error());
    std::vector<std::uint32_t> rows(ROWS_REPORTED);
    std::uint64_t count = 0;
    if (kernel().set_input_rows(handle_, sheet, row, col, t->c_str(), rows.data(), rows.size(), &count) != 0)
        return std::unexpected(last_error());
    // count is the full number even when the buffer was too small: 4097 gives the empty answer
    // instead of a list with a row left out, while 3 cuts the vector to its three filled entries.
    if (count > rows.size()) return std::optional<std::vector<std::uint32_t>>{};
    rows.resize(static_cast<std::size_t>(count));
    return std::optional<std::vector<std::uint32_t>>(std::move(rows));
}

std::optional<CellValue> Book::chain_trial(std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                                           std::string_view text, std::uint32_t target_row, std::uint32_t target_col) {
    // A batch leaves formulas uncomputed, so there is no settled state to try a number against.
    if (in_batch_) return std::nullopt;
    invalidate();
    auto t = c_string(text);
    if (!t) return std::nullopt;
    std::int32_t kind = 0;
    double number = 0;
    if (kernel().chain_trial(handle_, sheet, row, col, t->c_str(), target_row, target_col, &kind, &number) != 0)
        return std::nullopt;
    return value_of(kind, number);
}

// Reads like read_string but refuses where that one would clamp. A 300-byte input makes the first
// call return -3 with length 300, and the second fills a buffer of exactly 300.
Result<std::string> Book::input_bounded(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) const {
    constexpr std::string_view too_long = "Текст ячейки превышает лимит орфографии";
    std::string buffer(FIRST_READ, '\0');
    std::uint64_t length = 0;
    int status = kernel().cell_input(handle_, sheet, row, col, buffer.data(), buffer.size(), &length);
    // Tested before the status and before the larger buffer is made, so an oversized length is
    // never allocated. 0x40000 bytes pass, one more is refused.
    if (length > SPELL_INPUT_LIMIT) return std::unexpected(std::string(too_long));
    if (status == -3 && length > buffer.size()) {
        buffer.assign(static_cast<std::size_t>(length), '\0');
        // Cleared so that a second call that fails without setting it does not leave the first
        // call's length behind.
        length = 0;
        status = kernel().cell_input(handle_, sheet, row, col, buffer.data(), buffer.size(), &length);
        if (length > SPELL_INPUT_LIMIT) return std::unexpected(std::string(too_long));
        if (status == -3 && length > buffer.size())
            return std::unexpected(std::string("Не удалось получить текст ячейки"));
    }
    if (status != 0) return std::unexpected(last_error());
    if (length > buffer.size()) return std::unexpected(std::string("Некорректная длина текста ячейки"));
    buffer.resize(static_cast<std::size_t>(length));
    if (first_bad_utf8(buffer)) return std::unexpected(std::string("Некорректный текст ячейки"));
    return buffer;
}

std::vector<Notice> Book::notices() const {
    std::vector<Notice> out;
    const std::uint32_t count = kernel().notice_count(handle_);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Filled by the same call as the text, and fresh in each round so that one notice's flag
        // cannot carry over to the next.
        std::int32_t flag = 0;
        auto text = read_string([&](char* buffer, std::uint64_t capacity, std::uint64_t* length) {
            return kernel().notice(handle_, i, &flag, buffer, capacity, length);
        });
        if (!text) continue;
        // Split at the first tab only: "k\ta\tb" gives key "k" and message "a\tb". A notice
        // without a tab, or one that cannot be read, is left out.
        const std::size_t tab = text->find('\t');
        if (tab == std::string::npos) continue;
        out.push_back({text->substr(0, tab), text->substr(tab + 1), flag != 0});
    }
    return out;
}

Result<> Book::save_as(std::string_view path, std::uint32_t flags) {
    constexpr std::uint32_t without_macros = 0x100;
    // Masking out the macro bit leaves the flavour: 0x102 gives 2 and passes, while 4 and 0x200
    // are refused. The kernel gets the flags with the bit still in.
    if ((flags & ~without_macros) > 3) return std::unexpected("вид книги " + std::to_string(flags) + " / bad flavour");
    auto p = c_string(path);
    if (!p) return std::unexpected(p.error());
    if (kernel().save_as(handle_, p->c_str(), flags) != 0) return std::unexpected(last_error());
    return {};
}

Result<> Book::save_xlsx(std::string_view path) {
    auto p = c_string(path);
    if (!p) return std::unexpected(p.error());
    if (kernel().save_xlsx(handle_, p->c_str()) != 0) return std::unexpected(last_error());
    return {};
}

Result<> Book::apply_background(tavrinel_ffi::cancellation::DetachedBook copy,
                                std::optional<tavrinel_ffi::cancellation::DetachedBook>* replaced) {
    // handle_ itself stays and only its contents are replaced, so the id holds while the
    // generation moves on.
    invalidate();
    if (std::move(copy).apply_to(handle_, replaced) != 0) return std::unexpected(last_error());
    return {};
}

// Remembers whether a batch was already open, which makes nesting work. The token is read only
// when the batch ends, so it must live until then.
InputBatch Book::batch(const TavrinelCancelToken* cancel) {
    const bool prior = in_batch_;
    in_batch_ = true;
    return InputBatch(*this, prior, cancel);
}

Result<> Book::end_batch(bool prior, const TavrinelCancelToken* cancel) {
    // Nested batches must end innermost first, as each puts back the state it found. With two
    // open, the inner has prior = true and returns below still in a batch; the outer has prior =
    // false and goes on to recalculate.
    in_batch_ = prior;
    if (prior) return {};
    // Taken out before the early return, so the next batch starts with an empty list even if this
    // one overflowed its own.
    auto inputs = std::exchange(batch_inputs_, std::vector<TavrinelCellArea>{});
    if (!pending_recalc_) return {};
    // Cleared before computing: a failed recalculation is reported once, and a later batch with no
    // inputs does not repeat it.
    pending_recalc_ = false;
    // Needed besides the call in each input, since reads made during the batch may have filled the
    // caches again and the computed values are about to change.
    invalidate();
    // Values wait already: this batch's recalculation goes with theirs, off the thread.
    if (recalculation_waits()) return hold();
    int status = 0;
    // A token takes precedence over the screen areas: a cancellable batch goes through the
    // cancellable call even when show_first gave areas.
    if (cancel) {
        status = kernel().recalculate_cancellable(handle_, cancel);
    } else if (inputs && !first_areas_.empty()) {
        // The typed cells come first, then those on screen. Without areas, or once the list was
        // dropped, the branch below computes the whole book.
        inputs->insert(inputs->end(), first_areas_.begin(), first_areas_.end());
        status = kernel().recalculate_first(handle_, inputs->data(), static_cast<std::uint32_t>(inputs->size()));
    } else {
        status = kernel().recalculate(handle_);
    }
    if (status != 0) return std::unexpected(last_error());
    // The cells on screen are computed; the rest goes to a copy.
    if (recalculation_waits()) return hold();
    return {};
}

bool Book::recalculation_waits() const {
    // Anything but 1, an error status included, counts as nothing waiting.
    return kernel().recalculation_waits(handle_) == 1;
}

Result<> Book::hold() {
    if (kernel().hold_recalculation(handle_, 1) != 0) return std::unexpected(last_error());
    return {};
}

Result<> Book::recalculate(const TavrinelCancelToken* token) {
    invalidate();
    if (kernel().recalculate_cancellable(handle_, token) != 0) return std::unexpected(last_error());
    return {};
}

Book::StoredReads::StoredReads(const Book* book) : book_(book) {
    // Only the first reader switches the kernel over and only the last switches it back, so
    // overlapping readers do not end each other's view. The count is a plain integer, so a book's
    // readers belong on one thread.
    if (book_->stored_reads_++ == 0) (void)kernel().show_stored(book_->handle_, 1);
}

Book::StoredReads::~StoredReads() {
    // book_ is null in a moved-from object, which must not lower the count a second time.
    if (book_ && --book_->stored_reads_ == 0) (void)kernel().show_stored(book_->handle_, 0);
}

std::vector<std::uint8_t> Book::waiting_cells(std::uint32_t sheet, std::uint32_t row1, std::uint32_t col1,
                                              std::uint32_t row2, std::uint32_t col2) const {
    // Corners may come in either order: rows 5 and 2 give 3 + 1 = 4. The sum is 64-bit, so the + 1
    // cannot wrap.
    const std::uint64_t rows = std::uint64_t{row2 >= row1 ? row2 - row1 : row1 - row2} + 1;
    const std::uint64_t cols = std::uint64_t{col2 >= col1 ? col2 - col1 : col1 - col2} + 1;
    if (rows * cols > MAX_STYLE_CELLS || !recalculation_waits()) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rows * cols));
    std::uint64_t length = 0;
    if (kernel().cells_waiting(handle_, sheet, row1, col1, row2, col2, out.data(), out.size(), &length) != 0) return {};
    return out;
}

std::shared_ptr<const Snapshot> Book::snapshot() const {
    TavrinelBookSnapshot* copy = kernel().snapshot(handle_);
    if (!copy) return nullptr;
    return std::make_shared<const Snapshot>(copy);
}

Result<> Book::restore(const Snapshot& snapshot) {
    invalidate();
    if (kernel().restore(handle_, snapshot.handle()) != 0) return std::unexpected(last_error());
    return {};
}

Result<> Book::restore_to(const Snapshot& snapshot, std::uint64_t generation) {
    auto restored = restore(snapshot);
    // Only after a success; otherwise the raised generation stays. restore() has emptied the
    // caches by now, so nothing cached from the replaced contents can be read under the old
    // number.
    if (restored) generation_ = generation;
    return restored;
}

InputBatch::InputBatch(InputBatch&& other) noexcept
    : book_(other.book_), prior_(other.prior_), cancel_(other.cancel_), ended_(std::exchange(other.ended_, true)) {}

InputBatch::~InputBatch() {
    // The text of a failed recalculation is read and dropped here.
    if (!ended_) (void)end();
}

Result<> InputBatch::end() {
    if (ended_) return {};
    // Set before the work, so the destructor does not run a failed end again. A second end()
    // returns success and does not repeat the first one's error.
    ended_ = true;
    return book_->end_batch(prior_, cancel_);
}

}  // namespace tavrinel_vizaza::book
