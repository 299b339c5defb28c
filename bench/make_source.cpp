// Writes a benchmark source: make_source text|nolf MIB PATH.
//   text: realistic DOS text (see textgen.h);
//   nolf: one line of text with no line feed at all.
// The file is written beside PATH and renamed into place when complete, so
// that an interrupted run never leaves a short source in the cache.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textgen.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "nolf") != 0)) {
        std::fprintf(stderr, "usage: make_source text|nolf MIB PATH\n");
        return 2;
    }
    const bool lines = std::strcmp(argv[1], "text") == 0;
    const unsigned long long total = std::strtoull(argv[2], nullptr, 10) << 20;
    const std::string temp = std::string(argv[3]) + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::perror(temp.c_str());
        return 1;
    }
    static char block[1 << 20];
    bench::TextGen gen;
    for (unsigned long long done = 0; done < total; done += sizeof block) {
        bench::fill_text(gen, block, sizeof block);
        if (!lines)
            for (char& c : block)
                if (c == '\n' || c == '\r' || c == '\f') c = ' ';
        if (std::fwrite(block, 1, sizeof block, f) != sizeof block) {
            std::perror(temp.c_str());
            return 1;
        }
    }
    if (std::fclose(f) != 0 || std::rename(temp.c_str(), argv[3]) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
