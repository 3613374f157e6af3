/*
 * Asks and informs the user through modal dialogs and turns the outcome into a plain return value.
 * The message functions send their text, but not their title, through wrappable() before a static
 * QMessageBox call shows it. prompt_text() instead creates a NamePrompt on the heap, runs it,
 * reads the entry and deletes it. Other events are handled while a dialog is open, so objects may
 * have gone by the time the call returns.
 */
#include "ui/qt_dialogs.h"

#include "ui/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pressiva::ui {

namespace {

constexpr int PROMPT_SIDE_MARGIN_PX = 16;
constexpr int PROMPT_LABEL_TOP_PX = 14;
constexpr int PROMPT_LABEL_BOTTOM_PX = 6;
constexpr int PROMPT_BUTTON_ROW_MARGIN_PX = 14;
constexpr int PROMPT_BUTTON_GAP_PX = 10;
constexpr int PROMPT_LABEL_FONT_PT = 10;
constexpr int PROMPT_ENTRY_FONT_PT = 11;
constexpr int BUTTON_FONT_PT = 11;

// The name prompt. Return anywhere accepts, Escape and the close button reject; the buttons
// never take Return for themselves, so a focused Cancel cannot swallow it.
class NamePrompt : public QDialog {
public:
    NamePrompt(QWidget* parent, const QString& title, const QString& label) : QDialog(parent) {
        setObjectName(QStringLiteral("name_prompt"));
        setWindowTitle(title);
        setModal(true);
        set_variant(this, Variant::Window);

        auto* caption = new QLabel(label, this);
        caption->setObjectName(QStringLiteral("name_prompt_label"));
        set_variant(caption, Variant::WindowText);
        caption->setFont(ui_font(PROMPT_LABEL_FONT_PT));

        entry_ = new QLineEdit(this);
        entry_->setObjectName(QStringLiteral("name_prompt_entry"));
        set_variant(entry_, Variant::Modern);
        entry_->setFont(ui_font(PROMPT_ENTRY_FONT_PT));

        auto* buttons = new QWidget(this);
        buttons->setObjectName(QStringLiteral("name_prompt_buttons"));
        auto* ok = new QPushButton(QStringLiteral("OK"), buttons);
        ok->setObjectName(QStringLiteral("name_prompt_ok"));
        set_variant(ok, Variant::Primary);
        ok->setFont(ui_font(BUTTON_FONT_PT, true));
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), buttons);
        cancel->setObjectName(QStringLiteral("name_prompt_cancel"));
        set_variant(cancel, Variant::Ghost);
        cancel->setFont(ui_font(BUTTON_FONT_PT));
        // A push button in a QDialog is auto-default unless told otherwise and would be clicked by
        // Return; with both flags off, the key reaches keyPressEvent() below.
        for (auto* button : {ok, cancel}) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        // These slots end exec() with the code that prompt_text() compares. The entry is not
        // checked here, so OK also accepts an empty name.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* button_row = new QHBoxLayout(buttons);
        button_row->setContentsMargins(PROMPT_SIDE_MARGIN_PX, PROMPT_BUTTON_ROW_MARGIN_PX,
                                       PROMPT_SIDE_MARGIN_PX, PROMPT_BUTTON_ROW_MARGIN_PX);
        button_row->setSpacing(PROMPT_BUTTON_GAP_PX);
        // The stretch takes the spare width and pushes both buttons to the right edge.
        button_row->addStretch(1);
        button_row->addWidget(ok);
        button_row->addWidget(cancel);

        auto* column = new QVBoxLayout(this);
        // The rows bring their own margins; any set here would be added to them.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Not resizable: the dialog always has the size of its content.
        column->setSizeConstraint(QLayout::SetFixedSize);
        auto* label_row = new QHBoxLayout;
        label_row->setContentsMargins(PROMPT_SIDE_MARGIN_PX, PROMPT_LABEL_TOP_PX,
                                      PROMPT_SIDE_MARGIN_PX, PROMPT_LABEL_BOTTOM_PX);
        label_row->addWidget(caption, 0, Qt::AlignLeft);
        column->addLayout(label_row);
        auto* entry_row = new QHBoxLayout;
        entry_row->setContentsMargins(PROMPT_SIDE_MARGIN_PX, 0, PROMPT_SIDE_MARGIN_PX, 0);
        entry_row->addWidget(entry_);
        column->addLayout(entry_row);
        column->addWidget(buttons);

        entry_->setFocus();
    }

    QString entered_text() const { return entry_->text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go on to
        // QDialog, which rejects on Escape.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    QLineEdit* entry_ = nullptr;
};

// A message box wraps its text at spaces only: a long word (a profile name of a few hundred
// letters) widens the box to its hard limit and runs out of it. Zero-width spaces inside such
// a word let it wrap without showing anything.
constexpr qsizetype LONGEST_UNBROKEN_RUN = 32;

// `run` counts the characters since the last space or inserted break. A word of 70 letters gets a
// break before its 33rd and 65th letter, giving pieces of 32, 32 and 6; a word of exactly 32 stays
// whole.
QString wrappable(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // A break may go before a high surrogate but never before a low one, which would split
            // the pair into two invalid halves.
            run = 0;
        } else if (run == LONGEST_UNBROKEN_RUN && !c.isLowSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
        out += c;
        // A surrogate pair is counted once, at its low half.
        if (!c.isSpace() && !c.isHighSurrogate())
            ++run;
    }
    return out;
}

} // namespace

void QtDialogs::show_error(const QString& title, const QString& text) {
    // parent_ becomes null when the window is destroyed, and the box then opens without a parent.
    QMessageBox::critical(parent_, title, wrappable(text));
}

void QtDialogs::show_info(const QString& title, const QString& text) {
    QMessageBox::information(parent_, title, wrappable(text));
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
    // No is the default button and also what Escape yields, so only choosing Yes returns true.
    return QMessageBox::question(parent_, title, wrappable(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::prompt_text(const QString& title, const QString& label) {
    // Held through a QPointer: the parent may be destroyed while exec() runs its event loop.
    QPointer<NamePrompt> prompt = new NamePrompt(parent_, title, label);
    const bool accepted = prompt->exec() == QDialog::Accepted;
    // The prompt was destroyed with its parent: there is no text left to read and nothing to
    // delete, so the result is the same as for a cancel.
    if (!prompt) {
        return {};
    }
    // Copied out before the prompt is deleted. Cancel and an accepted empty entry both give a
    // string whose isEmpty() is true.
    const QString result = accepted ? prompt->entered_text() : QString();
    // Closing only hides the dialog; without this, each prompt would live on until its parent
    // goes.
    delete prompt;
    return result;
}

} // namespace pressiva::ui
