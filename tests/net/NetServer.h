#pragma once
// One feed server for the whole net test program, serving a temporary folder that holds
// hello.txt. Started on first use, stopped when the program ends.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/LocalServer.h"

namespace fw::testing {

inline const std::string HELLO_TEXT = "snow on the track\n";

struct NetServer {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("fw-net-" + std::to_string(::getpid()));
    std::unique_ptr<LocalServer> server;

    NetServer() {
        std::filesystem::create_directories(root);
        std::ofstream(root / "hello.txt") << HELLO_TEXT;
        server = std::make_unique<LocalServer>(root);
    }
    ~NetServer() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

inline NetServer& netServer() {
    static NetServer held;
    return held;
}

}  // namespace fw::testing
