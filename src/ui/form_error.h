#pragma once

#include <QString>
#include <stdexcept>

namespace pressiva::ui {

// A refusal of the settings form (an empty key list or stop key). The message tells the user
// what to type instead.
class FormError : public std::runtime_error {
public:
    explicit FormError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace pressiva::ui
