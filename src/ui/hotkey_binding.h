#pragma once

#include "keyboard/global_hotkey.h"
#include "ui/callback_gate.h"

#include <QObject>
#include <QString>
#include <memory>

namespace pressiva::ui {

// The start/stop hotkey of the window: keeps the active profile's combination registered
// system-wide and tells the window of each press on the window's own thread.
class HotkeyBinding : public QObject {
    Q_OBJECT

public:
    // `registrar` must not be null.
    explicit HotkeyBinding(std::shared_ptr<keyboard::HotkeyRegistrar> registrar,
                           QObject* parent = nullptr);
    // Releases the combination; no press is reported once the destructor has begun.
    ~HotkeyBinding() override;

    // Registers `key_name` (a profile's stored hotkey, e.g. "ctrl+f6") in place of the current
    // one; an empty name only releases the current one. Asking again for the name that is
    // registered does nothing; a name that failed is tried again. A failure is reported
    // through warning(), once while the same name keeps failing the same way, and leaves no
    // hotkey registered.
    void bind(const QString& key_name);

    // The combination registered now; empty when there is none.
    QString bound_key() const { return hotkey_ ? key_name_ : QString(); }

signals:
    void pressed();
    // A line for the activity log, such as why the combination could not be registered.
    void warning(const QString& message);
    // A line for the activity log: a combination whose failure warning() reported has now been
    // registered (the other program let it go).
    void taken(const QString& message);

private:
    std::shared_ptr<keyboard::HotkeyRegistrar> registrar_;
    std::unique_ptr<keyboard::GlobalHotkey> hotkey_;
    QString key_name_;
    QString reported_failure_; // the warning last given for key_name_
    // Closed by the destructor, so that a press arriving on the hotkey's thread meanwhile
    // never posts to a binding that is going away.
    std::shared_ptr<CallbackGate> gate_ = std::make_shared<CallbackGate>();
};

} // namespace pressiva::ui
