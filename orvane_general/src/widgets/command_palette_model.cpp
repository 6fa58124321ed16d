/*
 * Holds the palette's fixed list of entries and answers searches over it. A search drops the
 * entries the context hides, picks the label for the current view, scores it together with the
 * keywords against the query, and sorts what matched. Query, label and keywords pass through one
 * normalisation before they are compared, so spelling variants of a letter or digit meet in the
 * same form. The list is built once and then only read; the other functions keep no state, and the
 * last ones are plain pixel and index arithmetic for the highlight, the scrolling and the dialog's
 * place.
 */
#include "widgets/command_palette_model.h"

#include "nav/routes.h"
#include "preferences/models/user_preferences.h"
#include "widgets/navigation_places.h"

#include <QChar>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kMaxWidth = 560;
constexpr int kMaxHeight = 460;
constexpr int kWindowMargin = 16;

// The fields are given by position and must follow the declaration order of PaletteEntry, where
// the icon comes before the keywords, unlike in this parameter list. Label, route and icon are all
// QString, so swapping them would still compile. The last field, the accounting title, stays empty
// here.
PaletteEntry page(QString id, QString label, QString route, QStringList keywords, QString icon,
                  std::optional<QString> permission = std::nullopt, bool accountingOnly = false)
{
    return PaletteEntry{std::move(id),         PaletteKind::page, std::move(label),
                        std::move(route),      std::move(icon),   std::move(keywords),
                        std::move(permission), accountingOnly,    std::nullopt};
}

// Unlike for a page, the permission has no default, so a task open to everyone has to say so with
// an explicit nullopt.
PaletteEntry action(QString id, QString label, QString route, QStringList keywords, QString icon,
                    std::optional<QString> permission, bool accountingOnly = false)
{
    return PaletteEntry{std::move(id),         PaletteKind::action, std::move(label),
                        std::move(route),      std::move(icon),     std::move(keywords),
                        std::move(permission), accountingOnly,      std::nullopt};
}

// A place of the navigation, named and drawn as the sidebar does.
PaletteEntry page(QString id, Place place, QStringList keywords,
                  std::optional<QString> permission = std::nullopt)
{
    const NavigationPlace& p = navigationPlace(place);
    PaletteEntry entry = page(std::move(id), p.label, p.path, std::move(keywords), p.outlinedIcon(),
                              std::move(permission));
    // Set afterwards because the helper above leaves it empty; shownLabel() falls back to the
    // plain label when the place has none.
    entry.accountingLabel = p.accountingLabel;
    return entry;
}

// The order here is visible to the user: it breaks ties between equal scores, and for an empty
// query it is the order within the tasks and within the pages. An id must stay unique, since it
// names the result row.
std::vector<PaletteEntry> makeEntries()
{
    using namespace permissions;

    return {
        page(QStringLiteral("home"), Place::home,
             {QStringLiteral("داشبورد"), QStringLiteral("صفحه اصلی")}),
        page(QStringLiteral("sales"), Place::sales,
             {QStringLiteral("فاکتور"), QStringLiteral("فاکتورهای فروش"),
              QStringLiteral("صورت‌حساب")}),
        page(QStringLiteral("sales-returns"), QStringLiteral("برگشت از فروش"),
             routes::kInvoices + QStringLiteral("?tab=returns"),
             {QStringLiteral("مرجوعی"), QStringLiteral("فاکتور برگشتی")},
             QStringLiteral("assignment_return_outlined")),
        page(QStringLiteral("purchases"), Place::purchases,
             {QStringLiteral("فاکتور خرید"), QStringLiteral("تامین‌کننده")},
             kPurchasesManage),
        page(QStringLiteral("products"), Place::products,
             {QStringLiteral("کالا"), QStringLiteral("انبار"), QStringLiteral("موجودی")}),
        page(QStringLiteral("parties"), Place::parties,
             {QStringLiteral("مشتری"), QStringLiteral("تامین‌کننده"),
              QStringLiteral("اشخاص")}),
        page(QStringLiteral("accounts"), Place::accounts,
             {QStringLiteral("حساب"), QStringLiteral("بانک"), QStringLiteral("صندوق"),
              QStringLiteral("خزانه")}),
        page(QStringLiteral("treasury-accounts"),
             QStringLiteral("حساب‌های بانکی و صندوق"),
             routes::kTreasuryAccounts, {QStringLiteral("کارت"), QStringLiteral("بانک")},
             QStringLiteral("account_balance_wallet_outlined"), kTreasuryManage),
        page(QStringLiteral("cheques"), Place::cheques,
             {QStringLiteral("چک دریافتی"), QStringLiteral("چک پرداختی")}, kChequesManage),
        page(QStringLiteral("chart"), QStringLiteral("درخت حساب‌ها"),
             routes::kAccountsChart, {QStringLiteral("سرفصل"), QStringLiteral("کدینگ")},
             QStringLiteral("account_tree_outlined"), kAccountingView, true),
        page(QStringLiteral("journal"), QStringLiteral("اسناد حسابداری"), routes::kJournal,
             {QStringLiteral("سند"), QStringLiteral("دفتر روزنامه")},
             QStringLiteral("menu_book_outlined"), kAccountingView, true),
        page(QStringLiteral("reports"), QStringLiteral("گزارش‌های مالی"),
             routes::kAccountingReports,
             {QStringLiteral("تراز"), QStringLiteral("سود و زیان"), QStringLiteral("ترازنامه")},
             QStringLiteral("assessment_outlined"), kAccountingView, true),
        page(QStringLiteral("fiscal-year"), QStringLiteral("سال مالی"), routes::kFiscalYear,
             {QStringLiteral("بستن سال")}, QStringLiteral("calendar_month_outlined"),
             kAccountingView, true),
        page(QStringLiteral("price-radar"), Place::priceRadar,
             {QStringLiteral("قیمت رقبا"), QStringLiteral("پایش قیمت")}, kPricingManage),
        page(QStringLiteral("account"), QStringLiteral("حساب کاربری من"), routes::kAccount,
             {QStringLiteral("شماره موبایل"), QStringLiteral("رمز عبور"),
              QStringLiteral("تغییر شماره"), QStringLiteral("پروفایل"), QStringLiteral("نام")},
             QStringLiteral("person_outline")),
        page(QStringLiteral("team"), QStringLiteral("تیم"), routes::kTeam,
             {QStringLiteral("اعضا"), QStringLiteral("کاربران"), QStringLiteral("دسترسی")},
             QStringLiteral("manage_accounts_outlined"), kTeamManage),
        page(QStringLiteral("notifications"), QStringLiteral("اعلان‌ها"),
             routes::kNotifications, {QStringLiteral("تنظیمات اعلان")},
             QStringLiteral("notifications_outlined")),
        page(QStringLiteral("whats-new"), QStringLiteral("تازه‌ها"), routes::kWhatsNew,
             {QStringLiteral("اخبار"), QStringLiteral("تغییرات")},
             QStringLiteral("new_releases_outlined")),
        page(QStringLiteral("app-versions"), QStringLiteral("نسخه‌های برنامه"),
             routes::kSettingsAppVersions,
             {QStringLiteral("به‌روزرسانی"), QStringLiteral("آپدیت")},
             QStringLiteral("system_update_outlined")),
        page(QStringLiteral("settings"), Place::settings,
             {QStringLiteral("تنظیمات فاکتور"), QStringLiteral("حسابداری")}, kSettingsManage),
        page(QStringLiteral("invoice-profile"), QStringLiteral("مشخصات فاکتور"),
             routes::kSettingsInvoiceProfile,
             {QStringLiteral("لوگو"), QStringLiteral("مهر"),
              QStringLiteral("اطلاعات کسب‌وکار")},
             QStringLiteral("storefront_outlined"), kSettingsManage),
        page(QStringLiteral("tenants"), QStringLiteral("تغییر کسب‌وکار"),
             routes::kTenants,
             {QStringLiteral("انتخاب کسب‌وکار"), QStringLiteral("تعویض")},
             QStringLiteral("swap_horiz")),
        action(
            QStringLiteral("new-sales-invoice"), QStringLiteral("فاکتور فروش جدید"),
            routes::kInvoiceNew,
            {QStringLiteral("ثبت فاکتور"), QStringLiteral("صدور فاکتور"), QStringLiteral("فروش")},
            QStringLiteral("post_add"), kInvoicesManage),
        action(QStringLiteral("new-purchase-invoice"), QStringLiteral("فاکتور خرید جدید"),
               routes::kInvoiceNew + QStringLiteral("?type=purchase"), {QStringLiteral("ثبت خرید")},
               QStringLiteral("add_shopping_cart"), kPurchasesManage),
        action(QStringLiteral("new-product"), QStringLiteral("محصول جدید"), routes::kProductNew,
               {QStringLiteral("افزودن کالا"), QStringLiteral("کالای جدید")},
               QStringLiteral("add_box_outlined"), kCatalogManage),
        action(QStringLiteral("import-products"), QStringLiteral("ورود محصولات از فایل"),
               routes::kProductImport, {QStringLiteral("اکسل"), QStringLiteral("ایمپورت")},
               QStringLiteral("upload_file_outlined"), kCatalogManage),
        action(QStringLiteral("new-party"), QStringLiteral("طرف‌حساب جدید"),
               routes::kPartyNew,
               {QStringLiteral("مشتری جدید"), QStringLiteral("تامین‌کننده جدید")},
               QStringLiteral("person_add_outlined"), kPartiesManage),
        action(QStringLiteral("new-cheque"), QStringLiteral("چک جدید"), routes::kChequeNew,
               {QStringLiteral("ثبت چک")}, QStringLiteral("edit_note"), kChequesManage),
        action(QStringLiteral("new-treasury-account"), QStringLiteral("حساب بانکی یا صندوق جدید"),
               routes::kTreasuryAccountNew,
               {QStringLiteral("بانک جدید"), QStringLiteral("صندوق جدید")},
               QStringLiteral("add_card"), kTreasuryManage),
        action(QStringLiteral("new-journal-entry"), QStringLiteral("سند حسابداری جدید"),
               routes::kJournalNew, {QStringLiteral("سند دستی")},
               QStringLiteral("note_add_outlined"), kAccountingManage, true),
        action(QStringLiteral("new-account"), QStringLiteral("حساب جدید"),
               routes::kLedgerAccountNew, {QStringLiteral("سرفصل جدید")},
               QStringLiteral("playlist_add"), kAccountingManage, true),
        action(QStringLiteral("new-price-watch"), QStringLiteral("پایش قیمت جدید"),
               routes::kPriceRadarNew, {QStringLiteral("رصد قیمت")},
               QStringLiteral("add_alert_outlined"), kPricingManage),
    };
}

// Maps one code point to one code point, so folding never changes the length of a text; removal is
// left to isDropped().
char32_t foldCodePoint(char32_t c)
{
    if (c == 0x0643 || c == 0x06A9)
        return 0x06A9; // keheh
    if (c == 0x0649 || c == 0x064A || c == 0x06CC)
        return 0x06CC; // Farsi yeh
    // Persian digits: U+06F5 is 5 above the start of its range and becomes '5'. The Arabic digits
    // below are a separate range and fold the same way.
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    // A non-joiner splits a compound into two words, so its second half can be found as the start
    // of a word. The closed-up spelling is handled by `joined` in scorePaletteEntry().
    if (c == 0x200C)
        return U' ';
    return QChar::toLower(c);
}

// Tatweel, the combining marks from U+064B to U+065F and the zero-width joiner. They change how a
// word looks but not which word it is, and one left in would break the prefix and substring tests.
bool isDropped(char32_t c)
{
    return c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x200D;
}

QStringList words(const QString& normalized)
{
    // Skipping empty parts makes an empty text give an empty list. Otherwise it would give one
    // empty word, which is a prefix of every label, and the empty-query test in
    // scorePaletteEntry() would not hold.
    return normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool someWordStartsWith(const QStringList& words, const QString& token)
{
    return std::any_of(words.begin(), words.end(),
                       [&token](const QString& word) { return word.startsWith(token); });
}

} // namespace

bool PaletteEntry::isVisibleTo(const PaletteContext& context) const
{
    // An entry without a permission passes, and so does any entry when the context carries no test
    // function; calling an empty std::function would throw.
    if (permission && context.can && !context.can(*permission))
        return false;
    return !accountingOnly || context.accountingView;
}

QString PaletteEntry::shownLabel(bool accountingView) const
{
    return accountingView && accountingLabel ? *accountingLabel : label;
}

const std::vector<PaletteEntry>& paletteEntries()
{
    // Built on the first call, not during static initialisation, and kept until the program ends,
    // so references to the entries stay valid.
    static const std::vector<PaletteEntry> entries = makeEntries();
    return entries;
}

QString normalizePaletteText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Walks whole code points, not UTF-16 units, so a character outside the basic plane is folded
    // as one and written back as its surrogate pair.
    for (const char32_t c : text.toUcs4()) {
        if (isDropped(c))
            continue;
        const char32_t folded = foldCodePoint(c);
        out += QString::fromUcs4(&folded, 1);
    }
    // Has to come last: folded non-joiners have only now become spaces, and they may stand at the
    // ends or beside a real space.
    return out.simplified();
}

// Each word earns the points of its best match, and word order in the query does not matter. For
// the label "فاکتور فروش جدید" the query "فروش فاکتور" gives 80 for a word start plus 100 for the
// label start, 180 in all.
std::optional<int> scorePaletteEntry(const QString& query, const QString& label,
                                     const QStringList& keywords)
{
    const QStringList tokens = words(normalizePaletteText(query));
    // Zero is a match, unlike nullopt, so an empty query keeps the entry. A query made only of
    // spaces or dropped marks ends here too.
    if (tokens.isEmpty())
        return 0;
    const QString shown = normalizePaletteText(label);
    const QStringList labelWords = words(shown);
    // The label without spaces finds a compound typed closed up: "کسبوکار" is not in "تغییر کسب
    // وکار" but is in its joined form.
    QString joined = shown;
    joined.remove(QLatin1Char(' '));
    QStringList normalizedKeywords;
    for (const QString& keyword : keywords)
        normalizedKeywords << normalizePaletteText(keyword);

    int total = 0;
    for (const QString& token : tokens) {
        int points = 0;
        if (shown.startsWith(token))
            points = 100;
        else if (someWordStartsWith(labelWords, token))
            points = 80;
        else if (shown.contains(token))
            points = 50;
        // Counts only when the three tests above failed, since those give at least 50.
        if (joined.contains(token))
            points = std::max(points, 30);
        // A keyword can lift a word to 40 at most, so it never outranks a direct hit in the label,
        // though its word start beats the 30 of a joined match.
        for (const QString& keyword : normalizedKeywords) {
            if (someWordStartsWith(words(keyword), token))
                points = std::max(points, 40);
            else if (keyword.contains(token))
                points = std::max(points, 20);
        }
        // One unmatched word rejects the entry, whatever the others earned.
        if (points == 0)
            return std::nullopt;
        // The sum grows with the number of words, so totals compare only within one query, which
        // is how searchPalette() uses them.
        total += points;
    }
    return total;
}

std::vector<PaletteResult> searchPalette(const QString& query, const PaletteContext& context)
{
    struct Scored
    {
        PaletteResult result;
        int score;
    };
    std::vector<Scored> matches;
    for (const PaletteEntry& entry : paletteEntries()) {
        if (!entry.isVisibleTo(context))
            continue;
        // The label that is scored is the one displayed, so an entry is found by the title the
        // user sees in this view, not by its other one.
        const QString label = entry.shownLabel(context.accountingView);
        // The condition tests whether there is a score, not its value; a score of 0 from an empty
        // query is kept.
        if (const auto score = scorePaletteEntry(query, label, entry.keywords))
            matches.push_back({PaletteResult{entry, label}, *score});
    }
    // Tested on the normalised text, to agree with the scoring on what counts as empty. In that
    // case the scores are all 0, so the kind alone decides the order.
    const bool actionsFirst = normalizePaletteText(query).isEmpty();
    // The sort must be stable, because the comparison does not look at list position and ties rely
    // on it being preserved.
    std::stable_sort(matches.begin(), matches.end(),
                     [actionsFirst](const Scored& a, const Scored& b) {
                         if (actionsFirst && a.result.entry.kind != b.result.entry.kind)
                             return a.result.entry.kind == PaletteKind::action;
                         return a.score > b.score;
                     });
    std::vector<PaletteResult> results;
    results.reserve(matches.size());
    // Moves from the copies held in `matches`; the shared list is untouched.
    for (Scored& match : matches)
        results.push_back(std::move(match.result));
    return results;
}

int movedPaletteSelection(int selectedIndex, int step, int count)
{
    // Also keeps the remainder below from dividing by zero.
    if (count <= 0)
        return selectedIndex;
    // The remainder takes the sign of the dividend: from row 0 of 5, step -1 gives -1, and adding
    // 5 lands on row 4. Steps larger than the list wrap as well.
    const int moved = (selectedIndex + step) % count;
    return moved < 0 ? moved + count : moved;
}

// Moves no further than needed: a row above the viewport lands at its top edge, one below at its
// bottom edge. With offset 0 and a height of 260, row 5 spans 260 to 312, so the list jumps to 52.
// Rows are assumed to start at 0 with no gaps.
std::optional<int> paletteScrollToShow(int index, int offset, int visibleHeight)
{
    const int top = index * kPaletteRowHeight;
    if (top < offset)
        return top;
    if (top + kPaletteRowHeight > offset + visibleHeight)
        return top + kPaletteRowHeight - visibleHeight;
    return std::nullopt;
}

QRect paletteDialogGeometry(const QSize& area, int contentHeight)
{
    // A window narrower than its two margins gives width 0 instead of a negative one.
    const int width = std::max(0, std::min(kMaxWidth, area.width() - 2 * kWindowMargin));
    const int room = std::max(0, area.height() - 2 * kWindowMargin);
    // `room` is never negative, which keeps the upper bound at or above 0 as std::clamp requires.
    const int height = std::clamp(contentHeight, 0, std::min(kMaxHeight, room));
    const int free = room - height;
    // A quarter of the free height goes above. In a 1000 × 800 area with tall content, room is
    // 768, height 460 and free 308, so the dialog sits at x 220, y 16 + 77 = 93.
    return QRect((area.width() - width) / 2, kWindowMargin + free / 4, width, height);
}

} // namespace orvane
