/*
 * Checks the exact text a Failure shows to the user. Failures are built by hand, so no worker is
 * started. Most kinds have one fixed bilingual sentence, and Spawn and Rejected put the failure's
 * own text inside theirs. A Crashed failure carries the worker's standard error instead, and
 * display() picks the part worth showing from it.
 */
#include <gtest/gtest.h>

#include "tavrinel-sandbox/sandbox.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_sandbox::Failure;
using tavrinel_sandbox::FailureKind;

// All that is shown when standard error holds nothing but blanks; otherwise a colon, a space and
// the chosen line follow it.
const std::string CRASHED = "разборщик аварийно завершился / the parser crashed";

TEST(FailureDisplay, FixedTextsOfEachKind) {
    struct Case {
        Failure failure;
        std::string shown;
    } cases[] = {
        {{FailureKind::Spawn, "No such file or directory (os error 2)"},
         "разборщик не запустился: No such file or directory (os error 2) / the parser did not start"},
        {{FailureKind::TimeLimit, ""}, "разбор превысил предел времени / parsing exceeded the time limit"},
        {{FailureKind::CpuLimit, ""}, "разбор превысил предел процессорного времени / parsing exceeded the CPU limit"},
        {{FailureKind::MemoryLimit, ""}, "разбор превысил предел памяти / parsing exceeded the memory limit"},
        {{FailureKind::Rejected, "ответ больше предела / reply too large"},
         "ответ разборщика не принят: ответ больше предела / reply too large / reply rejected"},
        {{FailureKind::Cancelled, ""}, "разбор отменён / parsing cancelled"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.failure.display(), c.shown);
}

// Lines are trimmed and blank ones skipped. A panic line is joined by one space with the line
// after it, so "third line" in the first case is dropped.
TEST(FailureDisplay, CrashedShowsThePanicLineAndItsReasonElseTheLastLine) {
    struct Case {
        std::string stderr_text;
        std::string shown_after;
    } cases[] = {
        {"  thread 'main' (7) panicked at a.cpp:3:  \n\tbad index \nthird line\n",
         ": thread 'main' (7) panicked at a.cpp:3: bad index"},
        {"", ""},
        {"   \n\t\n", ""},
        {"first\nlast words  \n\n  \n", ": last words"},
        {"noise\r\nthread 'x' (1) panicked at b:1:\r\nreason\r\n", ": thread 'x' (1) panicked at b:1: reason"},
        // The search runs from the end: the later panic wins.
        {"panicked at one\nr1\npanicked at two\nr2", ": panicked at two r2"},
        // A panic line with nothing after it.
        {"before\npanicked at end", ": panicked at end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((Failure{FailureKind::Crashed, c.stderr_text}.display()), CRASHED + c.shown_after) << c.stderr_text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
