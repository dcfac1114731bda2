#pragma once

#include "core/compiler/EntryCodec.h"

#include <QByteArray>
#include <QStringView>
#include <array>
#include <cstring>
#include <span>
#include <stdexcept>

namespace compiler {

// Writes little-endian numbers and fixed byte runs into an image buffer at a
// moving position. The images have fixed sizes, so a write past the end is a
// programming fault; it throws instead of touching memory it does not own.
class ByteWriter
{
public:
    ByteWriter(QByteArray &buffer, qsizetype position)
        : ByteWriter(reinterpret_cast<quint8 *>(buffer.data()), buffer.size(), position)
    {
    }
    ByteWriter(quint8 *data, qsizetype size, qsizetype position)
        : m_data(data)
        , m_size(size)
        , m_pos(position)
    {
    }

    qsizetype position() const { return m_pos; }

    void u8(quint8 v)
    {
        room(1);
        m_data[m_pos++] = v;
    }
    void u16(quint16 v)
    {
        room(2);
        m_data[m_pos++] = quint8(v);
        m_data[m_pos++] = quint8(v >> 8);
    }
    void u32(quint32 v)
    {
        room(4);
        for (int i = 0; i < 4; ++i)
            m_data[m_pos++] = quint8(v >> (8 * i));
    }
    template<std::size_t N>
    void bytes(const std::array<quint8, N> &a)
    {
        room(qsizetype(N));
        std::memcpy(m_data + m_pos, a.data(), N);
        m_pos += qsizetype(N);
    }
    void zeros(qsizetype n)
    {
        room(n);
        std::memset(m_data + m_pos, 0, std::size_t(n));
        m_pos += n;
    }
    // Every entry of a table, back to back, the room for all checked once.
    template<class Entry>
    void entries(std::span<const Entry> table)
    {
        const qsizetype n = qsizetype(table.size() * entry::kSizeOf<Entry>);
        room(n);
        entry::encodeAll(table, m_data + m_pos);
        m_pos += n;
    }

private:
    void room(qsizetype n) const
    {
        if (n < 0 || m_pos < 0 || m_pos + n > m_size)
            throw std::logic_error("image write past the end of its buffer");
    }

    quint8 *m_data;
    qsizetype m_size;
    qsizetype m_pos;
};

// A text field of the images: one byte per character (low 8 bits of each
// UTF-16 code unit), zero-padded. A longer text is cut to the field.
template<std::size_t N>
void setTextField(std::array<quint8, N> &field, QStringView text)
{
    field.fill(0);
    const std::size_t n = std::min<std::size_t>(N, std::size_t(text.size()));
    for (std::size_t i = 0; i < n; ++i)
        field[i] = quint8(text[qsizetype(i)].unicode() & 0xFF);
}

} // namespace compiler
