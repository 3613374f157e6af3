#pragma once

#include "ui/dialogs.h"

#include <QString>

namespace pressiva::ui {

// The window's dialogs as real Qt windows: QMessageBox for the notices and the yes/no question,
// a small themed QDialog for the name prompt. Each call blocks in exec() while the event loop
// keeps running.
class QtDialogs : public Dialogs {
public:
    // `background` and `text_colour` are the window's palette colours, used by the name prompt.
    QtDialogs(QString background, QString text_colour);

    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    QString prompt_text(QWidget* parent, const QString& title, const QString& label) override;

private:
    QString background_;
    QString text_colour_;
};

} // namespace pressiva::ui
