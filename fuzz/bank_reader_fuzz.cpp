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

namespace {

const compiler::Compilation &emptyProject()
{
    static const compiler::Compilation c = [] {
        QTemporaryDir dir;
        return compiler::compileProject(compiler::ProjectPaths::inFolder(dir.path()));
    }();
    return c;
}

void fixChecksum(QByteArray &bank1)
{
    quint32 sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += quint8(bank1[i]);
    for (int i = 0; i < 4; ++i)
        bank1[2044 + i] = char(sum >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray bank1, bank2;
    if (data[0] % 3 == 0) {
        bank1 = input.left(compiler::layout::kBank1Size);
        bank2 = input.mid(compiler::layout::kBank1Size);
    } else {
        if (input.size() < 3)
            return 0;
        QByteArray both = emptyProject().bank1 + emptyProject().bank2;
        const qsizetype offset = (quint8(input[0]) | quint8(input[1]) << 8 | quint8(input[2]) << 16) % both.size();
        const QByteArray over = input.mid(3).left(both.size() - offset);
        both.replace(offset, over.size(), over);
        bank1 = both.left(compiler::layout::kBank1Size);
        bank2 = both.mid(compiler::layout::kBank1Size);
        if (data[0] % 3 == 1)
            fixChecksum(bank1);
    }

    std::unique_ptr<compiler::BankContents> contents;
    try {
        contents = compiler::readBankImages(bank1, bank2);
    } catch (const compiler::BankImageError &e) {
        const qsizetype limit = e.file() == QLatin1String(compiler::kBank1Name) ? bank1.size() : bank2.size();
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

    QByteArray again1(compiler::layout::kBank1Size, '\0'), again2(compiler::layout::kBank2Size, '\0');
    qsizetype pos = compiler::buildParGenBlock(r, again1, 0);
    pos = compiler::buildNodeGuardImage(contents->canopen, again1, pos);
    compiler::buildSnmpImage(contents->snmp, again1, pos);
    compiler::buildAccessImage(contents->canopen, again2, 0);
    if (again2 != bank2 || again1.mid(2048) != bank1.mid(2048))
        __builtin_trap();

    const compiler::DecodedProject project = compiler::decodeProject(*contents);
    if (project.files().size() != 7 || project.notes.isEmpty())
        __builtin_trap();
    return 0;
}
