// Construction and end of the main window: the order of the steps matters (the widgets exist
// before the engine that reports into them, the engine before the form is filled).

#include "ui/app_ui.h"

#include "engine/run_status.h"
#include "ui/after_first_frame.h"
#include "ui/hotkey_binding.h"
#include "ui/logo_image.h"
#include "ui/own_key_presses.h"
#include "ui/qt_dialogs.h"
#include "ui/test_press.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>
#include <string_view>

namespace pressiva::ui {

const QString APP_COPYRIGHT = QStringLiteral("© 2026 Orrindale. All rights reserved.");
const QString APP_LICENSE_HINT =
    QStringLiteral("Released under the MIT License — click 📄 LICENSE to read it.");

namespace {

constexpr int INITIAL_WIDTH_PX = 1040;
constexpr int INITIAL_HEIGHT_PX = 740;
constexpr int MIN_WIDTH_PX = 920;
constexpr int MIN_HEIGHT_PX = 620;
// Room left for the window manager's title bar when the window grows to fit its content.
constexpr int WINDOW_FRAME_ALLOWANCE_PX = 40;
// The window manager's borders left and right together.
constexpr int WINDOW_SIDE_FRAME_ALLOWANCE_PX = 10;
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

QString resource_path(const QString& base, const QString& relative) {
    if (base.endsWith(QLatin1Char('/')))
        return base + relative;
    return base + QLatin1Char('/') + relative;
}

AppUI::AppUI(AppUIDeps deps)
    : resource_base_(deps.resource_base.isEmpty() ? default_resource_base()
                                                  : std::move(deps.resource_base)),
      dialogs_(deps.dialogs ? std::move(deps.dialogs) : std::make_unique<QtDialogs>()) {
    setWindowTitle(QStringLiteral("Pressiva — Orrindale"));
    resize(INITIAL_WIDTH_PX, INITIAL_HEIGHT_PX);
    setMinimumSize(MIN_WIDTH_PX, MIN_HEIGHT_PX); // lowered on a smaller screen
    set_variant(this, Variant::Window);
    QPalette window_palette = palette();
    window_palette.setColor(QPalette::Window, QColor(bg));
    setPalette(window_palette);
    report_timer_.setSingleShot(true);
    connect(&report_timer_, &QTimer::timeout, this, &AppUI::_take_reports);

    // Decoding the icon's images and handing them to the window system costs several
    // milliseconds that the first frame does not need.
    run_after_first_frame(this, [this] {
        _load_window_icon();
        _show_tray();
        release_free_heap(); // what the first frame and the icon's conversions left free
    });

    auto keyboard = keyboard_or_system(std::move(deps.keyboard));
    logo_image_ = std::async(std::launch::async, read_logo_image,
                             resource_path(QStringLiteral("assets/logo.png")));
    store = std::make_unique<storage::ProfileStore>();
    _setup_styles();
    if (deps.before_widgets)
        deps.before_widgets();
    _build_ui();
    _grow_to_fit_content();

    // Every press of the engine and of Test goes through the tracker, so that the window can
    // tell its own key events from the user's.
    auto own_presses = std::make_shared<OwnPressTracker>();
    qApp->installEventFilter(new OwnKeyEventFilter(own_presses, this));
    const EngineCallbacks callbacks = engine_callbacks();
    engine = std::make_unique<PressivaEngine>(
        std::make_shared<TrackedKeyboard>(keyboard.get(), own_presses), callbacks.log,
        callbacks.status, callbacks.stats, deps.engine_timing);

    hotkey_binding_ =
        std::make_unique<HotkeyBinding>(registrar_or_system(std::move(deps.hotkey_registrar)));
    connect(hotkey_binding_.get(), &HotkeyBinding::pressed, this, [this, own_presses] {
        // A key of the run (or of Test) that is also the hotkey must not end or start a run.
        if (!own_presses->sent_by_own_press(hotkey_binding_->bound_key().toStdString()))
            toggle_run();
    });
    connect(hotkey_binding_.get(), &HotkeyBinding::warning, this,
            [this](const QString& message) { append_log(message, QStringLiteral("warning")); });
    connect(hotkey_binding_.get(), &HotkeyBinding::taken, this,
            [this](const QString& message) { append_log(message, QStringLiteral("success")); });
    tray_factory_ =
        deps.make_tray_icon ? std::move(deps.make_tray_icon) : system_tray_icon_factory();

    // The notice and the licence hint are posted first, so that they stay the first two lines
    // of the log even when loading the active profile reports an error.
    append_log(QStringLiteral("Pressiva — ") + APP_COPYRIGHT);
    append_log(APP_LICENSE_HINT);
    _log_unreadable_file_copy();
    load_profile(store->get_active_name());
    QTimer::singleShot(AUTOSTART_DELAY_MS, this, [this] { _maybe_autostart(); });
}

void AppUI::_log_unreadable_file_copy() {
    // The profiles were replaced by the default one: without a word the user would take them
    // for lost, and never look for the copy.
    const QString copy = store->unreadable_file_copy();
    if (copy.isEmpty()) {
        return;
    }
    append_log(QStringLiteral("%1 could not be read; it was kept as %2 and a new one was started.")
                   .arg(QFileInfo(store->path).fileName(), QFileInfo(copy).fileName()),
               QStringLiteral("warning"));
}

AppUI::~AppUI() {
    // The worker may still be finishing a run: shut its reports out first, then let the
    // engine's destructor stop and join it (releasing any held key) while the widgets exist.
    callback_gate_->close();
    hotkey_binding_.reset();
    test_press_.reset(); // its keyboard goes with the engine
    engine.reset();
}

void AppUI::_load_window_icon() {
    // Optional: a missing or unreadable file leaves the default icon, and says nothing. Every
    // size stored in the .ico file goes into the icon, so each place picks a sharp one.
    QImageReader reader(resource_path(QStringLiteral("assets/icon.ico")), "ico");
    reader.setAutoDetectImageFormat(false); // only the icon plugin is loaded, not every one
    QIcon icon;
    do {
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    if (!icon.availableSizes().isEmpty())
        setWindowIcon(icon);
}

void AppUI::_grow_to_fit_content() {
    // With the fonts and paddings of the design the cards need more than the initial height on
    // common systems, which would leave the log only a few lines. Grow taller to fit, as far
    // as the screen allows (beyond that the cards scroll above the log).
    // On a screen shorter or narrower than the window, the window is capped to the screen
    // instead, and so is its minimum size, so that nothing is cut off at the bottom or right
    // and the window can still be made as small as the screen (at 200 % a 1920x1080 screen
    // is 960x540).
    ensurePolished(); // size hints of unpolished widgets would be computed twice
    const int wanted = std::max(height(), _content_height());
    int available_height = wanted;
    int available_width = width();
    if (const QScreen* shown_on = screen()) {
        const QRect available = shown_on->availableGeometry();
        available_height = available.height() - WINDOW_FRAME_ALLOWANCE_PX;
        available_width = available.width() - WINDOW_SIDE_FRAME_ALLOWANCE_PX;
    }
    setMinimumSize(std::min(MIN_WIDTH_PX, available_width),
                   std::min(MIN_HEIGHT_PX, available_height));
    resize(std::min(width(), available_width), std::min(wanted, available_height));
}

QString AppUI::resource_path(const QString& relative) const {
    return ui::resource_path(resource_base_, relative);
}

void AppUI::_follow_stored_profiles(const QStringList& names) {
    if (!hotkey_binding_)
        return; // still being built
    hotkey_binding_->bind(_active_hotkey());
    if (tray_)
        tray_->show_profiles(names, store->get_active_name());
}

QString AppUI::_active_hotkey() const {
    try {
        return store->get_profile(store->get_active_name()).toggle_key;
    } catch (const storage::StorageError&) {
        // A profile that cannot be read has no usable hotkey; loading it reports the fault.
        return {};
    }
}

void AppUI::_retry_hotkey() {
    // Nothing happens when the hotkey is registered already; a failure that stays the same is
    // not reported again.
    if (hotkey_binding_)
        hotkey_binding_->bind(_active_hotkey());
}

void AppUI::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        _retry_hotkey();
}

void AppUI::_show_tray() {
    // Asking the desktop for its tray waits on the display server, and drawing the icon
    // needs the window's: both wait for the window to be on screen.
    tray_ = std::make_unique<TrayController>(*this, tray_factory_);
    tray_->show_profiles(store->list_profiles(), store->get_active_name());
    tray_->show_run_state(engine->is_running(), engine->last_run_end());
    tray_->show_presses(engine->presses());
}

EngineCallbacks AppUI::engine_callbacks() {
    // The gate keeps `self` from being used once the window's destructor has begun.
    AppUI* self = this;
    const std::shared_ptr<CallbackGate> gate = callback_gate_;
    return {
        [gate, self](const std::string& message, const std::string& level) {
            gate->run_if_open([&] {
                self->append_log(QString::fromStdString(message), QString::fromStdString(level));
            });
        },
        [gate, self](RunStatus status) {
            const std::string_view text = run_status_text(status);
            gate->run_if_open([&] {
                self->set_status(
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            });
        },
        [gate, self](long long presses, long long runtime_sec) {
            gate->run_if_open([&] { self->update_stats(presses, runtime_sec); });
        },
    };
}

void AppUI::closeEvent(QCloseEvent* event) {
    on_close();
    event->accept();
}

void AppUI::on_close() {
    // Accepting the close event hides the window; the event loop then returns and main()
    // destroys the window, whatever happened here.
    try {
        test_press_.reset();
        if (engine->is_running()) {
            engine->stop();
            QThread::msleep(CLOSE_GRACE_MS);
        }
    } catch (...) {
        // Closing goes on regardless: the window is destroyed all the same.
    }
}

} // namespace pressiva::ui
