#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "tests/server/TestDatabase.h"

namespace fw::testing {

namespace fs = std::filesystem;

ServerProcess::ServerProcess(const fs::path& dataDir, const std::string& db, std::vector<std::string> extraArgs) {
    std::vector<std::string> args = {FROSTWHEEL_SERVER_PATH, "--port", "0", "--quiet", "--data", dataDir.string(),
                                     "--db", db, "--checkers", "2", "--threads", "16"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe for the server's output";
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A test that dies takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    m_pid = pid;
    // The server prints one line once it accepts connections.
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    const std::string said = fgets(line, sizeof line, lines) ? line : "";
    fclose(lines);
    const std::string marker = "frostwheel-server: listening on http://127.0.0.1:";
    if (said.rfind(marker, 0) != 0) {
        ADD_FAILURE() << "the server did not start: '" << said << "'";
        kill();
        return;
    }
    m_port = std::stoi(said.substr(marker.size()));
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) stop();
}

std::unique_ptr<httplib::Client> ServerProcess::client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    c->set_connection_timeout(5, 0);
    c->set_read_timeout(30, 0);
    c->set_write_timeout(10, 0);
    return c;
}

int ServerProcess::stop() {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
}

void ServerProcess::kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

ServerFixture::ServerFixture(std::vector<std::string> extraArgs) {
    std::random_device random;
    m_folder = fs::temp_directory_path() / ("frostwheel-server-test-" + std::to_string(getpid()) + "-" +
                                            std::to_string(random()));
    fs::create_directories(m_folder);
    m_db = freshDatabase(m_folder);
    restart(std::move(extraArgs));
}

ServerFixture::~ServerFixture() {
    m_client.reset();
    m_server.reset();
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

void ServerFixture::restart(std::vector<std::string> extraArgs) {
    m_client.reset();
    m_server.reset();
    m_server = std::make_unique<ServerProcess>(m_folder / "data", m_db, std::move(extraArgs));
    m_client = m_server->client();
}

TestPlayer ServerFixture::makePlayer(const std::string& name) {
    const nlohmann::json body = {{"name", name}};
    auto r = m_client->Post("/api/v1/players", body.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 201) << "making " << name << ": " << (r ? r->body : "no answer");
    const nlohmann::json answer = bodyOf(r);
    if (!answer.is_object() || !answer.contains("id")) return {};
    return {answer["id"], answer["secret"], answer["name"]};
}

httplib::Result ServerFixture::submit(const TestPlayer& player, const std::string& file) {
    return m_client->Post("/api/v1/rides", player.auth(), file, "application/octet-stream");
}

nlohmann::json ServerFixture::getJson(const std::string& path) {
    auto r = m_client->Get(path);
    EXPECT_TRUE(r && r->status == 200) << path << ": " << (r ? r->body : "no answer");
    return bodyOf(r);
}

nlohmann::json bodyOf(const httplib::Result& result) {
    if (!result) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(result->body, nullptr, false);
}

}  // namespace fw::testing
