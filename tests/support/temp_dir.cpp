/*
 * TempDir makes a folder with a random name under the system's temporary directory and removes it,
 * with everything inside, when destroyed. Paths cross between std::string and std::filesystem as
 * UTF-8 bytes through FsPath and PathText. WriteFile and ReadFile move whole files in binary mode
 * and throw std::runtime_error on failure.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "ops/files/path_rules.h"

namespace tavrin::testing {

namespace fs = std::filesystem;

// As char8_t the bytes are taken as UTF-8 on every system; a plain string
// would be read in Windows' ANSI code page.
fs::path FsPath(const std::string& path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
    const fs::path base = fs::temp_directory_path();
    std::random_device random;
    // create_directory reports false when the name is already taken, so an existing folder is
    // never reused; after 100 taken names the constructor gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("tavrin-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = PathText(candidate);
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder in " + PathText(base));
}

TempDir::~TempDir() {
    // Errors go into ignored, so that a folder that cannot be fully removed does not throw from
    // the destructor.
    std::error_code ignored;
    // Tests may take away permissions; give them back so that removal works.
    fs::permissions(FsPath(path_), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FsPath(path_), ignored);
}

std::string TempDir::operator/(const std::string& name) const {
    // For example, on Windows dir / "sub/x.bin" gives the folder, a backslash and "sub\x.bin".
    return path_ + PathDelimiter() + NativePath(name);
}

std::string NativePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', PathDelimiter());
    return path;
}

std::vector<std::string> TempDir::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FsPath(path_))) {
        names.push_back(PathText(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream contents;
    contents << in.rdbuf();
    return std::move(contents).str();
}

std::string PatternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The same size and seed give the same bytes on every run. The multiply-and-add steps wrap
    // modulo 2^32, and each byte is the state's top eight bits, which repeat less regularly than
    // its low bits.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

void RecordingProgress::Show() {
    visible = true;
    ++showCalls;
}

void RecordingProgress::SetPosition(int newPosition) {
    position = newPosition;
    positions.push_back(newPosition);
}

// positions is left as it is, so it still holds the whole history after a reset.
void RecordingProgress::ResetAndHide() {
    position = 0;
    visible = false;
}

}  // namespace tavrin::testing
