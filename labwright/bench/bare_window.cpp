// The baseline of the start-up benchmark: a bare Qt program that opens one empty window and
// writes the same kind of window-open line as labwright.
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const auto entry = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - entry).count();
    const std::string line = "bare_window_open_ms=" + std::to_string(ms) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
    return app.exec();
}
