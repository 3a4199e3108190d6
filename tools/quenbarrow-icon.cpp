// SPDX-License-Identifier: MIT
// quenbarrow-icon FOLDER SIZE...: writes the program's icon in the layout of
// an icon theme: FOLDER/SIZExSIZE/apps/quenbarrow.png for each size, each
// drawn at that size, and FOLDER/scalable/apps/quenbarrow.svg.

#include "app/Icon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

// Works through the sizes in order, then writes the SVG, stopping at the first failure and leaving
// earlier files in place. Exit status 2 means bad arguments, 1 a failed write. WriteFile flushes
// before reporting success because QFile buffers, so a full disk may show only then.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quenbarrow-icon FOLDER SIZE...\n");
        return 2;
    }
    // Must precede the QGuiApplication constructor, which picks the platform plugin; offscreen
    // lets this run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString theme = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text with no leading number, so this rejects that too.
        if (size <= 0) {
            std::fprintf(stderr, "quenbarrow-icon: not a size: %s\n", argv[i]);
            return 2;
        }
        // One arg(size) fills both %2 places: 48 gives 48x48.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder) || !QuenbarrowIcon(size).save(folder + "/quenbarrow.png")) {
            std::fprintf(stderr, "quenbarrow-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = theme + "/scalable/apps";
    if (!QDir().mkpath(scalable) || !WriteFile(scalable + "/quenbarrow.svg", QuenbarrowIconSvg())) {
        std::fprintf(stderr, "quenbarrow-icon: cannot write %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
