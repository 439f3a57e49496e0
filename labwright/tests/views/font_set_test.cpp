// The window tests lay text out with the project's font set, whatever fonts the machine has:
// ctest gives every labwright test the fontconfig file the build makes, which sees only the
// files of fonts-dejavu-core and fonts-noto-cjk.
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "views/kit/look.hpp"
#include "views/kit/virtual_list.hpp"

namespace lw {
namespace {

TEST(TestFonts, AreTheProjectsOwn) {
    const char* file = std::getenv("FONTCONFIG_FILE");
    ASSERT_TRUE(file != nullptr && std::string(file) == LW_TEST_FONTCONFIG)
        << "the tests run through ctest, which sets FONTCONFIG_FILE=" << LW_TEST_FONTCONFIG;
    // Qt lists the generic names beside the families.
    const QStringList own = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Serif"),
                             QStringLiteral("Sans Serif"),  QStringLiteral("Monospace"),        QStringLiteral("Serif")};
    for (const QString& family : QFontDatabase::families())
        EXPECT_TRUE(own.contains(family) || family.startsWith(QLatin1String("Noto Sans CJK ")) ||
                    family.startsWith(QLatin1String("Noto Sans Mono CJK ")))
            << family.toStdString() << " is not one of the tests' fonts";
    EXPECT_EQ(QFontInfo(QFont()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(QFontInfo(VirtualList::row_font()).family(), QStringLiteral("DejaVu Sans Mono"));
}

// Every script the tests write has its glyphs, each from the font meant for it.
TEST(TestFonts, GiveEveryScriptOfTheTestsItsGlyphs) {
    struct Case {
        const char* text;
        const char* family;  // the family, or the start of its name
    };
    const Case cases[] = {
        {"Scene inspector \xc2\xb7 \xe2\x86\x92 \xe2\x80\xa6", "DejaVu Sans"},     // "·", "→", "…"
        {"\xce\xa3\xcf\x83\xce\xbf\xcf\x82", "DejaVu Sans"},                       // Greek "Σσος"
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "DejaVu Sans"},                       // Hebrew "שלום"
        {"\xd8\xb0\xd8\xb1\xd8\xa7\xd8\xb9", "DejaVu Sans"},                       // Arabic "ذراع"
        {"\xf0\x9f\x98\x80", "DejaVu Sans"},                                       // "😀"
        {"\xe6\x97\xa5\xe6\x9c\xac \xe4\xb8\xad", "Noto Sans CJK "},               // "日本 中"
        {"\xef\xbc\xb7\xef\xbc\xa9\xef\xbc\xa4\xef\xbc\xa5", "Noto Sans CJK "},    // "ＷＩＤＥ"
    };
    QFont font;
    font.setPixelSize(kit::normal_px);
    for (const Case& c : cases) {
        QTextLayout layout(QString::fromUtf8(c.text), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty()) << c.text;
        for (const QGlyphRun& run : runs) {
            const QString family = run.rawFont().familyName();
            // The spaces between words may come from the first font.
            if (family != QLatin1String("DejaVu Sans")) {
                EXPECT_TRUE(family.startsWith(QLatin1String(c.family))) << c.text << ": " << family.toStdString();
            }
            // Glyph 0 is a font's box for a character it lacks.
            for (const quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << c.text << " in " << family.toStdString();
        }
    }
}

}  // namespace
}  // namespace lw
