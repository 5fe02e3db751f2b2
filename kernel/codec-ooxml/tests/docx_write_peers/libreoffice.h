#pragma once
// LibreOffice converting a set of files in one call, in a profile copied from
// a template made once per run, so no call starts from a half-made profile.

#include "references.h"

#include <filesystem>
#include <string>
#include <vector>

namespace libreoffice {

namespace fs = std::filesystem;

// `to` is soffice's --convert-to argument ("pdf", "docx:\"MS Word 2007 XML\"").
inline bool convert(const std::vector<fs::path>& files, const std::string& to, const fs::path& outdir) {
    static const fs::path root = offcrypto_test::scratch() / "libreoffice-profiles";
    static const bool made =
        offcrypto_test::run("soffice -env:UserInstallation=file://" + (root / "template").string() +
                            " --headless --terminate_after_init >/dev/null");
    static int calls = 0;
    if (!made) return false;
    const fs::path profile = root / ("profile" + std::to_string(++calls));
    fs::copy(root / "template", profile, fs::copy_options::recursive);
    std::string line = "soffice -env:UserInstallation=file://" + profile.string() + " --headless --convert-to " + to +
                       " --outdir " + offcrypto_test::quote(outdir.string());
    for (const fs::path& f : files) line += " " + offcrypto_test::quote(f.string());
    return offcrypto_test::run(line + " >/dev/null");
}

}  // namespace libreoffice
