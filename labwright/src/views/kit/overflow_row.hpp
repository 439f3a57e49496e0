// The one row of a bar, cut at the bar's edge rather than squeezed, and the order its texts give way in.
#pragma once

#include <QBoxLayout>
#include <QWidget>

#include <vector>

namespace lw::kit {

// The one row of a bar (header, footer, strip) whose items keep their minimum widths: when the
// bar is narrower than their sum, the row runs on past the bar's right edge and is cut there,
// instead of squeezing its texts or widening the window. It fills its bar otherwise.
class OverflowRow : public QWidget {
    Q_OBJECT
public:
    explicit OverflowRow(QWidget* bar);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// An item of a bar's row that gives way when the row's whole texts do not fit: it may be cut
// down to `least` pixels (an eliding TextLabel paints its text cut with "…" and carries the
// whole text in its tooltip).
struct Giver {
    QWidget* widget;
    int least = 0;
};

// Fits the row to `width`: where its shown items at their whole widths need more, the givers
// give way in the order listed, each down to its least width before the next gives anything,
// and are held at the width they get; the others, and givers that need not give, keep their
// sizes. A widget listed twice gives way in two steps: down to its first least width, and on
// from there to its second once the givers between have given theirs. Call it whenever a text
// or the width changes.
void fit_row(QBoxLayout* row, int width, const std::vector<Giver>& order);
// The width the row's shown items need at their whole widths (the givers' whole texts too).
int whole_row_width(QBoxLayout* row, const std::vector<Giver>& order);

// A footer's texts: the status, which takes all the width the others leave, the connection
// label, the fixed texts, and those that give way only after the status.
struct FooterTexts {
    QWidget* status;
    QWidget* connection;
    std::vector<QWidget*> fixed;
    std::vector<QWidget*> last = {};
};

// Every footer's one rule: where its texts do not all fit, the status gives way first down to
// a third of the width and the connection label down to a fifth (each its whole text, if
// shorter), then the fixed texts in their order, then the connection label on down to its "…",
// then the status, then the last texts, each cut with "…".
void fit_footer(QBoxLayout* row, int width, const FooterTexts& texts);

}  // namespace lw::kit
