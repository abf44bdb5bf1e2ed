// sweepbarrow-decode: the one process in which a file's bytes reach an
// image, SVG or PDF decoder (DecodeHelper.h). By its arguments it renders
// the first page of the PDF open on its input (PdfPageWire.h), decodes the
// picture open there for the preview, or decodes a screen's icons
// (PictureWire.h, PictureHelper.h); the program starts it and kills it at
// its deadline. It holds itself to an address space of
// PdfPage::memoryLimit beyond what it holds once started (or the user's
// own lower limit), to a few seconds of processor time, to no core file,
// and, where the system can, to writing nowhere and reading only what
// drawing needs (ChildLimits.h); it ends with its parent, and says nothing.

#include "platform/ChildLimits.h"
#include "platform/PdfPage.h"
#include "platform/PdfPageWire.h"
#include "platform/PictureHelper.h"

#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPdfDocument>

#include <cstring>
#include <new>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace Platform::PdfPage;
namespace ChildLimits = Platform::ChildLimits;
using Platform::PictureHelper::writeAll;

[[noreturn]] void outOfMemory()
{
    ::_exit(Wire::exitOutOfMemory);
}

// The PDF reader ends the process itself when an allocation fails: an
// end that comes with the address space near its limit is told apart as
// running out of memory.
void onFatalSignal(int)
{
    ::_exit(ChildLimits::nearAddressSpaceLimit() ? Wire::exitOutOfMemory : Wire::exitFailed);
}

void catchFatalSignals()
{
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE})
        ::sigaction(sig, &sa, nullptr);
}

void limitSelf()
{
    if (!ChildLimits::endWithParent())
        ::_exit(Wire::exitFailed);
    // Only the PDF, the output and /dev/null are open.
    ChildLimits::closeDescriptorsFrom(3);
    // Processor time a little beyond the parent's deadline, its backstop;
    // the address space the lower of the user's own limit and what is
    // held now and a page's allowance.
    ChildLimits::limitResources({deadlineMs / 1000 + 1, rlim_t(memoryLimit)});
    // Qt's plugins, wherever this Qt keeps them, are loaded when first drawn.
    ChildLimits::confine({QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)).toStdString()});
}

int renderPage()
{
    QFile file;
    if (::lseek(0, 0, SEEK_SET) != 0 || !file.open(0, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Wire::exitDamaged;
    QPdfDocument doc;
    doc.load(&file);
    if (doc.status() != QPdfDocument::Status::Ready) {
        const QPdfDocument::Error error = doc.error();
        return error == QPdfDocument::Error::IncorrectPassword || error == QPdfDocument::Error::UnsupportedSecurityScheme
            ? Wire::exitEncrypted
            : Wire::exitDamaged;
    }
    if (doc.pageCount() < 1)
        return Wire::exitDamaged;
    const QSizeF points = doc.pagePointSize(0);
    if (points.isEmpty())
        return Wire::exitDamaged;
    const QSize target = points.scaled(QSizeF(maxSide, maxSide), Qt::KeepAspectRatio)
                             .toSize()
                             .expandedTo(QSize(1, 1))
                             .boundedTo(QSize(maxSide, maxSide));
    const QImage page = doc.render(0, target);
    if (page.isNull())
        return Wire::exitFailed;
    // Pages are transparent where nothing is drawn: put them on white.
    QImage flat(page.size().boundedTo(QSize(maxSide, maxSide)), QImage::Format_RGB32);
    if (flat.isNull())
        return Wire::exitOutOfMemory;
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, page);
    Wire::Header header{};
    std::memcpy(header.magic, Wire::magic, sizeof(header.magic));
    header.width = quint32(flat.width());
    header.height = quint32(flat.height());
    header.pages = quint32(doc.pageCount());
    if (!writeAll(reinterpret_cast<const char*>(&header), sizeof(header)))
        return Wire::exitFailed;
    for (int y = 0; y < flat.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char*>(flat.constScanLine(y)), size_t(flat.width()) * 4))
            return Wire::exitFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // --first-page | --picture HINT SIDE | --icons SIDE
    const Platform::PictureHelper::Mode mode = Platform::PictureHelper::modeOf(argc, argv);
    if (mode.kind == Platform::PictureHelper::Kind::none)
        return 64;
    limitSelf();
    std::set_new_handler(outOfMemory);
    catchFatalSignals();
    const int result = Platform::PictureHelper::runAll(mode, renderPage);
    // Ends without running exit handlers: nothing is left to say.
    ::_exit(result);
}
