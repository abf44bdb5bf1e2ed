// Draws the pictures named on its command line as a drawing helper would:
// each opened first, then (unless --unconfined) limited and confined as
// the helpers are, and only then Qt's GUI, its plugins and its fonts set
// up and the pictures decoded. Says, for each, its size and a hash of its
// pixels, or "null".

#include "platform/ChildLimits.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    namespace CL = Platform::ChildLimits;
    bool confined = true;
    std::vector<std::unique_ptr<QFile>> files;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--unconfined") {
            confined = false;
            continue;
        }
        auto file = std::make_unique<QFile>(QFile::decodeName(argv[i]));
        if (!file->open(QIODevice::ReadOnly))
            return 2;
        files.push_back(std::move(file));
    }
    if (confined) {
        CL::limitResources({6, 1024LL * 1024 * 1024});
        CL::confine({QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)).toStdString()});
    }
    QGuiApplication app(argc, argv);
    QByteArray out;
    for (const auto& file : files) {
        QImageReader reader(file.get());
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            out += "null\n";
            continue;
        }
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        out += QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ' '
            + QCryptographicHash::hash(bits, QCryptographicHash::Sha256).toHex() + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
