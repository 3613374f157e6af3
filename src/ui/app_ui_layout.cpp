// The widgets of the main window: a header band (logo, title, notice, status pill) over three
// cards, each a widget class that owns its widgets (ProfilesCard with the SettingsForm,
// ControlsCard with the RunOptionsForm, ActivityLog).
//
// Every widget is created with its final parent, in the order in which Tab should visit it:
// Qt's default focus chain is the order of creation.

#include "ui/activity_log.h"
#include "ui/app_ui.h"
#include "ui/card_parts.h"
#include "ui/cards_scroller.h"
#include "ui/controls_card.h"
#include "ui/logo_image.h"
#include "ui/profiles_card.h"
#include "ui/status_pill.h"
#include "ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pressiva::ui {

using namespace parts;

namespace {

constexpr int HEADER_HEIGHT_PX = 82;
constexpr int HEADER_SIDE_PAD_PX = 20;
constexpr int MAIN_AREA_PAD_PX = 20;
constexpr int CARD_GAP_X_PX = 20;
constexpr int CARD_GAP_Y_PX = 30;

} // namespace

void AppUI::_build_ui() {
    auto* root = new QWidget(this);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(root);

    _build_header(root);
    _build_main_area(root);
    _apply_status_look(false); // the window starts in the stopped look
}

void AppUI::_build_header(QWidget* parent) {
    auto* header = new QFrame(parent);
    set_variant(header, Variant::Header);
    header->setFixedHeight(HEADER_HEIGHT_PX);
    parent->layout()->addWidget(header);

    auto* band = new QHBoxLayout(header);
    band->setContentsMargins(HEADER_SIDE_PAD_PX, 0, HEADER_SIDE_PAD_PX, 0);
    band->setSpacing(0);

    // Left part: logo and title box.
    auto* left = plain_box(header);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 0, 0);
    left_row->setSpacing(0);
    band->addWidget(left, 0, Qt::AlignVCenter);

    _load_logo();
    if (!logo_img.isNull()) {
        auto* logo_label = new QLabel(left);
        logo_label->setObjectName(QStringLiteral("logo_label"));
        logo_label->setPixmap(logo_img);
        logo_label->setFixedSize(LOGO_SIZE_PX, LOGO_SIZE_PX);
        left_row->addWidget(logo_label);
        left_row->addSpacing(10);
    }

    auto* tbox = plain_box(left);
    auto* titles = new QVBoxLayout(tbox);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    left_row->addWidget(tbox);
    titles->addWidget(
        label(tbox, QStringLiteral("PRESSIVA"), Variant::HeaderTitle, ui_font(16, true)), 0,
        Qt::AlignLeft);
    titles->addWidget(
        label(tbox, QStringLiteral(" Automation Tool"), Variant::HeaderMuted, ui_font(10)), 0,
        Qt::AlignLeft);

    band->addStretch(1);

    // Right part: notice and status pill.
    auto* right = plain_box(header);
    auto* right_row = new QHBoxLayout(right);
    right_row->setContentsMargins(0, 0, 0, 0);
    right_row->setSpacing(0);
    band->addWidget(right, 0, Qt::AlignVCenter);

    right_row->addWidget(label(right, APP_COPYRIGHT, Variant::HeaderMuted, ui_font(9)));
    right_row->addSpacing(12);

    status_pill_ = new StatusPill({.running = theme.running_green,
                                   .stopped = theme.stopped_gray,
                                   .light_running = theme.status_light_running,
                                   .light_stopped = theme.status_light_stopped},
                                  right);
    right_row->addWidget(status_pill_, 0, Qt::AlignVCenter);
}

void AppUI::_load_logo() {
    // Optional: any failure leaves the header without a logo, and says nothing. The picture
    // is usually decoded already, on the thread that the constructor started.
    const QImage image = logo_image_.valid()
                             ? logo_image_.get()
                             : read_logo_image(resource_path(QStringLiteral("assets/logo.png")));
    if (image.isNull())
        return;
    logo_img = QPixmap::fromImage(image);
}

void AppUI::_build_main_area(QWidget* parent) {
    // Two rows: the cards, which scroll on a short screen instead of squeezing their fields,
    // and the log under them, which stays in view. The log takes the height that the cards
    // leave and gives it up first, down to its few lines; only then do the cards scroll, so
    // that the run buttons, the status and the newest lines are seen together.
    auto* main_frame = new QFrame(parent);
    set_variant(main_frame, Variant::MainArea);
    parent->layout()->addWidget(main_frame);
    auto* rows = new QVBoxLayout(main_frame);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* scroller = new CardsScroller(main_frame);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields, not to the area
    rows->addWidget(scroller);
    scroller_ = scroller;

    auto* main_area = new QFrame;
    set_variant(main_area, Variant::MainArea);
    scroller->setWidget(main_area); // before its children exist, so Tab visits them in order

    auto* grid = new QGridLayout(main_area);
    grid->setContentsMargins(MAIN_AREA_PAD_PX, MAIN_AREA_PAD_PX, MAIN_AREA_PAD_PX, 0);
    grid->setHorizontalSpacing(CARD_GAP_X_PX);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    profiles_card_ = new ProfilesCard(main_area);
    profiles_card_->setObjectName(QStringLiteral("profiles_card"));
    grid->addWidget(profiles_card_, 0, 0);
    controls_card_ = new ControlsCard(main_area);
    controls_card_->setObjectName(QStringLiteral("controls_card"));
    grid->addWidget(controls_card_, 0, 1);

    // A box layout gives an item with a stretch factor only its minimum before the others have
    // their natural size: the log's few lines.
    log_row_ = new QVBoxLayout;
    log_row_->setContentsMargins(MAIN_AREA_PAD_PX, CARD_GAP_Y_PX, MAIN_AREA_PAD_PX,
                                 MAIN_AREA_PAD_PX);
    rows->addLayout(log_row_, 1);
    activity_log_ = new ActivityLog(theme.log, main_frame);
    log_row_->addWidget(activity_log_);
}

int AppUI::_content_height() const {
    return HEADER_HEIGHT_PX + scroller_->sizeHint().height() + log_row_->minimumSize().height();
}

} // namespace pressiva::ui
