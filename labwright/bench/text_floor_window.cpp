// A lower bound for the start-up benchmark: a bare Qt program whose 1280×800 window shows the
// texts of labwright's home screen in its first frame, in their sizes and weights and at their
// places, and nothing else. Each text is measured once, as a layout would, and painted once.
// It writes "text_floor_first_frame_ms=N" once its first frame was painted and flushed; what
// labwright takes beyond it is the widgets, layouts and panels around the texts.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "timing_line.hpp"

namespace {

// Times how soon a window made only of fixed texts can show its first frame. main marks the entry
// and builds one Texts widget, whose constructor turns the table of Text rows into fonts and
// strings. paintEvent then draws them by the same index and, on its first run, queues the timing
// line. The table, fonts_ and words_ must therefore keep the same order and length.
struct Text {
    // Rows are filled by position, so the order of these fields matters: {14, 700, 12, 0, 108, 45,
    // ...} is a 14 px font of weight 700 in a rectangle from x 12 to 120 and y 0 to 45, in window
    // coordinates.
    int pixel_size, weight, x, y, width, height;
    // UTF-8 text; several rows hold characters outside ASCII, so it has to be decoded as such.
    const char* words;
};

// The home screen's first frame at 1280×800 without a service: each shown label and button.
const Text texts[] = {
    {14, 700, 12, 0, 108, 45, "◇ QUORVELIN"},
    {14, 400, 132, 0, 192, 45, "unopened / no run selected"},
    {12, 400, 350, 15, 8, 14, "1"},
    {14, 600, 366, 14, 54, 17, "Replay"},
    {12, 400, 444, 15, 8, 14, "2"},
    {14, 400, 460, 14, 29, 17, "Live"},
    {12, 400, 513, 15, 8, 14, "3"},
    {14, 400, 529, 14, 64, 17, "Compare"},
    {12, 600, 619, 12, 209, 20, "SIM ONLY · HARDWARE OFF"},
    {14, 400, 840, 9, 123, 27, "Search  Ctrl K"},
    {12, 500, 975, 12, 46, 20, "Runs"},
    {12, 500, 1033, 12, 58, 20, "Details"},
    {12, 500, 1103, 12, 66, 20, "Connect"},
    {12, 500, 1181, 12, 87, 20, "Dark theme"},
    {12, 400, 12, 46, 72, 37, "WORKFLOW"},
    {14, 400, 92, 46, 76, 37, "● Preflight"},
    {14, 400, 176, 46, 6, 37, "›"},
    {14, 400, 190, 46, 54, 37, "Change"},
    {14, 400, 252, 46, 6, 37, "›"},
    {14, 400, 266, 46, 50, 37, "Review"},
    {14, 400, 324, 46, 6, 37, "›"},
    {14, 400, 338, 46, 104, 37, "Focused check"},
    {14, 400, 450, 46, 6, 37, "›"},
    {14, 400, 464, 46, 56, 37, "Commit"},
    {14, 400, 528, 46, 6, 37, "›"},
    {14, 400, 542, 46, 30, 37, "Plan"},
    {14, 400, 580, 46, 6, 37, "›"},
    {14, 400, 594, 46, 34, 37, "Gate"},
    {14, 400, 636, 46, 6, 37, "›"},
    {14, 400, 650, 46, 72, 37, "Paired run"},
    {12, 600, 16, 100, 216, 30, "SCENE LAYERS"},
    {14, 400, 16, 134, 216, 17, "No scene loaded"},
    {12, 500, 16, 155, 104, 20, "Hide lidar rays"},
    {12, 600, 16, 179, 216, 30, "ARMS"},
    {14, 400, 16, 213, 216, 17, "No recorded arms"},
    {12, 600, 16, 234, 216, 30, "RUNS / 0"},
    {12, 500, 16, 268, 169, 20, "Open read-only inspector"},
    {12, 600, 16, 292, 216, 30, "WORKSPACE"},
    {14, 400, 16, 326, 216, 17, "unopened"},
    {12, 400, 16, 347, 216, 14, "Source scope · unavailable"},
    {12, 600, 261, 101, 82, 20, "TOP · 2D"},
    {12, 600, 351, 101, 87, 20, "3D · later"},
    {14, 600, 446, 102, 513, 17, "no run selected · no run selected"},
    {12, 600, 543, 233, 133, 20, "NOT CONNECTED"},
    {20, 600, 400, 261, 420, 24, "Connect to the local service"},
    {14, 400, 400, 293, 420, 34, "The app starts no ROS, simulator or model by itself. Connect to see runs and their scenes."},
    {16, 600, 993, 105, 83, 19, "At cursor"},
    {14, 400, 1245, 105, 14, 19, "—"},
    {14, 400, 993, 132, 266, 51, "Pick a run to see what was recorded at the cursor. Facts only; the verdict comes from the service."},
    {12, 500, 257, 449, 55, 20, "▶ Play"},
    {14, 400, 320, 450, 21, 17, "1×"},
    {18, 600, 257, 473, 134, 21, "—"},
    {12, 400, 257, 498, 134, 14, "log time · per second"},
    {14, 400, 411, 453, 848, 17, "Timeline lanes appear when a scene is ready."},
    {12, 500, 261, 562, 42, 20, "Task"},
    {12, 500, 311, 562, 60, 20, "Checks"},
    {12, 500, 379, 562, 86, 20, "Diagnostics"},
    {12, 500, 473, 562, 44, 20, "Logs"},
    {12, 500, 525, 562, 71, 20, "Evidence"},
    {12, 500, 884, 562, 99, 20, "Slice preflight"},
    {12, 500, 991, 562, 122, 20, "Reviewed change"},
    {12, 500, 1121, 562, 138, 20, "Simulation evidence"},
    {18, 600, 261, 605, 665, 21, "Slice preflight"},
    {14, 400, 261, 630, 665, 17, "Check the configured source and sensor slice on the local service."},
    {14, 400, 261, 651, 665, 17, "No selected preflight job"},
    {12, 500, 261, 731, 94, 20, "Run preflight"},
    {12, 500, 363, 731, 123, 20, "Cancel owned job"},
    {12, 400, 959, 605, 300, 14, "RESULTS FOR SELECTED JOB"},
    {14, 600, 959, 623, 300, 17, "No result yet"},
    {14, 400, 959, 644, 300, 17, "Run a service task or inspect a saved job to see its reported outcome."},
    {14, 400, 959, 665, 300, 17, "Assurance · unreported"},
    {12, 500, 959, 731, 116, 20, "Inspect result  →"},
    {14, 400, 16, 773, 157, 27, "offline · cached fixture"},
    {14, 400, 193, 773, 172, 27, "Local manual operations"},
    {14, 400, 1093, 773, 171, 27, "No live robot commands"},
};

class Texts : public QWidget {
public:
    // Fonts and strings are prepared once here, so a repaint only draws. The work still counts
    // towards the first frame, since main marks the entry before the widget is built.
    Texts() {
        for (const Text& t : texts) {
            // A copy of the widget's own font, so each row changes only size and weight and keeps
            // the family.
            QFont f = font();
            // Pixels, not points, so that the size does not follow the screen's DPI and the texts
            // suit their fixed rectangles.
            f.setPixelSize(t.pixel_size);
            f.setWeight(static_cast<QFont::Weight>(t.weight));
            fonts_.push_back(f);
            words_.push_back(QString::fromUtf8(t.words));
            (void)QFontMetrics(f).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, words_.back());
        }
    }

protected:
    // Qt can call this again for later repaints, so the drawing is repeated each time but the
    // timing line is queued once.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        // One index serves fonts_, words_ and texts.
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            const Text& t = texts[i];
            painter.setFont(fonts_[i]);
            painter.drawText(QRect(t.x, t.y, t.width, t.height), Qt::AlignLeft | Qt::AlignVCenter, words_[i]);
        }
        if (painted_) return;
        painted_ = true;
        // A zero timer fires only once control is back in the event loop, after this paint has
        // returned. Writing the line here directly would report a frame whose painter is still
        // open.
        QTimer::singleShot(0, [] { timing_line::write("text_floor_first_frame_ms"); });
    }

private:
    std::vector<QFont> fonts_;
    std::vector<QString> words_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, so that Qt's own start-up is part of the reported
    // milliseconds.
    timing_line::mark_entry();
    QApplication app(argc, argv);
    Texts window;
    // The table's coordinates assume this size: its lowest row ends at 773 + 27 = 800.
    window.resize(1280, 800);
    window.show();
    // Keeps running after the line is written; the start-up benchmark kills the process once it
    // has read it.
    return app.exec();
}
