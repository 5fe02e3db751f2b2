// Random formulas over a small workbook: recalculation and evaluation never
// crash, never overflow the stack and stay within the memory budget, and
// every formula prints back to text that parses. The first line gives the
// values of A1:D4; each further line is a formula for E1, E2, ..., or, when
// it starts with "nm=", the definition of the name "nm". A watchdog cancels a
// recalculation that runs too long, as the window would.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace {

using namespace tavrinel_calc;

// Far below the real budget, so that the fuzzer's memory limit is never the
// first to stop a formula.
constexpr std::uint64_t FUZZ_BUDGET = 4'000'000 * sizeof(value::Value);
constexpr std::size_t MAX_FORMULAS = 6;
constexpr auto DEADLINE = std::chrono::seconds(3);

// Sets `flag` after the deadline unless stopped first.
class Watchdog {
  public:
    explicit Watchdog(std::shared_ptr<std::atomic<bool>> flag)
        : thread_([this, flag] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, DEADLINE, [this] { return done_; })) flag->store(true);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

value::Value seed_value(std::uint8_t b) {
    switch (b % 5) {
        case 0:
            return value::Value();
        case 1:
            return value::Value(double(b) - 100);
        case 2:
            return value::Value::text(std::string(1 + b % 3, char('a' + b % 26)));
        case 3:
            return value::Value::boolean(b & 8);
        default:
            return value::Value(*value::error_from_code(1 + b % 14));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= input.size() && lines.size() <= MAX_FORMULAS;) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        lines.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    book::Workbook wb;
    wb.add_sheet("Sheet1");
    wb.add_sheet("Other");
    wb.array_budget = FUZZ_BUDGET;
    for (std::size_t i = 0; i < 16 && i < lines[0].size(); ++i)
        wb.set_value(0, std::uint32_t(i / 4), std::uint32_t(i % 4), seed_value(std::uint8_t(lines[0][i])));
    std::vector<std::uint32_t> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.starts_with("nm=")) {
            (void)wb.define_name("nm", std::nullopt, line.substr(3));
            continue;
        }
        if (wb.set_formula(0, std::uint32_t(i - 1), 4, line)) rows.push_back(std::uint32_t(i - 1));
    }

    auto flag = std::make_shared<std::atomic<bool>>(false);
    {
        Watchdog dog(flag);
        wb.recalc_cancellable(flag);
    }
    for (std::uint32_t r : rows) {
        auto expr = wb.formula_expr(0, r, 4);
        if (!expr) std::abort();
        std::string printed = print::print(*expr);
        if (printed.size() <= parser::MAX_FORMULA_LENGTH) {
            auto again = parser::parse(printed);
            if (!again || !(*again == *expr)) std::abort();
        }
        auto flag2 = std::make_shared<std::atomic<bool>>(false);
        wb.cancel = flag2;
        {
            Watchdog dog(flag2);
            (void)wb.evaluate(0, 20, 20, *expr);
        }
        wb.cancel.reset();
    }
    return 0;
}
