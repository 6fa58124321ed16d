#pragma once

// What every reader fuzz target shares: the program's own parse of the bytes, the one way a
// reader may refuse a value, and, built without libFuzzer, a main that replays the files it is
// given so a finding can be run anywhere.

#include "api/json_read.h"
#include "platform/http/json_parse.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane::fuzz {

// Runs one reader; MalformedAnswer is its one way to refuse, anything else aborts as a finding.
template<typename Read> void refusedOnlyAsMalformed(const char* reader, Read read)
{
    try {
        read();
    } catch (const MalformedAnswer&) {
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s threw another exception: %s\n", reader, error.what());
        std::abort();
    }
}

// The bytes as the program parses them (with its nesting limit); discarded when they do not
// read as JSON.
inline Json parsed(const std::uint8_t* data, std::size_t size)
{
    return parseJsonOrDiscarded(std::string(reinterpret_cast<const char*>(data), size));
}

inline int replayFiles(int argc, char** argv, int (*testOneInput)(const std::uint8_t*, std::size_t))
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        testOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("ran %d input(s)\n", argc - 1);
    return 0;
}

} // namespace orvane::fuzz

#ifdef ORVANE_LIBFUZZER
#define ORVANE_FUZZ_REPLAY_MAIN
#else
#define ORVANE_FUZZ_REPLAY_MAIN                                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return orvane::fuzz::replayFiles(argc, argv, &LLVMFuzzerTestOneInput);                     \
    }
#endif
