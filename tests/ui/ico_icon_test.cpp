// The window's icon, read from the program's .ico file: each picture as Qt's ICO plugin reads
// it, each size decoded when asked for, no image plugin loaded on the way, and damaged files
// turned away without a crash.

#include "ui/app_ui.h"
#include "ui/ico_icon.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>

using namespace pressiva::ui;

namespace {

QString shipped_icon_path() {
    return resource_path(default_resource_base(), QStringLiteral("assets/icon.ico"));
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picture `index` of an icon file as Qt's ICO plugin reads it.
QImage read_with_ico_plugin(const QByteArray& file, int index) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    return reader.read();
}

QImage premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void append_le16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void append_le32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// A one-picture icon file: a 2x2 bitmap of `pixel` (3 or 4 bytes: blue, green, red and, with
// 32 bits, alpha) in every place, with a mask that marks the lower left pixel transparent.
QByteArray two_by_two_icon(const QByteArray& pixel) {
    const auto bits = static_cast<quint16>(pixel.size() * 8);
    QByteArray rows;
    for (int row = 0; row < 2; ++row) {
        QByteArray line = pixel + pixel;
        line.append((4 - line.size() % 4) % 4, '\0'); // rows end on 4 bytes
        rows.append(line);
    }
    QByteArray bitmap;
    append_le32(bitmap, 40); // header size
    append_le32(bitmap, 2);  // width
    append_le32(bitmap, 4);  // height: colours and mask
    append_le16(bitmap, 1);  // planes
    append_le16(bitmap, bits);
    append_le32(bitmap, 0); // uncompressed
    append_le32(bitmap, static_cast<quint32>(rows.size()));
    bitmap.append(16, '\0'); // resolution and palette counts
    bitmap.append(rows);
    // The mask: one bit per pixel, rows of 4 bytes, bottom row first; set = transparent.
    bitmap.append(QByteArray("\x80\0\0\0", 4));
    bitmap.append(QByteArray(4, '\0'));

    QByteArray file;
    append_le16(file, 0);
    append_le16(file, 1); // an icon
    append_le16(file, 1); // one picture
    file.append(QByteArray("\x02\x02\0\0", 4));
    append_le16(file, 1);
    append_le16(file, bits);
    append_le32(file, static_cast<quint32>(bitmap.size()));
    append_le32(file, 6 + 16);
    file.append(bitmap);
    return file;
}

// The image plugin libraries mapped into this process (Linux only: nullopt elsewhere).
std::optional<QSet<QByteArray>> image_plugins_loaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.lastIndexOf('/') + 1));
    }
    return plugins;
}

} // namespace

TEST(IcoIcon, EveryPictureOfTheProgramsIconDecodesAsTheIcoPluginReadsIt) {
    const QByteArray file = read_all(shipped_icon_path());
    const std::vector<IcoEntry> entries = read_ico_directory(file);
    ASSERT_EQ(entries.size(), 7u); // 256 (PNG) down to 16 (bitmaps)
    for (const IcoEntry& entry : entries) {
        SCOPED_TRACE(entry.size.width());
        const QImage ours = decode_ico_entry(file, entry);
        ASSERT_EQ(ours.size(), entry.size);
        EXPECT_EQ(premultiplied(ours), premultiplied(read_with_ico_plugin(file, entry.index)));
    }
}

TEST(IcoIcon, SmallBitmapsDecodeAsTheIcoPluginReadsThem) {
    struct Case {
        const char* name;
        QByteArray pixel;
        QRgb expected; // at the upper left
    };
    for (const Case& c :
         {Case{"32 bits, translucent", QByteArray("\x10\x20\x30\x80", 4),
               qRgba(0x30, 0x20, 0x10, 0x80)},
          Case{"32 bits, alpha zero", QByteArray("\x10\x20\x30\x00", 4),
               qRgba(0x30, 0x20, 0x10, 0)},
          Case{"24 bits (the plugin's)", QByteArray("\x10\x20\x30", 3), qRgb(0x30, 0x20, 0x10)}}) {
        SCOPED_TRACE(c.name);
        const QByteArray file = two_by_two_icon(c.pixel);
        const std::vector<IcoEntry> entries = read_ico_directory(file);
        ASSERT_EQ(entries.size(), 1u);
        const QImage image = decode_ico_entry(file, entries.front());
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(premultiplied(image), premultiplied(read_with_ico_plugin(file, 0)));
        EXPECT_EQ(image.pixel(0, 0), c.expected);
    }
}

TEST(IcoIcon, OffersEverySizeAndDecodesTheOneAskedFor) {
    const QIcon icon = load_ico_icon(shipped_icon_path());
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;

    struct Case {
        QSize asked;
        QSize given;
    };
    for (const Case& c : {Case{{64, 64}, {64, 64}}, Case{{20, 20}, {20, 20}},
                          Case{{512, 512}, {256, 256}}, Case{{40, 20}, {20, 20}}}) {
        SCOPED_TRACE(c.asked.width());
        const QPixmap pixmap = icon.pixmap(c.asked);
        EXPECT_EQ(pixmap.size(), c.given);
        EXPECT_EQ(icon.actualSize(c.asked), c.given);
    }
    // On a screen at scale 2, the picture for twice the size, drawn at half its pixels.
    const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // A size held in the file comes out as the file holds it.
    const QByteArray file = read_all(shipped_icon_path());
    const IcoEntry entry48 = read_ico_directory(file)[3];
    ASSERT_EQ(entry48.size, QSize(48, 48));
    EXPECT_EQ(premultiplied(icon.pixmap(QSize(48, 48)).toImage()),
              premultiplied(decode_ico_entry(file, entry48)));
}

TEST(IcoIcon, LoadsNoImagePlugin) {
    // Run alone (as CTest runs each test), the process has none loaded before.
    const std::optional<QSet<QByteArray>> before = image_plugins_loaded();
    if (!before)
        GTEST_SKIP() << "the process's mapped libraries cannot be listed here";
    const QIcon icon = load_ico_icon(shipped_icon_path());
    for (const QSize& size : icon.availableSizes())
        ASSERT_FALSE(icon.pixmap(size).isNull());
    EXPECT_EQ(image_plugins_loaded(), before);
}

TEST(IcoIcon, DamagedOrMissingFilesGiveNoPictures) {
    const QByteArray good = read_all(shipped_icon_path());
    QByteArray past_the_end = good.left(200); // the directory, and pictures cut off
    QByteArray wrong_type = good;
    wrong_type[2] = 2; // a cursor file
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c :
         {Case{"empty", QByteArray()}, Case{"short header", QByteArray("\0\0\1", 3)},
          Case{"cursor", wrong_type}, Case{"cut off", past_the_end},
          Case{"directory only", good.left(6 + 16 * 3)}}) {
        SCOPED_TRACE(c.name);
        const std::vector<IcoEntry> entries = read_ico_directory(c.bytes);
        EXPECT_TRUE(entries.empty());
    }
    // An entry that points past the end of the bytes it is given decodes to nothing.
    const IcoEntry entry = read_ico_directory(good)[0];
    EXPECT_TRUE(decode_ico_entry(good.left(entry.offset + 10), entry).isNull());
    EXPECT_TRUE(load_ico_icon(QStringLiteral("/nonexistent/icon.ico")).isNull());
}
