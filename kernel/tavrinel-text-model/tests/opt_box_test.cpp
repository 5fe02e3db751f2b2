// The boxed option against std::optional: the same answers for presence,
// equality, order and assignment, independent copies, and the same snapshot bytes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-text-model/opt_box.h"
#include "tavrinel-text-model/snapshot.h"

namespace tavrinel_text_model {
namespace TAVRINEL_FILE_LOCAL {

using Str = std::optional<std::string>;

// Covers nothing, an empty string, which must stay distinct from nothing, and a text too long for
// the inline buffer of common string implementations. The entries stand in ascending order, with
// nothing first.
const std::vector<Str> VALUES{std::nullopt, std::string(), "a", "b", std::string(40, 'x')};

TEST(OptBox, ComparesAndOrdersAsOptional) {
    for (const Str& a : VALUES) {
        for (const Str& b : VALUES) {
            const OptBox<std::string> x(a), y(b);
            EXPECT_EQ(x == y, a == b) << a.value_or("-") << " " << b.value_or("-");
            EXPECT_EQ(x == b, a == b);
            EXPECT_EQ(b == x, a == b);
            EXPECT_EQ(x < y, a < b);
            EXPECT_EQ(x < b, a < b);
            EXPECT_EQ(b < x, b < a);
            // A plain string can be compared only when b holds one. The pass with an empty x
            // matters here: it must differ even from the empty string.
            if (b) {
                EXPECT_EQ(x == *b, a == *b);
            }
        }
        const OptBox<std::string> x(a);
        EXPECT_EQ(x.has_value(), a.has_value());
        EXPECT_EQ(static_cast<bool>(x), a.has_value());
        EXPECT_EQ(x == std::nullopt, a == std::nullopt);
        EXPECT_EQ(x.value_or("fallback"), a.value_or("fallback"));
        EXPECT_EQ(static_cast<Str>(x), a);
    }
}

TEST(OptBox, AssignmentsMatchOptional) {
    // Every assignment from every starting state ends where std::optional's does.
    for (const Str& from : VALUES) {
        // The pairs include going from filled to empty, from empty to filled and to an equal
        // value, through move, copy and plain optional assignment.
        for (const Str& to : VALUES) {
            OptBox<std::string> box(from);
            box = OptBox<std::string>(to);
            EXPECT_EQ(static_cast<Str>(box), to);

            OptBox<std::string> copied(from);
            const OptBox<std::string> source(to);
            copied = source;
            EXPECT_EQ(static_cast<Str>(copied), to);

            OptBox<std::string> plain(from);
            plain = to;
            EXPECT_EQ(static_cast<Str>(plain), to);
        }
        OptBox<std::string> box(from);
        box = std::nullopt;
        EXPECT_FALSE(box.has_value());
        box = "text";
        EXPECT_EQ(*box, "text");
        // The arguments go to the string constructor, three times z, and replace the "text"
        // assigned just before.
        box.emplace(3, 'z');
        EXPECT_EQ(*box, "zzz");
        box.reset();
        EXPECT_EQ(box, std::nullopt);
    }
}

TEST(OptBox, CopiesAreIndependent) {
    OptBox<std::vector<int>> a(std::vector<int>{1, 2});
    OptBox<std::vector<int>> b = a;
    b->push_back(3);
    // Reads through a const view, so the check itself makes no mutable access to a.
    EXPECT_EQ(*std::as_const(a), (std::vector<int>{1, 2}));
    a = b;
    b->clear();
    EXPECT_EQ(*a, (std::vector<int>{1, 2, 3}));
    OptBox<std::vector<int>> moved = std::move(a);
    EXPECT_EQ(moved->size(), 3u);

    // Every way of writing a value still shared with a copy leaves the copy.
    const std::vector<int> four{4};
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*write)(OptBox<std::vector<int>>&);
    } cases[] = {
        {"assign a value", [](OptBox<std::vector<int>>& x) { x = std::vector<int>{9}; }},
        {"emplace", [](OptBox<std::vector<int>>& x) { x.emplace(1, 9); }},
        {"through *", [](OptBox<std::vector<int>>& x) { (*x)[0] = 9; }},
        {"through value()", [](OptBox<std::vector<int>>& x) { x.value()[0] = 9; }},
        {"reset", [](OptBox<std::vector<int>>& x) { x.reset(); }},
        {"assign nothing", [](OptBox<std::vector<int>>& x) { x = std::nullopt; }},
        {"move out",
         [](OptBox<std::vector<int>>& x) {
             // Taking the vector out must not empty the storage that a copy still reads, so a move
             // from a shared value cannot simply steal it.
             std::vector<int> taken = *std::move(x);
             (void)taken;
         }},
    };
    for (const auto& c : cases) {
        OptBox<std::vector<int>> original(four);
        OptBox<std::vector<int>> copy = original;
        // Writes once through the copy and, below, once through the object that was copied from,
        // since either side may be the one that has to separate.
        c.write(copy);
        EXPECT_EQ(original, std::optional<std::vector<int>>(four)) << c.name;
        OptBox<std::vector<int>> other(four);
        OptBox<std::vector<int>> kept = other;
        c.write(other);
        EXPECT_EQ(kept, std::optional<std::vector<int>>(four)) << c.name;
    }
}

TEST(OptBox, KeysATransparentMapOfOptionals) {
    std::map<Str, int, std::less<>> map{{std::nullopt, 0}, {"a", 1}, {"b", 2}};
    for (const Str& key : VALUES) {
        // The lookup passes the box itself as key, which std::less<> allows as long as box and
        // optional compare in both directions. Nothing, "a" and "b" are found; the empty and the
        // long string are not.
        const auto it = map.find(OptBox<std::string>(key));
        EXPECT_EQ(it == map.end(), !map.contains(key));
    }
}

TEST(OptBox, SnapshotBytesAreThoseOfTheOption) {
    for (const Str& v : VALUES) {
        const auto bytes = tavrinel_wire::encode(OptBox<std::string>(v));
        EXPECT_EQ(bytes, tavrinel_wire::encode(v));
        const auto back = tavrinel_wire::decode<OptBox<std::string>>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
    // Decoding must refuse a leading byte of 2, and also a lone 1, which announces a value that
    // does not follow.
    const std::vector<std::uint8_t> bad_flag{2, 0};
    EXPECT_FALSE(tavrinel_wire::decode<OptBox<std::string>>(bad_flag));
    const std::vector<std::uint8_t> cut{1};
    EXPECT_FALSE(tavrinel_wire::decode<OptBox<std::string>>(cut));
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model
