#pragma once

#include "ui/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace pressiva::ui {

// The window's dialogs as real Qt windows: QMessageBox for the notices and the yes/no question,
// a small themed QDialog for the name prompt. Each call blocks in exec() while the event loop
// keeps running.
class QtDialogs : public Dialogs {
public:
    // The boxes open over `parent` (null: on their own).
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void show_error(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    QString prompt_text(const QString& title, const QString& label) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace pressiva::ui
