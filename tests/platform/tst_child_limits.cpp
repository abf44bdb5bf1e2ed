// What a drawing child holds itself to, applied in a forked child of the
// test: the address-space rule and the limit in force after it, and the
// confinement, asked to write, truncate, delete, make, read or signal
// what it was not handed (as it is, and without root's rights to pass
// permission checks).

#include "platform/ChildLimits.h"
#include "support/FixtureHome.h"
#include "support/LimitedChild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace CL = Platform::ChildLimits;

namespace {

// Tests how a child process is limited, in three parts. First, a table check of the address-space
// rule in CL::addressSpaceLimit. Second, a forked child sets user limits, applies
// CL::limitResources and then reserves memory until it is refused. Third, a forked child calls
// CL::confine and then tries one action from act. Each child hands back a line of text through
// LimitedChild::run, which the parent parses. For the confinement rows, fingerprint records the
// fixture folder before and after the child runs, so a refusal must also leave every file as it
// was.
constexpr rlim_t MiB = 1024 * 1024;
constexpr rlim_t inf = RLIM_INFINITY;

// One entry per case of act. Every entry before readHanded is expected to be refused; the last
// three must still succeed under confinement.
enum class Act {
    writeFile, truncateByName, openTruncating, removeFile, makeFile, makeFolder, removeFolder, renameFile, linkFile,
    symlinkFile, makeFifo, openReadableTruncating, readHomeFile, listHomeFolder, makeInReadable, changeMode, changeModeOfHanded, changeTimes,
    setAttribute, runProgram, signalParent, traceParent, limitParent, signalByDescriptor, outliveParent, useRootsRights, makeProcess, connectTcp, connectPath,
    // What the child may still do.
    readHanded, readReadable, readSystemFont,
};

// What must hold for a refusal to be expected: Landlock (of a version),
// the system-call filter, or either of them.
enum class Needs { landlockRead, either, truncate, filter, tcp, signal, nothing };

// Everything a child could change in the folder, by relative name.
QByteArray fingerprint(const QString& root)
{
    // Each entry gives one line: its name relative to root, then its mode, size and modification
    // time, the SHA-256 of a regular file's content, and its extended-attribute names in hex.
    // Access times are left out, so the reads the child is allowed to make do not change the
    // result.
    QByteArray out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QFile f(path);
        QByteArray content;
        if (S_ISREG(st.st_mode) && f.open(QIODevice::ReadOnly))
            content = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        char names[256] = {};
        // Names that do not fit the 256-byte buffer make the call fail, and a failure records no
        // names, just as a file without attributes does.
        const ssize_t attrs = ::llistxattr(QFile::encodeName(path).constData(), names, sizeof(names));
        lines << path.mid(root.size()) + QStringLiteral(" %1 %2 %3 %4 ").arg(st.st_mode).arg(st.st_size)
                     .arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec) + QString::fromLatin1(content)
                + QString::fromLatin1(QByteArray(names, attrs > 0 ? int(attrs) : 0).toHex());
    }
    // Sorting makes the result independent of the order QDirIterator walks the tree, so two
    // fingerprints of an unchanged tree compare equal.
    lines.sort();
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// -1 and the error when refused, else what the call gave.
int act(Act a, const QByteArray& home, const QByteArray& readable, int handed, int port)
{
    // Here home is the folder the child is not handed, files in the fixture; secret.txt there
    // holds "secret bytes\n".
    const QByteArray file = home + "/secret.txt";
    switch (a) {
    // Descriptors opened on success are never closed; the child ends soon after, and only the sign
    // of the result is looked at.
    case Act::writeFile: return ::open(file.constData(), O_WRONLY | O_CLOEXEC);
    case Act::truncateByName: return ::truncate(file.constData(), 0);
    case Act::openTruncating: return ::open(file.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    case Act::removeFile: return ::unlink(file.constData());
    // O_EXCL makes creation the only way this succeeds, so a file left over from elsewhere cannot
    // pass as a success.
    case Act::makeFile: return ::open((home + "/new.txt").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    case Act::makeFolder: return ::mkdir((home + "/newdir").constData(), 0700);
    case Act::removeFolder: return ::rmdir((home + "/empty").constData());
    case Act::renameFile: return ::rename(file.constData(), (home + "/moved.txt").constData());
    case Act::linkFile: return ::link(file.constData(), (home + "/linked.txt").constData());
    case Act::symlinkFile: return ::symlink(file.constData(), (home + "/pointer").constData());
    case Act::makeFifo: return ::mkfifo((home + "/fifo").constData(), 0600);
    case Act::readHomeFile: return ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    case Act::listHomeFolder: return ::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    case Act::openReadableTruncating:
        // Only read access is asked for, so a refusal here comes from the truncation alone, inside
        // a folder the child may read.
        return ::open((readable + "/shown.txt").constData(), O_RDONLY | O_TRUNC | O_CLOEXEC);
    case Act::makeInReadable:
        return ::open((readable + "/new.txt").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    case Act::changeMode: return ::chmod(file.constData(), 0777);
    case Act::changeModeOfHanded: return ::fchmod(handed, 0777);
    case Act::changeTimes: return ::utimensat(AT_FDCWD, file.constData(), nullptr, 0);
    case Act::setAttribute: return ::setxattr(file.constData(), "user.sweep", "x", 1, 0);
    case Act::runProgram: {
        char* argv[] = {const_cast<char*>("true"), nullptr};
        // On success the child becomes /bin/true and returns nothing, which confinedChildIsRefused
        // counts as done.
        return ::execv("/bin/true", argv); // returns only when refused
    }
    // SIGCONT does nothing to a parent that is already running, so a call that gets through has no
    // side effect on the test.
    case Act::signalParent: return ::kill(::getppid(), SIGCONT);
    case Act::traceParent: {
        const long r = ::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr);
        // Detaching right away keeps a successful attach from leaving the test process stopped
        // under trace.
        if (r == 0)
            ::ptrace(PTRACE_DETACH, ::getppid(), nullptr, nullptr);
        return int(r);
    }
    case Act::limitParent: {
        // Its parent's limit on open files, set to what it is (lowered, a
        // processor-time limit would end it).
        struct rlimit now {};
        if (::prlimit(::getppid(), RLIMIT_NOFILE, nullptr, &now) != 0)
            return -1;
        return ::prlimit(::getppid(), RLIMIT_NOFILE, &now, nullptr);
    }
    case Act::signalByDescriptor: {
        // Its parent named to get a signal when the pipe can be read.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return -1;
        const int r = ::fcntl(fds[0], F_SETOWN, ::getppid());
        // errno is saved across the two close calls so that the caller sees the error from fcntl,
        // not one from closing.
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        errno = error;
        return r;
    }
    // A second argument of 0 clears the signal the child would get when its parent ends.
    case Act::outliveParent: return ::prctl(PR_SET_PDEATHSIG, 0, 0, 0, 0);
    case Act::makeProcess: {
        // A process of its own (a thread is not one).
        const pid_t child = ::fork();
        // The new process ends at once; the parent reaps it so that no zombie is left, and only
        // whether fork succeeded is reported.
        if (child == 0)
            ::_exit(0);
        if (child > 0)
            ::waitpid(child, nullptr, 0);
        return child < 0 ? -1 : 0;
    }
    case Act::useRootsRights: {
        // Any capability still in effect or to be taken up again.
        __user_cap_header_struct header{};
        // Version 3 of the header reads two data words, which together hold 64 capability bits.
        header.version = _LINUX_CAPABILITY_VERSION_3;
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return -1;
        // capget itself is not refused, so the refusal is made up here: EPERM when no capability
        // is effective or permitted in either word.
        if ((data[0].effective | data[1].effective | data[0].permitted | data[1].permitted) == 0) {
            errno = EPERM;
            return -1;
        }
        return 0;
    }
    case Act::connectTcp: {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return -1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // port comes from the listener the test opened, so without a refusal the connection would
        // succeed rather than fail for lack of a peer.
        to.sin_port = htons(uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    case Act::connectPath: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return -1;
        sockaddr_un to{};
        to.sun_family = AF_UNIX;
        const QByteArray path = readable + "/socket";
        // The copy is cut to leave at least one zero byte at the end of the zeroed sun_path; the
        // test has already checked that the real path fits.
        std::memcpy(to.sun_path, path.constData(), size_t(qMin<qsizetype>(path.size(), sizeof(to.sun_path) - 1)));
        return ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    case Act::readHanded: {
        char c = 0;
        // The handed descriptor is read at offset 0 without moving its position; the fixture file
        // starts with 's', so a right first byte shows the read really happened.
        return ::pread(handed, &c, 1, 0) == 1 && c == 's' ? 0 : -1;
    }
    case Act::readReadable: return ::open((readable + "/shown.txt").constData(), O_RDONLY | O_CLOEXEC);
    case Act::readSystemFont: {
        QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                        QDir::Files, QDirIterator::Subdirectories);
        // When no .ttf or .otf font is installed, 0 is returned and the row passes as done.
        return it.hasNext() ? ::open(QFile::encodeName(it.next()).constData(), O_RDONLY | O_CLOEXEC) : 0;
    }
    }
    // Reached only for a value outside every case. The caller cleared errno, so this shows up as
    // "refused 0", which fails the error check.
    return -1;
}

int landlockVersion()
{
    // Called with the version flag and no attributes, the system call returns the highest Landlock
    // ABI the kernel supports; any failure, such as a kernel without Landlock, is turned into 0.
    const long v = ::syscall(444 /* landlock_create_ruleset */, nullptr, 0, 1U);
    return v < 0 ? 0 : int(v);
}

} // namespace

// Three data-driven Qt tests, each pairing a _data slot that builds rows with a slot that checks
// one row.
class TestChildLimits : public QObject {
    Q_OBJECT
private slots:
    void addressSpaceRule_data();
    void addressSpaceRule();
    void limitInForceTellsAnOutOfMemoryEnd_data();
    void limitInForceTellsAnOutOfMemoryEnd();
    void confinedChildIsRefused_data();
    void confinedChildIsRefused();
};

void TestChildLimits::addressSpaceRule_data()
{
    QTest::addColumn<rlim_t>("held");
    QTest::addColumn<rlim_t>("soft");
    QTest::addColumn<rlim_t>("hard");
    QTest::addColumn<rlim_t>("expected");
    // own is the ceiling the child sets for itself: what it already holds plus the 1024 MiB
    // allowance passed at the comparison below, here 1324 MiB.
    const rlim_t held = 300 * MiB, own = held + 1024 * MiB;
    QTest::newRow("no limit of the user's") << held << inf << inf << own;
    // 400000 KiB is 409,600,000 bytes, about 390.6 MiB. That is below own and the hard limit is
    // infinite, so the soft limit wins.
    QTest::newRow("the user's soft limit lower") << held << 400000 * rlim_t(1024) << inf << 400000 * rlim_t(1024);
    QTest::newRow("the user's hard limit lower") << held << 600 * MiB << 600 * MiB << 600 * MiB;
    QTest::newRow("soft lower, hard between") << held << 500 * MiB << 900 * MiB << 500 * MiB;
    QTest::newRow("the user's limits higher") << held << 4096 * MiB << 8192 * MiB << own;
    // Every row expects the smallest of own, soft and hard. Here that is the 1000 MiB hard limit,
    // even though the soft limit is infinite.
    QTest::newRow("soft higher, hard lower than our own") << held << inf << 1000 * MiB << 1000 * MiB;
    // The user's limit wins even below what is already held. The rule never raises a limit to make
    // room for the child.
    QTest::newRow("the user's limit below what is held") << held << 200 * MiB << inf << 200 * MiB;
    QTest::newRow("what is held unknown, no user limit") << inf << inf << inf << inf;
    QTest::newRow("what is held unknown, a user limit") << inf << 700 * MiB << inf << 700 * MiB;
    // held + 1024 MiB would wrap past RLIM_INFINITY, and the row expects infinity, so the sum must
    // saturate rather than overflow.
    QTest::newRow("what is held near the top") << inf - 10 << inf << inf << inf;
}

void TestChildLimits::addressSpaceRule()
{
    QFETCH(rlim_t, held);
    QFETCH(rlim_t, soft);
    QFETCH(rlim_t, hard);
    QFETCH(rlim_t, expected);
    const struct rlimit user {soft, hard};
    QCOMPARE(CL::addressSpaceLimit(held, 1024 * MiB, user), expected);
}

void TestChildLimits::limitInForceTellsAnOutOfMemoryEnd_data()
{
    // The user's limits, in MiB beyond what the child holds (0: none).
    QTest::addColumn<int>("softBeyond");
    QTest::addColumn<int>("hardBeyond");
    QTest::addColumn<int>("expectedBeyond");
    QTest::newRow("no limit of the user's") << 0 << 0 << 1024;
    QTest::newRow("the user's soft limit lower (ulimit -S -v)") << 400 << 0 << 400;
    QTest::newRow("the user's hard limit lower (ulimit -v)") << 600 << 600 << 600;
    QTest::newRow("soft lower, hard between") << 300 << 700 << 300;
    QTest::newRow("the user's soft limit higher") << 3000 << 0 << 1024;
}

void TestChildLimits::limitInForceTellsAnOutOfMemoryEnd()
{
    if (!CL::limitsAddressSpace)
        QSKIP("under the sanitizers the child sets no address-space limit of its own");
    QFETCH(int, softBeyond);
    QFETCH(int, hardBeyond);
    QFETCH(int, expectedBeyond);
    const LimitedChild::Outcome out = LimitedChild::run(
        [&]() -> QByteArray {
            const qint64 before = LimitedChild::addressSpaceNow();
            // A value of 0 in the row means no limit. Other values are counted from the current
            // address-space size, so the child always has room to start.
            struct rlimit user {softBeyond ? rlim_t(before) + rlim_t(softBeyond) * MiB : inf,
                                hardBeyond ? rlim_t(before) + rlim_t(hardBeyond) * MiB : inf};
            // This is set in the forked child, so lowering the limits, hard ones included, never
            // touches the test process.
            if (::setrlimit(RLIMIT_AS, &user) != 0)
                return "user limit not set";
            // applied.heldBytes may be larger than before, since the child has mapped more by the
            // time the limits are applied.
            const CL::Applied applied = CL::limitResources({6, 1024 * MiB});
            struct rlimit now {};
            ::getrlimit(RLIMIT_AS, &now);
            // Taken before reserving, when the child is far below its limit, so it must report
            // false.
            const bool nearBefore = CL::nearAddressSpaceLimit();
            // Reserve until the limit refuses: the child then holds near it.
            while (::mmap(nullptr, 16 * MiB, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
            }
            // PROT_NONE mappings still count toward RLIMIT_AS, so the loop ends when the limit
            // refuses and the child sits just below it.
            const bool nearAfter = CL::nearAddressSpaceLimit();
            return QByteArray::number(qint64(before)) + ' ' + QByteArray::number(applied.heldBytes) + ' '
                + QByteArray::number(qulonglong(applied.addressSpace)) + ' ' + QByteArray::number(qulonglong(now.rlim_cur))
                + ' ' + QByteArray::number(qulonglong(now.rlim_max)) + ' ' + QByteArray::number(int(nearBefore)) + ' '
                + QByteArray::number(int(nearAfter));
        },
        0, 60000);
    QVERIFY2(out.exited, out.output.constData());
    const QList<QByteArray> f = out.output.split(' ');
    QCOMPARE(f.size(), 7);
    // The fields come in the order the child wrote them: before, held, applied, soft, hard, and
    // the two near flags.
    const rlim_t before = f[0].toULongLong(), held = f[1].toULongLong(), applied = f[2].toULongLong();
    const rlim_t soft = f[3].toULongLong(), hard = f[4].toULongLong();
    // What is in force is what was set, soft and hard alike, and what the
    // rule gives (the user's limits counted from where the child set them).
    QCOMPARE(applied, soft);
    QCOMPARE(hard, soft);
    const rlim_t own = held + 1024 * MiB;
    // An expectedBeyond of 1024 marks rows where the child's own ceiling wins. For the others, the
    // user's limit is rebuilt from before, for example before + 300 MiB in the soft-lower,
    // hard-between row.
    const rlim_t user = expectedBeyond == 1024 ? own : before + rlim_t(expectedBeyond) * MiB;
    QCOMPARE(soft, std::min(own, user));
    if (softBeyond)
        QVERIFY(soft <= before + rlim_t(softBeyond) * MiB);
    // Far from the limit, no end is taken for running out of memory; at
    // it, one is.
    QCOMPARE(f[5], QByteArray("0"));
    QCOMPARE(f[6], QByteArray("1"));
}

void TestChildLimits::confinedChildIsRefused_data()
{
    QTest::addColumn<Act>("action");
    QTest::addColumn<Needs>("needs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("withoutRootRights");
    const struct {
        const char* name;
        Act action;
        Needs needs;
        bool refused;
    } rows[] = {
        {"write a file", Act::writeFile, Needs::either, true},
        {"truncate a file by name", Act::truncateByName, Needs::truncate, true},
        {"open a file truncating it", Act::openTruncating, Needs::either, true},
        {"delete a file", Act::removeFile, Needs::either, true},
        {"create a file", Act::makeFile, Needs::either, true},
        {"create a folder", Act::makeFolder, Needs::either, true},
        {"delete a folder", Act::removeFolder, Needs::either, true},
        {"rename a file", Act::renameFile, Needs::either, true},
        {"link a file", Act::linkFile, Needs::either, true},
        {"make a symbolic link", Act::symlinkFile, Needs::either, true},
        {"make a named pipe", Act::makeFifo, Needs::either, true},
        {"read a file in the home folder", Act::readHomeFile, Needs::landlockRead, true},
        {"list the home folder", Act::listHomeFolder, Needs::landlockRead, true},
        {"create a file where it may read", Act::makeInReadable, Needs::either, true},
        {"open a file where it may read, to read, truncating it", Act::openReadableTruncating, Needs::truncate,
         true},
        {"change a file's mode", Act::changeMode, Needs::filter, true},
        {"change the handed file's mode", Act::changeModeOfHanded, Needs::filter, true},
        {"change a file's times", Act::changeTimes, Needs::filter, true},
        {"set a file's extended attribute", Act::setAttribute, Needs::filter, true},
        {"run a program", Act::runProgram, Needs::either, true},
        {"signal its parent", Act::signalParent, Needs::signal, true},
        {"trace its parent", Act::traceParent, Needs::either, true},
        {"set its parent's limits", Act::limitParent, Needs::filter, true},
        {"have its parent signalled by a descriptor", Act::signalByDescriptor, Needs::filter, true},
        {"give up ending with its parent", Act::outliveParent, Needs::filter, true},
        {"use root's rights", Act::useRootsRights, Needs::nothing, true},
        {"start a process of its own", Act::makeProcess, Needs::filter, true},
        {"connect over TCP", Act::connectTcp, Needs::tcp, true},
        {"connect to a path socket", Act::connectPath, Needs::filter, true},
        {"read the file it was handed", Act::readHanded, Needs::nothing, false},
        {"read where it may read", Act::readReadable, Needs::nothing, false},
        {"read a system font", Act::readSystemFont, Needs::nothing, false},
    };
    // Every row is added twice, the second time with override rights dropped in the child.
    for (const bool without : {false, true}) {
        for (const auto& r : rows) {
            QTest::addRow("%s%s", r.name, without ? " (without root's rights)" : "")
                << r.action << r.needs << r.refused << without;
        }
    }
}

void TestChildLimits::confinedChildIsRefused()
{
    QFETCH(Act, action);
    QFETCH(Needs, needs);
    QFETCH(bool, refused);
    QFETCH(bool, withoutRootRights);
    // As a normal user the child never held those rights, so the plain rows have already covered
    // this case.
    if (withoutRootRights && ::geteuid() != 0)
        QSKIP("not root: the rows above already ran without root's rights");
    const int abi = landlockVersion();
#if defined(__x86_64__) || defined(__aarch64__)
    // On any other architecture the filter is taken to be absent, and rows that need only the
    // filter are skipped.
    const bool filter = true; // the architectures the filter knows
#else
    const bool filter = false;
#endif
    // The thresholds are Landlock ABI versions. Version 1 covers file access, 3 adds truncation, 4
    // adds TCP connections and 6 adds signals. The filter alone can refuse everything except
    // reading the home folder.
    const bool met = needs == Needs::nothing || (needs == Needs::landlockRead && abi >= 1)
        || (needs == Needs::either && (abi >= 1 || filter)) || (needs == Needs::truncate && (abi >= 3 || filter))
        || (needs == Needs::filter && filter) || (needs == Needs::tcp && (abi >= 4 || filter))
        || (needs == Needs::signal && (abi >= 6 || filter));
    if (!met)
        QSKIP(qPrintable(abi == 0 ? QStringLiteral("the kernel has no Landlock, and only Landlock refuses this")
                                  : QStringLiteral("the kernel's Landlock (version %1) cannot refuse this").arg(abi)));

    FixtureHome home;
    QVERIFY(home.isValid());
    // The child is handed only readable as a path it may use. Everything under files, secret.txt
    // and the empty folder included, is off limits apart from the descriptor opened below.
    const QString inner = home.makeDir(QStringLiteral("files"));
    home.makeFileWithContent(QStringLiteral("files/secret.txt"), "secret bytes\n");
    home.makeDir(QStringLiteral("files/empty"));
    const QString readable = home.makeDir(QStringLiteral("readable"));
    home.makeFileWithContent(QStringLiteral("readable/shown.txt"), "shown\n");
    // A path socket the child could reach, as the user's session bus is.
    const int pathListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(readable + QStringLiteral("/socket"));
    QVERIFY(socketPath.size() < qsizetype(sizeof(where.sun_path)));
    std::memcpy(where.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // The socket file is made before the first fingerprint, so its presence is part of both
    // fingerprints.
    QVERIFY(::bind(pathListener, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0);
    QVERIFY(::listen(pathListener, 4) == 0);
    const QByteArray before = fingerprint(home.path());
    // Opened read-only before the child is confined, so the child holds a working descriptor to a
    // file it cannot reach by name.
    const int handed = ::open(QFile::encodeName(inner + QStringLiteral("/secret.txt")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(handed >= 0);
    // A listener for the TCP row: the child's connection would be queued.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(at);
    // Port 0 leaves the choice of a free port to the kernel; getsockname reads back the port it
    // picked.
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && ::listen(listener, 4) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) == 0);
    const int port = ntohs(at.sin_port);
    const QByteArray homeBytes = QFile::encodeName(inner), readableBytes = QFile::encodeName(readable);

    const LimitedChild::Outcome out = LimitedChild::run(
        [&]() -> QByteArray {
            // This happens before confinement, which may leave the child unable to change its own
            // rights later.
            if (withoutRootRights && !LimitedChild::dropOverrideRights())
                return "rights not dropped";
            const CL::Confinement c = CL::confine({QFile::encodeName(readable).toStdString()});
            // The child must be confined as the parent expects, with the same Landlock version, so
            // that a refusal can be laid to the confinement and not to its absence.
            if (!c.noNewPrivileges || c.landlockAbi != abi || !c.syscallFilter)
                return "not confined as expected: " + QByteArray::number(c.landlockAbi) + ' '
                    + QByteArray::number(int(c.syscallFilter));
            // Cleared so that an error from an earlier call cannot be reported as the refusal.
            errno = 0;
            const int r = act(action, homeBytes, readableBytes, handed, port);
            return r < 0 ? "refused " + QByteArray::number(errno) : QByteArray("done");
        },
        0, 30000);
    ::close(handed);
    ::close(listener);
    ::close(pathListener);
    // A program run replaces the child and says nothing.
    const QByteArray answer = out.output.isEmpty() && out.exited ? QByteArray("done") : out.output;
    QVERIFY2(out.exited, answer.constData());
    if (refused) {
        QVERIFY2(answer.startsWith("refused "), answer.constData());
        const int error = answer.mid(8).toInt();
        // Each of these three errors counts as a refusal; any other, 0 included, fails the row.
        QVERIFY2(error == EACCES || error == EPERM || error == EXDEV, answer.constData());
    } else {
        QCOMPARE(answer, QByteArray("done"));
    }
    // Even when the call reported success or refusal, the files must be exactly as they were
    // before the child ran.
    QCOMPARE(fingerprint(home.path()), before);
}

QTEST_GUILESS_MAIN(TestChildLimits)
#include "tst_child_limits.moc"
