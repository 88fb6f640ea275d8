#include <gtest/gtest.h>

#include <regex>

#include "tests/server/ServerProcess.h"

namespace fw::testing {
namespace {

using nlohmann::json;

httplib::Result postName(httplib::Client& http, const std::string& name, const httplib::Headers& headers = {}) {
    return http.Post("/api/v1/players", headers, json{{"name", name}}.dump(), "application/json");
}

httplib::Result rename(httplib::Client& http, const httplib::Headers& headers, const std::string& name) {
    return http.Put("/api/v1/players/me/name", headers, json{{"name", name}}.dump(), "application/json");
}

TEST(ServerPlayers, MakesAPlayerWithRandomIdAndSecret) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("  Ana ");
    EXPECT_TRUE(std::regex_match(ana.id, std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(std::regex_match(ana.secret, std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(ana.name, "Ana");
    const TestPlayer bo = f.makePlayer("Bo");
    EXPECT_NE(ana.id, bo.id);
    EXPECT_NE(ana.secret, bo.secret);
    const json bests = f.getJson("/api/v1/players/" + ana.id + "/bests");
    EXPECT_EQ(bests["name"], "Ana");
    EXPECT_EQ(bests["bests"], json::array());
    // The secret is handed out once and shown nowhere else.
    EXPECT_EQ(f.http().Get("/api/v1/players/" + ana.id + "/bests")->body.find(ana.secret), std::string::npos);
}

TEST(ServerPlayers, NameTakenInAnyCaseIsRefused) {
    ServerFixture f;
    f.makePlayer("Ana");
    for (const char* taken : {"Ana", "ANA", " ana", "aNa"}) {
        auto r = postName(f.http(), taken);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 409) << taken;
        EXPECT_EQ(bodyOf(r)["error"], "name-taken") << taken;
    }
}

TEST(ServerPlayers, RenamesAndRefusesATakenName) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const TestPlayer bo = f.makePlayer("Bo");
    auto r = rename(f.http(), ana.auth(), "Ana B");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(bodyOf(r), (json{{"id", ana.id}, {"name", "Ana B"}}));
    EXPECT_EQ(rename(f.http(), ana.auth(), "ANA b")->status, 200) << "its own name in another case";
    EXPECT_EQ(f.getJson("/api/v1/players/" + ana.id + "/bests")["name"], "ANA b");
    r = rename(f.http(), bo.auth(), "ana B");
    EXPECT_EQ(r->status, 409);
    EXPECT_EQ(bodyOf(r)["error"], "name-taken");
    // The old name is free again.
    EXPECT_EQ(postName(f.http(), "ana")->status, 201);
}

TEST(ServerPlayers, RenameNeedsThePlayersOwnSecret) {
    ServerFixture f;
    const TestPlayer ana = f.makePlayer("Ana");
    const TestPlayer bo = f.makePlayer("Bo");
    std::string wrong = ana.secret;
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const httplib::Headers refused[] = {
        {},
        {{"Authorization", "Bearer " + ana.id + "." + bo.secret}},
        {{"Authorization", "Bearer " + ana.id + "." + wrong}},
        {{"Authorization", "Bearer " + ana.id}},
        {{"Authorization", "Basic " + ana.id + ":" + ana.secret}},
        {{"Authorization", "Bearer 00000000000000000000000000000000." + ana.secret}},
    };
    for (const httplib::Headers& h : refused) {
        auto r = rename(f.http(), h, "Cy");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(bodyOf(r)["error"], "unauthorised");
        EXPECT_EQ(r->body.find(ana.secret), std::string::npos);
    }
    EXPECT_EQ(f.getJson("/api/v1/players/" + ana.id + "/bests")["name"], "Ana");
}

TEST(ServerPlayers, HostileNamesAreKeptAsTextOrRefused) {
    ServerFixture f;
    struct Case {
        std::string name;
        int status;
    };
    const Case cases[] = {
        {"O'Neil \"Bo\"", 201},
        {"'); DROP TABLE--", 201},
        {"<script>x</script>", 422},
        {"<i>x</i>&lt;", 201},
        {"Bo\x07", 422},
        {"\xE2\x80\x8F" "Bo", 422},
        {"Bo\xE2\x80\xAE", 422},
        {"", 422},
        {"   ", 422},
    };
    for (const Case& c : cases) {
        auto r = postName(f.http(), c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, c.status) << c.name << ": " << r->body;
        if (c.status == 201) {
            const json player = bodyOf(r);
            EXPECT_EQ(f.getJson("/api/v1/players/" + player["id"].get<std::string>() + "/bests")["name"], c.name);
        } else {
            EXPECT_EQ(bodyOf(r)["error"], c.status == 422 ? "name-invalid" : "bad-request") << c.name;
        }
    }
    // Bytes that are not UTF-8 are not JSON text.
    auto notUtf8 = f.http().Post("/api/v1/players", "{\"name\": \"Bo\xFF\"}", "application/json");
    EXPECT_EQ(notUtf8->status, 400);
    EXPECT_EQ(bodyOf(notUtf8)["error"], "bad-request");
    // The players are all still there, the table whole.
    EXPECT_EQ(postName(f.http(), "O'Neil \"BO\"")->status, 409);
}

TEST(ServerPlayers, MalformedBodiesAreRefused) {
    ServerFixture f;
    struct Case {
        std::string body;
        std::string type;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"{\"name\": ", "application/json", 400, "bad-request"},
        {"[\"Ana\"]", "application/json", 400, "bad-request"},
        {"{\"name\": 7}", "application/json", 400, "bad-request"},
        {"{\"nom\": \"Ana\"}", "application/json", 400, "bad-request"},
        {"{\"name\": \"Ana\"}", "text/plain", 415, "bad-type"},
        {"{\"name\": \"Ana\", \"pad\": \"" + std::string(5000, 'x') + "\"}", "application/json", 413, "too-large"},
    };
    for (const Case& c : cases) {
        auto r = f.http().Post("/api/v1/players", c.body, c.type.c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.body.substr(0, 40);
        EXPECT_EQ(bodyOf(r)["error"], c.error) << c.body.substr(0, 40);
        EXPECT_TRUE(bodyOf(r)["reason"].is_string());
    }
}

}  // namespace
}  // namespace fw::testing
