#include "code/Main.h"

namespace fw {

namespace {
/// The longest name the server keeps, in characters.
constexpr int NAME_MAX_CHARS = 16;
constexpr const char* TAKEN_TEXT = "That name is taken. Try another.";
constexpr const char* INVALID_TEXT = "Use 1 to 16 letters, digits or signs.";
constexpr const char* SENDING_TEXT = "Sending...";

/// One key of the game's own keyboard: its instance name, what it shows and what it types.
struct KeySpec {
    std::string name;
    std::string label;
    std::string types;  ///< "" for the keys that do rather than type
};

/// The rows of the game's own keyboard: digits, letters (shown in the case the shift key
/// chose), a few signs, then space, backspace, shift and OK.
std::vector<std::vector<KeySpec>> keyRows() {
    std::vector<std::vector<KeySpec>> rows;
    for (const char* row : {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"}) {
        rows.emplace_back();
        for (const char* c = row; *c; ++c) rows.back().push_back({std::string("key") + *c, {*c}, {*c}});
    }
    for (auto [name, sign] : {std::pair{"keyDash", "-"}, {"keyUnderscore", "_"}, {"keyDot", "."}})
        rows.back().push_back({name, sign, sign});
    rows.push_back({{"keyShift", "abc", ""}, {"keySpace", "SPACE", " "}, {"keyBackspace", "DEL", ""},
                    {"keyOk", "OK", ""}});
    return rows;
}

/// Where the keyboard's rows lie on the stage, below the name panel.
constexpr double KEYS_TOP = 286, KEY_PITCH = 37, ROW_PITCH = 40, WIDE_PITCH = 80;

/// `text` cut to its first `chars` characters, never inside one.
std::string firstChars(const std::string& text, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == chars) return text.substr(0, i);
    }
    return text;
}

void dropLastChar(std::string& text) {
    while (!text.empty()) {
        const bool lead = (static_cast<unsigned char>(text.back()) & 0xC0) != 0x80;
        text.pop_back();
        if (lead) return;
    }
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
}  // namespace

void Main::openNameEntry(const std::string& current) {
    NameEntry& entry = m_nameEntry;
    entry.panel = m_platform.catalog.make("NameEntry");
    entry.panel->setName("NameEntry");
    m_root->addChild(entry.panel);
    entry.text = firstChars(current, NAME_MAX_CHARS);
    entry.sent = false;
    entry.capitals = true;
    // The name is answered before anything beneath it takes a click.
    m_platform.stage.setModal(entry.panel.get());
    subscribeButtons(entry.panel, {"nameOk", "nameNotNow"});
    if (m_platform.host.textEntry() == TextEntry::None) {
        Clip::Ptr keys = entry.panel->child("keyboard");
        if (keys) {
            keys->setVisible(true);
            const auto rows = keyRows();
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const bool bottom = r + 1 == rows.size();
                const double pitch = bottom ? WIDE_PITCH : KEY_PITCH;
                const double left = 350 - pitch * static_cast<double>(rows[r].size() - 1) / 2;
                for (std::size_t k = 0; k < rows[r].size(); ++k) {
                    const KeySpec& spec = rows[r][k];
                    Clip::Ptr key = m_platform.catalog.make(!bottom ? "KeyCap" : spec.name == "keyOk" ? "KeyCapOk"
                                                                                                      : "KeyCapWide");
                    key->setName(spec.name);
                    key->setPosition(left + pitch * static_cast<double>(k),
                                     KEYS_TOP + ROW_PITCH * static_cast<double>(r));
                    if (auto t = key->child("label")) t->setText(spec.label);
                    keys->addChild(key);
                    m_buttons.add(entry.panel, *key, [this](ClickEvent& e) { onNameKey(e.currentTarget); });
                }
            }
        }
    } else {
        entry.typing = m_platform.stage.textEntry.connect([this](TextEntryEvent& e) { onNameTyped(e); });
        m_platform.host.startTextEntry(entry.text, NAME_MAX_CHARS);
    }
    showNameEntry();
}

void Main::closeNameEntry() {
    NameEntry& entry = m_nameEntry;
    if (!entry.panel) return;
    if (entry.typing.connected()) m_platform.host.stopTextEntry();
    entry.typing.disconnect();
    m_buttons.unsubscribe(*entry.panel);
    if (m_platform.stage.modal() == entry.panel.get()) m_platform.stage.setModal(nullptr);
    entry.panel->removeFromParent();
    entry = {};
}

void Main::onNameTyped(const TextEntryEvent& e) {
    NameEntry& entry = m_nameEntry;
    if (!entry.panel) return;
    switch (e.kind) {
        case TextEntryEvent::Kind::Insert: entry.text = firstChars(entry.text + e.text, NAME_MAX_CHARS); break;
        case TextEntryEvent::Kind::Replace: entry.text = firstChars(e.text, NAME_MAX_CHARS); break;
        case TextEntryEvent::Kind::Backspace: dropLastChar(entry.text); break;
        case TextEntryEvent::Kind::Submit: submitName(); return;
        case TextEntryEvent::Kind::Cancel: declineNameEntry(); return;
    }
    // A name typed again is a new question: the last answer no longer stands beneath it.
    if (!entry.sent)
        if (auto m = entry.panel->child("message")) m->setText("");
    showNameEntry();
}

void Main::onNameKey(Clip* key) {
    if (!key || !lifecycle.stageFocus || !m_nameEntry.panel) return;
    playButtonSound();
    const std::string& name = key->name();
    if (name == "keyOk") return onNameTyped({TextEntryEvent::Kind::Submit, ""});
    if (name == "keyBackspace") return onNameTyped({TextEntryEvent::Kind::Backspace, ""});
    if (name == "keyShift") {
        m_nameEntry.capitals = !m_nameEntry.capitals;
        Clip::Ptr keys = m_nameEntry.panel->child("keyboard");
        for (const auto& row : keyRows())
            for (const KeySpec& spec : row) {
                Clip::Ptr k = keys ? keys->child(spec.name) : nullptr;
                Clip::Ptr label = k ? k->child("label") : nullptr;
                if (!label) continue;
                if (spec.name == "keyShift") label->setText(m_nameEntry.capitals ? "abc" : "ABC");
                else if (!spec.types.empty() && spec.name != "keySpace")
                    label->setText(m_nameEntry.capitals ? spec.label : lowered(spec.label));
            }
        return;
    }
    for (const auto& row : keyRows())
        for (const KeySpec& spec : row)
            if (spec.name == name && !spec.types.empty())
                return onNameTyped({TextEntryEvent::Kind::Insert, m_nameEntry.capitals ? spec.types : lowered(spec.types)});
}

void Main::submitName() {
    NameEntry& entry = m_nameEntry;
    if (!entry.panel || entry.sent) return;
    Clip::Ptr message = entry.panel->child("message");
    const std::string name = trimmed(entry.text);
    // An empty name is refused here: the server would only say the same.
    if (name.empty()) {
        if (message) message->setText(INVALID_TEXT);
        return;
    }
    entry.sent = true;
    if (message) message->setText(SENDING_TEXT);
    m_records->giveName(name);
    updateNameEntry();
}

void Main::declineNameEntry() {
    // A name already on its way stays on its way; otherwise the best waits unnamed.
    const NameState state = m_records->nameState();
    if (!m_nameEntry.sent && state != NameState::Unneeded && state != NameState::Sending) m_records->declineName();
    closeNameEntry();
}

void Main::showNameEntry() {
    if (auto t = m_nameEntry.panel ? m_nameEntry.panel->child("name") : nullptr)
        t->setText(m_nameEntry.text + (m_nameEntry.sent ? "" : "_"));
}

void Main::updateNameEntry() {
    NameEntry& entry = m_nameEntry;
    if (entry.panel && !entry.panel->onStage()) {
        // Another screen took the stage (a ride file dropped on the page): the question goes too.
        closeNameEntry();
        return;
    }
    const NameState state = m_records->nameState();
    if (!entry.panel) {
        // A calm moment: the results of a won race, in the foreground, nothing over them.
        const bool calm = lifecycle.stageFocus && !lifecycle.exitScreenPop && !raceRunning() &&
                          ((screens.winScreen && screens.winScreen->onStage()) ||
                           (screens.congraScreen && screens.congraScreen->onStage()));
        // Offline the name could go nowhere: the game plays as it did, and asks once it is heard.
        if (calm && state == NameState::Wanted && !m_nameAsked && m_records->online()) {
            m_nameAsked = true;
            openNameEntry(m_records->playerName());
        }
        return;
    }
    if (!entry.sent) return;
    Clip::Ptr message = entry.panel->child("message");
    switch (state) {
        case NameState::Sending: break;
        case NameState::Unneeded: closeNameEntry(); return;
        case NameState::Taken:
        case NameState::Invalid:
        case NameState::Wanted:
            entry.sent = false;
            if (message)
                message->setText(state == NameState::Taken ? TAKEN_TEXT : state == NameState::Invalid ? INVALID_TEXT : "");
            showNameEntry();
            // The field (the page's own) takes the name again for another try.
            if (entry.typing.connected()) m_platform.host.startTextEntry(entry.text, NAME_MAX_CHARS);
            break;
    }
}

}  // namespace fw
