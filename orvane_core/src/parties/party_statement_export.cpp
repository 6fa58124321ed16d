/*
 * Prepares a party statement for print and sharing: its file name, its range label, the page each
 * row opens, and the complete list of rows. The text helpers are plain functions of their
 * arguments. The whole-statement reader pulls pages one after another through a fetch function;
 * the container overload only supplies a fetch built on the party client.
 */
#include "parties/party_statement_export.h"

#include "formatting/jalali_format.h"
#include "foundation/invoicing_exception.h"
#include "nav/routes.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"

namespace orvane {

namespace {

// Characters no file name may carry on the desktops the file is shared to.
bool breaksFileName(char32_t c)
{
    // The C0 controls, DEL and the C1 controls. U+200C is absent from the tests below, so the
    // non-joiner inside Persian words stays in the name.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return true;
    // Bidi controls and invisible marks would make the name read differently from its bytes.
    if (c == 0x061C || c == 0x200B || (c >= 0x200E && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
        return true;
    // These nine are reserved in Windows file names; the slash also separates paths elsewhere.
    switch (c) {
    case U'/':
    case U'\\':
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'|':
    case U'?':
    case U'*':
        return true;
    default:
        return false;
    }
}

bool isBlank(char32_t c)
{
    const char32_t one[] = {c};
    return QString::fromUcs4(one, 1).at(0).isSpace() || c == 0x202F;
}

constexpr qsizetype kNameCap = 80; // code points, so the whole name stays far below 255 bytes

} // namespace

QString formatPartyDate(QDate date)
{
    return formatJalali(date);
}

QString formatPartyDate(const QDateTime& date)
{
    return formatJalali(date.date());
}

QString partyStatementFileBase(const QString& partyName)
{
    std::u32string name;
    bool pendingDash = false;
    for (const uint point : partyName.toUcs4()) {
        const char32_t c = point;
        if (isBlank(c) || breaksFileName(c)) {
            // The dash is only remembered here and written before the next kept character. So "a /
            // b" becomes "a-b", and blanks at either end add nothing.
            pendingDash = !name.empty();
            continue;
        }
        // A leading dot would hide the file on Unix desktops. `name` stays empty while dots are
        // skipped, so "..a" gives "a".
        if (name.empty() && c == U'.')
            continue;
        if (pendingDash)
            name.push_back(U'-');
        pendingDash = false;
        name.push_back(c);
    }
    if (qsizetype(name.size()) > kNameCap) {
        name.resize(size_t(kNameCap));
        // The cut can land just after a dash, which would then dangle at the end.
        if (name.back() == U'-')
            name.pop_back();
    }
    // Windows drops trailing dots.
    while (!name.empty() && name.back() == U'.')
        name.pop_back();
    return QStringLiteral("statement-") + QString::fromStdU32String(name);
}

QString partyStatementRangeLabel(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    if (!start && !end)
        return QStringLiteral("همه‌ی گردش‌ها");
    return QStringLiteral("از ") + (start ? formatPartyDate(*start) : QStringLiteral("ابتدا")) +
           QStringLiteral(" تا ") + (end ? formatPartyDate(*end) : QStringLiteral("امروز"));
}

std::optional<QString> partyStatementRowRoute(const PartyStatementRow& row)
{
    if (!row.sourceType || !row.sourceId)
        return std::nullopt;
    const QString& id = *row.sourceId;
    // Any 18 digits fit a qint64, whose maximum has 19, so the conversion below cannot overflow.
    if (id.isEmpty() || id.size() > 18)
        return std::nullopt;
    // Only ASCII digits pass: signs, blanks and Persian digits are refused before the conversion.
    for (const QChar c : id)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 number = id.toLongLong();
    if (number <= 0)
        return std::nullopt;
    // The literal holds a single backslash, so the match needs a whole last segment: "X\Invoice"
    // matches, while "Invoice" alone or "X\OldInvoice" does not.
    if (row.sourceType->endsWith(QStringLiteral("\\Invoice")))
        return routes::withId(routes::kInvoice, number);
    if (row.sourceType->endsWith(QStringLiteral("\\Cheque")))
        return routes::withId(routes::kCheque, number);
    return std::nullopt;
}

QCoro::Task<WholePartyStatement> readWholePartyStatement(PartyStatementPageFetch fetch)
{
    WholePartyStatement whole;
    for (int page = 1;; ++page) {
        // Checked before the fetch: page 2000 is still read, and a statement ending there
        // succeeds. Only a request for page 2001 throws.
        if (page > kPartyStatementPageCap)
            throw InvoicingException(QStringLiteral(
                "صورت‌حساب بیش از حد طولانی است و خروجی آن ساخته نشد."));
        PartyStatementPage read = co_await fetch(page);
        if (page == 1) {
            whole.openingBalance = read.openingBalance;
            whole.closingBalance = read.closingBalance;
        }
        whole.rows.insert(whole.rows.end(), std::make_move_iterator(read.rows.begin()),
                          std::make_move_iterator(read.rows.end()));
        if (!read.hasMore)
            break;
    }
    co_return whole;
}

QCoro::Task<WholePartyStatement> readWholePartyStatement(ProviderContainer& container,
                                                         PartyStatementQuery query)
{
    // Held by the fetch, so the client outlives every page it is asked for.
    const std::shared_ptr<PartyRepository> repository = container.read(partyRepositoryProvider);
    // The lambda is moved into the other overload's by-value parameter, which lives in that
    // coroutine until the last page is read. Neither it nor the query refers back to the
    // container.
    co_return co_await readWholePartyStatement(
        [repository, query](int page) -> QCoro::Task<PartyStatementPage> {
            return repository->getStatement(query.partyId, query.from, query.to, page);
        });
}

} // namespace orvane
