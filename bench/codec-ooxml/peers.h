#pragma once
// What the DOCX benchmarks share: medians, a command's output, and
// LibreOffice converting a file to ODT with its start-up left out.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"

namespace docx_peers {

// A run of the benchmark documents' body text, its formatting varying with i.
inline std::string run(int i) {
    std::string props;
    if (i % 3 == 0) props += "<w:b/>";
    if (i % 5 == 0) props += "<w:i/>";
    if (i % 7 == 0) props += "<w:color w:val=\"C00000\"/>";
    if (i % 11 == 0)
        props += "<w:sz w:val=\"28\"/><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>";
    if (i % 13 == 0) props += "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/>";
    return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">Lorem ipsum dolor sit amet, съешь же ещё " + std::to_string(i) +
           " </w:t></w:r>";
}

using bench::median;

inline std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

// One soffice call converting `files` to `to` in `out`, under one profile;
// false when it did not start. `usage` receives the process's resource use.
inline bool soffice_convert(const std::filesystem::path& profile, const std::filesystem::path& out,
                            const std::vector<std::filesystem::path>& files, const std::string& to, rusage& usage) {
    std::vector<std::string> args = {"soffice",      "--headless", "-env:UserInstallation=file://" + profile.string(),
                                     "--convert-to", to,           "--outdir",
                                     out.string()};
    for (const auto& f : files) args.push_back(f.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "soffice", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    int status = 0;
    wait4(pid, &status, 0, &usage);
    return true;
}

// One soffice start converts two empty documents and then the large one
// `rounds` times, from `from` files to `to`; each output's modification time
// marks the end of its conversion, so a conversion's time is the gap to the
// output before it and the start-up (up to the first empty document's
// output) drops out.
inline void libreoffice(const std::filesystem::path& dir, const std::filesystem::path& large,
                        const std::vector<uint8_t>& empty, int rounds, double ours_seconds,
                        const std::string& from = "docx", const std::string& to = "odt") {
    namespace fs = std::filesystem;
    const fs::path in = dir / "lo-in", out = dir / "lo-out", profile = dir / "lo-profile";
    fs::remove_all(in);
    fs::remove_all(out);
    fs::create_directories(in);
    std::vector<std::string> names = {"empty-1", "empty-2"};
    for (int i = 1; i <= rounds; ++i) names.push_back("large-" + std::to_string(i));
    std::vector<fs::path> files;
    for (const auto& n : names) {
        const fs::path f = in / (n + "." + from);
        if (n.starts_with("empty"))
            std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(empty.data()), empty.size());
        else
            fs::copy_file(large, f);
        files.push_back(f);
    }
    const auto begin = fs::file_time_type::clock::now();
    rusage usage{};
    if (!soffice_convert(profile, out, files, to, usage)) {
        std::printf("LibreOffice   did not start\n");
        return;
    }
    std::vector<double> ends;
    for (const auto& n : names) {
        std::error_code ec;
        const auto t = fs::last_write_time(out / (n + "." + to), ec);
        if (ec) {
            std::printf("LibreOffice   failed to convert %s\n", n.c_str());
            return;
        }
        ends.push_back(std::chrono::duration<double>(t - begin).count());
    }
    std::vector<double> conversions;
    // The first large conversion warms up; with a single round it is all there is.
    for (size_t i = ends.size() > 3 ? 3 : 2; i < ends.size(); ++i) conversions.push_back(ends[i] - ends[i - 1]);
    std::string target = to;
    for (char& c : target) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::printf(
        "LibreOffice   %8.1f ms  peak RSS %.1f MB  (%.1fx ours; start-up %.1f ms and an empty document's "
        "%.1f ms left out; median of %d conversions to %s in one start)\n",
        median(conversions) * 1e3, usage.ru_maxrss / 1024.0, median(conversions) / ours_seconds, ends[0] * 1e3,
        (ends[1] - ends[0]) * 1e3, rounds, target.c_str());
}

}  // namespace docx_peers
