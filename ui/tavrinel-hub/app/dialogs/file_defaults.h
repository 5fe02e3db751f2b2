#pragma once
// Handing the user over to the system's default-apps page from a short-lived
// thread, so a slow or failing start never blocks the window.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrinel_hub::file_defaults {

inline constexpr const char* TEXT_NOT_ALLOWED = "В этой сборке умолчания не меняются";
inline constexpr const char* TEXT_START_FAILED = "Не удалось начать: ";
inline constexpr const char* TEXT_ENDED = "Действие прервалось";
// This system has no one page for default applications, and the suite
// registers nothing itself.
inline constexpr const char* TEXT_NO_PAGE =
    "нет страницы приложений по умолчанию на этой системе / no default-apps page on this system";

struct Result {
    bool ok = false;
    std::string text;
    bool operator==(const Result&) const = default;
};

struct Channel;

// What a test replaces: how the thread is made, and what it does.
struct Hooks {
    // Runs `body` on a new thread; the system's error text when it cannot.
    std::function<std::optional<std::string>(std::function<void()> body)> spawn;
    // The thread's work; none means it ends without sending.
    std::function<std::optional<Result>(bool allowed)> hand_off;
};

Hooks standard_hooks();

class FileDefaults {
  public:
    FileDefaults();
    explicit FileDefaults(Hooks hooks);

    // Ignored while a hand-off runs.
    void start();
    // True when `result` has just changed.
    bool poll();
    bool running() const { return pending_ != nullptr; }
    const std::optional<Result>& result() const { return result_; }

    // The on-screen window's alone.
    bool allowed = false;

  private:
    Hooks hooks_;
    std::optional<Result> result_;
    std::shared_ptr<Channel> pending_;
};

}  // namespace tavrinel_hub::file_defaults
