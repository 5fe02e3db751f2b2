#pragma once
// The screenshot's named scenes: each a short script over the headless
// driver that brings the window to one state for its picture.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-hub/bridge/workers/diagnostics/support_package.h"
#include "tavrinel-hub/main/demo.h"
#include "tavrinel-hub/main/headless.h"
#include "tavrinel-hub/model/env_check.h"

namespace tavrinel_hub::scenes {

inline constexpr char NO_FILE_ROW_TEXT[] = "нет строки файла / no file row";

struct Context {
    headless::Headless& driver;
    const demo::Demo& demo;
    // The live documents of "current" go to the recording launcher.
    std::vector<app::LiveDocument>* live = nullptr;
};

struct Scene {
    std::string_view name;
    std::expected<void, std::string> (*run)(Context&);
};

// Every scene, the plain one (no steps) first.
std::span<const Scene> all();

// The scene of that exact name; an unknown one is the plain one.
const Scene& find(std::string_view name);

// Runs the scene's steps and draws the frame its picture is taken of; a
// step that cannot be taken stops the scene with its message.
std::expected<void, std::string> run(const Scene& scene, Context& context);

// The environment check's report of fixed findings the "env-check" scene shows.
env_check::Report env_check_report();

// The prepared support package the "support" scene previews: fixed values in
// place of the program's digest and the system's numbers.
diagnostics::Snapshot support_snapshot();
// Where the scene's package would be saved.
inline constexpr char SUPPORT_SCENE_PATH[] = "/home/u/quobrix-support.zip";

}  // namespace tavrinel_hub::scenes
