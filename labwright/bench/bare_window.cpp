// The baseline of the start-up benchmark: a bare Qt program whose one window shows one label in
// labwright's font (the application font at 14 px), and writes the same kind of timing lines as
// labwright: "bare_window_open_ms=N" once the window is shown, "bare_first_frame_ms=N" once its
// first frame with the label was painted and flushed, and "bare_settled_ms=N" at the label's
// last paint once it has stopped painting, by labwright's rule.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "timing_line.hpp"
#include "views/paint_settle.hpp"

namespace {

// The label reports its first paint; the line goes out on the next turn of the event loop,
// once the paint that held it was flushed.
class Label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (painted_) return;
        painted_ = true;
        QTimer::singleShot(0, [this] {
            const auto shown = std::chrono::steady_clock::now();
            timing_line::write("bare_first_frame_ms", shown);
            new lw::PaintSettle(this, [](auto last) { timing_line::write("bare_settled_ms", last); }, shown);
        });
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    timing_line::mark_entry();
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new Label(QStringLiteral("Quorvelin Labwright"), &window);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    layout->addWidget(label);
    window.resize(1280, 800);
    window.show();
    timing_line::write("bare_window_open_ms");
    return app.exec();
}
