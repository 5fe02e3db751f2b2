// Eased values, the per-identity animations and the small queries beside
// them: the topmost region, the primary face's name and the offered types.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "harness.h"
#include "tavrinel-ui/anim.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace ui_test;
using tavrinel_platform::Cursor;
using tavrinel_ui::anim::Tween;

// The ribbon's underline: 160 ms through (0.2, 0) and (0, 1).
constexpr std::array<float, 4> underline{0.2f, 0, 0, 1};

// The values fill Tween in member order: the four curve numbers, then start, duration, from and
// to. Start and duration share a type, as do from and to, so swapped arguments would still
// compile.
Tween underline_tween(std::uint64_t start, std::uint64_t duration, float from, float to) {
    return {underline[0], underline[1], underline[2], underline[3], start, duration, from, to};
}

// A tween runs over a half-open span of time. With start 1000 and duration 160, now = 1159 would
// still be inside, while 1160 is already finished and gives the final value. A time before the
// start counts as running and holds the first value, so a caller keeps drawing frames until the
// tween gets going. With no duration it is finished at whatever time it is asked, even before its
// start.
TEST(Tween, Ends) {
    struct Case {
        const char* name;
        Tween tween;
        std::uint64_t now;
        bool running;
        float value;
    } cases[] = {
        {"at its start", underline_tween(1000, 160, 10, 50), 1000, true, 10},
        {"before its start", underline_tween(1000, 160, 10, 50), 900, true, 10},
        {"at its end", underline_tween(1000, 160, 10, 50), 1160, false, 50},
        {"long after", underline_tween(1000, 160, 10, 50), 99999, false, 50},
        {"no duration", underline_tween(1000, 0, 10, 50), 1000, false, 50},
        {"no duration, earlier", underline_tween(1000, 0, 10, 50), 0, false, 50},
    };
    for (const auto& c : cases) {
        const auto s = c.tween.at(c.now);
        EXPECT_EQ(s.running, c.running) << c.name;
        // Compared exactly, not within a tolerance: the ends have to be the given numbers
        // themselves and not the result of rounding along the curve.
        EXPECT_EQ(s.value, c.value) << c.name;
    }
}

TEST(Tween, MatchesTheTranscription) {
    TAVRINEL_REQUIRE_REFERENCE(::access("/usr/bin/python3", X_OK) == 0, "python3");
    // The underline's own curve first, then two others over wider spans.
    const Tween curves[] = {underline_tween(500, 160, 0, 1),
                            {0.42f, 0, 0.58f, 1, 500, 300, -20, 80},
                            {0.25f, 0.1f, 0.25f, 1, 500, 1000, 100, 0}};
    // Runs parallel to got, one entry for each sample, so that the tolerance below can follow the
    // curve a sample came from: 1e-6 for the first, 1e-4 for the two that cover a distance of 100.
    std::vector<double> spans;
    std::ostringstream input;
    std::vector<float> got;
    // Every millisecond is sampled from 10 before the start to 5 after the end, so both held ends
    // are covered too. The first curve gives 490 to 665, which is 176 samples.
    for (const Tween& t : curves)
        for (std::uint64_t now = 490; now <= t.start + t.duration + 5; ++now) {
            char line[256];
            // Nine significant digits are enough to carry a 32-bit float through decimal text and
            // back unchanged, so both sides work from the same inputs.
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %llu %llu %.9g %.9g %llu\n", t.x1, t.y1, t.x2, t.y2,
                          static_cast<unsigned long long>(t.start), static_cast<unsigned long long>(t.duration), t.from,
                          t.to, static_cast<unsigned long long>(now));
            input << line;
            got.push_back(t.at(now).value);
            spans.push_back(std::fabs(t.to - t.from));
        }
    const std::string stem = testing::TempDir() + "tween-" + std::to_string(::getpid());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell command opens it.
    std::ofstream(stem + ".in") << input.str();
    const std::string cmd = std::string("/usr/bin/python3 ") + TAVRINEL_SOURCE_DIR +
                            "/ui/tavrinel-ui/tests/tween_reference.py < " + stem + ".in > " + stem + ".out";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream want(stem + ".out");
    for (std::size_t i = 0; i < got.size(); ++i) {
        double w = 0;
        // The script has to print one number for each input line, in the same order. If its output
        // runs short or is not a number, the test stops here instead of comparing against a stale
        // value.
        ASSERT_TRUE(want >> w);
        // Within a millionth of the span the value moves over.
        EXPECT_NEAR(got[i], w, 1e-6 * spans[i]) << "sample " << i;
    }
    std::remove((stem + ".in").c_str());
    std::remove((stem + ".out").c_str());
}

// One identity is taken through a chain of frames, each step depending on the state the one before
// left behind. A frame sets now, calls begin() and then animate(), and animating is read after
// that.
TEST(Animate, FirstUseRetargetReducedMotionAndSteadyTarget) {
    Interaction ia;
    const Id id = Id::of("underline");
    ia.now = 1000;
    ia.begin();
    EXPECT_EQ(ia.animate(id, 40, 160, underline), 40);
    EXPECT_FALSE(ia.animating) << "the first value is shown at once";

    ia.now = 1010;
    ia.begin();
    EXPECT_EQ(ia.animate(id, 140, 160, underline), 40) << "a new target starts where the value was";
    EXPECT_TRUE(ia.animating);

    ia.now = 1090;
    ia.begin();
    // The tween to 140 started at 1010, so this is 80 of its 160 ms. The exact value is left to
    // the curve test above; here it only has to lie strictly between the ends.
    const float mid = ia.animate(id, 140, 160, underline);
    EXPECT_GT(mid, 40);
    EXPECT_LT(mid, 140);
    EXPECT_TRUE(ia.animating);

    // Turned around in mid-flight: no jump.
    ia.begin();
    // The clock still stands at 1090, so the new tween has run for 0 ms and has to return the
    // value just shown, exactly.
    EXPECT_EQ(ia.animate(id, 0, 160, underline), mid);

    // The same target every frame does not restart it.
    ia.now = 1090 + 160;
    // 1250 is the first finished moment of the tween that turned around at 1090. Had the repeated
    // target restarted it, the value would not have reached 0 yet.
    ia.begin();
    EXPECT_EQ(ia.animate(id, 0, 160, underline), 0);
    EXPECT_FALSE(ia.animating);
    ia.now += 5;
    ia.begin();
    EXPECT_EQ(ia.animate(id, 0, 160, underline), 0);
    EXPECT_FALSE(ia.animating);
    // Retargeting reuses the entry of the identity instead of adding another, and the start is
    // still the moment of the last change of target, although two later frames asked for the same
    // one.
    ASSERT_EQ(ia.animations.size(), 1u);
    EXPECT_EQ(ia.animations[0].second.start, 1090u);

    ia.reduced_motion = true;
    ia.begin();
    EXPECT_EQ(ia.animate(id, 77, 160, underline), 77) << "reduced motion jumps in the same frame";
    EXPECT_FALSE(ia.animating);

    // Identities keep their first-use order.
    ia.animate(Id::of("other"), 1, 160, underline);
    ASSERT_EQ(ia.animations.size(), 2u);
    EXPECT_EQ(ia.animations[1].first, Id::of("other"));
}

// A NaN target never compares equal, so the next finite one still takes
// over and ends exactly on its target.
TEST(Animate, RecoversFromANaNTarget) {
    Interaction ia;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ia.begin();
    ia.animate(Id::of("v"), 3, 160, underline);
    ia.now = 50;
    ia.begin();
    // NaN compares unequal even to itself, so an equality check could not confirm this result.
    EXPECT_TRUE(std::isnan(ia.animate(Id::of("v"), nan, 160, underline)));
    ia.now = 60;
    ia.begin();
    // The value of this frame is left unchecked, since a new target starts from the value shown
    // before, which was NaN. What counts is the frame 160 ms later, which must give exactly 8 with
    // no trace of that start.
    ia.animate(Id::of("v"), 8, 160, underline);
    ia.now = 60 + 160;
    ia.begin();
    EXPECT_EQ(ia.animate(Id::of("v"), 8, 160, underline), 8);
    EXPECT_FALSE(ia.animating);
}

TEST(TopAt, TheLatestRegionUnderThePointOfThePreviousFrame) {
    Harness h(200, 100);
    h.frame([](Ui& ui) {
        ui.interaction.hit(Id::of("back"), {0, 0, 200, 100}, Cursor::Arrow);
        // Registered after the region that covers the whole window, so it wins wherever the two
        // overlap.
        ui.interaction.hit(Id::of("front"), {50, 20, 40, 30}, Cursor::Arrow);
    });
    // Left and top edges belong to a region, right and bottom edges do not. The front one spans x
    // from 50 to 90 and y from 20 to 50, so (50, 20) hits it while (90, 30) and (60, 50) fall
    // through to the back. At x = 200 the point is outside both.
    struct Case {
        float x, y;
        std::optional<Id> id;
    } cases[] = {
        {60, 30, Id::of("front")}, {50, 20, Id::of("front")}, {90, 30, Id::of("back")}, {60, 50, Id::of("back")},
        {10, 10, Id::of("back")},  {200, 50, std::nullopt},   {-1, 50, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(h.ia.top_at(c.x, c.y), c.id) << c.x << "," << c.y;
}

TEST(FaceName, PrimaryFaceOfEachStyle) {
    using tavrinel_ui::text::Family;
    using tavrinel_ui::text::TextStyle;
    using tavrinel_ui::text::Weight;
    const auto& f = fonts();
    const TextStyle styles[] = {
        {12, Weight::Regular, Family::Ui},       {12, Weight::Regular, Family::Ui, true},
        {12, Weight::Medium, Family::Ui},        {12, Weight::SemiBold, Family::Ui},
        {12, Weight::Regular, Family::Document}, {12, Weight::SemiBold, Family::Document},
        {12, Weight::Regular, Family::Mono},
    };
    for (const auto& s : styles) {
        f.line_height(s);  // loads the face
        const auto* face = f.face(tavrinel_ui::text::primary_face(s));
        // Stops the test before the pointer is used in the next line.
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(f.face_name(s), face->name);
        EXPECT_FALSE(f.face_name(s).empty());
    }
    // Regular against semi-bold of the same family: a name that ignored the weight would pass the
    // loop's check for emptiness but not this one.
    EXPECT_NE(f.face_name(styles[0]), f.face_name(styles[3]));
}

TEST(WithTypes, FirstTypeBecomesTheFilter) {
    using tavrinel_ui::filedialog::Filter;
    using tavrinel_ui::filedialog::Options;
    // Given in capitals on purpose; the lower-case result is checked below.
    const Filter docx = Filter::make("Документ", {"DOCX"});
    const Filter odt = Filter::make("ODF", {"odt", "ott"});
    const Options base = Options::open("Открыть", "", Filter::make("Все", {}));

    const Options two = Options::with_types(base, {docx, odt});
    EXPECT_EQ(two.filter.label, "Документ");
    EXPECT_EQ(two.filter.extensions, std::vector<std::string>{"docx"});
    ASSERT_EQ(two.types.size(), 2u);
    // The first type stays in the list as well as becoming the filter, so the second one is found
    // at index 1.
    EXPECT_EQ(two.types[1].extensions, (std::vector<std::string>{"odt", "ott"}));
    EXPECT_EQ(two.title, "Открыть");

    // Starts from the options that already hold two types, so the call has something to clear: the
    // list is replaced by the empty one while the filter set earlier survives.
    const Options none = Options::with_types(two, {});
    EXPECT_EQ(none.filter.label, "Документ") << "an empty list leaves the filter";
    EXPECT_TRUE(none.types.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
