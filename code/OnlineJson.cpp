/*
 * Turns JSON text into a tree of JsonValue by recursive descent. The parser's methods share one
 * cursor, m_at, which moves forward as they accept text, and a false from any of them travels up
 * to document(), which makes it nullopt. The JsonValue methods at the end read the finished tree
 * by member name and type, and report a missing member and one of the wrong type alike.
 */
#include "code/OnlineJson.h"

#include <cmath>
#include <cstdlib>

namespace fw {

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    std::optional<JsonValue> document() {
        JsonValue v;
        if (!value(v, 0)) return std::nullopt;
        space();
        if (m_at != m_text.size()) return std::nullopt;
        return v;
    }

private:
    bool value(JsonValue& v, int depth) {
        // The outermost value has depth 0 and each object or array adds one, so a value at depth
        // 33 is refused. The limit bounds the recursion, which a long run of "[" would otherwise
        // drive until the stack ran out.
        if (depth > JsonValue::MAX_DEPTH) return false;
        space();
        if (m_at >= m_text.size()) return false;
        switch (m_text[m_at]) {
            case '{': return object(v, depth);
            case '[': return array(v, depth);
            case '"': v.m_type = JsonValue::Type::String; return string(v.m_text);
            case 't': v.m_type = JsonValue::Type::Bool; v.m_bool = true; return word("true");
            case 'f': v.m_type = JsonValue::Type::Bool; return word("false");
            case 'n': v.m_type = JsonValue::Type::Null; return word("null");
            // Any other character is tried as a number, whose grammar refuses whatever does not
            // start with a minus or a digit.
            default: v.m_type = JsonValue::Type::Number; return number(v.m_number);
        }
    }

    bool object(JsonValue& v, int depth) {
        v.m_type = JsonValue::Type::Object;
        ++m_at;
        space();
        // An empty object can end only here. After a comma the loop demands a name, so {"a":1,} is
        // refused.
        if (take('}')) return true;
        for (;;) {
            space();
            std::string name;
            if (!string(name)) return false;
            space();
            if (!take(':')) return false;
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // A name given twice keeps its last value.
            v.m_members.insert_or_assign(std::move(name), std::move(member));
            space();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    bool array(JsonValue& v, int depth) {
        v.m_type = JsonValue::Type::Array;
        ++m_at;
        space();
        if (take(']')) return true;
        for (;;) {
            JsonValue item;
            // After a comma another item must follow: in "[1,]" the "]" is tried as a value and
            // fails.
            if (!value(item, depth + 1)) return false;
            v.m_items.push_back(std::move(item));
            space();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    // Appends to out without clearing it, so callers hand in an empty string. Bytes from 0x80 up
    // are copied as they stand; a raw control character must come as an escape.
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': if (!escapedCodePoint(out)) return false; break;
                default: return false;
            }
        }
        return false;
    }

    bool hex4(unsigned& out) {
        // The subtraction cannot wrap, because m_at never passes the end of the text.
        if (m_text.size() - m_at < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool escapedCodePoint(std::string& out) {
        unsigned cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a lone low surrogate
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // A pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        // Written as UTF-8 in one to four bytes by size. 0xE9 takes two: 0xC0 | 3 = 0xC3, then
        // 0x80 | 0x29 = 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    bool number(double& out) {
        // JSON's own grammar, checked before strtod reads it (strtod would also take hex, inf...).
        const std::size_t start = m_at;
        take('-');
        // A leading zero stands alone: "012" stops after the 0, and the caller refuses the "1" it
        // finds where a comma, a bracket or the end belongs.
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        // strtod needs a terminated string, which a view into the text is not, so the piece is
        // copied.
        const std::string piece(m_text.substr(start, m_at - start));
        out = std::strtod(piece.c_str(), nullptr);
        // A number too large for a double, such as 1e999, comes back infinite and is refused.
        return std::isfinite(out);
    }

    bool digits() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') ++m_at;
        return m_at > start;
    }

    bool word(std::string_view w) {
        // Near the end substr gives a shorter piece, which then differs from w. Letters after the
        // word, as in "nullx", are left for the caller to refuse.
        if (m_text.substr(m_at, w.size()) != w) return false;
        m_at += w.size();
        return true;
    }

    bool take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void space() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

std::optional<JsonValue> JsonValue::parse(std::string_view text) { return JsonParser(text).document(); }

// The pointer leads into this value's own map, so it holds only while this value lives unchanged.
const JsonValue* JsonValue::get(const std::string& name) const {
    if (m_type != Type::Object) return nullptr;
    auto it = m_members.find(name);
    return it == m_members.end() ? nullptr : &it->second;
}

std::optional<std::string> JsonValue::string(const std::string& name) const {
    const JsonValue* v = get(name);
    if (!v || v->m_type != Type::String) return std::nullopt;
    return v->m_text;
}

std::optional<std::int64_t> JsonValue::asInteger() const {
    constexpr double LIMIT = 9007199254740992.0;  // 2^53: every whole number below it is exact
    // The range test also keeps the cast below within int64_t. 1e3 passes as 1000 and 1.5 does
    // not; 2^53 itself is refused, since 2^53 + 1 would round to the same double.
    if (m_type != Type::Number || m_number != std::floor(m_number) || std::fabs(m_number) >= LIMIT) return std::nullopt;
    return static_cast<std::int64_t>(m_number);
}

std::optional<std::int64_t> JsonValue::integer(const std::string& name) const {
    const JsonValue* v = get(name);
    return v ? v->asInteger() : std::nullopt;
}

const std::vector<JsonValue>* JsonValue::array(const std::string& name) const {
    const JsonValue* v = get(name);
    return v && v->m_type == Type::Array ? &v->m_items : nullptr;
}

}  // namespace fw
