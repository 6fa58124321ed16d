#pragma once

// Reading built documents back: page sizes, page texts, rendered pages and the title.

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QString>

#include <memory>

namespace orvane::testing {

class ReadPdf
{
public:
    explicit ReadPdf(QByteArray bytes) : m_bytes(std::move(bytes)), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }

    int pages() const { return m_document.pageCount(); }
    QSizeF pageSize(int page) const { return m_document.pagePointSize(page); }
    QString text(int page) const { return m_document.getAllText(page).text(); }
    QString allText() const
    {
        QString all;
        for (int i = 0; i < pages(); ++i)
            all += text(i) + u'\n';
        return all;
    }
    QImage render(int page, double scale) const
    {
        const QSizeF size = pageSize(page) * scale;
        return m_document.render(page, size.toSize());
    }
    const QByteArray& bytes() const { return m_bytes; }
    // The title of the document's information entries.
    QString title() const
    {
        return m_document.metaData(QPdfDocument::MetaDataField::Title).toString();
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    mutable QPdfDocument m_document;
};

// A document's text without blanks and the joiner's stand-in: readers break and join lines as
// they like.
inline QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\u202F\u200C]+"));
    return text.remove(blanks);
}

} // namespace orvane::testing
