// Writes the program's icon as PNG files for the desktop's icon theme, drawn by
// the same code that draws the window icon:
//   kox-icon-files OUTDIR SIZE...
// gives OUTDIR/<SIZE>x<SIZE>/apps/korvane-ox.png for each size.

#include "monitor/gui/MonitorIcons.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: kox-icon-files OUTDIR SIZE...\n", stderr);
        return 2;
    }
    // Painting into an image needs no application object and no display.
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "kox-icon-files: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            kox::MonitorIcons::paintWindow(painter, size);
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        const QString file = dir + QStringLiteral("/korvane-ox.png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "kox-icon-files: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
