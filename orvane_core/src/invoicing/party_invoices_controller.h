#pragma once

#include "invoicing/invoice_list_controller.h"

namespace orvane {

// A party's invoices of every type, page by page, for the party's detail page: the invoice list
// with its paging rules, asking for one party.
class PartyInvoicesController : public InvoiceListController
{
public:
    explicit PartyInvoicesController(qint64 partyId)
        : InvoiceListController(EveryTypeOfParty{partyId}), m_partyId(partyId)
    {
    }

    qint64 partyId() const { return m_partyId; }

private:
    qint64 m_partyId;
};

} // namespace orvane
