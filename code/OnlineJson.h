#pragma once
// A small, strict JSON reader for the records server's few answers and the player's identity
// file: the whole text must be one value, nested at most MAX_DEPTH deep, with nothing after it.
// Malformed input is refused (nullopt), never half read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    static constexpr int MAX_DEPTH = 32;

    /// The value `text` holds, or nullopt when it is not exactly one JSON value.
    static std::optional<JsonValue> parse(std::string_view text);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    /// The member `name` of an object; nullptr when this is no object or has no such member.
    const JsonValue* get(const std::string& name) const;
    /// A member that is a string, a whole number (below 2^53 either way) or an array; nullopt otherwise.
    std::optional<std::string> string(const std::string& name) const;
    std::optional<std::int64_t> integer(const std::string& name) const;
    const std::vector<JsonValue>* array(const std::string& name) const;
    std::optional<std::int64_t> asInteger() const;
    const std::string& text() const { return m_text; }
    const std::vector<JsonValue>& items() const { return m_items; }

private:
    friend class JsonParser;
    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_text;
    std::vector<JsonValue> m_items;
    std::map<std::string, JsonValue> m_members;
};

}  // namespace fw
