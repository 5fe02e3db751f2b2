// Helpers of the forms' and page menus' tests: the saved DOCX read back by
// python3-docx and lxml (forms_docx.py), and edits made straight on a tab.
#pragma once

#include <sstream>

#include "../ribbon/ribbon.h"

namespace write_test {

inline std::vector<std::string> forms_facts(App& app, std::size_t tab, const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / (name + ".docx");
    {
        auto guard = app.docs.at(tab).document->lock();
        EXPECT_TRUE(guard.has_value());
        if (!guard) return {};
        const auto saved = (*guard)->save_docx(path);
        EXPECT_TRUE(saved.has_value()) << (saved ? "" : saved.error().text);
    }
    const std::string out = run_command("/usr/bin/python3 " + std::string(TAVRINEL_WRITE_TESTS_DIR) +
                                        "/app/form/forms_docx.py '" + path.string() + "' 2>&1");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The facts of one kind ("para", "sect", ...), split into their fields.
inline std::vector<std::vector<std::string>> facts_of(const std::vector<std::string>& facts, std::string_view kind) {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : facts) {
        auto f = fields(l);
        if (!f.empty() && f[0] == kind) out.push_back(std::move(f));
    }
    return out;
}

template <class Call>
void on_doc(App& app, Call&& call) {
    {
        auto guard = app.docs.at(*app.active).document->lock();
        ASSERT_TRUE(guard.has_value());
        call(**guard);
    }
    app.after_edit_pub(*app.active);
}

}  // namespace write_test
