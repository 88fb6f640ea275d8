/*
 * Builds JSON text by appending to one string and placing the commas itself. Keys, values and
 * opening brackets go through sep, which decides from m_first and the last character written.
 * Nesting is not tracked, so the caller must pair begin and end calls and write a key before each
 * value of an object.
 */
#pragma once
// A minimal JSON object writer for the runner's state dumps and level listings.

#include <cmath>
#include <cstdio>
#include <string>

namespace fw {

class JsonWriter {
public:
    JsonWriter& beginObject() { sep(); m_out += '{'; m_first = true; return *this; }
    JsonWriter& endObject() { m_out += '}'; m_first = false; return *this; }
    JsonWriter& beginArray() { sep(); m_out += '['; m_first = true; return *this; }
    JsonWriter& endArray() { m_out += ']'; m_first = false; return *this; }
    // Setting m_first again keeps the comma away from the value that follows the colon.
    JsonWriter& key(const std::string& k) { sep(); str(k); m_out += ':'; m_first = true; return *this; }
    JsonWriter& value(const std::string& v) { sep(); str(v); return *this; }
    // Without this overload a string literal would convert to bool and print as true.
    JsonWriter& value(const char* v) { return value(std::string(v)); }
    JsonWriter& value(bool v) { sep(); m_out += v ? "true" : "false"; return *this; }
    JsonWriter& value(int v) { return value(static_cast<double>(v)); }
    JsonWriter& value(long v) { return value(static_cast<double>(v)); }
    JsonWriter& value(double v) {
        sep();
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(v)) { m_out += "null"; return *this; }
        char buf[40];
        // Whole numbers print without fraction or exponent (3.0 as 3); others get 17 significant
        // digits, enough to read back the same double.
        if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
        else std::snprintf(buf, sizeof buf, "%.17g", v);
        m_out += buf;
        return *this;
    }
    JsonWriter& null() { sep(); m_out += "null"; return *this; }
    template <typename T>
    JsonWriter& field(const std::string& k, const T& v) { key(k); return value(v); }
    const std::string& str() const { return m_out; }

private:
    void sep() {
        if (!m_first && !m_out.empty() && m_out.back() != '[' && m_out.back() != '{' && m_out.back() != ':') m_out += ',';
        m_first = false;
    }
    void str(const std::string& s) {
        m_out += '"';
        for (unsigned char c : s) {
            switch (c) {
                case '"': m_out += "\\\""; break;
                case '\\': m_out += "\\\\"; break;
                case '\n': m_out += "\\n"; break;
                default:
                    if (c < 0x20) { char b[8]; std::snprintf(b, sizeof b, "\\u%04x", c); m_out += b; }
                    else m_out += static_cast<char>(c);
            }
        }
        m_out += '"';
    }
    std::string m_out;
    bool m_first = true;
};

}  // namespace fw
