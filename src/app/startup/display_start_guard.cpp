#include "app/startup/display_start_guard.h"

#include "app/startup/missing_display.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace pressiva::app::startup {

namespace {

// One message of the toolkit, with copies of its context's texts (which need not outlive the
// call that reported it).
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;

    void pass_on() const {
        const QMessageLogContext context(file.empty() ? nullptr : file.c_str(), line,
                                         function.empty() ? nullptr : function.c_str(),
                                         category.c_str());
        qt_message_output(type, context, text);
    }
};

} // namespace

struct DisplayStartGuard::HeldMessages {
    std::mutex lock;
    std::vector<HeldMessage> messages;
    QtMessageHandler previous_handler = nullptr;

    void pass_on_all() {
        std::vector<HeldMessage> held;
        {
            const std::lock_guard<std::mutex> guard(lock);
            held.swap(messages);
        }
        for (const HeldMessage& message : held)
            message.pass_on();
    }
};

namespace {

// The guard standing by: Qt's message handler is a plain function, so it finds the guard's
// messages here. Set only while a DisplayStartGuard lives.
std::atomic<DisplayStartGuard::HeldMessages*> standing_guard{nullptr};

std::string copy_of(const char* text) {
    return text ? std::string(text) : std::string();
}

// Whether Qt ends the process after this message: its fatal messages, and warnings or criticals
// where QT_FATAL_WARNINGS or QT_FATAL_CRITICALS asks for it (any value but 0). Holding such a
// message back would end the process without a word.
bool ends_the_process(QtMsgType type) {
    const auto asked = [](const char* variable) {
        const QByteArray value = qgetenv(variable);
        return !value.isEmpty() && value != "0";
    };
    switch (type) {
    case QtFatalMsg:
        return true;
    case QtCriticalMsg:
        return asked("QT_FATAL_CRITICALS") || asked("QT_FATAL_WARNINGS");
    case QtWarningMsg:
        return asked("QT_FATAL_WARNINGS");
    default:
        return false;
    }
}

void hold_or_report(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayStartGuard::HeldMessages* held = standing_guard.load();
    if (!held) { // the guard ended while this message was on its way
        qt_message_output(type, context, text);
        return;
    }
    if (!ends_the_process(type)) {
        const std::lock_guard<std::mutex> guard(held->lock);
        held->messages.push_back(HeldMessage{type, copy_of(context.file), context.line,
                                             copy_of(context.function), copy_of(context.category),
                                             text});
        return;
    }
    if (const std::string reason = missing_display_reason(); !reason.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        std::fflush(stderr);
        std::_Exit(1); // the toolkit is half started: nothing of it may run on
    }
    // Another fault than the display: the toolkit says what it said, and ends the process as it
    // would.
    qInstallMessageHandler(held->previous_handler);
    held->pass_on_all();
    qt_message_output(type, context, text);
}

} // namespace

DisplayStartGuard::DisplayStartGuard() : held_(std::make_unique<HeldMessages>()) {
    held_->previous_handler = qInstallMessageHandler(hold_or_report);
    standing_guard.store(held_.get());
}

DisplayStartGuard::~DisplayStartGuard() {
    qInstallMessageHandler(held_->previous_handler);
    standing_guard.store(nullptr);
    held_->pass_on_all();
}

} // namespace pressiva::app::startup
