// Standard error is moved into a temporary file, and back.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "ops/files/held_standard_error.h"

namespace tavrin {

HeldStandardError::HeldStandardError() {
    // Flushed first so that text already buffered reaches the old standard error and not the file.
    // Should any step fail, both are undone and m_held stays null, which passOn and endProgram
    // read as nothing held.
    std::fflush(stderr);
    m_original = ::dup(STDERR_FILENO);
    m_held = std::tmpfile();
    if (m_original != -1 && m_held != nullptr && ::dup2(::fileno(m_held), STDERR_FILENO) != -1) {
        return;
    }
    // Nowhere to hold it: it stays as it is.
    if (m_held != nullptr) std::fclose(m_held);
    if (m_original != -1) ::close(m_original);
    m_held = nullptr;
    m_original = -1;
}

HeldStandardError::~HeldStandardError() {
    passOn();
}

void HeldStandardError::passOn() {
    if (m_held == nullptr) return;
    std::fflush(stderr);
    ::dup2(m_original, STDERR_FILENO);
    ::close(m_original);
    m_original = -1;
    // The held text is read from its start and copied to the restored standard error in 4096-byte
    // pieces.
    std::rewind(m_held);
    char buffer[4096];
    for (std::size_t size; (size = std::fread(buffer, 1, sizeof buffer, m_held)) > 0;) {
        std::fwrite(buffer, 1, size, stderr);
    }
    std::fflush(stderr);
    std::fclose(m_held);
    m_held = nullptr;
}

void HeldStandardError::endProgram(const char* text, int status) {
    // While holding, the text goes straight to the saved descriptor. The stream still pointing at
    // the held file is left unflushed, and _Exit runs no destructors, so the held text is dropped.
    const int out = m_held != nullptr ? m_original : STDERR_FILENO;
    if (m_held == nullptr) std::fflush(stderr);
    for (std::size_t done = 0, size = std::strlen(text); done < size;) {
        const ssize_t written = ::write(out, text + done, size - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    std::_Exit(status);
}

}  // namespace tavrin
