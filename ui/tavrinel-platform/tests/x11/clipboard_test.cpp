// The clipboard against xclip and the peer, each case in its own server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

bool have_xclip() {
    // The shell exits with 0 only when it finds the command, so a zero status means xclip is
    // there.
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

#define REQUIRE_CLIPBOARD_TOOLS() \
    REQUIRE_X11_TOOLS();          \
    TAVRINEL_REQUIRE_REFERENCE(have_xclip(), "xclip")

// Shell helpers put at the head of each script here. The counters make await look for the nth
// answer: the second paste waits for a second clipboard-ms line, so the line left by the first
// cannot satisfy it. The leading newline matters too, since the flood test joins this text
// straight onto an export line.
const char* const start = R"sh(
start_probe clipboard "$work/in" "$work/out"
copies=0
copy() { copies=$((copies + 1)); xdotool key F3; await '^clipboard set' $copies; }
pastes=0
paste() { pastes=$((pastes + 1)); xdotool key F2; await '^clipboard-ms' $pastes; }
)sh";

TEST(X11Clipboard, OurTextReadsBackThroughXclip) {
    REQUIRE_CLIPBOARD_TOOLS();
    // Each case writes the source text to in and the bytes xclip should return to want. They
    // differ only for latin1: as STRING, é is the single byte 351 octal and Ж, which Latin-1
    // lacks, becomes a question mark. The unquoted second argument lets "-t STRING" split into two
    // words. For 10MiB, 7864320 random bytes give 10485760 base64 characters before line breaks,
    // so head always has enough to cut an exact size.
    const auto r = x11_session::run(std::string(start) + R"sh(
check() {
  copy
  if xclip -selection clipboard -o ${2:-} >"$work/got" 2>"$work/xclip.err"; then
    cmp -s "$work/want" "$work/got" && echo "case $1 same" || echo "case $1 differs ($(wc -c <"$work/got") bytes)"
  else
    echo "case $1 missing: $(cat "$work/xclip.err")"
  fi
}
same() { printf "$1" >"$work/in"; cp "$work/in" "$work/want"; }
same 'Привет, мир'; check cyrillic
same '漢字かな交じり文'; check cjk
same '👍🏽 и 🇷🇺'; check emoji
same ''; check empty
head -c 7864320 /dev/urandom | base64 -w 100 | head -c 10485760 >"$work/in"; cp "$work/in" "$work/want"; check 10MiB
printf 'café Ж' >"$work/in"; printf 'caf\351 ?' >"$work/want"; check latin1 "-t STRING"
printf 'x' >"$work/in"; copy
echo "case targets $(xclip -selection clipboard -o -t TARGETS | sort | tr '\n' ' ')"
stop_probe
)sh");
    // The targets line ends in a space because tr turns the last newline into one.
    const std::vector<std::string> expected = {
        "case cyrillic same",
        "case cjk same",
        "case emoji same",
        "case empty same",
        "case 10MiB same",
        "case latin1 same",
        "case targets STRING TARGETS TEXT UTF8_STRING text/plain;charset=utf-8 ",
    };
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Clipboard, XclipsTextReadsBackEqual) {
    REQUIRE_CLIPBOARD_TOOLS();
    // The case without an owner must come first, before any offer creates one. The first and third
    // arguments of offer are printf formats, so octal escapes become raw bytes: what is offered,
    // then what must be read. In the invalid UTF-8 case the bytes 377, 300 and 257 each turn into
    // their own U+FFFD (357 277 275). Text ends at the first NUL.
    const auto r = x11_session::run(std::string(start) + R"sh(
check() {
  paste
  if tail -2 "$work/out.txt" | grep -q '^clipboard none'; then echo "case $1 none"
  elif cmp -s "$work/want" "$work/out"; then echo "case $1 same"
  else echo "case $1 differs: $(od -An -c "$work/out" | head -2)"; fi
}
# xclip may return before it owns the selection: wait until it answers with the offer.
owned() { for i in $(seq 50); do xclip -selection clipboard -o $1 2>/dev/null | cmp -s - "$work/offer" && return; sleep 0.1; done; }
offer() { printf "$1" >"$work/offer"; xclip -selection clipboard -i $2 <"$work/offer"; owned "$2"; printf "$3" >"$work/want"; }
check "no owner"
offer 'Ёлка 🎄' '' 'Ёлка 🎄'; check plain
offer 'Ёлка' '-t UTF8_STRING' 'Ёлка'; check utf8
offer 'caf\351' '-t STRING' 'café'; check string
offer 'a\377b\300\257c' '-t UTF8_STRING' 'a\357\277\275b\357\277\275\357\277\275c'; check "invalid utf-8"
offer 'a\000b' '-t UTF8_STRING' 'a'; check nul
offer '\000\000' '-t UTF8_STRING' ''; check "only nuls"
offer '' '' ''; check empty
head -c 7864320 /dev/urandom | base64 -w 100 | head -c 10485760 >"$work/want"
xclip -selection clipboard -i <"$work/want"; check 10MiB
stop_probe
)sh");
    // Empty text and text of only NULs must read as an empty string, not as none, which is the
    // answer when nobody owns the selection.
    const std::vector<std::string> expected = {
        "case no owner none", "case plain same",     "case utf8 same",  "case string same", "case invalid utf-8 same",
        "case nul same",      "case only nuls same", "case empty same", "case 10MiB same",
    };
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Clipboard, AnOwnerThatNeverAnswersCostsASecond) {
    REQUIRE_CLIPBOARD_TOOLS();
    // The paste must report none after roughly one second, with 900 to 2000 ms accepted. The
    // pointer is then moved and one more Paint awaited, which shows that the window's loop still
    // runs after the wait.
    const auto r = x11_session::run(std::string(start) + R"sh(
/usr/bin/python3 "$PEER" silent-owner >"$work/peer.txt" & peer=$!
await_file "$work/peer.txt" '^owner ready'
paste
grep '^clipboard' "$work/out.txt" | tail -2 | head -1 | sed 's/^/case /'
ms=$(grep '^clipboard-ms' "$work/out.txt" | tail -1 | cut -d' ' -f2)
[ "$ms" -ge 900 ] && [ "$ms" -le 2000 ] && echo "case about a second" || echo "case took $ms ms"
paints=$(grep -c '^Paint' "$work/out.txt")
xdotool mousemove --window "$win" 150 150
await '^Paint' $((paints + 1)) && echo "case paints on"
kill $peer
stop_probe
)sh");
    const std::vector<std::string> expected = {"case clipboard none", "case about a second", "case paints on"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Clipboard, AFloodStopsAtTheLimit) {
    REQUIRE_CLIPBOARD_TOOLS();
    // The sanitizer keeps freed blocks resident for a while; what is measured
    // here is what the reader itself holds.
    const auto r = x11_session::run("export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0" +
                                    std::string(start) + R"sh(
/usr/bin/python3 "$PEER" flood-owner 3000000 >"$work/peer.txt" & peer=$!
await_file "$work/peer.txt" '^owner ready'
paste
grep '^clipboard' "$work/out.txt" | tail -2 | head -1 | sed 's/^/case under the limit: /'
kill $peer; wait $peer 2>/dev/null
/usr/bin/python3 "$PEER" flood-owner 104857600 >"$work/peer.txt" & peer=$!
await_file "$work/peer.txt" '^owner ready'
rss() { awk '/^'$1':/ {print $2}' /proc/$probe_pid/status; }
before=$(rss VmRSS)
paste
grep '^clipboard' "$work/out.txt" | tail -2 | head -1 | sed 's/^/case /'
peak=$(rss VmHWM)
[ $((peak - before)) -lt 81920 ] && echo "case memory held" || echo "case memory up $(((peak - before) / 1024)) MiB"
kill $peer
stop_probe
)sh");
    // The text of 3000000 bytes must pass whole and the one of 100 MiB must be refused, so the
    // limit lies between them. Memory is judged by the peak resident size less the size just
    // before the paste, in kB: growth must stay under 81920, or 80 MiB, less than the flood
    // itself.
    const std::vector<std::string> expected = {"case under the limit: clipboard 3000000", "case clipboard none",
                                               "case memory held"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Clipboard, AManagerKeepsTheTextAfterClose) {
    REQUIRE_CLIPBOARD_TOOLS();
    // The probe is closed through its window and waited for, so the last xclip call can get the
    // text only from the manager. That is also why no stop_probe follows. The bare echo ends the
    // line, as the saved text has no newline of its own.
    const auto r = x11_session::run(std::string(start) + R"sh(
/usr/bin/python3 "$PEER" manager >"$work/peer.txt" & peer=$!
await_file "$work/peer.txt" '^manager ready'
printf 'Сохрани меня' >"$work/in"; copy
/usr/bin/python3 "$PEER" delete "$win"
wait "$probe_pid"; echo "case probe exited $?"
grep '^saved' "$work/peer.txt" | sed 's/^/case /'
xclip -selection clipboard -o | sed 's/^/case after close: /'; echo
kill $peer
)sh");
    const std::vector<std::string> expected = {"case probe exited 0", "case saved Сохрани меня",
                                               "case after close: Сохрани меня"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
