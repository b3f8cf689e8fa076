#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <iostream>
#include <memory>

#include "app/content_checks.h"
#include "app/run.h"
#include "app/verbs.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "ui/dialogue/dialogue_content_check.h"

namespace Korvane::App {

namespace {

// Loads every file of the content folder on a fresh headless engine; prints "file: JSON pointer: reason" for
// each problem. Exit 1 on any error.
int Validate(const std::filesystem::path& contentDir, bool strict) {
    using namespace Korvane::Platform;
    std::vector<ContentIssue> settingsIssues;
    EngineConfig config;
    config.consoleLog = false;
    config.contentDir = contentDir;
    Content::LoadProjectSettings(contentDir, config.settings, &settingsIssues);
    Engine::Create(std::move(config));
    Content::Mount(contentDir, MountOptions{strict});
    Content::LoadEverything();

    std::vector<ContentIssue> issues = settingsIssues;
    issues.insert(issues.end(), Content::Issues().begin(), Content::Issues().end());
    // What only the whole content shows; a scene it loads again reports nothing new, so only its own
    // findings are added.
    CheckGameContent(issues);
    const std::vector<ContentIssue> dialogueIssues = Scripts::UI::CheckDialogues();
    issues.insert(issues.end(), dialogueIssues.begin(), dialogueIssues.end());
    int errors = 0;
    int warnings = 0;
    for (const ContentIssue& issue : issues) {
        if (issue.error) {
            ++errors;
            std::cout << issue.text << '\n';
        } else {
            ++warnings;
            std::cout << "warning: " << issue.text << '\n';
        }
    }
    std::cout << fmt::format("[validate] {}: {} error(s), {} warning(s)", contentDir.string(), errors, warnings)
              << std::endl;
    Engine::Shutdown();
    return errors > 0 ? 1 : 0;
}

}  // namespace

void AddValidateCommand(CLI::App& app, VerbAction& action) {
    struct Args {
        std::string contentDir;
        bool strict = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App* cmd = app.add_subcommand("validate", "Load every content file and report each error");
    cmd->add_option("--content", args->contentDir, "Content folder (default: ./content)");
    cmd->add_flag("--strict", args->strict, "Unknown fields are errors, not warnings");
    cmd->callback([&action, args] {
        action = [args] {
            const std::filesystem::path dir =
                args->contentDir.empty() ? DefaultContentDir() : std::filesystem::path(args->contentDir);
            return Validate(dir, args->strict);
        };
    });
}

}  // namespace Korvane::App
