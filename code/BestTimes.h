#pragma once
// The best race time of every level, kept in a record of its own ("FrostwheelBests") beside the
// progress record and written at the win that set it. One object owns the record for the run.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Storage.h"

namespace fw {

class BestTimes {
public:
    static constexpr const char* NAME = "FrostwheelBests";
    /// The longest race time a best may be: anything above is a damaged value.
    static constexpr double LONGEST_MS = 100.0 * 60 * 1000;

    /// Reads the stored bests of levels 1 to `levels`. A value that is missing, not a number, not
    /// above 0 or above LONGEST_MS leaves its level without a best (and is not written back);
    /// the good ones stand. A record that cannot be read whole is set aside by its store (see
    /// RecordTrouble) and its levels start without a best. Without a store the bests live for
    /// the run only.
    BestTimes(std::unique_ptr<KeyValueStore> store, int levels);

    /// The level's best time in milliseconds, if it has one.
    std::optional<double> best(int level) const;
    /// A won race of `level` in `timeMs`: when it beats the level's best (or is its first win),
    /// it becomes the best and the record is written at once; returns whether it did.
    bool recordWin(int level, double timeMs);
    /// The kept best ride's own time as the best of `level`: the ride is the authority, so a
    /// record that says otherwise (a write that a kill cut short, a damaged record) is brought
    /// into line. The time goes into the record with writeTaken. Returns whether it changed.
    bool takeRideTime(int level, double timeMs);
    /// Writes the record when takeRideTime changed it; a failure is told as a win's is.
    void writeTaken();

    /// The values the record holds, keyed as stored ("level3"), for the runner's dump.
    std::map<std::string, StoredValue> storedValues() const;
    /// Why the last write failed, as one printable line; "" when it succeeded or none was made.
    const std::string& writeProblem() const { return m_writeProblem; }
    std::string loadProblem() const { return m_store ? m_store->loadProblem() : std::string(); }
    /// The start-up line telling that the record could not be read whole, what became of it and
    /// what the game starts with; "" when it was read.
    std::string loadReport() const;

    /// The record's key of a level.
    static std::string keyOf(int level) { return "level" + std::to_string(level); }

private:
    static bool usable(double timeMs);
    void keepOnlyTheGoodOnes();
    std::unique_ptr<KeyValueStore> m_store;
    int m_levels;
    std::map<int, double> m_best;
    bool write();
    /// How many bests the record gave, the levels whose best came from their kept ride after
    /// the record was lost, and whether a ride's time changed the record.
    std::size_t m_bestsRead = 0;
    std::vector<int> m_fromRides;
    bool m_taken = false;
    std::string m_writeProblem;
};

}  // namespace fw
