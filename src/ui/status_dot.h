#pragma once

#include <QColor>
#include <QWidget>

namespace pressiva::ui {

// The small round light of the status pill: a 12 × 12 square in a background colour with an
// 8 px disc in its middle. Both colours are set by the window's status look.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int SIZE_PX = 12;
    static constexpr int DISC_DIAMETER_PX = 8;

    explicit StatusDot(QWidget* parent = nullptr);

    QColor background() const { return background_; }
    void set_background(const QColor& colour);
    QColor fill() const { return fill_; }
    void set_fill(const QColor& colour);

    QSize sizeHint() const override { return {SIZE_PX, SIZE_PX}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QColor fill_;
};

} // namespace pressiva::ui
