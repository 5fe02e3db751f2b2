#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric_cases.h"
#include "tavrinel-calc/functions/stats/forecast.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fc = tavrinel_calc::functions::forecast;

TEST(EtsModel, Examples) {
    std::vector<double> line;
    for (int i = 1; i <= 12; ++i) line.push_back(i);
    fc::Model m = fc::fit(line, 1);
    // These comparisons are exact. A straight line leaves no error for the weights to reduce, so
    // the values show what the fit settles on when the data favours none.
    EXPECT_EQ(m.alpha, 0.5);
    EXPECT_EQ(m.beta, 0.1);
    EXPECT_EQ(m.gamma, 0);
    // Level ends on the last value and trend on the step, so the next point is 12 + 1 = 13, which
    // the sheet test also expects.
    EXPECT_EQ(m.level, 12);
    EXPECT_EQ(m.trend, 1);

    std::vector<double> saw;
    for (int r = 0; r < 4; ++r)
        for (double v : {1, 2, 3}) saw.push_back(v);
    EXPECT_EQ(fc::detect_period(saw), 3u);
    fc::Model s = fc::fit(saw, 3);
    EXPECT_EQ(s.period, 3u);
    for (double e : s.errors) EXPECT_EQ(e, 0);
    EXPECT_EQ(s.alpha, 0.5);
    EXPECT_EQ(s.beta, 0.1);
    EXPECT_EQ(s.gamma, 0.1);
    // The next point has index 12, and 12 % 3 = 0 picks the first seasonal slot, giving 1, the
    // start of the cycle.
    EXPECT_EQ(s.level + s.trend + s.seasonal[12 % 3], 1);

    // Peaks 25, 35, 40 and 65 come every fourth value; the upward drift and growing swing must not
    // hide that period.
    EXPECT_EQ(fc::detect_period(std::vector<double>{10, 14, 8, 25, 16, 22, 14, 35, 15, 27, 18, 40, 28, 40, 25, 65}),
              4u);
    // A period of 1 means no season. Two and a half cycles of 1,5 are too little evidence, and the
    // flat and straight series below have no cycle.
    EXPECT_EQ(fc::detect_period(std::vector<double>{1, 5, 1, 5, 1}), 1u);
    EXPECT_EQ(fc::detect_period(std::vector<double>(10, 3.0)), 1u);
    EXPECT_EQ(fc::detect_period(line), 1u);
    // Seven values cannot fill two cycles of four, so fit drops to period 1 instead of failing.
    // The formula with ten values and season 6 gives #NUM! instead.
    fc::Model short_season = fc::fit(std::vector<double>{1, 2, 3, 4, 5, 6, 7}, 4);
    EXPECT_EQ(short_season.period, 1u);
    EXPECT_EQ(short_season.gamma, 0);
}

// Columns: A the values 1..12, B the timeline 1..12, C the values 1,2,3 four times.
function_cases::Cells sheet() {
    function_cases::Cells c;
    for (int i = 1; i <= 12; ++i) {
        c.push_back({"A" + std::to_string(i), std::to_string(i)});
        c.push_back({"B" + std::to_string(i), std::to_string(i)});
        c.push_back({"C" + std::to_string(i), std::to_string((i - 1) % 3 + 1)});
    }
    // Text for the seasonality argument, which must give #VALUE!. Column E stays unset, so the
    // formulas can also refer to blank cells.
    c.push_back({"D1", "x"});
    return c;
}

TEST(EtsFunctions, EdgeCases) {
    // Points 1, 2, 4, 5 leave a gap at 3, filled with (20 + 40) / 2 = 30 by default or with zero
    // when completion is 0, which makes the error positive. Duplicate times are merged first: 5
    // and 7 at time 1 give 6, 2, 7 or 12 for aggregations 1, 2, 4 and 7. A descending timeline
    // must work too.
    function_cases::check(sheet(),
                          {
                              {"=FORECAST.ETS(13,A1:A12,B1:B12)", "13"},
                              {"=FORECAST.ETS.CONFINT(13,A1:A12,B1:B12)", "0"},
                              {"=FORECAST.ETS.SEASONALITY(A1:A12,B1:B12)", "0"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,1)", "0.5"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,2)", "0.1"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,3)", "0"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,6)", "0"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,7)", "0"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,8)", "1"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,9)", "#NUM!"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,4)", "0"},
                              {"=FORECAST.ETS.STAT(A1:A12,B1:B12,5)", "0"},
                              {"=FORECAST.ETS.SEASONALITY(C1:C12,B1:B12)", "3"},
                              {"=FORECAST.ETS(13,C1:C12,B1:B12)", "1"},
                              {"=FORECAST.ETS(5,A1:A12,B1:B12)", "5"},
                              {"=FORECAST.ETS.CONFINT(5,A1:A12,B1:B12,2)", "0"},
                              {"=FORECAST.ETS(3,{1,2},{1,2})", "#N/A"},
                              {"=FORECAST.ETS(13,A1:A12,B1:B11)", "#N/A"},
                              {"=FORECAST.ETS(13,A1:A3,{1;\"x\";3})", "#VALUE!"},
                              {"=FORECAST.ETS(13,A1:A3,E1:E3)", "#VALUE!"},
                              {"=FORECAST.ETS(6,{10;20;40;50},{1;2;4;5},0)", "~60"},
                              {"=FORECAST.ETS(3,{10;20;40;50},{1;2;4;5},0)", "30"},
                              {"=FORECAST.ETS.STAT({10;20;40;50},{1;2;4;5},6,0)", "0"},
                              {"=FORECAST.ETS.STAT({10;20;40;50},{1;2;4;5},6,0,0)>0", "TRUE"},
                              {"=FORECAST.ETS(4,{10;20;30},{1;2;3.5})", "#NUM!"},
                              {"=FORECAST.ETS(1,{5;7;1;1},{1;1;2;3},0,1,1)", "6"},
                              {"=FORECAST.ETS(1,{5;7;1;1},{1;1;2;3},0,1,2)", "2"},
                              {"=FORECAST.ETS(1,{5;7;1;1},{1;1;2;3},0,1,4)", "7"},
                              {"=FORECAST.ETS(1,{5;7;1;1},{1;1;2;3},0,1,7)", "12"},
                              {"=FORECAST.ETS(13,A1:A12,B1:B12,8761)", "#NUM!"},
                              {"=FORECAST.ETS(13,A1:A12,B1:B12,1,1,0)", "#NUM!"},
                              {"=FORECAST.ETS(13,A1:A12,B1:B12,1,1,8)", "#NUM!"},
                              {"=FORECAST.ETS.CONFINT(13,A1:A12,B1:B12,0)", "#NUM!"},
                              {"=FORECAST.ETS.CONFINT(13,A1:A12,B1:B12,1)", "#NUM!"},
                              {"=FORECAST.ETS(11,A1:A10,B1:B10,6)", "#NUM!"},
                              {"=FORECAST.ETS.SEASONALITY(A1:A12,B1:B12,0)", "0"},
                              {"=FORECAST.ETS.SEASONALITY(C1:C8,B1:B8,4)", "4"},
                              {"=FORECAST.ETS(13,{3;2;1;3;2;1;3;2;1;3;2;1},{12;11;10;9;8;7;6;5;4;3;2;1})", "1"},
                              {"=FORECAST.ETS.SEASONALITY(A1:A12,B1:B12,E1)", "0"},
                              {"=FORECAST.ETS({13,20},A1:A12,B1:B12)", "13"},
                              {"=FORECAST.ETS(13,{1;2;3},{0;1;1E9})", "#NUM!"},
                              {"=FORECAST.ETS(13,{1;2;3},{0;1;20000})", "#NUM!"},
                              {"=FORECAST.ETS(0,A1:A12,B1:B12)", "#NUM!"},
                              {"=FORECAST.ETS(13,A1:A12,B1:B12,D1)", "#VALUE!"},
                          });
}

}  // namespace TAVRINEL_FILE_LOCAL
