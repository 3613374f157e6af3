/*
 * Finds, adds and removes names by binary search. place_of() gives the first position not below
 * the name, and its callers compare the entry there to tell a match from a gap.
 */
#include "ui/profile_names.h"

#include <QByteArray>
#include <algorithm>

namespace pressiva::ui {

qsizetype ProfileNames::place_of(const QString& name) const {
    // Code point order is the byte order of UTF-8; QString's own compares UTF-16 units.
    const QByteArray key = name.toUtf8();
    // U+FF5E sorts before U+1F600 here, although its UTF-16 unit is above the surrogate 0xD83D.
    const auto found = std::lower_bound(
        names_.cbegin(), names_.cend(), key,
        [](const QString& listed, const QByteArray& wanted) { return listed.toUtf8() < wanted; });
    return found - names_.cbegin();
}

qsizetype ProfileNames::index_of(const QString& name) const {
    const qsizetype place = place_of(name);
    // The place can equal size(), so the bound is tested before the entry is read.
    return place < names_.size() && names_[place] == name ? place : -1;
}

qsizetype ProfileNames::insert(const QString& name) {
    const qsizetype place = place_of(name);
    if (place < names_.size() && names_[place] == name)
        return -1;
    names_.insert(place, name);
    return place;
}

qsizetype ProfileNames::remove(const QString& name) {
    const qsizetype place = index_of(name);
    if (place >= 0)
        names_.removeAt(place);
    return place;
}

} // namespace pressiva::ui
