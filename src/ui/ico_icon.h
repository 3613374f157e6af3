#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace pressiva::ui {

// One picture of a Windows .ico file: where its bytes lie in the file.
struct IcoEntry {
    QSize size;
    qsizetype offset = 0;
    qsizetype length = 0;
    int index = 0; // its place in the file's directory
};

// The pictures listed in an .ico file's directory whose bytes lie inside the file. Empty when
// the bytes are not an icon file.
std::vector<IcoEntry> read_ico_directory(const QByteArray& file);

// One picture of the file, decoded: a PNG with Qt's built-in reader, a 32-bit bitmap with its
// alpha here, anything else with Qt's ICO plugin. A null image when it cannot be read.
QImage decode_ico_entry(const QByteArray& file, const IcoEntry& entry);

// An icon of every size in an .ico file that decodes a size when it is asked for instead of
// keeping all of them decoded: a window icon is asked for each size once, when it is set, and
// then holds only the file's name. Reads the file with the built-in PNG reader and the bitmap
// decoder above, so that no image plugin is loaded for the usual icon file. A null icon when
// the file is missing or lists no picture.
QIcon load_ico_icon(const QString& path);

} // namespace pressiva::ui
