/*
 * Examines the system, the install and the profile, and gives one Row per subject, thirteen in a
 * fixed order. run_all drives it: it starts the update feed check on a detached thread, builds the
 * local rows meanwhile, then waits for the feed up to a deadline and adds the net row last. Probes
 * supplies the system facts, fonts, dictionaries and feed result, so a caller can replace them.
 * The feed thread and run_all share one FeedSlot, guarded by its mutex. A bad finding becomes a
 * row's status, code and advice and does not stop the rows after it.
 */
#include "tavrinel-hub/bridge/workers/env_check/env_rows.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "tavrinel-core/dictionary/store.h"
#include "tavrinel-fontpack/fontpack.h"
#include "tavrinel-fontpack/manifest.h"
#include "tavrinel-hub/bridge/updates/jobs.h"
#include "tavrinel-net/transport.h"
#include "tavrinel-platform/support_info.h"
#include "tavrinel-spell/bundle.h"

// Passed on so that the spawned program gets this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace tavrinel_hub::env_check {

namespace fs = std::filesystem;
namespace updater = tavrinel_net::updater;
namespace manifest = tavrinel_net::manifest;

namespace {

// Shown where a row has no g5 code or no other value to give.
constexpr std::string_view DASH = "—";

// The answer for the gfx, dpi and a11y rows when the request comes without a window.
Row skipped(std::string_view id) {
    return row(id, Status::Skip, "NO_WINDOW", DASH, std::string(TEXT_NOT_CHECKED),
               "нужно окно Vav — откройте «Проверку среды» в Vav", "Без окна эту проверку не сделать.");
}

std::string os_release_pretty() {
    std::ifstream in("/etc/os-release");
    std::string line;
    // The file is a few hundred bytes; a stranger one is not read to its end.
    for (int lines = 0; lines < 64 && std::getline(in, line); ++lines) {
        if (!line.starts_with("PRETTY_NAME=")) continue;
        // 12 is the length of "PRETTY_NAME=".
        std::string value = line.substr(12);
        // Quotes go only as a matching pair: "Abc" in quotes becomes Abc, while a single stray
        // quote stays. The size test keeps a lone quote character from matching itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() > 128) value.resize(128);
        return flat(value);
    }
    // No file or no such line gives empty text, and os_row then leaves the name out.
    return {};
}

// Asks for each font listed in the manifest and counts those that get does not return; font_row
// shows the number.
std::size_t count_broken_fonts() {
    std::size_t broken = 0;
    for (const auto& r : tavrinel_fontpack::manifest())
        if (!tavrinel_fontpack::get(r.name)) ++broken;
    return broken;
}

std::string release_text(const tavrinel_platform::support_info::schema::Release& r) {
    return std::to_string(r[0]) + "." + std::to_string(r[1]) + "." + std::to_string(r[2]);
}

// The first line of a program's standard output, or none when it could not
// run, failed, or did not end within the deadline.
std::optional<std::string> first_line_of(const fs::path& program, std::vector<std::string> args) {
    // Both ends close by themselves when a program is started. The copy that dup2 makes as
    // standard output does not inherit that flag, so the child is left with just the one end it
    // writes to.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null so that the program cannot sit waiting for a terminal, and its
    // error messages are dropped.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = program.string();
    // argv holds pointers into name and args, so neither may change until the spawn is done. args
    // is taken by value because the call wants writable characters.
    std::vector<char*> argv{name.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A bare name is looked up in PATH, while one with a slash is run exactly as given. Both calls
    // return the error number itself, 0 meaning started.
    int spawned = name.find('/') == std::string::npos
                      ? posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), environ)
                      : posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's own write end is closed right after this, since read reports the end of the
    // output only once no writer is left.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    bool timed_out = false;
    // A fixed point in time, not a wait per read: a program that sends a byte now and then cannot
    // stretch the limit.
    auto deadline = std::chrono::steady_clock::now() + ASSOC_DEADLINE;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A remainder under one millisecond is rounded down to 0 and counts as the deadline
        // reached.
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timed_out = ready == 0;
            break;
        }
        char buffer[512];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // 0 is the end of the output. Reading goes on to that point and not just to the first line
        // feed, because closing the pipe early could make a program that is still writing fail.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > ASSOC_OUTPUT_LIMIT) {
            timed_out = true;  // not an answer either
            break;
        }
    }
    ::close(out[0]);
    // timed_out also stands for too much output. The kill has to come before the wait, which would
    // otherwise last as long as the program runs.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie; a signal during the wait
    // just repeats it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A program that succeeds without printing gives an empty string, not none. assoc_row relies
    // on the difference: none is ASSOC_UNCHECKED, empty is ASSOC_NONE.
    if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // "a.desktop \r\nb" ends up as "a.desktop": cut at the line feed first, then trimmed of the
    // spaces and carriage returns at its end.
    auto end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    // Control characters become spaces because this text is put into a row as it is. The cast
    // keeps UTF-8 bytes from 0x80 up out of the test.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

// Tests just the start of the desktop file's name, and letter case matters, hence the two
// spellings of one prefix.
bool ours(std::string_view desktop) {
    return desktop.starts_with("tavrinel") || desktop.starts_with("quobrix") || desktop.starts_with("Quobrix");
}

std::string channel_display(manifest::Channel channel) {
    switch (channel) {
        case manifest::Channel::Stable:
            return "Стабильный";
        case manifest::Channel::Beta:
            return "Бета";
        case manifest::Channel::Development:
            return "Разработка";
    }
    // Reached for a value outside the three enumerators; it agrees with the channel that
    // channel_from_environment falls back to.
    return "Бета";
}

// One result, sent once, by a thread nobody joins.
struct FeedSlot {
    // Guards result and ended; the feed thread writes both and run_all reads both while holding
    // it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<FeedResult> result;
    // Set together with result under one lock. It is a separate flag because result may stay empty
    // even after the thread has ended, when there was no feed function to call.
    bool ended = false;
};

}  // namespace

// Each tab, line feed and carriage return becomes one space. The worker's request and reply use
// these characters as separators, so a value that kept one would be split into extra fields or
// lines.
std::string flat(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// The defaults look at the installed fonts and dictionaries and at the real feed. run_all tests
// these functions before it calls them, so a caller may also leave one empty.
Probes::Probes()
    : broken_fonts(count_broken_fonts),
      dictionaries([] { return tavrinel_spell::bundle::bundled_dir(); }),
      feed(check_feed) {}

System read_system() {
    System s;
    struct utsname u {};
    // When uname fails, release and machine stay empty, and os_text then shows x86_64 as the
    // machine.
    if (::uname(&u) == 0) {
        s.release = u.release;
        s.machine = u.machine;
    }
    s.pretty = os_release_pretty();
    return s;
}

// A release that reads as 6.1.0 on aarch64 gives "Linux 6.1.0 · aarch64"; one that does not read
// gives "Linux · aarch64".
std::string os_text(const System& system) {
    std::string machine = system.machine.empty() ? "x86_64" : flat(system.machine);
    auto base = tavrinel_platform::support_info::kernel_base(system.release);
    if (!base) return "Linux · " + machine;
    return "Linux " + release_text(*base) + " · " + machine;
}

Row os_row(const System& system) {
    constexpr std::string_view G5 = "S01";
    auto base = tavrinel_platform::support_info::kernel_base(system.release);
    // An unreadable version is a warning and not a failure, as it says nothing about whether the
    // program works.
    if (!base)
        return row("os", Status::Warn, "OS_UNKNOWN", G5, os_text(system), "версию системы прочитать не удалось",
                   "Проверки ниже всё равно выполнены.");
    // The version in this text is fixed, so it has to be edited together with SUPPORTED_MAJOR and
    // SUPPORTED_MINOR.
    std::string detail = "поддерживается: ядро Linux 5.3 и новее";
    if (!system.pretty.empty()) detail = flat(system.pretty) + "; " + detail;
    // The minor number matters only when the major ones are equal. Against a limit of 5.3, 6.1
    // passes by its major although 1 is below 3, and 5.2 does not pass.
    bool supported = (*base)[0] > SUPPORTED_MAJOR || ((*base)[0] == SUPPORTED_MAJOR && (*base)[1] >= SUPPORTED_MINOR);
    if (supported)
        return row("os", Status::Ok, "OS_SUPPORTED", G5, os_text(system), detail,
                   "Эта сборка рассчитана на вашу систему.");
    return row("os", Status::Warn, "OS_OLD", G5, os_text(system), detail,
               "Система старше поддерживаемой: Quobrix может работать, но не проверялся на ней.");
}

std::uint32_t percentage(float scale) {
    // Rounds because a float is seldom exact: 0.7 is stored as about 0.69999999, and cutting off
    // the fraction would show 69 instead of 70.
    double p = std::round(static_cast<double>(scale) * 100.0);
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(p > 0)) return 0;
    // Converting a double that does not fit the type is undefined behaviour, so infinity and huge
    // scales stop at the largest value.
    if (p >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(p);
}

std::pair<Row, Row> window_rows(const Request& request) {
    if (!request.present) return {skipped("gfx"), skipped("dpi")};
    Row gfx;
    // The name has to match exactly; other backends get the plain row with their own name in it.
    // In the hint, "|" stands between two separate pieces of advice.
    if (request.backend == "XWayland")
        gfx = row("gfx", Status::Warn, "WIN_XWAYLAND", "S12", "сеанс Wayland → окно через XWayland",
                  "нативный Wayland — после 1.0",
                  "Quobrix работает через XWayland. При дробном масштабе текст может быть мягче.", Action::How,
                  "При входе в систему выберите сеанс «на Xorg» — Quobrix станет обычным окном X11.|Или оставьте "
                  "как есть: ввод, вставка и перетаскивание работают и в XWayland.");
    else
        gfx = row(
            "gfx", Status::Ok, "GFX_CPU", DASH,
            flat(request.backend) + " · кадр " + std::to_string(request.width) + "×" + std::to_string(request.height),
            "отрисовка своим растеризатором, без GPU",
            "Окна рисуются своим растеризатором; на 4K прокрутка длинных документов медленнее, но без ошибок.");
    // This row reports the scale without judging it: 1.5 gives "150 %" and the status stays Ok.
    Row dpi = row("dpi", Status::Ok, "DPI_OK", DASH, "масштаб " + std::to_string(percentage(request.scale)) + " %",
                  "текст и значки рисуются в масштабе окна", "Текст и значки резкие.");
    return {std::move(gfx), std::move(dpi)};
}

Row font_row(std::size_t broken) {
    // A single broken file is enough for Fail. The 34 files and the size are fixed words in both
    // rows, not counted, so a change of the font pack means editing them here.
    if (broken == 0)
        return row("font", Status::Ok, "FONTPACK_OK", "S03", "fontpack 43 МБ · SHA-256 ✓", "34 файла в папке fonts/",
                   "Метрики шрифтов совпадают с Calibri и Cambria — вёрстка DOCX не «плывёт».");
    return row("font", Status::Fail, "FONTPACK_BROKEN", "S03",
               std::to_string(broken) + " из 34 файлов не прошли SHA-256",
               "папка fonts/ рядом с программами повреждена",
               "Документы откроются, но с подменой шрифтов. Переустановите Quobrix.", Action::How,
               "Переустановите Quobrix из установщика — папка fonts/ будет восстановлена.");
}

Row assoc_row(const fs::path& xdg_mime) {
    constexpr std::string_view G5 = "S15";
    const std::string detail = "xdg-mime query default " + std::string(DOCX_TYPE);
    // The command is merely offered as the row's hint for the user to run; the check itself does
    // not change the default program.
    const std::string fix = "xdg-mime default " + std::string(WRITER_DESKTOP) + " " + std::string(DOCX_TYPE);
    auto answer = first_line_of(xdg_mime, {"query", "default", std::string(DOCX_TYPE)});
    if (!answer)
        return row("assoc", Status::Skip, "ASSOC_UNCHECKED", G5, std::string(TEXT_NOT_CHECKED),
                   "xdg-mime не найден или не ответил", "Какая программа открывает .docx, узнать не удалось.");
    // Has to come before the name test: an empty answer would fail that test too, and the last row
    // would then report another program without a name.
    if (answer->empty())
        return row("assoc", Status::Warn, "ASSOC_NONE", G5, "для .docx умолчания нет", detail,
                   "Двойной щелчок по DOCX ничего не откроет. Команда ниже назначит Quobrix Duver.", Action::Command,
                   fix);
    if (ours(*answer))
        return row("assoc", Status::Ok, "ASSOC_OK", G5, ".docx открывает " + *answer, detail,
                   "Документы DOCX открываются в Quobrix Duver.");
    return row("assoc", Status::Warn, "ASSOC_OTHER", G5, ".docx открывает " + *answer, detail,
               "Двойной щелчок по DOCX откроет другую программу. Команда ниже назначит Quobrix Duver.", Action::Command,
               fix);
}

Row perm_row(const fs::path& profile) {
    constexpr std::string_view G5 = "S06";
    constexpr std::string_view DETAIL = "свободное место не измерено";
    // The process number in both names keeps two checks running at the same time from touching
    // each other's files.
    const fs::path probe = profile / (".env-check-" + std::to_string(::getpid()));
    const fs::path link = profile / (".env-check-" + std::to_string(::getpid()) + ".link");
    std::error_code ec;
    bool wrote = false, linked = false;
    fs::create_directories(profile, ec);
    // With an empty profile the probe names would be relative and land in the working folder, so
    // nothing is created and the row ends as PROFILE_RO.
    if (!ec && !profile.empty()) {
        // A probe of this name left by a killed run of the same number goes first.
        ::unlink(probe.c_str());
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // 5 is the length of "probe"; a shorter write counts as no write. close runs in either
            // case, and its failure counts too.
            wrote = ::write(fd, "probe", 5) == 5;
            wrote = (::close(fd) == 0) && wrote;
        }
        // Tried only on a probe that was really written, so a missing link means that the disk
        // refuses hard links and not that it refuses files. That separates the warning from the
        // failure.
        if (wrote) {
            ::unlink(link.c_str());
            linked = ::link(probe.c_str(), link.c_str()) == 0;
        }
    }
    ::unlink(link.c_str());
    ::unlink(probe.c_str());
    // Both names are unlinked before a row is returned, whichever step failed; unlinking one that
    // was not created does no harm.
    if (wrote && linked)
        return row("perm", Status::Ok, "PROFILE_RW", G5, "запись ✓ · жёсткие ссылки ✓", std::string(DETAIL),
                   "Автокопия, восстановление и безопасная запись пакета работают.");
    if (wrote)
        return row("perm", Status::Warn, "PROFILE_NO_HARDLINK", G5, "запись ✓ · жёсткие ссылки ✕", std::string(DETAIL),
                   "Безопасная запись идёт через копию — медленнее, но надёжно (сетевой или облачный диск).");
    return row("perm", Status::Fail, "PROFILE_RO", G5, "запись ✕", std::string(DETAIL),
               "Автокопия, недавние и параметры не сохранятся. Проверьте права на папку профиля.", Action::How,
               "Папка профиля должна принадлежать вам: в терминале — ls -ld ~/.local/share/Quobrix, а исправит "
               "chown -R \"$USER\" ~/.local/share/Quobrix.");
}

Row dict_row(const fs::path& profile, const std::optional<fs::path>& dictionaries) {
    auto custom = tavrinel_core::dictionary_store::read_custom(profile / "dictionaries");
    // A custom dictionary that cannot be read counts as 0 words and does not affect the status.
    std::size_t words = custom ? custom->words.size() : 0;
    bool ru = false, en = false;
    if (dictionaries)
        for (const auto& name : tavrinel_spell::bundle::pairs(*dictionaries)) {
            // Keeps what an earlier name has already found, so the order of the pairs does not
            // matter. Without a dictionary folder both stay false.
            ru = ru || name == "ru_RU";
            en = en || name == "en_US";
        }
    std::string result = std::string("ru_RU ") + (ru ? "✓" : "нет") + " · en_US " + (en ? "✓" : "нет");
    std::string detail = "свой словарь: " + std::to_string(words) + " слов";
    // Both languages are needed for Ok. With Russian alone the result reads "ru_RU ✓ · en_US нет"
    // and the row is a warning.
    if (ru && en)
        return row("dict", Status::Ok, "DICT_OK", "S10", result, detail,
                   "Проверка орфографии F7 и подчёркивание при вводе работают на обоих языках.");
    return row("dict", Status::Warn, "DICT_MISSING", "S10", result, detail,
               "Без словаря соответствующий язык не проверяется. Словари входят в установщик — переустановите "
               "Quobrix.",
               Action::How,
               "Словари лежат рядом с программой (папка dictionaries/ установки) или в /usr/share/hunspell: "
               "sudo apt install hunspell-ru hunspell-en-us. Переустановка из установщика их вернёт.");
}

Row a11y_row(const Request& request) {
    if (!request.present) return skipped("a11y");
    std::string total = std::to_string(request.a11y_total);
    std::string result = "дерево доступности · элементов " + total;
    std::string detail = "с именем: " + std::to_string(request.a11y_named) + " из " + total;
    // One unnamed element is enough: 9 named of 10 gives A11Y_UNNAMED.
    if (request.a11y_named < request.a11y_total)
        return row("a11y", Status::Warn, "A11Y_UNNAMED", DASH, result, detail,
                   "Часть элементов без имени — чтец экрана их не назовёт. Сообщите в поддержку.");
    // With no elements at all, 0 < 0 is false above and the row comes here, where the total of 0
    // still makes it a warning.
    return row("a11y", request.a11y_total == 0 ? Status::Warn : Status::Ok, "A11Y_TREE", DASH, result, detail,
               "Чтец экрана прочитает кнопки и поля Vav; живая проверка — в G5.");
}

// The outer optional tells whether an answer came in time; the inner value is that answer, either
// the update information or an error. Each level is tested in turn.
Row net_row(const std::optional<FeedResult>& result, std::uint64_t ms) {
    constexpr std::string_view G5 = "S13";
    // The 15 seconds are fixed words; the real wait is feed_wait in run_all, so the two have to be
    // changed together.
    if (!result)
        return row("net", Status::Warn, "FEED_TIMEOUT", G5, "нет ответа за 15 с", "медленная сеть или прокси",
                   std::string(TEXT_OFFLINE), Action::How, std::string(TEXT_PROXY_HINT));
    if (*result) {
        const auto& info = **result;
        return row("net", Status::Ok, "FEED_OK", G5, "манифест за " + std::to_string(ms) + " мс · подпись ✓",
                   "канал «" + channel_display(info.channel) + "», в ленте " + info.version.display() +
                       (info.newer ? " — есть обновление" : ""),
                   "Обновления придут сами; документы при этом не отправляются.");
    }
    const auto& error = result->error();
    using Kind = updater::UpdateError::Kind;
    // The detailed network error may be absent, and the general text is shown then. A network
    // fault just warns.
    if (error.kind == Kind::Net)
        return row("net", Status::Warn, "FEED_UNREACHABLE", G5, "лента не ответила",
                   flat(error.net ? error.net->display() : error.display()), std::string(TEXT_OFFLINE), Action::How,
                   std::string(TEXT_PROXY_HINT));
    // The one outcome of this row that is a Fail, and it offers no proxy hint, as the feed did
    // answer.
    if (error.kind == Kind::Manifest)
        return row("net", Status::Fail, "FEED_SIGNATURE", G5, "подпись манифеста не прошла",
                   flat(error.manifest ? error.manifest->display() : error.display()),
                   "Обновление не будет установлено: лента подменена или повреждена. Сообщите в поддержку.");
    return row("net", Status::Warn, "FEED_ERROR", G5, "проверка не удалась", flat(error.display()),
               std::string(TEXT_OFFLINE));
}

manifest::Channel channel_from_environment() {
    const char* value = std::getenv(CHANNEL_VARIABLE);
    // Letter case matters: "Stable" is not "stable" and gives Beta, as do an unset variable and
    // other words. The pointer is tested first because getenv returns null for an unset name.
    if (value && std::string_view(value) == "stable") return manifest::Channel::Stable;
    if (value && std::string_view(value) == "development") return manifest::Channel::Development;
    return manifest::Channel::Beta;
}

// Blocks for as long as the network takes, which is why run_all calls it on a thread of its own.
// Faults in the configuration, in the setup and in the check share one error type, and net_row
// sorts them by kind.
FeedResult check_feed() {
    auto config = updates_net::config();
    if (!config) return std::unexpected(config.error());
    auto engine = updater::Updater::with_transport(std::move(*config), tavrinel_net::transport::default_transport());
    if (!engine) return std::unexpected(engine.error());
    return engine->check_updates(channel_from_environment());
}

std::vector<Row> run_all(const Request& request, const Probes& probes) {
    // The feed check runs beside the local rows; it alone may take long.
    auto slot = std::make_shared<FeedSlot>();
    // The deadline counts from here, so time spent on the local rows is taken off the wait for the
    // feed and not added to it.
    auto started = std::chrono::steady_clock::now();
    bool feed_started = false;
    // std::thread throws when the system cannot create one. The flag then stays false and the net
    // row becomes a Skip, while the local rows are still made.
    try {
        // The function is copied into the thread because probes is a reference that may end before
        // the thread does.
        std::thread feed([slot, check = probes.feed] {
            ::pthread_setname_np(::pthread_self(), "env-feed");
            std::optional<FeedResult> result;
            // Runs before the lock is taken: holding it during the check would keep run_all from
            // waking at its deadline.
            if (check) result = check();
            std::lock_guard lock(slot->mutex);
            slot->result = std::move(result);
            slot->ended = true;
            slot->arrived.notify_all();
        });
        // Joining would hold the caller until the network answers, however long that takes.
        feed.detach();
        feed_started = true;
    } catch (const std::system_error&) {}

    std::vector<Row> rows;
    rows.reserve(ROW_COUNT);
    rows.push_back(os_row(probes.system ? probes.system() : System{}));
    auto [gfx, dpi] = window_rows(request);
    rows.push_back(std::move(gfx));
    rows.push_back(std::move(dpi));
    rows.push_back(font_row(probes.broken_fonts ? probes.broken_fonts() : 0));
    // Nothing is examined for this row, the next two and the vault row; they are fixed Skip rows
    // that keep their places in the report.
    rows.push_back(row("ime", Status::Skip, "IME_UNCHECKED", "S12", std::string(TEXT_NOT_CHECKED),
                       "метод ввода (XIM) пока не опрашивается",
                       "Китайский, японский и корейский ввод проверяется вручную."));
    rows.push_back(row("clip", Status::Skip, "CLIP_UNCHECKED", "S08", std::string(TEXT_NOT_CHECKED),
                       "CLIPBOARD и UTF8_STRING пока не опрашиваются", "Большие вставки проверяются вручную."));
    rows.push_back(row("dnd", Status::Skip, "DND_UNCHECKED", "S11", std::string(TEXT_NOT_CHECKED),
                       "приём XDND пока не опрашивается", "Перетаскивание файлов на окно проверяется вручную."));
    rows.push_back(assoc_row(probes.xdg_mime));
    rows.push_back(perm_row(request.profile));
    rows.push_back(dict_row(request.profile, probes.dictionaries ? probes.dictionaries() : std::nullopt));
    rows.push_back(a11y_row(request));
    rows.push_back(row("vault", Status::Skip, "VAULT_UNCHECKED", DASH, std::string(TEXT_NOT_CHECKED),
                       "Secret Service пока не опрашивается",
                       "Есть ли в системе хранилище секретов для данных входа, эта проверка пока не узнаёт."));

    if (!feed_started) {
        rows.push_back(row("net", Status::Skip, "FEED_SKIPPED", "S13", std::string(TEXT_NOT_CHECKED),
                           "поток проверки не создан", ""));
        return rows;
    }
    std::optional<FeedResult> result;
    {
        std::unique_lock lock(slot->mutex);
        // The predicate covers an answer that came before the wait began, a wakeup without cause,
        // and a deadline already passed by slow local rows.
        slot->arrived.wait_until(lock, started + probes.feed_wait, [&] { return slot->ended; });
        // Moved out while the lock is held, as the thread writes under it. Without an answer,
        // result stays empty and net_row reports FEED_TIMEOUT.
        if (slot->ended) result = std::move(slot->result);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    rows.push_back(net_row(result, static_cast<std::uint64_t>(ms.count())));
    return rows;
}

}  // namespace tavrinel_hub::env_check
