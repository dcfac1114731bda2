#include "core/base/InputFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace input {

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Closes the descriptor when it goes out of scope.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool readAll(int fd, qint64 maxBytes, QByteArray &out, int &err)
{
    // The file may grow while it is read: read at most one byte beyond the
    // limit so that the growth is seen, whatever the size said before.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, qsizetype(n));
        if (out.size() > maxBytes)
            return true;
    }
}

} // namespace

bool entryExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QByteArray> readFile(const QString &path, qint64 maxBytes, QString *error)
{
    const QString tooLarge = QStringLiteral("larger than %1 bytes; not read").arg(maxBytes);
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
    // writer; the type check below then refuses it.
    Descriptor d{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (d.fd < 0) {
        fail(error, QStringLiteral("cannot be read (%1)").arg(systemReason(errno)));
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(d.fd, &st) != 0) {
        fail(error, QStringLiteral("cannot be read (%1)").arg(systemReason(errno)));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(error, QStringLiteral("not a regular file; not read"));
        return std::nullopt;
    }
    if (st.st_size > maxBytes) {
        fail(error, tooLarge);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    int err = 0;
    if (!readAll(d.fd, maxBytes, bytes, err)) {
        fail(error, QStringLiteral("cannot be read (%1)").arg(systemReason(err)));
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        fail(error, tooLarge);
        return std::nullopt;
    }
    return bytes;
}

} // namespace input
