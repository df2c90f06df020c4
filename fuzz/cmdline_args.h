#pragma once

// The command line of a fuzz input: arguments separated by NUL bytes after
// the program's own name, at most 32 of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct fuzz_args {
    std::vector<std::string> text;
    std::vector<char*> argv;

    fuzz_args(const char* program, const uint8_t* data, size_t size)
    {
        text.emplace_back(program);
        size_t start = 0;
        for (size_t i = 0; size > 0 && i <= size && text.size() < 33; i++) {
            if (i == size || data[i] == 0) {
                text.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
                start = i + 1;
            }
        }
        for (std::string& t : text) argv.push_back(t.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(text.size()); }
};
