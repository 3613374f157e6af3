// The licence window behind the LICENSE button: the licence text in a window of its own.

#include "ui/app_ui.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace pressiva::ui {

namespace {

constexpr int LICENSE_WIDTH_PX = 720;
constexpr int LICENSE_HEIGHT_PX = 520;
constexpr int LICENSE_MIN_WIDTH_PX = 520;
constexpr int LICENSE_MIN_HEIGHT_PX = 360;
constexpr int LICENSE_PADDING_PX = 14;
constexpr int LICENSE_FONT_PT = 10;

// The licence text, or an error message for the box. Invalid UTF-8 counts as unreadable.
struct LicenseText {
    QString text;
    // Empty means success: show_license tests this field alone, so each failure has to put a
    // message here.
    QString error;
};

LicenseText read_license(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure and returns whatever it got, so without this check a read
    // that broke off would pass for a shorter licence.
    if (file.error() != QFileDevice::NoError) {
        return {{}, file.errorString()};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() converts only when its result becomes a QString, so the explicit type matters: with
    // auto, hasError() would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return {{}, QStringLiteral("The file is not valid UTF-8 text.")};
    }
    // Pairs go before lone carriage returns: "a\r\nb" becomes "a\nb" here, while the reverse order
    // would turn it into "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return {text, {}};
}

} // namespace

void AppUI::show_license() {
    const LicenseText license = read_license(resource_path(QStringLiteral("LICENSE.txt")));
    // Leaves before any dialog exists, so a failed read shows only the error box.
    if (!license.error.isEmpty()) {
        dialogs_->show_error(QStringLiteral("License"),
                             QStringLiteral("Could not open LICENSE.txt\n\n%1").arg(license.error));
        return;
    }

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("license_dialog"));
    // Closing deletes the dialog and, with it, its view and layout; each call builds a new one and
    // reads the file again. If it is still open when the window is destroyed, the window deletes
    // it as its parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("License"));
    set_variant(dialog, Variant::Window);
    dialog->resize(LICENSE_WIDTH_PX, LICENSE_HEIGHT_PX);
    dialog->setMinimumSize(LICENSE_MIN_WIDTH_PX, LICENSE_MIN_HEIGHT_PX);
    // Set before show(), since a change of modality has no effect on a window already visible.
    dialog->setWindowModality(Qt::ApplicationModal);

    auto* view = new QPlainTextEdit(dialog);
    view->setObjectName(QStringLiteral("license_text"));
    set_variant(view, Variant::TextView);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WordWrap);
    // Hiding the bar does not stop scrolling: the wheel and the keyboard still move through a long
    // text.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFont(mono_font(LICENSE_FONT_PT));
    view->setPlainText(license.text);
    view->setReadOnly(true);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(LICENSE_PADDING_PX, LICENSE_PADDING_PX, LICENSE_PADDING_PX,
                               LICENSE_PADDING_PX);
    layout->addWidget(view);

    // show(), not exec(): the command returns at once while the dialog keeps the input.
    dialog->show();
}

} // namespace pressiva::ui
