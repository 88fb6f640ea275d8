#pragma once
// The real frostwheel-server, started by a test on 127.0.0.1 with a data folder and a database
// of its own, and the HTTP client that talks to it.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fw::testing {

class ServerProcess {
public:
    /// Starts the server on a free port with `--quiet` and `extraArgs`, on `db` (a --db setting)
    /// with its data in `dataDir`, and waits for it to say it listens. Fails the test otherwise.
    ServerProcess(const std::filesystem::path& dataDir, const std::string& db, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return m_port; }
    int pid() const { return m_pid; }
    bool running() const { return m_pid > 0; }
    /// A client of the server with short timeouts.
    std::unique_ptr<httplib::Client> client() const;
    /// Stops it with SIGTERM; the exit status.
    int stop();
    /// Kills it with SIGKILL, as a crash or a power cut would.
    void kill();

private:
    int m_pid = -1;
    int m_port = 0;
};

/// A player made through the API.
struct TestPlayer {
    std::string id;
    std::string secret;
    std::string name;
    httplib::Headers auth() const { return {{"Authorization", "Bearer " + id + "." + secret}}; }
};

/// A server on a fresh database in a temporary folder: what most server tests start from.
class ServerFixture {
public:
    explicit ServerFixture(std::vector<std::string> extraArgs = {"--no-rate-limits"});
    ~ServerFixture();

    ServerProcess& server() { return *m_server; }
    httplib::Client& http() { return *m_client; }
    const std::filesystem::path& folder() const { return m_folder; }
    const std::string& db() const { return m_db; }
    /// Stops the server and starts another on the same database.
    void restart(std::vector<std::string> extraArgs = {"--no-rate-limits"});
    /// Kills the server with SIGKILL.
    void kill() { m_server->kill(); }

    /// Makes a player named `name` (the test fails unless it is answered 201).
    TestPlayer makePlayer(const std::string& name);
    /// Submits a ride file as `player`.
    httplib::Result submit(const TestPlayer& player, const std::string& file);
    /// GETs `path` and reads its JSON (the test fails unless it is answered 200).
    nlohmann::json getJson(const std::string& path);

private:
    std::filesystem::path m_folder;
    std::string m_db;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<httplib::Client> m_client;
};

/// The JSON body of an answer, or a discarded value.
nlohmann::json bodyOf(const httplib::Result& result);

}  // namespace fw::testing
