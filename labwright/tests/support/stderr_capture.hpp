// Everything a test body writes to standard error, for tests of what the program prints.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace lw::test {

template <class Body>
std::string capture_stderr(Body body) {
    std::fflush(stderr);
    char path[] = "/tmp/lw-stderr-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(file);
    unlink(path);
    return text;
}

}  // namespace lw::test
