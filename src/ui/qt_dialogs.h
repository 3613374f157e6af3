#pragma once

#include "ui/dialogs.h"

namespace pressiva::ui {

// The window's dialogs as real Qt windows: QMessageBox for the notices and the yes/no question,
// a small themed QDialog for the name prompt. Each call blocks in exec() while the event loop
// keeps running.
class QtDialogs : public Dialogs {
public:
    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    QString prompt_text(QWidget* parent, const QString& title, const QString& label) override;
};

} // namespace pressiva::ui
