#include "ui/activity_log.h"

#include "ui/card_parts.h"
#include "ui/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace pressiva::ui {

namespace {

constexpr int LOG_TITLE_GAP_PX = 15;
// The log view never gets shorter than this many lines when the window is laid out. Scrolled
// to its newest line, the view shows the empty line after the last line break and leaves the
// height of about a line free below it: seven lines show the five newest lines of text.
constexpr int LOG_MIN_LINES = 7;
// The log keeps this many of its most recent lines (more than a day at one press a second) and
// drops the oldest beyond them, so that a run left going for days keeps its memory bounded.
// One block more: the line break that ends the last line opens an empty block.
constexpr int LOG_MAX_LINES = 100000;
constexpr int LOG_MAX_BLOCKS = LOG_MAX_LINES + 1;

// The plain-text layout, told that a line added at the end reaches into the empty block that
// its line break opens. Qt's layout repaints only the blocks of a change that ends in the last
// block; a change that stops one block short (as every appended line does) repaints the whole
// view, and the view then draws every visible line again for each new one. Saying the change
// takes in the block that it did create keeps the repaint to the new line and the scroll.
class AppendingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int chars_removed, int chars_added) override {
        // characterCount() counts the end-of-document mark after the last block.
        const bool appended = chars_removed == 0 && chars_added > 0 &&
                              from + chars_added == document()->characterCount() - 1;
        QPlainTextDocumentLayout::documentChanged(from, chars_removed,
                                                  appended ? chars_added + 1 : chars_added);
    }
};

// The log's scroll bar, drawn again only when what it shows changes. Each new line grows the
// range, and a scroll bar repaints itself for every change of it; once the handle has shrunk
// to its least length at the bottom, a growing log no longer changes a pixel of it.
class LogScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override {
        if (change != SliderOrientationChange && drawn_handle_ && *drawn_handle_ == handle())
            return;
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override {
        drawn_handle_ = handle();
        QScrollBar::paintEvent(event);
    }

private:
    // All that the range, the page step and the value change in the drawing.
    QRect handle() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       this);
    }

    std::optional<QRect> drawn_handle_; // where the last drawing put the handle
};

// Gives `view` a LogScrollBar. A click beside the handle pages through the lines in the view's
// own way, through a slot that it connects to the scroll bar it made; the new one is connected
// to it the same way, and a Qt without that slot keeps the view's own scroll bar.
void use_log_scroll_bar(QPlainTextEdit* view) {
    const char* const paging_slot = "_q_verticalScrollbarActionTriggered(int)";
    if (view->metaObject()->indexOfSlot(paging_slot) < 0)
        return;
    auto* bar = new LogScrollBar(Qt::Vertical, view);
    view->setVerticalScrollBar(bar);
    QObject::connect(bar, SIGNAL(actionTriggered(int)), view,
                     SLOT(_q_verticalScrollbarActionTriggered(int)));
}

} // namespace

ActivityLog::ActivityLog(const LogColours& colours, QWidget* parent) : QFrame(parent) {
    set_variant(this, Variant::Card);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(parts::CARD_INNER_PAD_PX, parts::CARD_INNER_PAD_PX,
                               parts::CARD_INNER_PAD_PX, parts::CARD_INNER_PAD_PX);
    column->setSpacing(LOG_TITLE_GAP_PX);

    auto* title_row = parts::plain_box(this);
    auto* title_layout = new QHBoxLayout(title_row);
    title_layout->setContentsMargins(0, 0, 0, 0);
    title_layout->addWidget(parts::label(title_row, QStringLiteral("Activity Log"),
                                         Variant::CardTitle, ui_font(12, true)));
    title_layout->addStretch(1);
    title_layout->addWidget(parts::label(title_row,
                                         QStringLiteral("Professional real-time logging"),
                                         Variant::CardMuted, ui_font(10)));
    column->addWidget(title_row);

    auto* log_frame = new QFrame(this);
    set_variant(log_frame, Variant::LogFrame);
    column->addWidget(log_frame, 1);
    auto* frame_layout = new QVBoxLayout(log_frame);
    // One pixel of the frame's colour shows around the view (the frame's own border adds one
    // more); the view's scroll bar sits inside it at the right, full height.
    frame_layout->setContentsMargins(1, 1, 1, 1);

    view_ = new QPlainTextEdit(log_frame);
    view_->setObjectName(QStringLiteral("log_text"));
    auto* document = new QTextDocument(view_);
    document->setDocumentLayout(new AppendingLayout(document));
    // What the view does for the document it makes itself: text measured for its own screen.
    document->documentLayout()->setPaintDevice(view_->viewport());
    view_->setDocument(document);
    use_log_scroll_bar(view_);
    set_variant(view_, Variant::TextView);
    view_->setFont(mono_font(10));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setTabChangesFocus(true); // the log is read, never typed into: Tab moves on
    // The view paints its own background (its viewport fills itself), so that a new line does
    // not repaint the cards behind it. Polished first, so that the style cannot undo the fill
    // afterwards.
    view_->ensurePolished();
    QPalette view_palette = view_->palette();
    view_palette.setColor(QPalette::Base, colours.background);
    view_palette.setColor(QPalette::Text, colours.text);
    view_->setPalette(view_palette);
    view_->viewport()->setPalette(view_palette);
    view_->viewport()->setAutoFillBackground(true);
    // Each new line resets the scroll bar's page step, which repaints it: filled first, it
    // hides the cards behind it from that repaint as well.
    view_->verticalScrollBar()->setAutoFillBackground(true);
    // Word boundaries first; a word longer than the whole line is broken, so that no
    // horizontal scroll bar ever takes one of the few visible lines.
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Engine lines are a record: no undo step may take one back, and none is kept in memory.
    view_->setUndoRedoEnabled(false);
    view_->setMaximumBlockCount(LOG_MAX_BLOCKS);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setMinimumHeight(QFontMetrics(view_->font()).lineSpacing() * LOG_MIN_LINES +
                            2 * static_cast<int>(view_->document()->documentMargin()));
    frame_layout->addWidget(view_);

    const std::pair<const char*, QColor> level_colours[] = {
        {"info", colours.info},   {"success", colours.success},     {"warning", colours.warning},
        {"error", colours.error}, {"highlight", colours.highlight},
    };
    for (const auto& [level, colour] : level_colours) {
        QTextCharFormat format;
        format.setForeground(colour);
        formats_.insert(QLatin1String(level), format);
    }
}

void ActivityLog::write_line(const QString& msg, const QString& level) {
    write_lines({{msg, level}});
}

void ActivityLog::write_lines(const QList<LogLine>& lines) {
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    // One edit: the view lays out and repaints once for the whole batch.
    end.beginEditBlock();
    for (const LogLine& line : lines) {
        // An unknown level gets no format of its own: the view's text colour.
        end.insertText(line.msg + QLatin1Char('\n'), formats_.value(line.level));
    }
    end.endEditBlock();
    QScrollBar* bar = view_->verticalScrollBar();
    if (bar->value() != bar->maximum())
        bar->setValue(bar->maximum());
}

void ActivityLog::clear() {
    view_->clear();
}

} // namespace pressiva::ui
