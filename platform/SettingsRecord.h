#pragma once
// The player's choices that are not progress: whether ghosts ride, whether the desktop window is
// full screen. Kept in a record of their own ("FrostwheelSettings") beside the progress record,
// written the moment a choice changes. One object owns the record for the whole run; everything
// that shows or changes a setting goes through it, so two writers never overwrite each other.

#include <memory>
#include <string>

#include "platform/Storage.h"

namespace fw {

class SettingsRecord {
public:
    static constexpr const char* NAME = "FrostwheelSettings";

    /// Reads the stored choices; a missing, damaged or wrongly typed value keeps its default, and a
    /// record that cannot be read whole is set aside by its store (see RecordTrouble).
    /// Without a store (no data folder) the choices live for the run only.
    explicit SettingsRecord(std::unique_ptr<KeyValueStore> store);

    bool ghostsOn() const { return m_ghostsOn; }
    bool fullScreen() const { return m_fullScreen; }
    /// Each setter writes the record at once when the value changes.
    void setGhostsOn(bool on);
    void setFullScreen(bool on);

    /// Why the last write failed, as one printable line; "" when it succeeded or none was made.
    const std::string& writeProblem() const { return m_writeProblem; }
    /// What was wrong with the stored record when it was read, or "".
    std::string loadProblem() const;
    /// The start-up line telling that the record could not be read whole, what became of it and
    /// what the game starts with; "" when it was read.
    std::string loadReport() const;

private:
    void write();
    std::unique_ptr<KeyValueStore> m_store;
    bool m_ghostsOn = true;
    bool m_fullScreen = false;
    /// Whether any choice came from the record.
    bool m_anyStored = false;
    std::string m_writeProblem;
};

}  // namespace fw
