#include "platform/Storage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/core/OneLine.h"

namespace fw {

namespace fs = std::filesystem;

namespace {
std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

/// A system's reason as it reads inside a sentence ("permission denied").
std::string lowerFirst(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string notReadable(const std::string& reason) { return "not readable (" + lowerFirst(reason) + ")"; }

fs::file_type typeOfMode(mode_t mode) {
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISCHR(mode)) return fs::file_type::character;
    return fs::file_type::unknown;
}

std::string notRegular(fs::file_type type) {
    const char* kind = "an unknown kind of file";
    switch (type) {
        case fs::file_type::directory: kind = "a directory"; break;
        case fs::file_type::fifo: kind = "a named pipe"; break;
        case fs::file_type::socket: kind = "a socket"; break;
        case fs::file_type::block: kind = "a block device"; break;
        case fs::file_type::character: kind = "a character device"; break;
        default: break;
    }
    return std::string("not a regular file (") + kind + ")";
}

std::string tooLarge(std::uintmax_t bytes, std::uintmax_t limit = FileKeyValueStore::MAX_BYTES) {
    return "too large for a record (" + std::to_string(bytes) + " bytes, at most " + std::to_string(limit) + ")";
}

/// Reads an open record file of at most `limit` bytes into `data`, or says why not.
std::string readRecordFile(int fd, std::string& data, std::uintmax_t limit = FileKeyValueStore::MAX_BYTES) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return notReadable(errnoText(errno));
    if (!S_ISREG(st.st_mode)) return notRegular(typeOfMode(st.st_mode));
    if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge(st.st_size, limit);
    // Room for the file as it stands and one byte more, which only a file grown since fills: the
    // game reads every level's ride at start-up, and room for the limit would touch megabytes for
    // a ride of a few kilobytes. A grown file (or one whose size the system does not know) gets more
    // room as it needs it, up to one byte past the limit, where the read stops.
    constexpr std::size_t GROWTH_STEP = 64 * 1024;
    const std::size_t most = static_cast<std::size_t>(limit) + 1;
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (true) {
        if (got == data.size()) {
            if (data.size() == most) break;
            data.resize(std::min(most, std::max(data.size() * 2, data.size() + GROWTH_STEP)));
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return notReadable(errnoText(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) return tooLarge(got, limit);
    data.resize(got);
    return "";
}

/// Reads the record file at `path` (following a link) into `data`. Returns "" when it was read or
/// there is none (`data` then empty and `found` false), else what was wrong.
std::string readRecordPath(const fs::path& path, std::string& data, bool& found, std::uintmax_t limit) {
    found = false;
    std::error_code ec;
    // status follows links, so a link to a record reads as the record.
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return "";
    if (ec) return notReadable(ec.message());
    // Opening a named pipe would wait for a writer for ever, and a folder is not a record.
    if (st.type() != fs::file_type::regular) return notRegular(st.type());
    // O_NONBLOCK: should a pipe take the file's place after the check, the open still returns
    // and the read refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return notReadable(errnoText(errno));
    std::string problem = readRecordFile(fd, data, limit);
    ::close(fd);
    found = problem.empty();
    return problem;
}

/// Writes `data` to `path` in `folder` through the temporary file `tmp`, renamed over it: a crash
/// leaves the old file or the new one. Returns "" or why the write failed (the old file stays).
std::string writeAtomically(const fs::path& folder, const fs::path& path, const fs::path& tmp, const std::string& data) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ec.message();
    // A folder or a pipe in the record's place is the player's to deal with: the rename would
    // fail on the one and silently replace the other.
    fs::file_status target = fs::status(path, ec);
    if (fs::exists(target) && !fs::is_regular_file(target)) return notRegular(target.type());

    // O_NOFOLLOW and O_NONBLOCK: a link or a pipe under the temporary name fails the write
    // instead of sending it elsewhere or waiting for a reader.
    std::string tmpShown = "temporary file " + tmp.filename().string() + ": ";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return tmpShown + errnoText(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return tmpShown + notRegular(typeOfMode(st.st_mode));
    }
    auto abandon = [&](int err) {
        ::close(fd);
        fs::remove(tmp, ec);
        return errnoText(err);
    };
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon(n < 0 ? errno : EIO);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        int err = errno;
        fs::remove(tmp, ec);
        return errnoText(err);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        fs::remove(tmp, ec);
        return errnoText(err);
    }
    return "";
}

/// Renames `from` to `to` unless something already has that name.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // Where the system cannot refuse to replace, the free name was checked just before: only
    // another program racing in the player's own data folder could take it in between.
    return std::rename(from.c_str(), to.c_str());
}

/// Moves what stands at `file` (the file itself, or the link) to the first free name of
/// `<file><suffix>`, `<file><suffix>.1`, ... Returns where it went, or "" and why it could not.
fs::path moveAside(const fs::path& file, const std::string& suffix, std::string& why) {
    constexpr int MOST_NUMBERED = 999;
    for (int n = 0; n <= MOST_NUMBERED; ++n) {
        fs::path to = file;
        to += suffix;
        if (n > 0) to += "." + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(to, ec).type() != fs::file_type::not_found && !ec) continue;  // taken: the next
        if (renameNoReplace(file, to) == 0) return to;
        if (errno == EEXIST || errno == ENOTEMPTY) continue;
        why = lowerFirst(errnoText(errno));
        return {};
    }
    why = "every name up to " + file.filename().string() + suffix + "." + std::to_string(MOST_NUMBERED) + " is taken";
    return {};
}

void moveAsideNoting(RecordTrouble& trouble) {
    const char* suffix = trouble.kind == RecordTrouble::Kind::Unreadable ? ".unreadable" : ".damaged";
    trouble.notMoved.clear();
    trouble.keptAs = moveAside(trouble.file, suffix, trouble.notMoved);
}

RecordTrouble setAside(RecordTrouble::Kind kind, const fs::path& file, std::string what) {
    RecordTrouble trouble{kind, file, std::move(what), {}, {}};
    moveAsideNoting(trouble);
    return trouble;
}

/// Whether a write may put a record where `trouble`'s file stood: nothing was wrong, the file
/// was moved aside, or it has gone since. Otherwise the move is tried again first.
bool clearForWrite(std::optional<RecordTrouble>& trouble) {
    if (!trouble || trouble->notMoved.empty()) return true;
    std::error_code ec;
    if (fs::symlink_status(trouble->file, ec).type() == fs::file_type::not_found) {
        trouble->notMoved.clear();  // the player moved it away
        return true;
    }
    moveAsideNoting(*trouble);
    return trouble->notMoved.empty();
}

std::string notWrittenOver(const RecordTrouble& trouble) {
    return trouble.what + "; it cannot be moved aside (" + trouble.notMoved + "), so it is not written over";
}

/// A write killed before its rename leaves a stale temporary copy that nothing else would
/// remove. Only the record's own temporary name is touched, and only a file or a link.
void removeStaleTemp(const fs::path& tmp) {
    std::error_code ec;
    auto left = fs::symlink_status(tmp, ec).type();
    if (left == fs::file_type::regular || left == fs::file_type::symlink) fs::remove(tmp, ec);
}
}  // namespace

FileKeyValueStore::FileKeyValueStore(fs::path folder, std::string recordName, std::vector<std::string> keys)
    : m_folder(std::move(folder)), m_name(std::move(recordName)), m_keys(std::move(keys)) {
    m_path = m_folder / (m_name + ".xml");
    removeStaleTemp(tempPath());
    read();
}

fs::path FileKeyValueStore::tempPath() const {
    fs::path tmp = m_path;
    tmp += ".tmp";
    return tmp;
}

bool FileKeyValueStore::keeps(const std::string& key) const {
    return m_keys.empty() || std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
}

void FileKeyValueStore::read() {
    std::string data;
    bool found = false;
    std::string problem = readRecordPath(m_path, data, found, MAX_BYTES);
    if (!problem.empty()) {
        m_problem = m_path.string() + ": " + problem;
        m_trouble = setAside(RecordTrouble::Kind::Unreadable, m_path, problem);
        return;
    }
    if (found) parse(data);
}

void FileKeyValueStore::parse(const std::string& data) {
    std::string shown = m_path.string();
    pugi::xml_document doc;
    auto res = doc.load_buffer(data.data(), data.size());
    std::string damage;
    if (!res) {
        // pugixml keeps what it parsed before the error, so a truncated record still yields
        // the values written before the cut.
        damage = std::string(res.description()) + " at offset " + std::to_string(res.offset);
    }
    auto record = doc.child("record");
    if (!record && damage.empty()) damage = "no <record> element";
    if (!damage.empty()) {
        m_problem = shown + ": " + damage;
        // Whatever the values read before the damage are worth, the file itself is kept.
        m_trouble = setAside(RecordTrouble::Kind::Damaged, m_path, "damaged (" + lowerFirst(damage) + ")");
    }
    if (!record) return;
    for (auto v : record.children("value")) {
        std::string key = v.attribute("key").as_string();
        // A key this record no longer holds is dropped unread: neither kept nor a fault.
        if (key.empty() || !keeps(key) || m_values.count(key)) continue;
        std::string type = v.attribute("type").as_string();
        std::string text = v.text().as_string();
        if (type == "boolean" && (text == "true" || text == "false")) {
            m_values[key] = text == "true";
        } else if (type == "number") {
            char* end = nullptr;
            double d = std::strtod(text.c_str(), &end);
            if (!text.empty() && end && *end == '\0' && std::isfinite(d)) m_values[key] = d;
            else m_valueProblems.emplace_back(key, shown + ": value '" + key + "' is not a number");
        } else if (type == "string") {
            m_values[key] = text;
        } else {
            m_valueProblems.emplace_back(key, shown + ": value '" + key + "' has an unknown type '" + type + "'");
        }
    }
}

std::string FileKeyValueStore::loadProblem() const {
    if (!m_problem.empty() || m_valueProblems.empty()) return m_problem;
    return m_valueProblems.front().second;
}

std::optional<StoredValue> FileKeyValueStore::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void FileKeyValueStore::set(const std::string& key, const StoredValue& value) {
    if (keeps(key)) m_values[key] = value;
}

void FileKeyValueStore::keepOnly(std::vector<std::string> keys) {
    m_keys = std::move(keys);
    std::erase_if(m_values, [this](const auto& kv) { return !keeps(kv.first); });
    std::erase_if(m_valueProblems, [this](const auto& kp) { return !keeps(kp.first); });
}

bool FileKeyValueStore::failWrite(const std::string& reason) {
    m_writeProblem = m_path.string() + ": " + reason;
    return false;
}

bool FileKeyValueStore::flush() {
    pugi::xml_document doc;
    auto record = doc.append_child("record");
    record.append_attribute("name") = m_name.c_str();
    for (auto& [key, value] : m_values) {
        auto v = record.append_child("value");
        v.append_attribute("key") = key.c_str();
        if (auto* b = std::get_if<bool>(&value)) {
            v.append_attribute("type") = "boolean";
            v.text() = *b ? "true" : "false";
        } else if (auto* d = std::get_if<double>(&value)) {
            v.append_attribute("type") = "number";
            std::ostringstream os;
            os.precision(17);
            os << *d;
            v.text() = os.str().c_str();
        } else {
            v.append_attribute("type") = "string";
            v.text() = std::get<std::string>(value).c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "  ");
    std::string data = out.str();
    // What is written must be readable at the next start.
    if (data.size() > MAX_BYTES) return failWrite(tooLarge(data.size()));
    if (!clearForWrite(m_trouble)) return failWrite(notWrittenOver(*m_trouble));

    if (std::string problem = writeAtomically(m_folder, m_path, tempPath(), data); !problem.empty())
        return failWrite(problem);
    m_problem.clear();
    m_valueProblems.clear();
    m_writeProblem.clear();
    return true;
}

FileBlobStore::FileBlobStore(fs::path folder, std::string fileName)
    : m_folder(std::move(folder)), m_path(m_folder / fileName) {
    removeStaleTemp(tempPath());
}

fs::path FileBlobStore::tempPath() const {
    fs::path tmp = m_path;
    tmp += ".tmp";
    return tmp;
}

std::optional<std::string> FileBlobStore::read() {
    std::string data;
    bool found = false;
    std::string problem = readRecordPath(m_path, data, found, MAX_BYTES);
    m_problem = problem.empty() ? "" : m_path.string() + ": " + problem;
    if (!problem.empty()) m_trouble = setAside(RecordTrouble::Kind::Unreadable, m_path, problem);
    if (!found) return std::nullopt;
    return data;
}

void FileBlobStore::setAsideDamaged(const std::string& what) {
    m_trouble = setAside(RecordTrouble::Kind::Damaged, m_path, "damaged (" + what + ")");
}

bool FileBlobStore::mayReplace() {
    if (clearForWrite(m_trouble)) return true;
    m_problem = m_path.string() + ": " + notWrittenOver(*m_trouble);
    return false;
}

bool FileBlobStore::write(const std::string& bytes) {
    if (!mayReplace()) return false;
    std::string problem = bytes.size() > MAX_BYTES ? tooLarge(bytes.size(), MAX_BYTES)
                                                   : writeAtomically(m_folder, m_path, tempPath(), bytes);
    m_problem = problem.empty() ? "" : m_path.string() + ": " + problem;
    return problem.empty();
}

bool FileBlobStore::remove() {
    if (!mayReplace()) return false;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(m_path, ec);
    if (st.type() == fs::file_type::not_found) return true;
    // Only a file (or a link) of this name is the game's to remove.
    if (st.type() != fs::file_type::regular && st.type() != fs::file_type::symlink) {
        m_problem = m_path.string() + ": " + notRegular(st.type());
        return false;
    }
    fs::remove(m_path, ec);
    m_problem = ec ? m_path.string() + ": " + ec.message() : "";
    return !ec;
}

std::string troubleLine(const RecordTrouble& trouble, const std::string& outcome) {
    std::string line = "frostwheel: " + trouble.file.string() + ": " + trouble.what + "; ";
    if (trouble.notMoved.empty() && !trouble.keptAs.empty())
        line += "kept as " + trouble.keptAs.filename().string();
    else if (!trouble.notMoved.empty())
        line += "left as it is and not saved over (it cannot be moved aside: " + trouble.notMoved + ")";
    else
        line += "no longer there";
    return oneLine(line + ", " + outcome);
}

fs::path defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "frostwheel";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/frostwheel";
    return fs::current_path() / "frostwheel-data";
}

}  // namespace fw
