#include "ui/ico_icon.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace pressiva::ui {
namespace {

constexpr qsizetype DIRECTORY_HEADER_BYTES = 6;
constexpr qsizetype DIRECTORY_ENTRY_BYTES = 16;
constexpr quint16 ICON_RESOURCE_TYPE = 1;
constexpr qsizetype BITMAP_HEADER_BYTES = 40; // BITMAPINFOHEADER
constexpr quint32 BITMAP_UNCOMPRESSED = 0;    // BI_RGB
const QByteArray PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);

template <typename T> T little_endian_at(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// The size that a directory byte gives: 0 stands for 256.
int directory_side(const QByteArray& file, qsizetype offset) {
    const auto side = static_cast<unsigned char>(file[offset]);
    return side == 0 ? 256 : side;
}

QImage read_with(const QByteArray& bytes, const char* format, int image_index) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the reader of that format: asking every plugin whether it knows the bytes would
    // load each plugin library into the process.
    reader.setAutoDetectImageFormat(false);
    if (image_index > 0 && !reader.jumpToImage(image_index))
        return {};
    return reader.read();
}

// A 32-bit bitmap: rows stored bottom up, each pixel blue, green, red, alpha. Its alpha is the
// transparency, and the mask stored after it is not read (as Qt's ICO plugin reads it). Null
// for any other bitmap (fewer bits, a palette, compression).
QImage decode_alpha_bitmap(const QByteArray& file, const IcoEntry& entry) {
    if (entry.length < BITMAP_HEADER_BYTES)
        return {};
    const qsizetype header = entry.offset;
    const auto header_size = little_endian_at<quint32>(file, header);
    const auto width = little_endian_at<qint32>(file, header + 4);
    const auto height_with_mask = little_endian_at<qint32>(file, header + 8);
    const auto bits = little_endian_at<quint16>(file, header + 14);
    const auto compression = little_endian_at<quint32>(file, header + 16);
    if (header_size != BITMAP_HEADER_BYTES || bits != 32 || compression != BITMAP_UNCOMPRESSED ||
        width != entry.size.width() || height_with_mask != 2 * entry.size.height())
        return {};
    const int height = entry.size.height();
    const qsizetype row_bytes = qsizetype(width) * 4;
    if (entry.length < BITMAP_HEADER_BYTES + row_bytes * height)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    const char* pixels = file.constData() + header + BITMAP_HEADER_BYTES;
    for (int y = 0; y < height; ++y) {
        const char* source = pixels + row_bytes * (height - 1 - y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // 0xAARRGGBB: the bytes B, G, R, A read as one number.
            target[x] = qFromLittleEndian<quint32>(source + qsizetype(x) * 4);
        }
    }
    return image;
}

// Whether a picture of size `candidate` draws one of the wanted size better than one of size
// `best`: the smallest of those at least as large, else the largest. (QIcon's own engine
// chooses the same way.)
bool draws_better(const QSize& candidate, const QSize& best, const QSize& wanted) {
    const auto covers = [&wanted](const QSize& size) {
        return size.width() >= wanted.width() && size.height() >= wanted.height();
    };
    const auto area = [](const QSize& size) { return qint64(size.width()) * size.height(); };
    if (covers(candidate) != covers(best))
        return covers(candidate);
    return covers(candidate) ? area(candidate) < area(best) : area(candidate) > area(best);
}

const IcoEntry* best_entry(const std::vector<IcoEntry>& entries, const QSize& wanted) {
    const IcoEntry* best = nullptr;
    for (const IcoEntry& entry : entries) {
        if (!best || draws_better(entry.size, best->size, wanted))
            best = &entry;
    }
    return best;
}

class IcoIconEngine final : public QIconEngine {
public:
    IcoIconEngine(QString path, std::vector<IcoEntry> entries)
        : path_(std::move(path)), entries_(std::move(entries)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const IcoEntry* entry = best_entry(entries_, size);
        if (!entry)
            return {};
        const QSize picture = entry->size;
        return picture.width() <= size.width() && picture.height() <= size.height()
                   ? picture
                   : picture.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const IcoEntry* entry = best_entry(entries_, size);
        if (!entry)
            return {};
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImage image = decode_ico_entry(file.readAll(), *entry);
        if (image.isNull())
            return {};
        const QSize fitted = actualSize(size, mode, state);
        if (image.size() != fitted)
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        if (mode != QIcon::Normal) {
            if (const QStyle* style = QApplication::style()) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                pixmap = style->generatedIconPixmap(mode, pixmap, &option);
            }
        }
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap picture = pixmap(rect.size(), mode, state);
        if (picture.isNull())
            return;
        QRect target(QPoint(), picture.size());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const IcoEntry& entry : entries_)
            sizes.append(entry.size);
        return sizes;
    }

    QIconEngine* clone() const override { return new IcoIconEngine(path_, entries_); }

    QString key() const override { return QStringLiteral("pressiva-ico"); }

private:
    QString path_;
    std::vector<IcoEntry> entries_;
};

} // namespace

std::vector<IcoEntry> read_ico_directory(const QByteArray& file) {
    if (file.size() < DIRECTORY_HEADER_BYTES || little_endian_at<quint16>(file, 0) != 0 ||
        little_endian_at<quint16>(file, 2) != ICON_RESOURCE_TYPE)
        return {};
    const int count = little_endian_at<quint16>(file, 4);
    std::vector<IcoEntry> entries;
    for (int index = 0; index < count; ++index) {
        const qsizetype at = DIRECTORY_HEADER_BYTES + qsizetype(index) * DIRECTORY_ENTRY_BYTES;
        if (at + DIRECTORY_ENTRY_BYTES > file.size())
            break;
        IcoEntry entry;
        entry.size = QSize(directory_side(file, at), directory_side(file, at + 1));
        entry.length = little_endian_at<quint32>(file, at + 8);
        entry.offset = little_endian_at<quint32>(file, at + 12);
        entry.index = index;
        if (entry.length > 0 && entry.offset < file.size() &&
            entry.length <= file.size() - entry.offset)
            entries.push_back(entry);
    }
    return entries;
}

QImage decode_ico_entry(const QByteArray& file, const IcoEntry& entry) {
    if (entry.offset < 0 || entry.length <= 0 || entry.offset > file.size() ||
        entry.length > file.size() - entry.offset)
        return {};
    const QByteArray bytes = file.mid(entry.offset, entry.length);
    if (bytes.startsWith(PNG_SIGNATURE))
        return read_with(bytes, "png", 0);
    QImage image = decode_alpha_bitmap(file, entry);
    if (image.isNull())
        image = read_with(file, "ico", entry.index);
    return image;
}

QIcon load_ico_icon(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<IcoEntry> entries = read_ico_directory(file.readAll());
    if (entries.empty())
        return {};
    return QIcon(new IcoIconEngine(path, std::move(entries)));
}

} // namespace pressiva::ui
