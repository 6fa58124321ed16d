#pragma once

#include "api/wire_enum.h"
#include "platform/http/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

// The client only ever tests for `closed`; any other text is `unknown`.
enum class FiscalYearStatus { open, closed, unknown };

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; an
// exact, case-sensitive match.
template<> struct WireNames<FiscalYearStatus>
{
    static constexpr auto wire =
        wireEnum<FiscalYearStatus>("FiscalYearStatus", FiscalYearStatus::unknown,
                                   {{FiscalYearStatus::open, "open"},
                                    {FiscalYearStatus::closed, "closed"},
                                    {FiscalYearStatus::unknown, "unknown"}});
};

// An accounting period of the active business. Dates without a time are local midnight; a text
// with a zone designator is held as that instant in UTC. Read strictly: a missing required key
// or a value of another type throws MalformedAnswer.
struct FiscalYear
{
    qint64 id = 0;
    QString label;
    QDateTime startDate;
    QDateTime endDate;
    FiscalYearStatus status = FiscalYearStatus::unknown;
    std::optional<QDateTime> closedAt;

    static FiscalYear fromJson(const Json& json);

    friend bool operator==(const FiscalYear&, const FiscalYear&) = default;
};

} // namespace orvane
