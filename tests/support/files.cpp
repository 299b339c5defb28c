/*
 * Binary streams in both directions keep line endings untranslated, so strings compare byte for
 * byte.
 */
#include "files.h"

#include <fstream>
#include <sstream>

namespace duopager::testing {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // With nothing to copy this sets failbit on `out`, yet str() still returns an empty string.
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace duopager::testing
