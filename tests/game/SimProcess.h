#pragma once
// The real `frostwheel-sim` as a child process of a test: its exit code and what it wrote.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace fw::testing {

struct SimRun {
    int exitCode = -1;
    /// The signal that ended it, or 0.
    int signal = 0;
    std::string out, err;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The raw text of the first `"key":value` in a dump line: a string without its quotes.
inline std::string dumpField(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    std::size_t at = json.find(pattern);
    if (at == std::string::npos) return "";
    at += pattern.size();
    if (json[at] == '"') return json.substr(at + 1, json.find('"', at + 1) - at - 1);
    return json.substr(at, json.find_first_of(",}", at) - at);
}

/// File actions for a child process: standard input empty, its output and errors into `out` and
/// `err`. The caller destroys them.
inline posix_spawn_file_actions_t childFiles(const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return files;
}

/// Runs `binary` in `dir` with `args`, standard input empty, in the test's environment with
/// `setEnv` set on top of it.
inline SimRun runSimAt(const std::filesystem::path& binary, const std::vector<std::string>& args,
                       const std::filesystem::path& dir, const std::map<std::string, std::string>& setEnv = {}) {
    const std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t files = childFiles(outFile, errFile);
    // Whatever a run would write into "the current folder" lands in the test's own.
    posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
    const std::string program = binary.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!setEnv.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : setEnv) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    SimRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = readAll(outFile);
    run.err = readAll(errFile);
    return run;
}

/// The runner of this build, as `runSimAt`.
inline SimRun runSim(const std::vector<std::string>& args, const std::filesystem::path& dir,
                     const std::map<std::string, std::string>& setEnv = {}) {
    return runSimAt(FROSTWHEEL_SIM_PATH, args, dir, setEnv);
}

}  // namespace fw::testing
