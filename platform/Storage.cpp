#include "platform/Storage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sstream>
#include <unistd.h>

namespace fw {

namespace fs = std::filesystem;

FileKeyValueStore::FileKeyValueStore(fs::path folder, std::string recordName)
    : m_folder(std::move(folder)), m_name(std::move(recordName)) {
    m_path = m_folder / (m_name + ".xml");
    read();
}

void FileKeyValueStore::read() {
    std::error_code ec;
    if (!fs::exists(m_path, ec)) return;
    pugi::xml_document doc;
    auto res = doc.load_file(m_path.c_str());
    std::string shown = m_path.string();
    if (!res) {
        // pugixml keeps what it parsed before the error, so a truncated record still yields
        // the values written before the cut.
        m_problem = shown + ": " + res.description() + " at offset " + std::to_string(res.offset);
    }
    auto record = doc.child("record");
    if (!record) {
        if (m_problem.empty()) m_problem = shown + ": no <record> element";
        return;
    }
    for (auto v : record.children("value")) {
        std::string key = v.attribute("key").as_string();
        std::string type = v.attribute("type").as_string();
        std::string text = v.text().as_string();
        if (key.empty() || m_values.count(key)) continue;
        if (type == "boolean" && (text == "true" || text == "false")) {
            m_values[key] = text == "true";
        } else if (type == "number") {
            char* end = nullptr;
            double d = std::strtod(text.c_str(), &end);
            if (!text.empty() && end && *end == '\0' && std::isfinite(d)) m_values[key] = d;
            else if (m_problem.empty()) m_problem = shown + ": value '" + key + "' is not a number";
        } else if (type == "string") {
            m_values[key] = text;
        } else if (m_problem.empty()) {
            m_problem = shown + ": value '" + key + "' has an unknown type '" + type + "'";
        }
    }
}

std::optional<StoredValue> FileKeyValueStore::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void FileKeyValueStore::set(const std::string& key, const StoredValue& value) { m_values[key] = value; }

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

    std::error_code ec;
    fs::create_directories(m_folder, ec);
    // Write beside the record and rename over it: a crash leaves the old record or the new one.
    fs::path tmp = m_path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            ::close(fd);
            fs::remove(tmp, ec);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        fs::remove(tmp, ec);
        return false;
    }
    m_problem.clear();
    return true;
}

fs::path defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "frostwheel";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/frostwheel";
    return fs::current_path() / "frostwheel-data";
}

}  // namespace fw
