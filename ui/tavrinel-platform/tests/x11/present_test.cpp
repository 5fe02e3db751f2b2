// What the window shows is the frame presented, pixel for pixel, by either
// copy path, and the shared segment does not outlive the probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

// Matches whole lines only. The scripts echo a "same" line when cmp succeeds and nothing when it
// fails, so a difference, or a script that stopped early, shows as a missing line.
bool has(const x11_session::Result& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
}

// Captures the window both ways and compares each with the off-screen frame.
const char* capture_and_compare = R"(
KEEP_POINTER=1
capture() {
  local w=$1 h=$2 tag=$3 kind=${4:-}
  sleep 0.5
  import -window $win -depth 8 rgb:$work/import.rgb
  xwd -silent -id $win -out $work/window.xwd
  convert xwd:$work/window.xwd -depth 8 rgb:$work/xwd.rgb
  "$PROBE" --probe-frame $work/frame.rgb $w $h $kind
  cmp -s $work/import.rgb $work/frame.rgb && echo "$tag import same"
  cmp -s $work/xwd.rgb $work/frame.rgb && echo "$tag xwd same"
}
)";

// An empty server string adds no server arguments, which leaves MIT-SHM available; "-extension
// MIT-SHM" turns it off, so the same size also goes through the copy path without shared memory.
struct CaptureCase {
    // Width and height with one space between: start_probe gets the string whole, capture gets its
    // two halves.
    const char* size;
    const char* server;
};

class Capture : public testing::TestWithParam<CaptureCase> {};

TEST_P(Capture, EqualsTheOffScreenFrame) {
    REQUIRE_X11_TOOLS();
    const CaptureCase& c = GetParam();
    // For "1920 1080" the space is at index 4, so h is the text from index 5, "1080", and w its
    // first four characters. h has to be taken first, because the next step cuts w short.
    std::string w(c.size), h;
    h = w.substr(w.find(' ') + 1);
    w = w.substr(0, w.find(' '));
    // capture gets three arguments here, so its kind is empty and, being unquoted in the script,
    // disappears from the --probe-frame command line.
    const auto r = x11_session::run(std::string(capture_and_compare) + "start_probe size " + c.size +
                                        "\nsettle\ncapture " + w + " " + h + " frame\nstop_probe\n",
                                    c.server);
    EXPECT_TRUE(has(r, "frame import same")) << c.size << " " << c.server << "\n" << r.text;
    EXPECT_TRUE(has(r, "frame xwd same")) << c.size << " " << c.server << "\n" << r.text;
}

INSTANTIATE_TEST_SUITE_P(X11, Capture,
                         testing::Values(CaptureCase{"1920 1080", ""}, CaptureCase{"3840 2160", ""},
                                         CaptureCase{"1920 1080", "-extension MIT-SHM"},
                                         CaptureCase{"3840 2160", "-extension MIT-SHM"}));

TEST(X11Present, ResizedWindowShowsEachNewFrame) {
    REQUIRE_X11_TOOLS();
    for (const char* server : {"", "-extension MIT-SHM"}) {
        // Growing and then shrinking back catches a buffer or stride kept from the previous size.
        // --sync holds xdotool until the size has changed, so settle and capture do not run
        // against the old window.
        const auto r = x11_session::run(std::string(capture_and_compare) +
                                            "start_probe size 800 600\nsettle\ncapture 800 600 first\n"
                                            "xdotool windowsize --sync $win 1200 900\nsettle\ncapture 1200 900 grown\n"
                                            "xdotool windowsize --sync $win 800 600\nsettle\ncapture 800 600 back\n"
                                            "stop_probe\n",
                                        server);
        // Each capture has its own tag because all three write to one output: with a shared tag,
        // the first success would hide a later mismatch.
        for (const char* tag : {"first", "grown", "back"}) {
            EXPECT_TRUE(has(r, std::string(tag) + " import same")) << tag << " " << server << "\n" << r.text;
            EXPECT_TRUE(has(r, std::string(tag) + " xwd same")) << tag << " " << server << "\n" << r.text;
        }
    }
}

TEST(X11Present, PaintWithoutPresentRepaintsTheLastFrame) {
    REQUIRE_X11_TOOLS();
    // Unmapping and mapping again exposes the window; the handler draws nothing new.
    // Two xdotool calls: chained in one, the map sometimes never reaches the server.
    for (const char* server : {"", "-extension MIT-SHM"}) {
        // No size is passed, so the script reads it from xwininfo as "w h". $size is left unquoted
        // in the capture call so that it splits into two arguments and "again" becomes the tag.
        const auto r = x11_session::run(std::string(capture_and_compare) +
                                            "start_probe present-once\nsettle\nsize=$(xwininfo -id $win | "
                                            "awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')\n"
                                            "xdotool windowunmap --sync $win\nxdotool windowmap --sync $win\nsettle\n"
                                            "grep -c repainted $work/out.txt | xargs echo repaints\n"
                                            "capture $size again\nstop_probe\n",
                                        server);
        // grep -c prints 0 when nothing matches, so this line appears if the window came back
        // without a repaint. How many repaints there were does not matter.
        EXPECT_FALSE(has(r, "repaints 0")) << server << "\n" << r.text;
        EXPECT_TRUE(has(r, "again import same")) << server << "\n" << r.text;
        EXPECT_TRUE(has(r, "again xwd same")) << server << "\n" << r.text;
    }
}

// A frame presented between paints reaches the window by the next paint,
// even when that paint's damage is a single pixel elsewhere.
TEST(X11Present, AFramePresentedBetweenPaintsIsShownByTheNext) {
    REQUIRE_X11_TOOLS();
    for (const char* server : {"", "-extension MIT-SHM"}) {
        // The first settle lets the opening paint finish before F4 asks for the frame outside a
        // paint. The colour is then read from one pixel at 200,150; tail drops the header line of
        // ImageMagick's text output.
        const auto r = x11_session::run(
            "start_probe off-paint\nsettle\nxdotool key --window $win F4\nsettle\nsleep 0.5\n"
            "grep -c 'presented rects' $work/out.txt | xargs echo rects\n"
            "import -window $win -crop 1x1+200+150 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\\{6\\}' | "
            "xargs echo middle\nstop_probe\n",
            server);
        EXPECT_FALSE(has(r, "rects 0")) << server << "\n" << r.text;
        // Red 0x20, green 0x40 and blue 0x60 all differ, so a frame with red and blue exchanged
        // would read #604020 and fail too.
        EXPECT_TRUE(has(r, "middle #204060")) << server << "\n" << r.text;
    }
}

// Damage presented alone, whole rows among it, over either copy path and
// at sizes whose bands span one or several of the copy's strips.
TEST(X11Present, DamagedRectanglesShowTheirNewPixels) {
    REQUIRE_X11_TOOLS();
    // Three sizes on two servers make six sessions, each with its own probe, so no frame or
    // segment carries over from one size to the next.
    for (const char* size : {"800 600", "1920 1080", "3840 2160"})
        for (const char* server : {"", "-extension MIT-SHM"}) {
            std::string w(size), h;
            h = w.substr(w.find(' ') + 1);
            w = w.substr(0, w.find(' '));
            // The loop polls for up to 400 × 0.05 = 20 seconds, since large frames can be slow,
            // and leaves as soon as the line appears. In the capture call the first "bands" is the
            // tag and the second the kind, which asks --probe-frame for the matching reference
            // picture.
            const auto r = x11_session::run(
                std::string(capture_and_compare) + "start_probe bands " + size +
                    "\nsettle\nxdotool key --window $win F4\n"
                    "for _ in $(seq 400); do grep -q 'presented bands' $work/out.txt && break; sleep 0.05; done\n"
                    "settle\ncapture " +
                    w + " " + h + " bands bands\nstop_probe\n",
                server);
            EXPECT_TRUE(has(r, "bands import same")) << size << " " << server << "\n" << r.text;
            EXPECT_TRUE(has(r, "bands xwd same")) << size << " " << server << "\n" << r.text;
        }
}

// Guards the case where a paint arrives and there is no frame yet to copy from.
TEST(X11Present, PaintBeforePresentCopiesNothing) {
    REQUIRE_X11_TOOLS();
    // On a black root a window that was never drawn captures black.
    const auto r = x11_session::run(
        "start_probe no-present\nsettle\nimport -window $win -depth 8 gray:$work/cap.raw\n"
        "tr -d '\\000' <$work/cap.raw | wc -c | xargs echo 'non-black bytes'\n"
        "grep -c presented $work/out.txt | xargs echo presents\nstop_probe\n",
        "-br");
    // tr deletes the zero bytes and wc counts what is left, so 0 means that every captured sample
    // was black.
    EXPECT_TRUE(has(r, "non-black bytes 0")) << r.text;
    EXPECT_TRUE(has(r, "presents 0")) << r.text;
}

TEST(X11Present, SharedSegmentEndsWithTheProbe) {
    REQUIRE_X11_TOOLS();
    // The third column of ipcs -m -p is the pid of the segment's creator, so segments of other
    // processes on the machine are not counted. This run is the control: without the extension the
    // probe creates none, so the one counted below belongs to the shared copy path.
    const auto without = x11_session::run(
        "start_probe size 800 600\nsettle\necho \"running $(ipcs -m -p | awk -v p=$probe_pid '$3 == p' | wc -l)\"\n"
        "stop_probe\n",
        "-extension MIT-SHM");
    EXPECT_TRUE(has(without, "running 0")) << "no segment without the extension\n" << without.text;
    // TERM could be handled by the probe, but KILL gives it no chance to run any cleanup, so the
    // segment has to disappear without the probe's help.
    for (const char* signal : {"TERM", "KILL"}) {
        // wait reaps the probe before the second count, and the short sleep leaves time for the
        // last detach. The pid stays in $probe_pid, so both counts look for the same creator.
        const auto r =
            x11_session::run(std::string("segments() { ipcs -m -p | awk -v p=$probe_pid '$3 == p' | wc -l; }\n"
                                         "start_probe size 800 600\nsettle\necho \"running $(segments)\"\n"
                                         "kill -") +
                             signal +
                             " $probe_pid; wait $probe_pid 2>/dev/null\nsleep 0.5\n"
                             "echo \"after $(segments)\"\n");
        // Without this check "after 0" would also hold for a probe that never made a segment.
        EXPECT_TRUE(has(r, "running 1")) << signal << "\n" << r.text;
        EXPECT_TRUE(has(r, "after 0")) << signal << "\n" << r.text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
