// The symbols in the window's captions and log come from the small symbol font that travels
// with the program: drawing one from the full emoji font would make start-up decode its large
// pictures again, and without an emoji font installed they would be missing. Drawn, each of
// them leaves a mark: a font whose glyphs the platform's text engine cannot draw (colour
// pictures where text is drawn by GDI) would leave the captions' symbols empty.

#include "ui_test_support.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pressiva::ui;
using namespace pressiva::ui::testing;

namespace {

struct ShownText {
    QString text;
    QFont font;
};

std::vector<ShownText> shown_texts(AppUI& window) {
    std::vector<ShownText> texts;
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        texts.push_back({button->text(), button->font()});
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts.push_back({label->text(), label->font()});
    for (const QString& line : log_lines(window))
        texts.push_back({line, widgets(window).log_text->font()});
    return texts;
}

// The symbol that leads a caption such as "💾 SAVE", or nothing.
QString leading_symbol(const QString& text) {
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space <= 0 || text.front().unicode() < 0x2000)
        return {};
    return text.left(space);
}

// How many pixels drawing `text` in `font` changes on a blank image.
int marked_pixels(const QString& text, const QFont& font) {
    const int size = QFontMetrics(font).height() * 2;
    QImage image(size * 2, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += image.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
    return marked;
}

} // namespace

TEST(CaptionSymbols, ComeFromTheSmallSymbolFont) {
    WindowHarness harness;
    run_posted_events();
    int with_symbol = 0;
    for (const ShownText& shown : shown_texts(harness.window())) {
        const QStringList families = families_drawing(shown.text, shown.font);
        EXPECT_FALSE(families.contains(QLatin1String("Noto Color Emoji")))
            << shown.text.toStdString();
        with_symbol += families.contains(QLatin1String("Pressiva Symbols")) ? 1 : 0;
    }
    // At least ⏹ STOP, 🔧 TEST, 🗑 CLEAR LOG, 📄 LICENSE, 💾 SAVE, 🧩 SAVE AS…,
    // 🗑 DELETE, 📊 Statistics and the licence hint in the log.
    EXPECT_GE(with_symbol, 9);
}

TEST(CaptionSymbols, LeaveAMarkWhenDrawn) {
    WindowHarness harness;
    run_posted_events();
    int symbols = 0;
    for (const ShownText& shown : shown_texts(harness.window())) {
        const QString symbol = leading_symbol(shown.text);
        if (symbol.isEmpty() ||
            families_drawing(symbol, shown.font) != QStringList{"Pressiva Symbols"})
            continue; // none, or one of the text font's own (▶)
        ++symbols;
        // A glyph that its engine cannot draw leaves the image blank; a drawn one covers a
        // good part of a square of the font's height.
        const int height = QFontMetrics(shown.font).height();
        EXPECT_GT(marked_pixels(symbol, shown.font), height * height / 8)
            << shown.text.toStdString();
    }
    // ⏹ STOP, 🔧 TEST, 🗑 CLEAR LOG, 📄 LICENSE, 💾 SAVE, 🧩 SAVE AS…, 🗑 DELETE,
    // 📊 Statistics.
    EXPECT_GE(symbols, 8);
}
