// The real dialogs: the name prompt and the message boxes, answered as a user would while
// their modal loop runs.

#include "ui/qt_dialogs.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// Upper bound in milliseconds for each wait in these tests: first for a modal dialog to appear,
// and in the name prompt also for its entry field to get the focus. The waits end as soon as their
// condition holds, so only a failing test spends the whole time.
constexpr int MODAL_WAIT_MS = 5000;

// Runs `answer` on the modal dialog once it is open, from inside its own event loop.
void answer_when_open(std::function<void(QWidget*)> answer) {
    // The call that opens a dialog blocks until the dialog is answered, so the answer has to be
    // queued before that call. A zero timer fires only when an event loop runs, which here is the
    // dialog's own loop. Callers capture locals by reference; that works because the blocking call
    // keeps their scope alive.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = nullptr;
        // qWaitFor keeps processing events while it polls, so the dialog can finish showing
        // itself. A dialog may already be the active modal widget before it is visible, hence both
        // conditions.
        const bool opened = QTest::qWaitFor(
            [&] {
                modal = QApplication::activeModalWidget();
                return modal != nullptr && modal->isVisible();
            },
            MODAL_WAIT_MS);
        if (!opened) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        answer(modal);
    });
}

// One way of ending the prompt and the text the caller must get for it.
struct PromptAnswer {
    const char* label;
    std::function<void(QDialog*)> act; // after "  Work  " was typed
    QString result;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in failure
// messages instead of the object's raw bytes.
void PrintTo(const PromptAnswer& answer, std::ostream* out) {
    *out << answer.label;
}

class NamePrompt : public ::testing::TestWithParam<PromptAnswer> {};

// Looks a button up by its object name, not its caption, so the tests hold whatever text the
// button shows.
QPushButton* button(QDialog* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST_P(NamePrompt, ReturnsTheTextAsTypedOnlyWhenAccepted) {
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    // Set inside the queued answer; the ASSERT lines there return from the lambda only, not from
    // the test body.
    QDialog* seen = nullptr;
    answer_when_open([&](QWidget* modal) {
        seen = qobject_cast<QDialog*>(modal);
        ASSERT_NE(seen, nullptr);
        auto* entry = seen->findChild<QLineEdit*>();
        ASSERT_NE(entry, nullptr);
        // Key events are sent straight to the entry, so this wait is a check of its own: the user
        // must be able to type at once, without clicking the field first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }, MODAL_WAIT_MS));
        // The blanks at both ends show that the prompt hands the text back untrimmed; trimming it
        // would turn the expected "  Work  " into "Work".
        QTest::keyClicks(entry, QStringLiteral("  Work  "));
        GetParam().act(seen);
    });

    const QString result =
        dialogs.prompt_text(QStringLiteral("Save As"), QStringLiteral("Enter new profile name:"));

    // A null and an empty QString compare equal, so a rejected prompt may return either one.
    EXPECT_EQ(result, GetParam().result);
    // The parent lives on after the call, so a dialog left as its child would pile up with every
    // prompt. The search goes through all descendants and must find none.
    EXPECT_EQ(parent.findChild<QDialog*>(), nullptr) << "the prompt outlived its call";
}

// The first three rows accept the prompt and get the typed text, the last three reject it and get
// an empty one. The labels become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, NamePrompt,
    ::testing::Values(PromptAnswer{"ok_button",
                                   [](QDialog* d) {
                                       QTest::mouseClick(button(d, "name_prompt_ok"),
                                                         Qt::LeftButton);
                                   },
                                   QStringLiteral("  Work  ")},
                      PromptAnswer{"return_key",
                                   [](QDialog* d) {
                                       QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
                                   },
                                   QStringLiteral("  Work  ")},
                      PromptAnswer{"return_on_focused_cancel",
                                   [](QDialog* d) {
                                       QPushButton* cancel = button(d, "name_prompt_cancel");
                                       // A focused push button in a dialog normally takes Return
                                       // as its own click, which would cancel here. The row
                                       // demands that Return accepts the prompt even then.
                                       cancel->setFocus();
                                       QTest::keyClick(cancel, Qt::Key_Return);
                                   },
                                   QStringLiteral("  Work  ")},
                      PromptAnswer{"cancel_button",
                                   [](QDialog* d) {
                                       QTest::mouseClick(button(d, "name_prompt_cancel"),
                                                         Qt::LeftButton);
                                   },
                                   QString()},
                      PromptAnswer{"escape_key",
                                   [](QDialog* d) {
                                       QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Escape);
                                   },
                                   QString()},
                      PromptAnswer{"window_closed", [](QDialog* d) { d->close(); }, QString()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NamePromptLayout, FixedSizeWithTheLabelAndCancelRightOfOk) {
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    answer_when_open([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save As"));
        // Equal minimum and maximum sizes are what makes a widget's size fixed.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the prompt can be resized";
        auto* label = dialog->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Enter new profile name:"));
        EXPECT_EQ(label->geometry().left(), 16);
        QPushButton* ok = button(dialog, "name_prompt_ok");
        QPushButton* cancel = button(dialog, "name_prompt_cancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1: with OK ending
        // at pixel 199 and Cancel starting at 210, the gap is 210 - 199 - 1 = 10. A positive gap
        // also proves that Cancel stands to the right of OK.
        EXPECT_EQ(cancel->geometry().left() - ok->geometry().right() - 1, 10);
        EXPECT_EQ(dialog->width() - cancel->geometry().right() - 1, 16);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });

    dialogs.prompt_text(QStringLiteral("Save As"), QStringLiteral("Enter new profile name:"));
}

struct YesNoAnswer {
    const char* label;
    QMessageBox::StandardButton button; // NoButton: the box is closed
    bool result;
};

void PrintTo(const YesNoAnswer& answer, std::ostream* out) {
    *out << answer.label;
}

class YesNoBox : public ::testing::TestWithParam<YesNoAnswer> {};

TEST_P(YesNoBox, IsTrueOnlyForYes) {
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    answer_when_open([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Delete profile"));
        EXPECT_EQ(box->text(), QStringLiteral("Delete 'Work'?"));
        // NoButton stands for closing the window without choosing, which must count as a refusal.
        if (GetParam().button == QMessageBox::NoButton)
            box->close();
        else
            QTest::mouseClick(box->button(GetParam().button), Qt::LeftButton);
    });

    EXPECT_EQ(
        dialogs.ask_yes_no(QStringLiteral("Delete profile"), QStringLiteral("Delete 'Work'?")),
        GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Answers, YesNoBox,
                         ::testing::Values(YesNoAnswer{"yes", QMessageBox::Yes, true},
                                           YesNoAnswer{"no", QMessageBox::No, false},
                                           YesNoAnswer{"closed", QMessageBox::NoButton, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A profile name of a few hundred letters and no space: the question wraps inside a box of the
// usual width instead of widening it and running out of it.
TEST(YesNoBoxWithALongName, WrapsTheNameInsideTheBox) {
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    const QString name(300, QLatin1Char('W'));
    const QString question = QStringLiteral("Delete '%1'?").arg(name);
    // The box is measured while it is open and judged after the call has returned, so the findings
    // are carried out through these locals. Their starting values make the wrapping and text
    // checks fail if no label matches.
    int box_width = 0;
    QString shown;
    bool wrapped = false;
    answer_when_open([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box_width = box->width();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // A message box has other labels too, such as the one for its icon; only the one
            // holding the name matters.
            if (!label->text().contains(QLatin1Char('W')))
                continue;
            shown = label->text();
            // Three line heights prove real wrapping rather than a little padding, and the right
            // edge must lie inside the box so that nothing is cut off.
            wrapped = label->height() >= 3 * label->fontMetrics().lineSpacing() &&
                      label->geometry().right() < box->width();
        }
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(dialogs.ask_yes_no(QStringLiteral("Delete profile"), question));
    EXPECT_LE(box_width, 700);
    EXPECT_TRUE(wrapped);
    // Zero-width spaces (U+200B) are allowed in the label, as they give an unbroken word places to
    // wrap without being visible. With them removed the text must equal the question exactly.
    EXPECT_EQ(shown.remove(QChar(0x200B)), question); // nothing else changes
}

TEST(MessageBoxes, ShowTheirTitleAndTextWithTheirIcon) {
    QWidget parent;
    parent.show();
    QtDialogs dialogs(&parent);
    // Both boxes get the same title and text, so the icon is what tells an error from an
    // information box.
    const struct {
        std::function<void()> show;
        QMessageBox::Icon icon;
    } boxes[] = {
        {[&] { dialogs.show_error(QStringLiteral("Save failed"), QStringLiteral("why")); },
         QMessageBox::Critical},
        {[&] { dialogs.show_info(QStringLiteral("Save failed"), QStringLiteral("why")); },
         QMessageBox::Information},
    };
    for (const auto& box : boxes) {
        // Capturing the loop's box by reference is sound because show() below runs the answer
        // before it returns, within the same pass.
        answer_when_open([&](QWidget* modal) {
            auto* message_box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(message_box, nullptr);
            EXPECT_EQ(message_box->windowTitle(), QStringLiteral("Save failed"));
            EXPECT_EQ(message_box->text(), QStringLiteral("why"));
            EXPECT_EQ(message_box->icon(), box.icon);
            message_box->accept();
        });
        box.show();
    }
}

} // namespace
} // namespace pressiva::ui::testing
