#include "ui/settings_form.h"

#include "ui/card_parts.h"
#include "ui/combo_text.h"
#include "ui/grid_cell.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace pressiva::ui {

using namespace parts;

namespace {

// Darkened by Fusion to about #6c6e76 for the box outline.
const QString CHECK_BOX_OUTLINE_BASE = QStringLiteral("#8a8d96");

const QStringList INTERVAL_MODES = {QStringLiteral("fixed"), QStringLiteral("random"),
                                    QStringLiteral("smart")};

} // namespace

SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = plain_grid(this);
    grid->setColumnStretch(0, 1);

    place(grid, field_caption(this, QStringLiteral("Keys (comma separated)")), {0, 0}, Sticky::West,
          {.bottom = 6});
    keys_entry_ = form_entry(this);
    place(grid, keys_entry_, {1, 0}, Sticky::Fill, {.bottom = 14});
    place(grid, field_caption(this, QStringLiteral("Stop key")), {2, 0}, Sticky::West,
          {.bottom = 6});
    stop_entry_ = form_entry(this);
    place(grid, stop_entry_, {3, 0}, Sticky::Fill, {.bottom = 14});

    auto* rowm = plain_box(this);
    place(grid, rowm, {4, 0}, Sticky::Fill);
    QGridLayout* mode_grid = plain_grid(rowm);
    mode_grid->setColumnStretch(1, 1);
    place(mode_grid, field_caption(rowm, QStringLiteral("Interval mode")), {0, 0}, Sticky::West,
          {.right = 10});
    mode_combo_ = read_only_combo(rowm);
    mode_combo_->addItems(INTERVAL_MODES);
    set_combo_text(mode_combo_, QStringLiteral("fixed"));
    place(mode_grid, mode_combo_, {0, 1}, Sticky::Fill);

    mode_fields_ = new QFrame(this);
    place(grid, mode_fields_, {5, 0}, Sticky::Fill, {.top = 12});
    QGridLayout* fields_grid = plain_grid(mode_fields_);
    fields_grid->setColumnStretch(0, 1);
    fields_grid->setColumnStretch(1, 1);
    fixed_label_ = field_caption(mode_fields_, QStringLiteral("Fixed interval (s)"));
    fixed_entry_ = form_entry(mode_fields_);
    rmin_label_ = field_caption(mode_fields_, QStringLiteral("Min (s)"));
    rmin_entry_ = form_entry(mode_fields_);
    rmax_label_ = field_caption(mode_fields_, QStringLiteral("Max (s)"));
    rmax_entry_ = form_entry(mode_fields_);
    smart_base_label_ = field_caption(mode_fields_, QStringLiteral("Smart base (s)"));
    smart_base_entry_ = form_entry(mode_fields_);
    smart_jit_label_ = field_caption(mode_fields_, QStringLiteral("Jitter (%)"));
    smart_jit_entry_ = form_entry(mode_fields_);
    for (QWidget* widget : mode_fields_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widget->hide();

    autostart_chk_ = new QCheckBox(QStringLiteral("Auto start this profile on launch"), this);
    set_variant(autostart_chk_, Variant::CardCheck);
    autostart_chk_->setFont(ui_font(10));
    autostart_chk_->setFocusPolicy(Qt::TabFocus); // as the buttons: a click keeps the focus
    // Fusion fills the box with the base colour (the card's) and outlines it with the window
    // colour darkened, which on the card's own colour would not show.
    QPalette check_palette = autostart_chk_->palette();
    check_palette.setColor(QPalette::Window, QColor(CHECK_BOX_OUTLINE_BASE));
    autostart_chk_->setPalette(check_palette);
    place(grid, autostart_chk_, {6, 0}, Sticky::West, {.top = 16});

    place(grid,
          label(this, QStringLiteral("Tip: keys example: e, space, f1 | stop key example: f12"),
                Variant::Hint, ui_font(9)),
          {7, 0}, Sticky::West, {.top = 10});

    connect(mode_combo_, &QComboBox::activated, this, [this] { refresh_mode_fields(); });
}

void SettingsForm::refresh_mode_fields() {
    auto* grid = static_cast<QGridLayout*>(mode_fields_->layout());
    clear_grid(grid);
    for (QWidget* widget : mode_fields_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widget->hide();

    auto show_at = [grid](QWidget* widget, Cell cell, Sticky sticky, Pad pad) {
        place(grid, widget, cell, sticky, pad);
        widget->show();
    };
    const Pad caption_pad{.bottom = 6};
    const QString mode = combo_text(mode_combo_);
    if (mode == QLatin1String("fixed")) {
        show_at(fixed_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(fixed_entry_, {1, 0}, Sticky::Fill, {});
    } else if (mode == QLatin1String("random")) {
        show_at(rmin_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(rmax_label_, {0, 1}, Sticky::West, caption_pad);
        show_at(rmin_entry_, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(rmax_entry_, {1, 1}, Sticky::Fill, {});
    } else {
        show_at(smart_base_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(smart_jit_label_, {0, 1}, Sticky::West, caption_pad);
        show_at(smart_base_entry_, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(smart_jit_entry_, {1, 1}, Sticky::Fill, {});
    }
}

} // namespace pressiva::ui
