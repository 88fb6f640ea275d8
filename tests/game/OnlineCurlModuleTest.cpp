// The runner's curl module carries the records client's requests too: a client made by the
// module's entry sends a method, headers and a body, and hears the status of any answer.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/net/curl/module/CurlModule.h"
#include "tests/net/RecordingServer.h"

namespace fw {
namespace {

TEST(OnlineCurlModule, TheModulesClientSendsAndHearsAnyStatus) {
    const auto file = std::filesystem::path(FROSTWHEEL_SIM_PATH).parent_path() / CURL_MODULE_FILE;
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << ::dlerror();
    auto make = reinterpret_cast<decltype(&frostwheel_curl_client)>(::dlsym(module, CURL_MODULE_ENTRY));
    ASSERT_TRUE(make);
    testing::RecordingServer server;
    server.answer("/api/v1/players", {409, "{\"error\": \"name-taken\"}", {}});
    {
        std::unique_ptr<HttpClient> client(make(NetSettings{}));
        HttpRequest request;
        request.method = "POST";
        request.url = server.url("/api/v1/players");
        request.body = "{\"name\":\"Ana\"}";
        request.contentType = "application/json";
        HttpAnswer heard;
        client->send(request, [&](const HttpAnswer& a) { heard = a; });
        ASSERT_TRUE(client->settle(20));
        client->deliver();
        EXPECT_TRUE(heard.answered) << heard.error;
        EXPECT_EQ(heard.status, 409);
        EXPECT_EQ(heard.body, "{\"error\": \"name-taken\"}");
        ASSERT_EQ(server.arrived().size(), 1u);
        EXPECT_EQ(server.arrived()[0].body, request.body);
        EXPECT_EQ(server.arrived()[0].header("Content-Type"), "application/json");
    }
    // The module stays loaded, as the runner keeps it: its code ran the client just destroyed.
}

}  // namespace
}  // namespace fw
