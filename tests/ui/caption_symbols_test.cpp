// The symbols in the window's captions and log come from the small symbol font that travels
// with the program: drawing one from the full emoji font would make start-up decode its large
// pictures again.

#include "ui_test_support.h"

#include <QLabel>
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
        texts.push_back({line, window.log_text->font()});
    return texts;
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
    // At least ⏹ STOP, 🔧 TEST, 🗑 CLEAR LOG, 📄 LICENSE, 💾 SAVE, 🧩 SAVE AS…, 🗑 DELETE,
    // 📊 Statistics and the licence hint in the log.
    EXPECT_GE(with_symbol, 9);
}
