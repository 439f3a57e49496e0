// One value in each script the service may write (Latin with a right-to-left phrase, Hebrew,
// Arabic, CJK, Hangul, letters with eight stacked marks), with its words in order, and the check
// that a row shows them in the order the value reads in, by where each word is painted.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lw::test::script_values {

// A word's direction class: a left-to-right word, a right-to-left one, or a number, whose place
// among its neighbours the bidirectional rules decide by what stands around it.
enum class Side : std::uint8_t { L, R, N };

struct Script {
    const char* name;
    std::string value;
    std::vector<std::pair<std::string, Side>> words;  // in the value's logical order
    bool right_to_left;
};

inline const std::string marked_a = "a\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301";  // eight marks, the most allowed
inline const std::string marked_o = "o\u0308\u0308\u0308\u0308\u0308\u0308\u0308\u0308";

inline const std::vector<Script>& scripts() {
    static const std::vector<Script> all{
        {"Latin",
         "alpha robot_arm 123 \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd base_link omega",
         {{"alpha", Side::L}, {"robot_arm", Side::L}, {"123", Side::N}, {"\u05e9\u05dc\u05d5\u05dd", Side::R},
          {"\u05e2\u05d5\u05dc\u05dd", Side::R}, {"base_link", Side::L}, {"omega", Side::L}},
         false},
        {"Hebrew",
         "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd robot_arm 123 base_link \u05e1\u05d5\u05e3 \u05d3\u05d1\u05e8",
         {{"\u05e9\u05dc\u05d5\u05dd", Side::R}, {"\u05e2\u05d5\u05dc\u05dd", Side::R}, {"robot_arm", Side::L},
          {"123", Side::N}, {"base_link", Side::L}, {"\u05e1\u05d5\u05e3", Side::R}, {"\u05d3\u05d1\u05e8", Side::R}},
         true},
        {"Arabic",
         "\u0633\u0644\u0627\u0645 \u0639\u0627\u0644\u0645 robot_arm 123 base_link \u0646\u0647\u0627\u064a\u0629 "
         "\u0643\u0644\u0627\u0645",
         {{"\u0633\u0644\u0627\u0645", Side::R}, {"\u0639\u0627\u0644\u0645", Side::R}, {"robot_arm", Side::L},
          {"123", Side::N}, {"base_link", Side::L}, {"\u0646\u0647\u0627\u064a\u0629", Side::R},
          {"\u0643\u0644\u0627\u0645", Side::R}},
         true},
        {"CJK",
         "\u30ed\u30dc\u30c3\u30c8 \u6a5f\u68b0 robot_arm 123 base_link \u7d42\u308f\u308a \u5b8c\u4e86",
         {{"\u30ed\u30dc\u30c3\u30c8", Side::L}, {"\u6a5f\u68b0", Side::L}, {"robot_arm", Side::L}, {"123", Side::N},
          {"base_link", Side::L}, {"\u7d42\u308f\u308a", Side::L}, {"\u5b8c\u4e86", Side::L}},
         false},
        {"Hangul",
         "\ub85c\ubd07 \ud314 robot_arm 123 base_link \ub05d \uc644\ub8cc",
         {{"\ub85c\ubd07", Side::L}, {"\ud314", Side::L}, {"robot_arm", Side::L}, {"123", Side::N},
          {"base_link", Side::L}, {"\ub05d", Side::L}, {"\uc644\ub8cc", Side::L}},
         false},
        {"stacked marks",
         marked_a + " robot_arm 123 base_link " + marked_o,
         {{marked_a, Side::L}, {"robot_arm", Side::L}, {"123", Side::N}, {"base_link", Side::L}, {marked_o, Side::L}},
         false},
    };
    return all;
}

inline QString q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The script's words found whole in `row`, in the row's logical order, each with its direction
// and where it is painted (the middle of its middle character), the row laid out left to right as
// the widgets lay their rows out.
struct PaintedWord {
    std::string word;
    Side side;
    qreal x;
};
// The middle of where the glyphs of `length` characters from `at` of a laid-out text are painted.
inline qreal painted_middle(const QTextLayout& layout, qsizetype at, qsizetype length) {
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(at), static_cast<int>(length))) ink |= run.boundingRect();
    return ink.center().x();
}

// A text laid out on one line, left to right, as the widgets lay their rows out.
inline void lay_out_row(QTextLayout& layout) {
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

inline std::vector<PaintedWord> painted_words(const QString& row, const QFont& font, const Script& script) {
    QTextLayout layout(row, font);
    lay_out_row(layout);
    std::vector<PaintedWord> found;
    const auto apart = [](QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069); };
    for (qsizetype at = 0; at < row.size();) {
        if (apart(row[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < row.size() && !apart(row[end])) ++end;
        const QString token = row.sliced(at, end - at);
        for (const auto& [word, side] : script.words) {
            if (token != q(word)) continue;
            if (side == Side::N) break;
            found.push_back({word, side, painted_middle(layout, at, token.size())});
            break;
        }
        at = end;
    }
    return found;
}

// Every pair of the value's words on one row stands in the order the value reads in: a value's
// own direction, and the other direction only for two words that are both of it.
inline ::testing::AssertionResult reads_in_order(const QString& row, const QFont& font, const Script& script) {
    const std::vector<PaintedWord> found = painted_words(row, font, script);
    const Side other = script.right_to_left ? Side::L : Side::R;
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            // Two words of the other direction read in it only within one run of them.
            bool one_run = found[i].side == other && found[j].side == other;
            for (std::size_t k = i + 1; k < j && one_run; ++k) one_run = found[k].side == other;
            const bool rightward = script.right_to_left == one_run;
            if ((found[i].x < found[j].x) != rightward)
                return ::testing::AssertionFailure() << "\"" << found[i].word << "\" and \"" << found[j].word << "\" swapped in \""
                                                     << row.toStdString() << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lw::test::script_values
