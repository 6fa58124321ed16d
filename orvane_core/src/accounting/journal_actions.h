#pragma once

#include "accounting/models/journal.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <vector>

namespace orvane {

// The one place through which screens post and reverse journal entries; each refreshes the
// figures that money moved on the books makes stale. A failure reaches the caller unchanged and
// nothing is refreshed.
class JournalActions
{
public:
    explicit JournalActions(Ref ref) : m_ref(std::move(ref)) {}

    // The key is the form's own, the same for every attempt to save it.
    QCoro::Task<JournalEntry> post(QDate date, QString description, QString idempotencyKey,
                                   std::vector<NewJournalLine> lines);
    QCoro::Task<JournalEntry> reverse(qint64 entryId);

private:
    Ref m_ref;
};

} // namespace orvane
