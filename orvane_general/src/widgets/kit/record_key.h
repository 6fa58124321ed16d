#pragma once

// The automation key of one record of a list, or of one line of a form: a fixed pattern in which
// the record's id (or the line's number) stands for "%1". Declared where the page names its
// keys, called like a function: `PartyListPage::rowKey(id)`.

#include <QString>

namespace orvane {

class RecordKey
{
public:
    explicit constexpr RecordKey(const char* pattern) : m_pattern(pattern) {}

    QString operator()(qint64 id) const { return QString::fromLatin1(m_pattern).arg(id); }

private:
    const char* m_pattern;
};

} // namespace orvane
