#pragma once

// What the command tests share: driving the window as a user does, the log colours, and a
// counter of writes to the profiles file (profile_write_counter.h).

#include "engine/pressiva_engine.h"
#include "profile_write_counter.h"
#include "ui_test_support.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Test parameters that are texts print as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace pressiva::ui::testing {

// The colours of the log levels.
inline const QColor INFO_COLOUR{QStringLiteral("#b0b2b8")};
inline const QColor SUCCESS_COLOUR{QStringLiteral("#1f8b4c")};
inline const QColor WARNING_COLOUR{QStringLiteral("#f39c12")};
inline const QColor ERROR_COLOUR{QStringLiteral("#e74c3c")};
inline const QColor HIGHLIGHT_COLOUR{QStringLiteral("#ff2d3a")};

inline const QString EMPTY_KEYS_MESSAGE =
    QStringLiteral("Keys list cannot be empty. Example: e, space, f1");

// A run in which one interval second lasts 20 ms, so that a run of "1 s" presses comes quickly.
inline EngineTiming fast_timing() {
    EngineTiming timing;
    timing.second = std::chrono::milliseconds(20);
    timing.hold = std::chrono::milliseconds(2);
    timing.poll = std::chrono::milliseconds(5);
    return timing;
}

// A window that starts from this profiles file.
inline WindowOptions with_profiles(const QByteArray& profiles_json,
                                   EngineTiming timing = fast_timing()) {
    WindowOptions options;
    options.profiles_json = profiles_json;
    options.engine_timing = timing;
    return options;
}

inline void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of a field by typing, as a user does after selecting the old text.
inline void type_into(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Picks the entry `text` of a drop-down list, as a click in its opened list does.
inline void pick(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The log entry with this text, or a failure.
inline LogEntry log_entry(const AppUI& window, const QString& text) {
    for (const LogEntry& entry : log_entries(window)) {
        if (entry.text == text)
            return entry;
    }
    ADD_FAILURE() << "no log line '" << text.toStdString() << "' in:\n"
                  << log_lines(window).join(QLatin1Char('\n')).toStdString();
    return {};
}

// The line with this text that the controller reported, or a failure.
inline LogLine log_line(const ControllerHarness& ui, const QString& text) {
    for (const LogLine& line : ui.log()) {
        if (line.msg == text)
            return line;
    }
    ADD_FAILURE() << "no log line '" << text.toStdString() << "' in:\n"
                  << ui.log_texts().join(QLatin1Char('\n')).toStdString();
    return {};
}

// Whether `expected` occur in `lines` in this order (other lines may stand between them).
inline bool in_order(const QStringList& lines, const QStringList& expected) {
    qsizetype next = 0;
    for (const QString& line : lines) {
        if (next < expected.size() && line == expected[next])
            ++next;
    }
    return next == expected.size();
}

} // namespace pressiva::ui::testing
