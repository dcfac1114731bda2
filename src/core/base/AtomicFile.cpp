#include "core/base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace atomicfile {

namespace {
FaultHook &hook()
{
    static FaultHook h;
    return h;
}
} // namespace

void setFaultHook(FaultHook h)
{
    hook() = std::move(h);
}

} // namespace atomicfile

namespace {

using atomicfile::Step;

// A failed step: the entry it concerns and errno.
struct Failure
{
    QString what;
    int err = 0;
};

int injected(Step step, const QString &name)
{
    const atomicfile::FaultHook &h = atomicfile::hook();
    return h ? h(step, name) : 0;
}

QByteArray native(const QString &s)
{
    return QFile::encodeName(s);
}

QString reasonOf(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool report(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("%1: cannot be written (%2)").arg(path, why);
    return false;
}

// Closes the descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("not a regular file");
}

QString randomSuffix()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

// One system call with its injected fault: -1 with errno set when either failed.
template<typename Call>
auto step(Step s, const QString &name, Call call) -> decltype(call())
{
    if (const int err = injected(s, name)) {
        errno = err;
        return -1;
    }
    decltype(call()) r;
    do {
        r = call();
    } while (r < 0 && errno == EINTR);
    return r;
}

bool writeAll(int fd, const QByteArray &bytes, const QString &name, int &err)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = step(Step::Write, name, [&] { return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done)); });
        if (n < 0) {
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Creates `name` in the folder `dirfd` (it must not exist), writes `bytes`,
// syncs and closes it. On failure the new file is removed again.
bool writeNewFile(int dirfd, const QString &name, const QByteArray &bytes, mode_t mode, Failure &f)
{
    const QByteArray n = native(name);
    f.what = name;
    const int fd = step(Step::Open, name, [&] {
        return ::openat(dirfd, n.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd < 0) {
        f.err = errno;
        return false;
    }
    int err = 0;
    bool ok = true;
    if (mode != 0 && ::fchmod(fd, mode) != 0) {
        err = errno;
        ok = false;
    }
    ok = ok && writeAll(fd, bytes, name, err);
    if (ok && step(Step::Sync, name, [&] { return ::fdatasync(fd); }) != 0) {
        err = errno;
        ok = false;
    }
    // close() can report a failed write of its own (network file systems);
    // it is never repeated, the descriptor is gone either way.
    const int closeFault = injected(Step::Close, name);
    const int closed = ::close(fd);
    if (ok && (closeFault != 0 || (closed != 0 && errno != EINTR))) {
        err = closeFault != 0 ? closeFault : errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dirfd, n.constData(), 0);
        f.err = err;
    }
    return ok;
}

// Follows the link at `path` (a chain of them) to the path it finally names,
// which need not exist. Empty when the chain is too long or unreadable.
QString followLinks(QString path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buffer[4096];
        const ssize_t n = ::readlink(native(path).constData(), buffer, sizeof buffer - 1);
        if (n < 0)
            return {};
        const QString target = QFile::decodeName(QByteArray(buffer, qsizetype(n)));
        path = QFileInfo(target).isAbsolute() ? target : QFileInfo(path).absolutePath() + QLatin1Char('/') + target;
    }
    return {};
}

// The folder and the name of `path` ("." when it has no folder part).
std::pair<QString, QString> splitPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("."), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

void syncFolder(int dirfd)
{
    // The rename is durable once the folder is synced; a file system that
    // cannot sync folders still renamed atomically.
    ::fsync(dirfd);
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, OutputPath kind)
{
    QString target = path;
    struct stat st;
    bool exists = ::lstat(native(path).constData(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        if (kind == OutputPath::Owned)
            return report(error, path, QStringLiteral("it is a symbolic link; files of the project and program folders are not written through links"));
        target = followLinks(path);
        if (target.isEmpty())
            return report(error, path, reasonOf(ELOOP));
        exists = ::lstat(native(target).constData(), &st) == 0;
    }
    if (exists && !S_ISREG(st.st_mode))
        return report(error, path, QStringLiteral("it is %1, not a regular file").arg(kindOf(st.st_mode)));

    const std::pair<QString, QString> parts = splitPath(target);
    const QString &folder = parts.first;
    const QString &name = parts.second;
    if (name.isEmpty())
        return report(error, path, QStringLiteral("no file name"));
    const Fd dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return report(error, path, reasonOf(errno));

    const QString temporary = QLatin1Char('.') + name + QStringLiteral(".tmp-") + randomSuffix();
    Failure f;
    if (!writeNewFile(dir.fd, temporary, bytes, exists ? (st.st_mode & 07777) : 0, f))
        return report(error, path, reasonOf(f.err));
    // rename() replaces the entry itself: a link put there meanwhile is
    // replaced, never followed.
    if (step(Step::Rename, name, [&] {
            return ::renameat(dir.fd, native(temporary).constData(), dir.fd, native(name).constData());
        }) != 0) {
        const int err = errno;
        ::unlinkat(dir.fd, native(temporary).constData(), 0);
        return report(error, path, reasonOf(err));
    }
    syncFolder(dir.fd);
    return true;
}

// ------------------------------------------------------------ folder as a unit

namespace {

QStringList entriesOf(int dirfd)
{
    QStringList names;
    const int copy = ::dup(dirfd);
    if (copy < 0)
        return names;
    DIR *d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return names;
    }
    ::rewinddir(d);
    while (const dirent *e = ::readdir(d)) {
        const QString n = QFile::decodeName(e->d_name);
        if (n != QLatin1String(".") && n != QLatin1String(".."))
            names << n;
    }
    ::closedir(d);
    return names;
}

// Removes the folder `name` in `parentfd` that this writer made, with the
// files in it; sub-folders are left (it never makes any).
void removeOwnFolder(int parentfd, const QString &name)
{
    const QByteArray n = native(name);
    const Fd dir(::openat(parentfd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0)
        return;
    for (const QString &e : entriesOf(dir.fd))
        ::unlinkat(dir.fd, native(e).constData(), 0);
    ::unlinkat(parentfd, n.constData(), AT_REMOVEDIR);
}

QString newPrefix(const QString &name)
{
    return QLatin1Char('.') + name + QStringLiteral(".new-");
}

QString oldPrefix(const QString &name)
{
    return QLatin1Char('.') + name + QStringLiteral(".old-");
}

// A run killed between the two renames of the fallback left the old folder
// under its ".old-" name and none under `name`: put it back. Then removes
// the leftover folders of interrupted runs.
void recoverInterruptedRun(int parentfd, const QString &name)
{
    struct stat st;
    const bool present = ::fstatat(parentfd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    for (const QString &e : entriesOf(parentfd)) {
        if (!present && e.startsWith(oldPrefix(name))
            && ::renameat(parentfd, native(e).constData(), parentfd, native(name).constData()) == 0)
            break;
    }
    for (const QString &e : entriesOf(parentfd)) {
        if (e.startsWith(newPrefix(name)) || e.startsWith(oldPrefix(name)))
            removeOwnFolder(parentfd, e);
    }
}

// Checks the old folder: every entry must be a regular file. Fills `keep`
// with the entries that are not replaced and `modes` with the old modes.
bool inspectOldFolder(int olddir, const QList<NamedBytes> &files, QStringList &keep, QHash<QString, mode_t> &modes,
                      QString &entry, QString &problem)
{
    for (const QString &e : entriesOf(olddir)) {
        struct stat st;
        if (::fstatat(olddir, native(e).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            entry = e;
            problem = QStringLiteral("it is %1, not a regular file").arg(kindOf(st.st_mode));
            return false;
        }
        bool replaced = false;
        for (const NamedBytes &f : files)
            replaced = replaced || f.first == e;
        if (replaced)
            modes.insert(e, st.st_mode & 07777);
        else
            keep << e;
    }
    return true;
}

// Swaps the folders `from` and `to` in `parentfd`; when `to` does not exist
// `from` simply takes its name. Falls back to two renames on a file system
// without the exchange.
bool swapFolders(int parentfd, const QString &from, const QString &to, bool toExists, QString &oldName, int &err)
{
    const QByteArray f = native(from), t = native(to);
    if (!toExists) {
        if (step(Step::Rename, to, [&] { return ::renameat2(parentfd, f.constData(), parentfd, t.constData(), RENAME_NOREPLACE); }) == 0)
            return true;
        err = errno;
        return false;
    }
    if (step(Step::Exchange, to, [&] { return ::renameat2(parentfd, f.constData(), parentfd, t.constData(), RENAME_EXCHANGE); }) == 0) {
        oldName = from;
        return true;
    }
    err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return false;
    // No exchange here: move the old folder aside, then the new one in. A
    // kill between the two leaves no folder under `to` and the old pair under
    // its aside name, which the next run puts back.
    oldName = oldPrefix(to) + randomSuffix();
    const QByteArray o = native(oldName);
    if (step(Step::Rename, to, [&] { return ::renameat(parentfd, t.constData(), parentfd, o.constData()); }) != 0) {
        err = errno;
        return false;
    }
    if (step(Step::Rename, to, [&] { return ::renameat(parentfd, f.constData(), parentfd, t.constData()); }) != 0) {
        err = errno;
        ::renameat(parentfd, o.constData(), parentfd, t.constData());
        return false;
    }
    return true;
}

} // namespace

bool replaceFolderAtomically(const QString &parent, const QString &name, const QList<NamedBytes> &files, QString *error)
{
    const QString folderPath = parent + QLatin1Char('/') + name;
    const Fd pdir(::open(native(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (pdir.fd < 0)
        return report(error, folderPath, reasonOf(errno));
    recoverInterruptedRun(pdir.fd, name);

    struct stat st;
    const bool exists = ::fstatat(pdir.fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(st.st_mode))
        return report(error, folderPath, QStringLiteral("it is a symbolic link; files of the project folder are not written through links"));
    if (exists && !S_ISDIR(st.st_mode))
        return report(error, folderPath, QStringLiteral("it is %1, not a folder").arg(kindOf(st.st_mode)));

    QStringList keep;
    QHash<QString, mode_t> modes;
    const Fd olddir(exists ? ::openat(pdir.fd, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (exists) {
        QString entry, problem;
        if (olddir.fd < 0)
            return report(error, folderPath, reasonOf(errno));
        if (!inspectOldFolder(olddir.fd, files, keep, modes, entry, problem))
            return report(error, folderPath + QLatin1Char('/') + entry, problem);
    }

    const QString fresh = newPrefix(name) + randomSuffix();
    if (::mkdirat(pdir.fd, native(fresh).constData(), exists ? (st.st_mode & 07777) : 0777) != 0)
        return report(error, folderPath, reasonOf(errno));
    auto failFresh = [&](const QString &what, int err) {
        removeOwnFolder(pdir.fd, fresh);
        return report(error, what, reasonOf(err));
    };
    const Fd newdir(::openat(pdir.fd, native(fresh).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (newdir.fd < 0)
        return failFresh(folderPath, errno);
    for (const NamedBytes &file : files) {
        Failure f;
        if (!writeNewFile(newdir.fd, file.first, file.second, modes.value(file.first, 0), f))
            return failFresh(folderPath + QLatin1Char('/') + file.first, f.err);
    }
    for (const QString &e : keep) {
        if (::linkat(olddir.fd, native(e).constData(), newdir.fd, native(e).constData(), 0) != 0)
            return failFresh(folderPath + QLatin1Char('/') + e, errno);
    }
    if (step(Step::Sync, fresh, [&] { return ::fsync(newdir.fd); }) != 0)
        return failFresh(folderPath, errno);

    QString oldName;
    int err = 0;
    if (!swapFolders(pdir.fd, fresh, name, exists, oldName, err))
        return failFresh(folderPath, err);
    syncFolder(pdir.fd);
    if (!oldName.isEmpty())
        removeOwnFolder(pdir.fd, oldName);
    return true;
}
