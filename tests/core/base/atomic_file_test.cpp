// The atomic writer under failure: injected faults at every system call, a
// real full disk (a small tmpfs, when the tests run as root), outputs that
// are links or not regular files, and the bank folder replaced as a unit.
#include "TestSupport.h"
#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using atomicfile::Step;

// Injects `err` at the first call of `step` while it lives.
class Fault
{
public:
    // The hook returns 0 for every other step, and for this step after it has fired, so only the
    // first call of `step` fails. It captures `this`, so a Fault must stay where it was made.
    Fault(Step step, int err)
    {
        atomicfile::setFaultHook([step, err, this](Step s, const QString &) {
            if (s != step || m_fired)
                return 0;
            m_fired = true;
            return err;
        });
    }
    // Clears the hook so that the checks after each scope, and later cases, run without faults.
    ~Fault() { atomicfile::setFaultHook({}); }
    bool fired() const { return m_fired; }

private:
    bool m_fired = false;
};

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file whose name starts
    // with a dot would make the comparison fail; sorting by name keeps the comparison stable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString reason(int err)
{
    // The system's message for `err`, which each error text must contain.
    return QString::fromLocal8Bit(std::strerror(err));
}

struct FaultCase
{
    Step step;
    int err;
    qsizetype size; // small files were the ones emptied by a buffered writer
};

TEST(AtomicFile, EveryFailedStepIsReportedAndTheOldFileStays)
{
    // Each step of the writer fails at least once, some with several errno values and data sizes.
    const FaultCase cases[] = {
        {Step::Open, EACCES, 10},        {Step::Write, ENOSPC, 10},    {Step::Write, ENOSPC, 200000},
        {Step::Write, EIO, 1000},        {Step::Sync, EIO, 10},        {Step::Sync, ENOSPC, 200000},
        {Step::Close, EIO, 10},          {Step::Close, EDQUOT, 5000},  {Step::Rename, EIO, 10},
        {Step::Rename, EROFS, 5000},
    };
    for (const FaultCase &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
        // The old content uses 'o' and the new one 'n', so any partial overwrite shows in the
        // comparison.
        const QByteArray old(1904, 'o');
        ASSERT_TRUE(testsupport::writeAll(path, old));
        QString error;
        {
            Fault fault(c.step, c.err);
            EXPECT_FALSE(writeFileAtomically(path, QByteArray(c.size, 'n'), &error)) << int(c.step);
            EXPECT_TRUE(fault.fired());
        }
        EXPECT_EQ(testsupport::readAll(path), old) << int(c.step);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(reason(c.err))) << error.toStdString();
        // strerror gives "Unknown error ..." for numbers it does not know, so this text would mean
        // the writer reported some other errno than the injected one.
        EXPECT_FALSE(error.contains(QStringLiteral("Unknown error"))) << error.toStdString();
        // No temporary file is left behind.
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("ParGen.xml")}) << int(c.step);
    }
}

TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessel.xml"));
    // The first write creates the file; the chmod then gives it a mode that the second write must
    // keep.
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(testsupport::readAll(path), QByteArray("new"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Tessel.xml")});
}

// ------------------------------------------------------------ a real full disk

// A 256 KiB tmpfs, mounted for one test when the tests run as root.
class SmallDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mounting needs root; without it, or when the mount fails, the test is skipped, not
        // failed.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a small tmpfs";
        ASSERT_TRUE(m_dir.isValid());
        // A 256 KiB tmpfs is mounted over the temporary folder, so the writes below meet a real
        // ENOSPC.
        if (::mount("tessel-test", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Fills the disk: what is left is less than a block.
    void fill()
    {
        QFile filler(path("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Unbuffered, each 4096-byte write reaches the file system at once, and the loop stops at
        // the first short or failed write.
        while (filler.write(block) == block.size()) {
        }
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(SmallDisk, EverySaveOnAFullDiskFailsAndLeavesTheOldFileByteIdentical)
{
    // Small files were emptied by a buffered writer; large ones failed late.
    for (qsizetype size : {qsizetype(100), qsizetype(1904), qsizetype(16000), qsizetype(93000)}) {
        const QByteArray old(size, 'o');
        ASSERT_TRUE(writeFileAtomically(path("out.mib"), old));
        // The old file is written before the disk is filled, so it keeps its space, and the new
        // content of size + 10 bytes cannot fit in what is left.
        fill();
        QString error;
        EXPECT_FALSE(writeFileAtomically(path("out.mib"), QByteArray(size + 10, 'n'), &error)) << size;
        EXPECT_EQ(testsupport::readAll(path("out.mib")), old) << size;
        EXPECT_TRUE(error.contains(reason(ENOSPC))) << error.toStdString();
        // Only the filler and the output remain, so no temporary file survives the failure; the
        // filler is removed to give the next round room.
        EXPECT_EQ(entries(m_dir.path()), QStringList({QStringLiteral("filler"), QStringLiteral("out.mib")}));
        QFile::remove(path("filler"));
    }
}

TEST_F(SmallDisk, BankFolderOnAFullDiskKeepsTheOldPair)
{
    // The pair takes 27136 + 57344 bytes, about a third of the disk, so after fill() no second
    // pair fits beside it.
    ASSERT_TRUE(replaceFolderAtomically(m_dir.path(), QStringLiteral("bin"),
                                        {{QStringLiteral("bank1.bin"), QByteArray(27136, '1')},
                                         {QStringLiteral("bank2.bin"), QByteArray(57344, '2')}}));
    fill();
    QString error;
    EXPECT_FALSE(replaceFolderAtomically(m_dir.path(), QStringLiteral("bin"),
                                         {{QStringLiteral("bank1.bin"), QByteArray(27136, 'a')},
                                          {QStringLiteral("bank2.bin"), QByteArray(57344, 'b')}},
                                         &error));
    EXPECT_TRUE(error.contains(reason(ENOSPC))) << error.toStdString();
    EXPECT_EQ(testsupport::readAll(path("bin/bank1.bin")), QByteArray(27136, '1'));
    EXPECT_EQ(testsupport::readAll(path("bin/bank2.bin")), QByteArray(57344, '2'));
    // Besides the filler, only "bin" remains, so no staging folder was left behind.
    EXPECT_EQ(entries(m_dir.path()), QStringList({QStringLiteral("bin"), QStringLiteral("filler")}));
}

// ----------------------------------------------------- what stands at the path

struct PathCase
{
    const char *what;
    OutputPath kind;
    std::function<void(const QString &dir, const QString &path)> make;
    bool written;      // the write succeeds
    QString expected;  // part of the error text
};

TEST(AtomicFile, LinksAndSpecialFilesAtTheOutputPath)
{
    const QString link = QStringLiteral("symbolic link");
    const QString notRegular = QStringLiteral("not a regular file");
    auto target = [](const QString &dir) { return dir + QStringLiteral("/elsewhere.txt"); };
    // Owned paths refuse every link; UserChosen paths follow a link to a regular file or a
    // dangling link, and refuse FIFOs, devices and folders, whether named directly or through a
    // link.
    const std::vector<PathCase> cases = {
        {"link to a file, project file", OutputPath::Owned,
         [&](const QString &d, const QString &p) {
             testsupport::writeAll(target(d), "precious");
             QFile::link(target(d), p);
         },
         false, link},
        {"dangling link, project file", OutputPath::Owned,
         [&](const QString &d, const QString &p) { QFile::link(target(d), p); }, false, link},
        {"FIFO", OutputPath::Owned, [](const QString &, const QString &p) { ::mkfifo(QFile::encodeName(p), 0600); },
         false, QStringLiteral("a FIFO")},
        {"folder", OutputPath::Owned, [](const QString &, const QString &p) { QDir().mkpath(p); }, false,
         QStringLiteral("a folder")},
        {"FIFO the user chose", OutputPath::UserChosen,
         [](const QString &, const QString &p) { ::mkfifo(QFile::encodeName(p), 0600); }, false, notRegular},
        {"link to a device the user chose", OutputPath::UserChosen,
         [](const QString &, const QString &p) { QFile::link(QStringLiteral("/dev/null"), p); }, false,
         QStringLiteral("a device")},
        {"link to a folder the user chose", OutputPath::UserChosen,
         [](const QString &d, const QString &p) {
             QDir().mkpath(d + QStringLiteral("/sub"));
             QFile::link(d + QStringLiteral("/sub"), p);
         },
         false, QStringLiteral("a folder")},
        {"link to a file the user made", OutputPath::UserChosen,
         [&](const QString &d, const QString &p) {
             testsupport::writeAll(target(d), "old");
             QFile::link(target(d), p);
         },
         true, {}},
        {"dangling link the user made", OutputPath::UserChosen,
         [&](const QString &d, const QString &p) { QFile::link(target(d), p); }, true, {}},
    };
    for (const PathCase &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xml"));
        c.make(dir.path(), path);
        // The target's content before the write; the cases either write "precious" or "old" there
        // or leave it absent.
        const QByteArray before = testsupport::readAll(target(dir.path()));
        QString error;
        // The streamed `c.what` names the failing case in the test output.
        EXPECT_EQ(writeFileAtomically(path, "new", &error, c.kind), c.written) << c.what;
        if (c.written) {
            // The user's link stays a link; the file it names is replaced.
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << c.what;
            // The write went through the link into the file it names, which for the dangling link
            // is created.
            EXPECT_EQ(testsupport::readAll(target(dir.path())), QByteArray("new")) << c.what;
            continue;
        }
        EXPECT_TRUE(error.contains(c.expected)) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << c.what;
        EXPECT_EQ(testsupport::readAll(target(dir.path())), before) << c.what;
        // A target that did not exist must still not exist, so a refused dangling link creates
        // nothing.
        EXPECT_EQ(QFileInfo::exists(target(dir.path())), !before.isEmpty()) << c.what;
    }
    // A device itself.
    QString error;
    // A device named directly, not through a link, is refused as well.
    EXPECT_FALSE(writeFileAtomically(QStringLiteral("/dev/null"), "x", &error, OutputPath::UserChosen));
    EXPECT_TRUE(error.contains(QStringLiteral("a device"))) << error.toStdString();
}

// -------------------------------------------------------- the folder as a unit

QList<NamedBytes> pair(char a, char b)
{
    // Two files of distinct sizes and fill bytes, so that swapped, truncated or mixed contents
    // show in expectPair.
    return {{QStringLiteral("bank1.bin"), QByteArray(300, a)}, {QStringLiteral("bank2.bin"), QByteArray(500, b)}};
}

class BankFolder : public ::testing::Test
{
protected:
    // bin("") gives the folder itself, used by the cases that create it with mkpath.
    QString bin(const char *name) const { return m_dir.filePath(QStringLiteral("bin/") + QString::fromLatin1(name)); }
    void expectPair(char a, char b)
    {
        EXPECT_EQ(testsupport::readAll(bin("bank1.bin")), QByteArray(300, a));
        EXPECT_EQ(testsupport::readAll(bin("bank2.bin")), QByteArray(500, b));
    }
    bool replace(char a, char b, QString *error = nullptr)
    {
        // Replaces the folder "bin" under the temporary folder with the two bank files as a unit.
        return replaceFolderAtomically(m_dir.path(), QStringLiteral("bin"), pair(a, b), error);
    }
    QTemporaryDir m_dir;
};

TEST_F(BankFolder, WritesAndReplacesBothFiles)
{
    ASSERT_TRUE(replace('a', 'b'));
    expectPair('a', 'b');
    ASSERT_TRUE(testsupport::writeAll(bin("notes.txt"), "mine"));
    ASSERT_TRUE(replace('c', 'd'));
    expectPair('c', 'd');
    // A file in the folder that is not one of the pair is carried over into the new folder.
    EXPECT_EQ(testsupport::readAll(bin("notes.txt")), QByteArray("mine")); // carried over
    // Only "bin" remains in the parent, so the staging folders are gone.
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("bin")});
}

TEST_F(BankFolder, AnyFailedStepLeavesTheOldPair)
{
    // The size field is unused here; the pair always comes from pair().
    const FaultCase cases[] = {
        {Step::Open, EACCES, 0}, {Step::Write, ENOSPC, 0}, {Step::Sync, EIO, 0},
        {Step::Close, EIO, 0},   {Step::Exchange, EIO, 0},
    };
    ASSERT_TRUE(replace('a', 'b'));
    for (const FaultCase &c : cases) {
        QString error;
        {
            Fault fault(c.step, c.err);
            EXPECT_FALSE(replace('x', 'y', &error)) << int(c.step);
            EXPECT_TRUE(fault.fired()) << int(c.step);
        }
        expectPair('a', 'b');
        EXPECT_TRUE(error.contains(reason(c.err))) << error.toStdString();
        // After each failure, the parent again holds only "bin", so the next case starts from the
        // same state.
        EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("bin")}) << int(c.step);
    }
}

TEST_F(BankFolder, FallbackWithoutExchangeStillReplacesThePair)
{
    ASSERT_TRUE(replace('a', 'b'));
    {
        // With the exchange step failing with EINVAL, the replace must still succeed by its other
        // way of swapping the folders.
        Fault noExchange(Step::Exchange, EINVAL);
        ASSERT_TRUE(replace('c', 'd'));
        EXPECT_TRUE(noExchange.fired());
    }
    expectPair('c', 'd');
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("bin")});
}

TEST_F(BankFolder, LeftoversOfAKilledRunAreCleanedAndAMovedAsidePairComesBack)
{
    ASSERT_TRUE(replace('a', 'b'));
    // Killed after the old folder went aside (fallback) and before the new
    // one came in; another run killed while it wrote its new folder.
    ASSERT_TRUE(QDir(m_dir.path()).rename(QStringLiteral("bin"), QStringLiteral(".bin.old-k1")));
    ASSERT_TRUE(testsupport::writeAll(m_dir.filePath(QStringLiteral(".bin.new-k2/bank1.bin")), "half"));
    // The replace succeeds with no "bin" present and removes both leftovers, as the entries check
    // shows.
    ASSERT_TRUE(replace('c', 'd'));
    expectPair('c', 'd');
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("bin")});
}

TEST_F(BankFolder, LinksInOrForTheFolderAreRefusedAndTheirTargetsUntouched)
{
    QTemporaryDir outside;
    // The victim lies outside the bank folder; each case checks that it keeps its text and that no
    // file appears beside it.
    const QString victim = outside.filePath(QStringLiteral("precious"));
    ASSERT_TRUE(testsupport::writeAll(victim, "precious"));
    struct Case
    {
        const char *what;
        std::function<void()> make;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"bin/bank1.bin is a link", [&] { QDir().mkpath(bin("")); QFile::link(victim, bin("bank1.bin")); },
         QStringLiteral("bank1.bin: cannot be written (it is a symbolic link")},
        {"bin/bank2.bin is a dangling link",
         [&] { QDir().mkpath(bin("")); QFile::link(outside.filePath(QStringLiteral("new")), bin("bank2.bin")); },
         QStringLiteral("bank2.bin: cannot be written (it is a symbolic link")},
        {"bin is a link", [&] { QFile::link(outside.path(), m_dir.filePath(QStringLiteral("bin"))); },
         QStringLiteral("bin: cannot be written (it is a symbolic link")},
        {"bin holds a FIFO", [&] { QDir().mkpath(bin("")); ::mkfifo(QFile::encodeName(bin("x")), 0600); },
         QStringLiteral("a FIFO")},
        {"bin is a file", [&] { testsupport::writeAll(m_dir.filePath(QStringLiteral("bin")), "x"); },
         QStringLiteral("not a folder")},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty parent, so one case's links or files cannot affect the
        // next.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        c.make();
        QString error;
        EXPECT_FALSE(replace('x', 'y', &error)) << c.what;
        EXPECT_TRUE(error.contains(c.expected)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(testsupport::readAll(victim), QByteArray("precious")) << c.what;
        // Nothing new appeared in `outside`, so the dangling link to "new" did not create its
        // target.
        EXPECT_EQ(entries(outside.path()), QStringList{QStringLiteral("precious")}) << c.what;
    }
}

} // namespace
