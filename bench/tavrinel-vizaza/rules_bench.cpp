// Unprotecting a sheet with the right password at 100,000 spins beside
// python3's hashlib doing the same rounds; circling 200,000 cells under a
// whole-number rule; opening a list rule over 1,000,000 source cells.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "median.h"
#include "shell.h"
#include "tavrinel-vizaza/app/app.h"

namespace {

using tavrinel_vizaza::app::App;
constexpr int ROUNDS = 5;
constexpr char PASSWORD[] = "Бюджет-2027";

// The callable runs once a round, so it must leave the state it touches ready to be run again.
double ms_of(auto&& work) {
    return bench::median_seconds(ROUNDS, work) * 1000.0;
}

}  // namespace

int main() {
    std::printf("load average: %s\n", bench::load_average().c_str());
    auto made = App::make();
    if (!made) return 1;
    App& a = *made;

    // Both calls return something truthy on failure, and either failure aborts the bench. Each
    // round ends with the sheet unprotected again, so the next can protect it from the same state;
    // the measured time covers the pair.
    const double unprotect = ms_of([&] {
        if (a.protect_sheet(PASSWORD, 3) || a.unprotect_sheet(PASSWORD)) std::abort();
    });
    // One salted SHA-512 and then 100,000 more, each over the previous digest and a 4-byte
    // little-endian counter. Entry 2 of the five sorted times is their median. The script's print
    // ends its output with a newline, which is why the format below has none.
    const std::string floor = bench::shell(
        "/usr/bin/python3 -c \"import hashlib,os,time\n"
        "salt=os.urandom(16); p='Бюджет-2027'.encode('utf-16-le'); ts=[]\n"
        "for _ in range(5):\n"
        "  t=time.perf_counter(); h=hashlib.sha512(salt+p).digest()\n"
        "  for i in range(100000): h=hashlib.sha512(h+i.to_bytes(4,'little')).digest()\n"
        "  ts.append((time.perf_counter()-t)*1000)\n"
        "print('%.1f' % sorted(ts)[2])\"");
    std::printf("protect+unprotect at 100,000 spins: %.1f ms (line 150 ms for the unprotect); hashlib rounds: %s",
                unprotect, floor.c_str());

    tavrinel_vizaza::book::ValidationRule whole;
    whole.formula1 = "1";
    whole.formula2 = "10";
    whole.kind = 1;
    if (!a.book.add_validation_rule(0, {0, 0, 199'999, 0}, whole)) return 1;
    {
        auto batch = a.book.batch();
        // 200 cells (rows 0, 1000, up to 199,000) get 50, outside the 1 to 10 of the rule; the
        // others get 5. The batch closes with this block, before the timing starts.
        for (std::uint32_t r = 0; r < 200'000; ++r)
            if (!a.book.set_input(0, r, 0, r % 1000 == 0 ? "50" : "5")) return 1;
    }
    const double circled = ms_of([&] {
        if (!a.circle_invalid()) std::abort();
    });
    std::printf("circling 200,000 cells: %.1f ms (line 200 ms), %zu marks\n", circled, a.invalid_circles.size());

    {
        // Column index 2 is C, so these rows are exactly the range the list formula names, and
        // every text is different.
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < 1'000'000; ++r)
            if (!a.book.set_input(0, r, 2, "п" + std::to_string(r))) return 1;
    }
    tavrinel_vizaza::book::ValidationRule list;
    list.formula1 = "=$C$1:$C$1000000";
    list.kind = 3;
    if (!a.book.add_validation_rule(0, {0, 4, 0, 4}, list)) return 1;
    std::size_t items = 0;
    // Asks for row 0, column 4, the one cell the rule was added to. The count is kept outside the
    // callable so that the last round's result can be printed.
    const double opened = ms_of([&] { items = a.book.validation_list_items(0, 0, 4).size(); });
    std::printf("list rule over 1,000,000 cells read: %.1f ms (first frame line 300 ms), %zu items\n", opened, items);
    return 0;
}
