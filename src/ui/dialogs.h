#pragma once

#include <QString>

namespace pressiva::ui {

// The modal questions and notices of the commands, over the main window. The window owns one
// and lends it to the controller; the program uses QtDialogs, tests install a scripted one so
// that no test waits on a real modal window.
//
// Every call blocks the calling command until the user has answered, while the event loop
// keeps running (posted log lines still appear meanwhile).
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    // True only when the user answered Yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // The name prompt: the text as typed on OK, the empty text on Cancel, Escape or close.
    virtual QString prompt_text(const QString& title, const QString& label) = 0;
};

} // namespace pressiva::ui
