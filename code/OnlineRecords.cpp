#include "code/OnlineRecords.h"

namespace fw {

// A first stand-in: offline for records until the client is written.
struct OnlineRecords::State {};

OnlineRecords::OnlineRecords(HttpClient&, std::string, BlobOpener) : m_state(std::make_unique<State>()) {}
OnlineRecords::~OnlineRecords() = default;
void OnlineRecords::update() {}
void OnlineRecords::bestKept(int, const std::string&) {}
bool OnlineRecords::online() const { return false; }
void OnlineRecords::refreshRecords() {}
void OnlineRecords::refreshBoard(int) {}
std::optional<LevelRecordView> OnlineRecords::record(int) const { return std::nullopt; }
std::optional<BoardPlaceView> OnlineRecords::place(int) const { return std::nullopt; }
std::string OnlineRecords::winLine(int) const { return "offline"; }
std::string OnlineRecords::selectLine(int) const { return "offline"; }
void OnlineRecords::fetchRecordRide(int, std::function<void(std::optional<std::string>)> done) {}
NameState OnlineRecords::nameState() const { return NameState::Unneeded; }
std::string OnlineRecords::playerName() const { return ""; }
void OnlineRecords::giveName(const std::string&) {}
void OnlineRecords::declineName() {}
std::size_t OnlineRecords::queued() const { return 0; }
std::string OnlineRecords::playerId() const { return ""; }

}  // namespace fw
