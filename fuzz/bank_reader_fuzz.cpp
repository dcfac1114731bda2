// The bank image reader on any pair of inputs. The first byte chooses how the
// input becomes the two images:
//   0: the rest is cut into bank 1 (up to 27136 bytes) and bank 2 (the
//      remainder), so images of any size are met;
//   1, 2: the next three bytes give an offset (little-endian) into the images
//      of an empty project, one after the other; the rest of the input is laid
//      over them there. With 1 the block checksum is made right again, so the
//      counts, addresses and every table are reached.
// The reader either refuses with a file, an offset inside or at the end of
// that file and a reason, or returns contents whose counts fit their tables;
// then the compiler's builders give back every byte of bank 2 and of bank 1
// after the block, and the decoded project's files are made.
#include "core/compiler/BankReader.h"
#include "core/compiler/Compiler.h"
#include "core/compiler/Decompiler.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const compiler::Compilation &emptyProject()
{
    static const compiler::Compilation c = [] {
        QTemporaryDir dir;
        return compiler::compileProject(compiler::ProjectPaths::inFolder(dir.path()));
    }();
    return c;
}

// A buffer of one fixed size whose bytes are reused from input to input
// (`which` 0 and 1: the two images, 2 and 3: the images built back). Each is
// its own allocation of exactly its size, so the address sanitizer still sees
// a read past either.
QByteArray &buffer(int which, qsizetype size)
{
    static QByteArray buffers[4];
    QByteArray &b = buffers[which];
    if (b.size() != size)
        b = QByteArray(size, '\0');
    return b;
}

void fixChecksum(QByteArray &bank1)
{
    auto *bytes = reinterpret_cast<quint8 *>(bank1.data());
    quint32 sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += bytes[i];
    for (int i = 0; i < 4; ++i)
        bytes[2044 + i] = quint8(sum >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using compiler::layout::kBank1Size;
    using compiler::layout::kBank2Size;
    if (size == 0)
        return 0;
    const QByteArrayView input(data + 1, qsizetype(size - 1));
    QByteArray cut1, cut2;
    const QByteArray *bank1 = &cut1, *bank2 = &cut2;
    if (data[0] % 3 == 0) {
        cut1 = input.first(std::min(input.size(), kBank1Size)).toByteArray();
        cut2 = input.sliced(cut1.size()).toByteArray();
    } else {
        if (input.size() < 3)
            return 0;
        QByteArray &image1 = buffer(0, kBank1Size);
        QByteArray &image2 = buffer(1, kBank2Size);
        std::memcpy(image1.data(), emptyProject().bank1.constData(), kBank1Size);
        std::memcpy(image2.data(), emptyProject().bank2.constData(), kBank2Size);
        const qsizetype offset = (quint8(input[0]) | quint8(input[1]) << 8 | quint8(input[2]) << 16) % (kBank1Size + kBank2Size);
        const QByteArrayView over = input.sliced(3).first(std::min(input.size() - 3, kBank1Size + kBank2Size - offset));
        for (qsizetype i = 0; i < over.size(); ++i) {
            const qsizetype at = offset + i;
            (at < kBank1Size ? image1.data()[at] : image2.data()[at - kBank1Size]) = over[i];
        }
        if (data[0] % 3 == 1)
            fixChecksum(image1);
        bank1 = &image1;
        bank2 = &image2;
    }

    std::unique_ptr<compiler::BankContents> contents;
    try {
        contents = compiler::readBankImages(*bank1, *bank2);
    } catch (const compiler::BankImageError &e) {
        const qsizetype limit = e.file() == QLatin1String(compiler::kBank1Name) ? bank1->size() : bank2->size();
        if (e.reason().isEmpty() || e.offset() < 0 || e.offset() > limit)
            __builtin_trap();
        return 0;
    }
    const compiler::ParGenRecord &r = contents->record;
    for (quint32 c : r.accessCounts)
        if (c > 512)
            __builtin_trap();
    if (r.nodeGuardCount > 128 || r.snmpReadCount > 256 || r.snmpWriteCount > 256)
        __builtin_trap();

    QByteArray &again1 = buffer(2, kBank1Size);
    QByteArray &again2 = buffer(3, kBank2Size);
    again1.fill('\0');
    again2.fill('\0');
    qsizetype pos = compiler::buildParGenBlock(r, again1, 0);
    pos = compiler::buildNodeGuardImage(contents->canopen, again1, pos);
    compiler::buildSnmpImage(contents->snmp, again1, pos);
    compiler::buildAccessImage(contents->canopen, again2, 0);
    if (again2 != *bank2 || QByteArrayView(again1).sliced(2048) != QByteArrayView(*bank1).sliced(2048))
        __builtin_trap();

    const compiler::DecodedProject project = compiler::decodeProject(*contents);
    if (project.files().size() != 7 || project.notes.isEmpty())
        __builtin_trap();
    return 0;
}
