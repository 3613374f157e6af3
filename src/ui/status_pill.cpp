/*
 * Lays out a light beside a status text and switches both between two looks. Text and look are set
 * separately, so a caller changes both when the state changes; the light has no colours until
 * show_running is first called.
 */
#include "ui/status_pill.h"

#include "ui/card_parts.h"
#include "ui/status_dot.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pressiva::ui {

StatusPill::StatusPill(Colours colours, QWidget* parent) : QFrame(parent), colours_(colours) {
    set_variant(this, Variant::StatusPill);
    setObjectName(QStringLiteral("status_pill"));
    auto* pill_row = new QHBoxLayout(this);
    pill_row->setContentsMargins(12, 0, 12, 0);
    pill_row->setSpacing(0);

    dot_ = new StatusDot(this);
    dot_->setObjectName(QStringLiteral("status_dot"));
    auto* dot_box = new QVBoxLayout;
    // With the 12 px light, 10 + 12 + 10 makes this column 32 px high; the 8 is the gap before the
    // text.
    dot_box->setContentsMargins(0, 10, 8, 10);
    dot_box->addWidget(dot_);
    pill_row->addLayout(dot_box);

    label_ = parts::label(this, QStringLiteral("STOPPED"), Variant::StatusLabel, ui_font(10, true));
    label_->setObjectName(QStringLiteral("status_label"));
    pill_row->addWidget(label_, 0, Qt::AlignVCenter);
}

void StatusPill::set_text(const QString& status) {
    label_->setText(status);
}

void StatusPill::show_running(bool running) {
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(label_)}) {
        // Qt does not reapply style sheet rules when a property changes, hence the repolish.
        widget->setProperty("running", running);
        repolish(widget);
    }
    dot_->set_background(running ? colours_.running : colours_.stopped);
    dot_->set_fill(running ? colours_.light_running : colours_.light_stopped);
}

} // namespace pressiva::ui
