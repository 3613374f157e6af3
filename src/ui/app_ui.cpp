// Construction and end of the main window: the order of the steps matters (the widgets exist
// before the controller reports into them, the controller's engine before the form is filled).

#include "ui/app_ui.h"

#include "ui/ico_icon.h"
#include "ui/logo_image.h"
#include "ui/own_key_presses.h"
#include "ui/qt_dialogs.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <future>

namespace pressiva::ui {

namespace {

constexpr int INITIAL_WIDTH_PX = 1040;
constexpr int INITIAL_HEIGHT_PX = 740;
constexpr int MIN_WIDTH_PX = 920;
constexpr int MIN_HEIGHT_PX = 620;
// Room left for the window manager's title bar when the window grows to fit its content.
constexpr int WINDOW_FRAME_ALLOWANCE_PX = 40;
// The window manager's borders left and right together.
constexpr int WINDOW_SIDE_FRAME_ALLOWANCE_PX = 10;

} // namespace

QString resource_path(const QString& base, const QString& relative) {
    if (base.endsWith(QLatin1Char('/')))
        return base + relative;
    return base + QLatin1Char('/') + relative;
}

AppUI::AppUI(AppUIDeps deps)
    : resource_base_(deps.resource_base.isEmpty() ? default_resource_base()
                                                  : std::move(deps.resource_base)),
      dialogs_(deps.dialogs ? std::move(deps.dialogs) : std::make_unique<QtDialogs>(this)),
      tray_factory_(deps.make_tray_icon ? std::move(deps.make_tray_icon)
                                        : system_tray_icon_factory()) {
    setWindowTitle(QStringLiteral("Pressiva — Orrindale"));
    resize(INITIAL_WIDTH_PX, INITIAL_HEIGHT_PX);
    setMinimumSize(MIN_WIDTH_PX, MIN_HEIGHT_PX); // lowered on a smaller screen
    set_variant(this, Variant::Window);
    QPalette window_palette = palette();
    window_palette.setColor(QPalette::Window, theme.bg);
    setPalette(window_palette);

    logo_image_ = std::async(std::launch::async, read_logo_image,
                             resource_path(QStringLiteral("assets/logo.png")));
    controller_ = std::make_unique<AppController>(*dialogs_, std::move(deps.controller));
    _setup_styles();
    _build_ui();
    _grow_to_fit_content();

    // The window's key events that one of Pressiva's own presses caused are dropped.
    qApp->installEventFilter(new OwnKeyEventFilter(controller_->own_presses(), this));
    _connect_controller();
    controller_->start_up();
}

AppUI::~AppUI() {
    // A worker still finishing its run is stopped and joined (releasing any held key) while
    // the widgets exist; no report reaches them afterwards.
    tray_.reset();
    controller_.reset();
}

void AppUI::finish_start_up() {
    _load_window_icon();
    _show_tray();
}

void AppUI::_load_window_icon() {
    // Optional: a missing or unreadable file leaves the default icon, and says nothing. Every
    // size stored in the .ico file is offered, so each place picks a sharp one; a size is
    // decoded when it is asked for, not kept.
    const QIcon icon = load_ico_icon(resource_path(QStringLiteral("assets/icon.ico")));
    if (!icon.isNull())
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

void AppUI::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A hotkey that another program held may be free by now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        controller_->retry_hotkey();
}

void AppUI::_show_tray() {
    // Asking the desktop for its tray waits on the display server, and drawing the icon
    // needs the window's: both wait for the window to be on screen.
    tray_ = std::make_unique<TrayController>(*controller_, tray_factory_, windowIcon(),
                                             [this] { return isMinimized() || !isVisible(); });
    TrayIcon* icon = tray_->icon();
    if (!icon)
        return;
    connect(icon, &TrayIcon::show_window_requested, this, &AppUI::bring_to_front);
    connect(icon, &TrayIcon::all_profiles_requested, this, &AppUI::show_profile_list);
    // The same way out as the window's close button: on_close, then the program ends.
    connect(icon, &TrayIcon::quit_requested, this, &QWidget::close);
    // The window loads its icon once it is shown; the tray's looks follow it.
    connect(this, &QWidget::windowIconChanged, icon, &TrayIcon::set_window_icon);
}

void AppUI::bring_to_front() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void AppUI::closeEvent(QCloseEvent* event) {
    on_close();
    event->accept();
}

void AppUI::on_close() {
    // Accepting the close event hides the window; the event loop then returns and main()
    // destroys the window, whatever happened here.
    controller_->stop_for_close();
}

} // namespace pressiva::ui
