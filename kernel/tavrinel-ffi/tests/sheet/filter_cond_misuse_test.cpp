// The autofilter, outline and conditional-format functions handed NULL, freed
// and made-up handles, and called while another thread is inside the handle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

using Call = std::function<int(TavrinelBook*)>;

TavrinelCondRule some_rule() {
    TavrinelCondRule r;
    std::memset(&r, 0, sizeof r);
    r.kind = 2;
    r.range_count = 1;
    return r;
}

const std::pair<const char*, Call> STATUS_CALLS[] = {
    {"autofilter",
     [](TavrinelBook* b) {
         uint8_t has;
         uint32_t r;
         return tavrinel_book_autofilter(b, 0, &has, &r, &r, &r, &r);
     }},
    {"set_autofilter", [](TavrinelBook* b) { return tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 3, 3); }},
    {"filter_cond",
     [](TavrinelBook* b) {
         TavrinelFilterCond c;
         return tavrinel_book_filter_cond(b, 0, 0, &c);
     }},
    {"set_filter_cond",
     [](TavrinelBook* b) {
         TavrinelFilterCond c{};
         return tavrinel_book_set_filter_cond(b, 0, 0, &c);
     }},
    {"filter_value",
     [](TavrinelBook* b) {
         uint64_t n;
         char d[4];
         return tavrinel_book_filter_value(b, 0, 0, 0, d, 4, &n);
     }},
    {"set_filter_values", [](TavrinelBook* b) { return tavrinel_book_set_filter_values(b, 0, 0, nullptr, 0); }},
    {"set_filter_dates", [](TavrinelBook* b) { return tavrinel_book_set_filter_dates(b, 0, 0, nullptr, 0); }},
    {"set_filter_none_selected", [](TavrinelBook* b) { return tavrinel_book_set_filter_none_selected(b, 0, 0); }},
    {"set_hidden", [](TavrinelBook* b) { return tavrinel_book_set_hidden(b, 0, 1, 0, 0, 1); }},
    {"is_hidden",
     [](TavrinelBook* b) {
         uint8_t h;
         return tavrinel_book_is_hidden(b, 0, 1, 0, &h);
     }},
    {"outline_summary",
     [](TavrinelBook* b) {
         uint8_t x;
         return tavrinel_book_outline_summary(b, 0, &x, &x);
     }},
    {"set_outline_level", [](TavrinelBook* b) { return tavrinel_book_set_outline_level(b, 0, 1, 0, 0, 1); }},
    {"set_outline_collapsed", [](TavrinelBook* b) { return tavrinel_book_set_outline_collapsed(b, 0, 1, 0, 1); }},
    {"set_outline_summary", [](TavrinelBook* b) { return tavrinel_book_set_outline_summary(b, 0, 1, 1); }},
    {"cond_rule",
     [](TavrinelBook* b) {
         TavrinelCondRule r;
         return tavrinel_book_cond_rule(b, 0, 0, &r);
     }},
    {"cond_add",
     [](TavrinelBook* b) {
         const TavrinelCondRule r = some_rule();
         return tavrinel_book_cond_add(b, 0, &r);
     }},
    {"cond_remove", [](TavrinelBook* b) { return tavrinel_book_cond_remove(b, 0, 0); }},
    {"cond_clear", [](TavrinelBook* b) { return tavrinel_book_cond_clear(b, 0); }},
};

TEST(BookFilterCondMisuse, NullFreedAndMadeUpHandles) {
    TavrinelBook* freed = nullptr;
    ASSERT_EQ(tavrinel_book_new("en", &freed), 0);
    tavrinel_book_free(freed);
    long storage[128] = {};
    auto* made_up = reinterpret_cast<TavrinelBook*>(storage);
    for (TavrinelBook* h : {static_cast<TavrinelBook*>(nullptr), freed, made_up}) {
        for (const auto& [name, call] : STATUS_CALLS) {
            EXPECT_EQ(call(h), -3) << name;
            EXPECT_EQ(last(), "книга NULL / null book") << name;
        }
        EXPECT_EQ(tavrinel_book_filter_value_count(h, 0, 0), 0u);
        EXPECT_EQ(tavrinel_book_filter_date_count(h, 0, 0), 0u);
        EXPECT_EQ(tavrinel_book_filter_date(h, 0, 0, 0), 0u);
        uint8_t collapsed = 9;
        EXPECT_EQ(tavrinel_book_outline_level(h, 0, 1, 0, &collapsed), 0);
        EXPECT_EQ(collapsed, 9);
        EXPECT_EQ(tavrinel_book_outline_max(h, 0, 1), 0);
        EXPECT_EQ(tavrinel_book_cond_count(h, 0), 0u);
        EXPECT_EQ(tavrinel_book_cond_formula_hit(h, 0, 0, 0, 0), 0);
    }
    EXPECT_EQ(std::vector<long>(storage, storage + 128), std::vector<long>(128, 0))
        << "a made-up handle is never written";
}

TEST(BookFilterCondMisuse, ASecondThreadIsTurnedAway) {
    Book b;
    std::atomic<int> stage{0};
    tavrinel_ffi::sheet::testing::set_call_hook([&] {
        if (stage.load() != 0) return;
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
    });
    std::thread inside([&] { (void)tavrinel_book_recalculate(b); });
    while (stage.load() != 1) std::this_thread::yield();
    for (const auto& [name, call] : STATUS_CALLS) {
        EXPECT_EQ(call(b), -5) << name;
        EXPECT_NE(last().find("another thread"), std::string::npos) << name;
    }
    stage = 2;
    inside.join();
    tavrinel_ffi::sheet::testing::set_call_hook(nullptr);
}

TEST(BookFilterCondMisuse, APanicInsideIsCaught) {
    Book b;
    tavrinel_ffi::sheet::testing::set_call_hook([] { throw std::runtime_error("inside"); });
    for (const auto& [name, call] : STATUS_CALLS) {
        EXPECT_EQ(call(b), -5) << name;
        EXPECT_EQ(last(), "внутренняя ошибка ядра / kernel panic") << name;
    }
    tavrinel_ffi::sheet::testing::set_call_hook(nullptr);
    EXPECT_EQ(tavrinel_book_cond_count(b, 0), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
