#pragma once

// The send by hand of one invoice to the tax system, for its status card: one send at a time,
// and every way it can end comes back as an outcome, so the card's busy flag always goes off.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace orvane {

class MudianRepository;

struct MudianSendOutcome
{
    enum class Kind {
        sent,
        failed,
        // A send was already running; nothing was asked of the server.
        ignored,
    };
    Kind kind = Kind::ignored;
    // The text to show when it failed: the server's, or the generic one for an answer that
    // could not be read.
    QString message;
};

class MudianSendController : public QObject
{
    Q_OBJECT

public:
    MudianSendController(std::shared_ptr<MudianRepository> repository, qint64 invoiceId,
                         QObject* parent = nullptr);

    bool sending() const { return m_sending; }
    qint64 invoiceId() const { return m_invoiceId; }

    // Never throws. The answer's block is not kept: the owner reads the invoice again.
    QCoro::Task<MudianSendOutcome> send();

signals:
    void sendingChanged(bool sending);

private:
    void setSending(bool sending);

    std::shared_ptr<MudianRepository> m_repository;
    qint64 m_invoiceId;
    bool m_sending = false;
};

// The send of invoice `invoiceId` on the scope's tax-system client, owned by `parent`.
MudianSendController* makeMudianSendController(ProviderContainer& container, qint64 invoiceId,
                                               QObject* parent);

} // namespace orvane
