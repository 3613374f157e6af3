#include "ui/profiles_card.h"

#include "ui/card_parts.h"
#include "ui/combo_text.h"
#include "ui/grid_cell.h"
#include "ui/settings_form.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <initializer_list>

namespace pressiva::ui {

using namespace parts;

ProfilesCard::ProfilesCard(QWidget* parent) : QFrame(parent) {
    set_variant(this, Variant::Card);
    QGridLayout* grid = card_grid(this);

    place(grid,
          label(this, QStringLiteral("Profiles & Presets"), Variant::CardTitle, ui_font(12, true)),
          {0, 0}, Sticky::West);
    place(grid,
          label(this, QStringLiteral("Save, load and manage automation setups"), Variant::CardSub,
                ui_font(10)),
          {1, 0}, Sticky::West, {.top = 2, .bottom = 18});

    auto* prof_row = plain_box(this);
    place(grid, prof_row, {2, 0}, Sticky::Fill);
    QGridLayout* prof_grid = plain_grid(prof_row);
    prof_grid->setColumnStretch(1, 1);
    place(prof_grid, field_caption(prof_row, QStringLiteral("Active profile")), {0, 0},
          Sticky::West, {.right = 10});
    profile_combo_ = read_only_combo(prof_row);
    profile_combo_->setObjectName(QStringLiteral("profile_combo"));
    // Sized by its column, not by its entries: measuring every name of a long list would
    // cost more than the rest of the window, and the column is wider than a name anyway.
    profile_combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // That policy makes room for an icon's height; the entries have no icons, and the list
    // keeps the height of its text alone.
    profile_combo_->setIconSize(QSize(0, 0));
    place(prof_grid, profile_combo_, {0, 1}, Sticky::Fill);

    auto* btns = plain_box(this);
    place(grid, btns, {3, 0}, Sticky::Fill, {.top = 12});
    QGridLayout* btn_grid = plain_grid(btns);
    btn_grid->setHorizontalSpacing(BUTTON_GAP_PX);
    save_btn_ = subtle_button(btns, QStringLiteral("💾 SAVE"));
    save_as_btn_ = subtle_button(btns, QStringLiteral("🧩 SAVE AS…"));
    delete_btn_ = subtle_button(btns, QStringLiteral("🗑 DELETE"));
    save_btn_->setObjectName(QStringLiteral("save_profile_btn"));
    save_as_btn_->setObjectName(QStringLiteral("save_as_btn"));
    delete_btn_->setObjectName(QStringLiteral("delete_btn"));
    for (int column = 0; column < 3; ++column)
        btn_grid->setColumnStretch(column, 1);
    btn_grid->addWidget(save_btn_, 0, 0);
    btn_grid->addWidget(save_as_btn_, 0, 1);
    btn_grid->addWidget(delete_btn_, 0, 2);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    place(grid, separator, {4, 0}, Sticky::Fill, {.top = 16, .bottom = 16});

    place(grid,
          label(this, QStringLiteral("Automation Settings"), Variant::CardTitle, ui_font(12, true)),
          {5, 0}, Sticky::West);
    place(grid,
          label(this, QStringLiteral("Multiple keys, interval modes and auto-start"),
                Variant::CardSub, ui_font(10)),
          {6, 0}, Sticky::West, {.top = 2, .bottom = 18});

    form_ = new SettingsForm(this);
    place(grid, form_, {7, 0}, Sticky::Fill);
    keep_content_top_left(grid);

    connect(profile_combo_, &QComboBox::activated, this, &ProfilesCard::profile_picked);
    connect(save_btn_, &QPushButton::clicked, this, &ProfilesCard::save_requested);
    connect(save_as_btn_, &QPushButton::clicked, this, &ProfilesCard::save_as_requested);
    connect(delete_btn_, &QPushButton::clicked, this, &ProfilesCard::delete_requested);
}

QString ProfilesCard::active_name() const {
    return combo_text(profile_combo_);
}

void ProfilesCard::show_active(const QString& name, int index) {
    profile_combo_->setPlaceholderText(index < 0 ? name : QString());
    profile_combo_->setCurrentIndex(index);
}

void ProfilesCard::set_profiles(const QStringList& profiles) {
    // Replacing the entries emits no `activated`, so this never counts as a pick.
    profile_combo_->clear();
    profile_combo_->addItems(profiles);
}

void ProfilesCard::insert_profile(int index, const QString& name) {
    profile_combo_->insertItem(index, name);
}

void ProfilesCard::remove_profile(int index) {
    profile_combo_->removeItem(index);
}

void ProfilesCard::set_inputs_enabled(bool enabled) {
    // A disabled list cannot be picked from; an enabled one is read-only (it is not editable),
    // so re-enabling returns it to read-only rather than free typing.
    for (QWidget* input :
         std::initializer_list<QWidget*>{profile_combo_, save_btn_, save_as_btn_, delete_btn_})
        input->setEnabled(enabled);
    form_->set_inputs_enabled(enabled);
}

void ProfilesCard::open_list() {
    if (profile_combo_->isEnabled())
        profile_combo_->showPopup();
}

} // namespace pressiva::ui
