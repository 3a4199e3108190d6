// quenbarrow-icon FOLDER SIZE...: writes the program's icon as
// FOLDER/SIZExSIZE/apps/quenbarrow.png for each size, in the layout of an
// icon theme. Larger sizes keep the pixels sharp; smaller ones are smoothed.

#include "app/Icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quenbarrow-icon FOLDER SIZE...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QImage icon = QuenbarrowIcon();
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "quenbarrow-icon: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const Qt::TransformationMode mode = size >= icon.width() ? Qt::FastTransformation : Qt::SmoothTransformation;
        if (!QDir().mkpath(folder) || !icon.scaled(size, size, Qt::IgnoreAspectRatio, mode).save(folder + "/quenbarrow.png")) {
            std::fprintf(stderr, "quenbarrow-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
