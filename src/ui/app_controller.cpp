// Construction and end of the controller, and what follows the stored profiles: the start/stop
// hotkey. The order of start-up matters: the engine exists before the active profile is shown,
// and the two start-up lines are the first of the log.

#include "ui/app_controller.h"

#include "ui/dialogs.h"
#include "ui/hotkey_binding.h"
#include "ui/own_key_presses.h"
#include "ui/test_press.h"

#include <QFileInfo>
#include <QThread>
#include <exception>
#include <string_view>
#include <utility>

namespace pressiva::ui {

const QString APP_COPYRIGHT = QStringLiteral("© 2026 Orrindale. All rights reserved.");
const QString APP_LICENSE_HINT =
    QStringLiteral("Released under the MIT License — click 📄 LICENSE to read it.");

namespace {

constexpr int AUTOSTART_DELAY_MS = 900;
// How long closing waits for a running worker to leave its loop (it polls every 50 ms).
constexpr unsigned long CLOSE_GRACE_MS = 200;

// The given keyboard, or the system's made on a thread of its own: on X11 it connects to the
// display and reads the key map, waits on the display server that then overlap the building
// of the window. get() hands it over (or throws what making it threw).
std::future<std::shared_ptr<keyboard::Keyboard>>
keyboard_or_system(std::shared_ptr<keyboard::Keyboard> given) {
    if (given) {
        std::promise<std::shared_ptr<keyboard::Keyboard>> ready;
        ready.set_value(std::move(given));
        return ready.get_future();
    }
    return std::async(std::launch::async, []() -> std::shared_ptr<keyboard::Keyboard> {
        return keyboard::create_system_keyboard();
    });
}

std::shared_ptr<keyboard::HotkeyRegistrar>
registrar_or_system(std::shared_ptr<keyboard::HotkeyRegistrar> given) {
    if (given)
        return given;
    return keyboard::create_system_hotkey_registrar();
}

} // namespace

AppController::AppController(Dialogs& dialogs, AppControllerDeps deps)
    : dialogs_(dialogs), keyboard_(keyboard_or_system(std::move(deps.keyboard))),
      engine_timing_(deps.engine_timing), own_presses_(std::make_shared<OwnPressTracker>()) {
    report_timer_.setSingleShot(true);
    connect(&report_timer_, &QTimer::timeout, this, &AppController::_take_reports);
    store_ = std::make_unique<storage::ProfileStore>();

    hotkey_binding_ =
        std::make_unique<HotkeyBinding>(registrar_or_system(std::move(deps.hotkey_registrar)));
    connect(hotkey_binding_.get(), &HotkeyBinding::pressed, this, [this] {
        // A key of the run (or of Test) that is also the hotkey must not end or start a run.
        if (!own_presses_->sent_by_own_press(hotkey_binding_->bound_key().toStdString()))
            toggle_run();
    });
    connect(hotkey_binding_.get(), &HotkeyBinding::warning, this,
            [this](const QString& message) { append_log(message, QStringLiteral("warning")); });
    connect(hotkey_binding_.get(), &HotkeyBinding::taken, this,
            [this](const QString& message) { append_log(message, QStringLiteral("success")); });
}

AppController::~AppController() {
    // The worker may still be finishing a run: shut its reports out first, then let the
    // engine's destructor stop and join it (releasing any held key).
    callback_gate_->close();
    hotkey_binding_.reset();
    test_press_.reset(); // its keyboard goes with the engine
    engine_.reset();
}

void AppController::start_up() {
    // Every press of the engine and of Test goes through the tracker, so that the window can
    // tell its own key events from the user's.
    const EngineCallbacks callbacks = engine_callbacks();
    engine_ = std::make_unique<PressivaEngine>(
        std::make_shared<TrackedKeyboard>(keyboard_.get(), own_presses_), callbacks.log,
        callbacks.status, callbacks.stats, engine_timing_);

    // The notice and the licence hint come first, so that they stay the first two lines of
    // the log even when loading the active profile reports an error.
    append_log(QStringLiteral("Pressiva — ") + APP_COPYRIGHT);
    append_log(APP_LICENSE_HINT);
    _log_unreadable_file_copy();
    load_profile(store_->get_active_name());
    QTimer::singleShot(AUTOSTART_DELAY_MS, this, [this] { _maybe_autostart(); });
}

EngineCallbacks AppController::engine_callbacks() {
    // The gate keeps `self` from being used once the destructor has begun.
    AppController* self = this;
    const std::shared_ptr<CallbackGate> gate = callback_gate_;
    return {
        [gate, self](const std::string& message, const std::string& level) {
            gate->run_if_open([&] {
                self->append_log(QString::fromStdString(message), QString::fromStdString(level));
            });
        },
        [gate, self](RunStatus status) { gate->run_if_open([&] { self->set_status(status); }); },
        [gate, self](long long presses, long long runtime_sec) {
            gate->run_if_open([&] { self->update_stats(presses, runtime_sec); });
        },
    };
}

void AppController::set_form_reader(FormReader read_form) {
    read_form_ = std::move(read_form);
}

std::shared_ptr<const OwnPressTracker> AppController::own_presses() const {
    return own_presses_;
}

void AppController::_log_unreadable_file_copy() {
    // The profiles were replaced by the default one: without a word the user would take them
    // for lost, and never look for the copy.
    const QString copy = store_->unreadable_file_copy();
    if (copy.isEmpty())
        return;
    append_log(QStringLiteral("%1 could not be read; it was kept as %2 and a new one was started.")
                   .arg(QFileInfo(store_->path).fileName(), QFileInfo(copy).fileName()),
               QStringLiteral("warning"));
}

void AppController::_follow_stored_profiles() {
    retry_hotkey();
    emit stored_profiles_changed();
}

void AppController::retry_hotkey() {
    // Nothing happens when the hotkey is registered already; a failure that stays the same is
    // not reported again.
    hotkey_binding_->bind(_active_hotkey());
}

QString AppController::_active_hotkey() const {
    try {
        return store_->get_profile(store_->get_active_name()).toggle_key;
    } catch (const storage::StorageError&) {
        // A profile that cannot be read has no usable hotkey; loading it reports the fault.
        return {};
    }
}

void AppController::request_window() {
    emit window_wanted();
}

void AppController::stop_for_close() {
    try {
        test_press_.reset();
        if (engine_ && engine_->is_running()) {
            engine_->stop();
            QThread::msleep(CLOSE_GRACE_MS);
        }
    } catch (...) {
        // Closing goes on regardless: the window is destroyed all the same.
    }
}

} // namespace pressiva::ui
