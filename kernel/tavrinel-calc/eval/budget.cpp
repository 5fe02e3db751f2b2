/*
 * Meters the memory and work of evaluations through a budget that BudgetScope installs for the
 * current thread. A builder asks array_fits before allocating, then array_result charges the array
 * and attaches a Refund deleter; text_result checks and charges in one call. A charge ends when
 * the last reference goes or when keep settles it, whichever is first. With no budget installed
 * only the size limits on a single array or text apply.
 */
#include "tavrinel-calc/eval/budget.h"

namespace tavrinel_calc::eval {

namespace {

thread_local std::shared_ptr<ArrayBudget> running;

// Gives the charge back when the last reference goes, unless the value was kept.
struct Refund {
    // Shared ownership lets a value outlive the BudgetScope it was built under and still refund
    // the right budget.
    std::shared_ptr<ArrayBudget> budget;
    std::uint64_t bytes = 0;

    // A settled charge is only read: cell values the pool's workers share
    // are kept already, and they may all keep them again at once.
    void settle() {
        if (!budget) return;
        budget->refund(bytes);
        // Clearing the pointer marks the charge as settled, so the deleter running later does not
        // refund it twice.
        budget.reset();
    }
    template <class T>
    void operator()(T* p) {
        settle();
        delete p;
    }
};

// What a text costs beyond its characters: the string, its shared count and
// the allocator's headers.
constexpr std::uint64_t TEXT_OVERHEAD = 64;

// Counts capacity, not size, since reserved but unused elements occupy memory too.
std::uint64_t array_bytes(const value::Array& a) {
    return std::uint64_t(a.values.capacity()) * sizeof(value::Value);
}

void keep_text(const value::Value& v) {
    if (!v.is_text() || !v.text().handle()) return;
    // get_deleter gives null for a text that was built without a budget, and there is nothing to
    // settle then.
    if (auto* r = std::get_deleter<Refund>(v.text().handle())) r->settle();
}

}  // namespace

void ArrayBudget::charge(std::uint64_t bytes) {
    std::uint64_t now = live_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::uint64_t seen = peak_.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has recorded a higher one.
    while (now > seen && !peak_.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
}

bool ArrayBudget::poll() {
    since_poll_ = 0;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) stopped_ = true;
    return !stopped_;
}

// Scopes nest: each holds the budget it displaced, so they must end in reverse order on the thread
// that opened them.
BudgetScope::BudgetScope(std::shared_ptr<ArrayBudget> budget) : previous_(std::move(running)) {
    running = std::move(budget);
}

BudgetScope::~BudgetScope() {
    running = std::move(previous_);
}

ArrayBudget* current_budget() {
    return running.get();
}

bool spend(std::uint64_t steps) {
    return !running || running->spend(steps);
}

bool spend_polled(std::uint64_t steps) {
    return !running || running->spend_polled(steps);
}

bool spend_call(std::uint64_t units) {
    return !running || running->call(units);
}

bool work_over() {
    return running && running->stopped();
}

std::uint64_t steps_left() {
    return running ? running->steps_left() : UINT64_MAX;
}

bool array_fits(std::uint64_t elements) {
    // Testing the count first also keeps the multiplication below from overflowing.
    if (elements > MAX_ARRAY_ELEMENTS) return false;
    if (!running || running->fits(elements * sizeof(value::Value))) return true;
    running->note_refusal();
    return false;
}

value::Value array_result(value::Array&& a) {
    if (!running) return value::Value::array(std::move(a));
    std::uint64_t bytes = array_bytes(a);
    running->charge(bytes);
    return value::Value(value::SharedArray(new value::Array(std::move(a)), Refund{running, bytes}));
}

value::Value text_result(std::string&& s) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so short texts skip the count. 20,000
    // two-byte letters are 40,000 bytes but only 20,000 units, and pass.
    if (s.size() > MAX_TEXT_UNITS && value::utf16_units(s) > MAX_TEXT_UNITS)
        return value::Value(value::ErrorKind::Value);
    if (!running) return value::Value::text(std::move(s));
    std::uint64_t bytes = s.capacity() + TEXT_OVERHEAD;
    if (!running->fits(bytes)) {
        running->note_refusal();
        return value::Value(value::ErrorKind::Calc);
    }
    running->charge(bytes);
    std::shared_ptr<const std::string> p(new std::string(std::move(s)), Refund{running, bytes});
    return value::Value(value::Text(std::move(p)));
}

void keep(const value::Value& v) {
    if (v.is_text()) return keep_text(v);
    if (!v.is_array()) return;
    if (auto* r = std::get_deleter<Refund>(v.shared_array())) r->settle();
    // The array's own charge covers its element slots only; texts and arrays inside it carry
    // separate charges.
    for (const value::Value& x : v.array().values) {
        keep_text(x);
        if (x.is_array())
            if (auto* r = std::get_deleter<Refund>(x.shared_array())) r->settle();
    }
}

}  // namespace tavrinel_calc::eval
