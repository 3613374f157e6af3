#include "ui/hotkey_binding.h"

#include "keyboard/key_names.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace pressiva::ui {

namespace {

QString failure_message(const QString& key_name, const std::exception& error) {
    const auto* hotkey_error = dynamic_cast<const keyboard::HotkeyError*>(&error);
    if (hotkey_error && hotkey_error->reason() == keyboard::HotkeyError::Reason::InUse) {
        return QStringLiteral("Hotkey '%1' is in use by another program; choose another.")
            .arg(key_name);
    }
    return QStringLiteral("Hotkey '%1' could not be registered: %2")
        .arg(key_name, QString::fromUtf8(error.what()));
}

} // namespace

HotkeyBinding::HotkeyBinding(std::shared_ptr<keyboard::HotkeyRegistrar> registrar, QObject* parent)
    : QObject(parent), registrar_(std::move(registrar)) {
    if (!registrar_) {
        throw std::invalid_argument("HotkeyBinding needs a registrar");
    }
}

HotkeyBinding::~HotkeyBinding() {
    gate_->close();
    hotkey_.reset();
}

void HotkeyBinding::bind(const QString& key_name) {
    if (hotkey_ && key_name == key_name_) {
        return;
    }
    if (key_name != key_name_) {
        reported_failure_.clear();
    }
    // The old combination goes first: the new one may share keys with it.
    hotkey_.reset();
    key_name_ = key_name;
    if (key_name.isEmpty()) {
        return;
    }
    HotkeyBinding* self = this;
    const std::shared_ptr<CallbackGate> gate = gate_;
    try {
        hotkey_ = registrar_->register_hotkey(
            keyboard::parse_key_combination(key_name.toStdString()), [gate, self] {
                gate->run_if_open([&] {
                    QMetaObject::invokeMethod(
                        self, [self] { emit self->pressed(); }, Qt::QueuedConnection);
                });
            });
    } catch (const std::exception& error) {
        // Tried again at each refresh, since the other program may have let go, but told once.
        const QString message = failure_message(key_name, error);
        if (message != reported_failure_) {
            reported_failure_ = message;
            emit warning(message);
        }
        return;
    }
    if (!reported_failure_.isEmpty()) {
        // The user was told that it failed: tell them that it works now.
        emit taken(QStringLiteral("Hotkey '%1' is free now and starts and stops runs.")
                       .arg(key_name.trimmed()));
    }
    reported_failure_.clear();
}

} // namespace pressiva::ui
