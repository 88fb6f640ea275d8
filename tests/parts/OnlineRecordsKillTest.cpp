// A kill at any write of the records client: the game started again finds its queue whole, and
// every best it kept either reached the server or still waits to be sent.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "code/OnlineRecords.h"
#include "platform/headless/CannedHttpClient.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

const std::string API = "http://records.test/api/v1";
// Written into the child's data folder before it starts, so its rides go out at once without a
// naming step first.
const std::string MADE = "{\"id\": \"0123456789abcdef0123456789abcdef\", \"secret\": "
                         "\"fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210\", \"name\": \"Ana\"}";

/// Kills the process right after its `left`th write that went through.
class KillingBlob : public BlobStore {
public:
    // The counter belongs to the caller and is shared: each blob the factory makes holds the same
    // pointer. The n-th write is therefore counted over all files together, not for each file.
    KillingBlob(std::unique_ptr<BlobStore> inner, int* left) : m_inner(std::move(inner)), m_left(left) {}
    std::optional<std::string> read() override { return m_inner->read(); }
    void setAsideDamaged(const std::string& what) override { m_inner->setAsideDamaged(what); }
    std::optional<RecordTrouble> trouble() const override { return m_inner->trouble(); }
    // The inner store finishes first and only then is the write counted. The process dies with the
    // bytes already in place but before the client learns that the write went through.
    bool write(const std::string& bytes) override { return counted(m_inner->write(bytes)); }
    bool remove() override { return counted(m_inner->remove()); }
    std::string problem() const override { return m_inner->problem(); }

private:
    bool counted(bool ok) {
        // A write that failed does not count, since && stops before the decrement. SIGKILL cannot
        // be caught, so no destructor or flush runs after it and only what was already written
        // remains.
        if (ok && --*m_left == 0) std::raise(SIGKILL);
        return ok;
    }
    std::unique_ptr<BlobStore> m_inner;
    int* m_left;
};

/// One line to the log file, whole, before anything else can happen.
void logLine(int fd, const std::string& line) {
    // The newline is joined on first so that line and ending go out in one write call. No buffer
    // inside the process is involved, so a line written just before the kill is still there for
    // the parent.
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
}

/// The child: three bests of two levels, the server answering each ride, killed at a write.
[[noreturn]] void rideAndDie(const fs::path& data, int killAt, int logFd) {
    // Counts down from killAt over all the stores below. With killAt 3 the third write or removal
    // that succeeds is the last thing the child does.
    int left = killAt;
    CannedHttpClient canned;
    canned.standingAnswer("/api/v1/rides", CannedHttpClient::answer(201, "{\"rank\": 1, \"riders\": 1}"));
    // Wraps the canned client to note each answer in the log. Requests pass through unchanged;
    // only the handler given to send() is wrapped.
    struct Logging : HttpClient {
        CannedHttpClient& inner;
        int fd;
        Logging(CannedHttpClient& c, int f) : inner(c), fd(f) {}
        RequestId fetchText(const std::string& u, TextHandler d) override { return inner.fetchText(u, std::move(d)); }
        RequestId fetchPicture(const std::string& u, PictureHandler d) override { return inner.fetchPicture(u, std::move(d)); }
        RequestId send(const HttpRequest& r, AnswerHandler d) override {
            // The body is copied into the handler because the handler runs later, from deliver(),
            // when the request may be gone. The line is logged before d(a): the client's reaction
            // to the answer may itself write and die, and the parent must still know that the
            // answer arrived.
            return inner.send(r, [this, body = r.body, d = std::move(d)](const HttpAnswer& a) {
                logLine(fd, "answered " + body);
                d(a);
            });
        }
        void cancel(RequestId id) override { inner.cancel(id); }
        void pump() override {}
        void deliver() override { inner.deliver(); }
        std::size_t active() const override { return 0; }
        bool settle(double) override { return true; }
    } http(canned, logFd);
    OnlineRecords records(http, API, [&](const std::string& name) {
        return std::make_unique<KillingBlob>(std::make_unique<FileBlobStore>(data, name), &left);
    });
    // A request sent by update() is answered by deliver() in the next round, so one call covers
    // both sending a ride and hearing of it.
    auto frames = [&] {
        for (int i = 0; i < 3; ++i) {
            http.deliver();
            records.update();
        }
    };
    // Level 1 comes twice, so that its second ride can replace the first. "kept" is logged only
    // after bestKept() has returned. A kill inside the call leaves "keeping" alone, and the parent
    // then demands nothing for that ride.
    for (auto [level, ride] : {std::pair{1, "L1-first"}, {2, "L2-first"}, {1, "L1-second"}}) {
        logLine(logFd, std::string("keeping ") + ride);
        records.bestKept(level, ride);
        logLine(logFd, std::string("kept ") + ride);
        if (level == 2) records.bestKept(2, "L2-first");  // queued twice before a frame: still once
        frames();
    }
    ::_exit(0);
}

TEST(OnlineRecordsKill, AKillAtAnyWriteLosesNoBestAndKeepsTheQueueWhole) {
    const fs::path dir = fs::temp_directory_path() / ("fw-online-kill-" + std::to_string(::getpid()));
    // Turns true once a child outlives its count and exits with 0, which means that fewer writes
    // than `kill` took place and each earlier one has had its turn.
    bool finished = false;
    for (int kill = 1; kill <= 20 && !finished; ++kill) {
        SCOPED_TRACE("killed after write " + std::to_string(kill));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "FrostwheelPlayer.json") << MADE;
        const fs::path logFile = dir / "log";
        // Opened before the fork so that the child inherits it. The log lies beside the data
        // folder, not in it, and so is no part of what the client finds at its start.
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const pid_t child = ::fork();
        // The child never comes back from this call, so the checks below run in the parent alone.
        if (child == 0) rideAndDie(dir / "data", kill, fd);
        ::close(fd);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The other accepted ending is our own SIGKILL. A crash by another signal or a different
        // exit code stops the test.
        finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));

        std::set<std::string> kept, answered;
        std::ifstream log(logFile);
        for (std::string line; std::getline(log, line);) {
            // "kept " has five characters and "answered " nine; what follows is the ride itself.
            // The "keeping" lines match neither.
            if (line.starts_with("kept ")) kept.insert(line.substr(5));
            if (line.starts_with("answered ")) answered.insert(line.substr(9));
        }
        CannedHttpClient http;
        http.standingAnswer("/api/v1/rides", CannedHttpClient::answer(200, "{}"));
        ::testing::internal::CaptureStderr();
        // The second start reads the files the child left behind. A damaged queue is reported on
        // stderr, so silence shows that it was read whole.
        OnlineRecords again(http, API, [&](const std::string& name) { return std::make_unique<FileBlobStore>(dir / "data", name); });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the queue reads whole";
        EXPECT_EQ(again.playerId(), "0123456789abcdef0123456789abcdef");
        // At most two levels can be queued, and each ride needs one round to go out and the next
        // to be answered. Six rounds empty the queue.
        for (int i = 0; i < 6; ++i) {
            http.deliver();
            again.update();
        }
        std::set<std::string> resent;
        // The set merges equal bodies, so a size below the number of requests would show a ride
        // sent twice.
        for (const HttpRequest& r : http.sent()) resent.insert(r.body);
        EXPECT_EQ(again.queued(), 0u);
        EXPECT_EQ(resent.size(), http.sent().size()) << "each queued ride goes once";
        // The newest kept best of each level reached the server, before the kill or after it.
        for (const char* newest : {"L1-second", "L2-first"}) {
            // A ride whose bestKept() did not return was never promised, so it may be missing.
            if (!kept.count(newest)) continue;
            EXPECT_TRUE(answered.count(newest) || resent.count(newest)) << newest << " was lost";
        }
        // Once the second ride of level 1 was kept, the queue on disk must no longer hold the
        // first.
        EXPECT_FALSE(resent.count("L1-first") && kept.count("L1-second")) << "a replaced best is not sent";
    }
    // Fails when even the twentieth round was still killed. If the child comes to write more
    // often, the limit of the loop has to grow.
    EXPECT_TRUE(finished) << "every write was tried";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace fw
