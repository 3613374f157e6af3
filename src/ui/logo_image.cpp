#include "ui/logo_image.h"

#include <QImageReader>

namespace pressiva::ui {

QImage read_logo_image(const QString& path) {
    QImageReader reader(path, "png");
    // The built-in PNG reader, without first asking every image plugin whether it knows the
    // file (which loads each plugin library: several milliseconds before the first frame).
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGBA8888)
        .scaled(LOGO_SIZE_PX, LOGO_SIZE_PX, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace pressiva::ui
