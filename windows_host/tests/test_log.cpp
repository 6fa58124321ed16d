/*
 * Writes test records to a file and turns texts into hexadecimal that fits on one line.
 */
#include "test_log.h"

#include <windows.h>

#include <cstdio>

namespace orvane::testing {

void logLine(const std::string& line)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"ORVANE_TEST_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    // Opened in append mode and closed for each line, so several modules and processes can write
    // to one file in turn.
    if (FILE* file = _wfopen(path, L"ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string wideToHexUtf8(const wchar_t* text)
{
    // The count includes the closing zero, so 1 means an empty text and 0 a failure.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return "-";
    std::string utf8(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), bytes, nullptr, nullptr);
    return hex(utf8);
}

} // namespace orvane::testing
