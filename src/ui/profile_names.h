#pragma once

#include <QString>
#include <QStringList>

namespace pressiva::ui {

// The names of the stored profiles in the order they are listed: by Unicode code point, as the
// store lists them. Kept up to date one name at a time, so that a Save or a Delete never sorts
// or copies the whole list again.
class ProfileNames {
public:
    // `names` must already be in that order.
    void assign(QStringList names) { names_ = std::move(names); }
    const QStringList& list() const { return names_; }

    // Where `name` is listed; -1 when it is not.
    qsizetype index_of(const QString& name) const;
    // Lists `name` in its place; returns that place, or -1 when it was listed already.
    qsizetype insert(const QString& name);
    // Takes `name` off the list; returns where it was, or -1 when it was not listed.
    qsizetype remove(const QString& name);

private:
    // Where `name` is or would go.
    qsizetype place_of(const QString& name) const;

    QStringList names_;
};

} // namespace pressiva::ui
