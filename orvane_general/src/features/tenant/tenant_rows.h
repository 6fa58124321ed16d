#pragma once

// The business picker's rows, painted: a card per business with its name over the user's role in
// it, the active one tinted and marked with a check at its end.

#include "tenant/models/tenant.h"
#include "widgets/records_row_delegate.h"

#include <QString>

namespace orvane {

// A business as the picker shows it.
struct TenantChoice
{
    qint64 id = 0;
    QString name;
    TenantRole role = TenantRole::unknown;
    bool active = false;

    friend bool operator==(const TenantChoice&, const TenantChoice&) = default;
};

class TenantRowDelegate : public RecordsRowDelegate<TenantChoice>
{
public:
    // "tenant-card-<id>"; the active row's part "tenant-active-mark".
    static QString key(qint64 tenantId);
    static inline const QString kActiveMarkKey = QStringLiteral("tenant-active-mark");
    static inline const QString kActiveText = QStringLiteral("کسب‌وکار فعال");
    // The gap between two cards and the room inside one.
    static constexpr int kCardGap = 12;
    static constexpr int kPadding = 16;

    static Model* makeModel(QObject* parent);
    static TenantRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
