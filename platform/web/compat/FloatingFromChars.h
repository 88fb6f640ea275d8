#pragma once
// Emscripten 3.1.6's libc++ reads whole numbers with std::from_chars but not floating ones, and
// writes none with std::to_chars. The web build includes this header ahead of every source so the
// game reads numbers there exactly as its desktop build does: no leading space or plus, no hex
// form, "inf" and "nan" taken, and a value out of range reported as such with the target left as
// it was; and writes them in the general form at a given precision as "%.*g" does.

#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace std {

namespace fw_web_compat {
template <typename T>
from_chars_result fromCharsFloating(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, errc::invalid_argument};
    // strtod would read "0x1p3" as hex; the general form reads its "0" and stops.
    std::string text(first, last);
    const size_t at = static_cast<size_t>(p - first);
    if (text.size() > at + 1 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) text.resize(at + 1);
    char* end = nullptr;
    errno = 0;
    const long double read = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    const T narrowed = static_cast<T>(read);
    if (read != 0 && (narrowed == 0 || __builtin_isinf(narrowed)) && !__builtin_isinf(read))
        return {stop, errc::result_out_of_range};
    value = narrowed;
    return {stop, errc{}};
}
}  // namespace fw_web_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return fw_web_compat::fromCharsFloating(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return fw_web_compat::fromCharsFloating(first, last, value);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    if (format != chars_format::general || last <= first) return {last, errc::value_too_large};
    const int n = std::snprintf(first, static_cast<size_t>(last - first), "%.*g", precision, value);
    if (n < 0 || n >= last - first) return {last, errc::value_too_large};
    return {first + n, errc{}};
}

}  // namespace std

#endif
