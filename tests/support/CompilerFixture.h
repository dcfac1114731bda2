#pragma once

#include "TestSupport.h"
#include "core/compiler/Compiler.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A project folder in a temporary directory, filled file by file, and byte
// helpers for looking into the images.
class ProjectFolder
{
public:
    ProjectFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &content)
    {
        ASSERT_TRUE(testsupport::writeAll(file(name), content));
    }

    compiler::Compilation compile() const { return compiler::compileProject(compiler::ProjectPaths::inFolder(path())); }

private:
    QTemporaryDir m_dir;
};

inline QByteArray bytesAt(const QByteArray &image, qsizetype offset, qsizetype n)
{
    return image.mid(offset, n);
}

inline quint32 u32At(const QByteArray &image, qsizetype offset)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(image[offset + i]);
    return v;
}

inline quint16 u16At(const QByteArray &image, qsizetype offset)
{
    return quint16(quint8(image[offset]) | quint8(image[offset + 1]) << 8);
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// ParGen.xml with the given elements (name, text) in its root.
inline QByteArray parGenXml(std::initializer_list<std::pair<const char *, const char *>> elements)
{
    QByteArray out = "<Par_Gen>";
    for (const auto &[name, text] : elements)
        out += QByteArray("<") + name + ">" + text + "</" + name + ">";
    return out + "</Par_Gen><!--SW_VERSION = 1.002-->";
}

// A table file: root element, then lists of rows, each row a ready attribute text.
inline QByteArray tableXml(const char *root, std::initializer_list<std::pair<const char *, QList<QByteArray>>> lists)
{
    QByteArray out = QByteArray("<") + root + ">";
    for (const auto &[list, rows] : lists) {
        out += QByteArray("<") + list + ">";
        for (const QByteArray &row : rows)
            out += "<row " + row + "/>";
        out += QByteArray("</") + list + ">";
    }
    return out + "</" + root + "><!--SW_VERSION = 1.002-->";
}

// A root with rows directly inside (node guarding, restart).
inline QByteArray flatXml(const char *root, const QList<QByteArray> &rows)
{
    QByteArray out = QByteArray("<") + root + ">";
    for (const QByteArray &row : rows)
        out += "<row " + row + "/>";
    return out + "</" + root + "><!--SW_VERSION = 1.002-->";
}
