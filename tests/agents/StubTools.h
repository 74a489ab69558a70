#pragma once

#include "agents/AgentPlaces.h"
#include "tests/base/TextPrinting.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace plivok::test {

namespace fs = std::filesystem;

// A stand-in for a coding tool. It never reaches a real one: every place it is found at is below the
// test's own folder. It records its arguments (NUL-separated) and working folder in `STUB_DIR`, and
// answers from files there, so a test says what the tool prints. A Codex run stays while "linger" exists,
// and ignores being asked to end when it says "stubborn".
inline constexpr char stubScript[] = R"stub(#!/bin/bash
d="$STUB_DIR"
case "$1" in
  agents) cat "$d/agents" 2>/dev/null || echo '[]'; echo >> "$d/listed" ;;
  logs) cat "$d/logs" 2>/dev/null ;;
  stop) printf '%s\n' "$2" >> "$d/stopped" ;;
  hang) trap '' TERM; echo started > "$d/hanging"; while :; do sleep 1; done ;;
  exec)
    printf '%s\0' "$@" > "$d/args"; pwd > "$d/cwd"; echo $$ > "$d/pid"
    cat "$d/events" 2>/dev/null
    if [ -f "$d/linger" ]; then
      [ "$(cat "$d/linger")" = stubborn ] && trap '' TERM
      while :; do sleep 1; done
    fi
    exit "$(cat "$d/status" 2>/dev/null || echo 0)" ;;
  *)
    printf '%s\0' "$@" > "$d/args"; pwd > "$d/cwd"
    cat "$d/launch" 2>/dev/null || echo 'Session backgrounded: 1a2b3c'
    exit "$(cat "$d/status" 2>/dev/null || echo 0)" ;;
esac
)stub";

// Folders under /tmp are never offered to the phone, and the test home lies there; the stand-in tools,
// the home they read and its projects live in the build tree instead, and go with the test.
inline fs::path buildTreeFolder(const char* stem)
{
    static std::atomic<int> counter{0};
    const char* bin = std::getenv("PLIVOK_BIN");
    const fs::path base = bin && *bin ? fs::path(bin).parent_path() : fs::current_path();
    auto folder =
        base / "agent-cases" / (std::string(stem) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

struct StubTools {
    fs::path root = buildTreeFolder("agents");
    fs::path home = root / "home";
    fs::path stub = root / "stub";
    fs::path project = home / "Projekty" / "app";

    StubTools()
    {
        fs::create_directories(home);
        fs::create_directories(stub);
        fs::create_directories(project);
    }
    StubTools(const StubTools&) = delete;
    StubTools& operator=(const StubTools&) = delete;
    ~StubTools()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    /// Claude Code's record of the projects, each given with whether its trust was accepted.
    void claudeTrusts(const std::vector<std::pair<fs::path, bool>>& projects) const
    {
        auto record = nlohmann::json::object();
        for (const auto& [path, trusted] : projects)
            record["projects"][path.string()] = {{"hasTrustDialogAccepted", trusted}};
        std::ofstream(home / ".claude.json") << record.dump();
    }
    /// Codex's configuration, trusting these projects.
    void codexTrusts(const std::vector<fs::path>& projects) const
    {
        fs::create_directories(home / ".codex");
        std::ofstream file(home / ".codex/config.toml");
        for (const auto& path : projects)
            file << "[projects." << nlohmann::json(path.string()).dump() << "]\ntrust_level = \"trusted\"\n";
    }

    fs::path install(const char* name)
    {
        const auto tool = root / "bin" / name;
        fs::create_directories(tool.parent_path());
        std::ofstream(tool) << stubScript;
        fs::permissions(tool, fs::perms::owner_all);
        return tool;
    }

    AgentPlaces places(const std::optional<fs::path>& shell = fs::path("/bin/bash"))
    {
        auto places = AgentPlaces::standard(home, root / "tmp", root / "support", root / "Downloads", shell,
                                            {{QStringLiteral("STUB_DIR"), QString::fromStdString(stub.string())},
                                             {QStringLiteral("HOME"), QString::fromStdString(home.string())},
                                             {QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}});
        places.claudeCandidates = {root / "bin/claude"};
        places.codexCandidates = {root / "bin/codex"};
        return places;
    }

    void say(const char* file, const std::string& text) const { std::ofstream(stub / file) << text; }

    [[nodiscard]] std::vector<QString> recordedArguments() const
    {
        QFile file(stub / "args");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        std::vector<QString> words;
        for (const auto& word : file.readAll().split('\0'))
            words.push_back(QString::fromUtf8(word));
        if (!words.empty() && words.back().isEmpty())
            words.pop_back();
        return words;
    }

    /// How often the tool was asked for its runs.
    [[nodiscard]] int listings() const
    {
        std::ifstream file(stub / "listed");
        return int(std::count(std::istreambuf_iterator<char>(file), {}, '\n'));
    }

    [[nodiscard]] QString recordedFolder() const
    {
        QFile file(stub / "cwd");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
};

} // namespace plivok::test
