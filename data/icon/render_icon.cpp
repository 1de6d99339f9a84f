// vornel-icon-render: draws the icon's SVG at the desktop's bitmap sizes, so that
// the installed icon files and the program's own icon come from one drawing.
//
//   vornel-icon-render ICON.svg OUTDIR NAME SIZE...
//
// writes OUTDIR/<SIZE>x<SIZE>/apps/NAME.png for every SIZE, and OUTDIR/NAME.ico
// holding the same bitmaps (those of 256 pixels or less) for Windows.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "IcoFile.h"

int main(int argc, char** argv) {
    // Runs during the build, where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: vornel-icon-render ICON.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "vornel-icon-render: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    std::vector<IcoImage> icoImages;
    for (const QString& sizeText : args.mid(4)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "vornel-icon-render: bad size %s\n", qPrintable(sizeText));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, args[3]);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QFile out(file);
        if (!image.save(&buffer, "PNG") || !QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) ||
            out.write(png) != png.size() || !out.flush()) {
            std::fprintf(stderr, "vornel-icon-render: cannot write %s\n", qPrintable(file));
            return 1;
        }
        if (size <= 256) icoImages.push_back({size, png.toStdString()});
    }
    const QString icoFile = QStringLiteral("%1/%2.ico").arg(args[2], args[3]);
    std::string ico;
    QFile icoOut(icoFile);
    if (BuildIco(icoImages, &ico) != IcoResult::Ok || !icoOut.open(QIODevice::WriteOnly) ||
        icoOut.write(ico.data(), static_cast<qint64>(ico.size())) != static_cast<qint64>(ico.size()) ||
        !icoOut.flush()) {
        std::fprintf(stderr, "vornel-icon-render: cannot write %s\n", qPrintable(icoFile));
        return 1;
    }
    return 0;
}
