/*
 * Works out which program to start as a worker. The running executable's path, read from /proc, is
 * mapped to the installed program where needed, checked by name and paired with a switch and the
 * default deadline. No process starts here; a path that fails a check gives an error instead of a
 * command.
 */
#include "tavrinel-hub/bridge/workers/process/worker_command.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tavrinel_hub::content_worker {

namespace fs = std::filesystem;

std::expected<WorkerCommand, Error> WorkerCommand::installed_for(std::string_view worker_switch) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(Error{ErrorKind::Io, ec.message(), ec.value()});
    return for_executable(self, worker_switch);
}

std::expected<WorkerCommand, Error> WorkerCommand::for_executable(const fs::path& executable,
                                                                  std::string_view worker_switch) {
    fs::path program = executable;
    if (program.parent_path().filename() == DEPENDENCY_FOLDER) {
        fs::path folder = program.parent_path();
        if (!folder.has_parent_path() || folder.parent_path() == folder)
            return std::unexpected(error(ErrorKind::Other, TEXT_WORKER_DIRECTORY));
        // "/opt/a/deps/check-1" becomes "/opt/a/tavrinel-hub", while a relative "deps/check-1" has
        // no folder above "deps" and was refused just before.
        program = folder.parent_path() / PROGRAM_NAME;
    }
    // The installed program has no extension here, so its whole name is
    // compared: a copy such as "tavrinel-hub.bak" starts no workers either.
    if (program.filename() != PROGRAM_NAME) return std::unexpected(error(ErrorKind::Other, TEXT_WORKER_UNAVAILABLE));
    return WorkerCommand{program, {std::string(worker_switch)}, DEFAULT_DEADLINE};
}

}  // namespace tavrinel_hub::content_worker
