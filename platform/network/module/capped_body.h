#pragma once

// A body collected up to a cap, counting what the reader hands over (after decompression).

#include <QByteArray>

#include <utility>

namespace orvane::net {

class CappedBody
{
public:
    explicit CappedBody(qsizetype cap) : m_cap(cap) {}

    // Takes what fits; false once the cap is reached and the download should stop.
    bool append(const QByteArray& chunk)
    {
        const qsizetype room = m_cap - m_bytes.size();
        if (chunk.size() > room) {
            m_bytes.append(chunk.left(room));
            m_cut = true;
            return false;
        }
        m_bytes.append(chunk);
        return true;
    }
    const QByteArray& bytes() const { return m_bytes; }
    QByteArray takeBytes() { return std::exchange(m_bytes, {}); }
    bool cut() const { return m_cut; }

private:
    qsizetype m_cap;
    QByteArray m_bytes;
    bool m_cut = false;
};

} // namespace orvane::net
