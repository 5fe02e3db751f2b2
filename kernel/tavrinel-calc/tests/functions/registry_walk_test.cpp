#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "tavrinel-calc/functions/registry.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fn = tavrinel_calc::functions;

// Every function of the table answers a call with its fewest arguments, all
// small numbers, with a value or an error of its own: never a crash and never
// the answer of a body that is not written.
TEST(RegistryWalk, EveryFunctionHasABody) {
    engine_test::Book b;
    b.set("A1", "1");
    b.set("A2", "2");
    for (std::uint16_t id = 0; id < fn::FUNCTION_COUNT; ++id) {
        const fn::Def& d = fn::def(id);
        EXPECT_TRUE(fn::has_body(d)) << d.name;
        std::string formula = "=" + std::string(d.name) + "(";
        for (unsigned i = 0; i < d.min; ++i) formula += i ? ",A1:A2" : "A1";
        b.set("C" + std::to_string(id + 1), formula + ")");
    }
    b.recalc();
    EXPECT_TRUE(b.wb.not_built.empty());
    for (std::uint16_t id = 0; id < fn::FUNCTION_COUNT; ++id)
        EXPECT_NE(b.get("C" + std::to_string(id + 1)), "#NAME?") << fn::def(id).name;
}

}  // namespace TAVRINEL_FILE_LOCAL
