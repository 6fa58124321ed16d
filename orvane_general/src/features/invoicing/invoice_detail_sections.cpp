// The sections of the invoice page, each built from the invoice as loaded.

#include "features/invoicing/invoice_detail_page.h"

#include "features/invoicing/invoice_actions.h"
#include "features/invoicing/invoice_detail_columns.h"
#include "features/invoicing/invoice_detail_lines.h"
#include "features/invoicing/invoice_payments_card.h"
#include "features/invoicing/invoice_returns_card.h"
#include "formatting/currency_unit.h"
#include "formatting/isolated_code.h"
#include "formatting/jalali_format.h"
#include "formatting/quantity_format.h"
#include "invoicing/invoice_detail_controller.h"
#include "platform/ui/detached.h"
#include "widgets/code_text.h"
#include "widgets/feature_entries.h"
#include "widgets/flow_layout.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/material_icons.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Makes a label in a theme font that wraps by default; callers that need one line switch wrapping
// off afterwards. The font is taken from the theme at this moment, so a theme change shows only
// once the section is built again.
QLabel* text(const QString& content, TextRole role, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(content, parent);
    // Names, notes and reasons come from the invoice's data. Under Qt's automatic detection, a
    // text such as "<b>x</b>" would be rendered as markup instead of being shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = currentOrvaneTheme().font(role);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// Marks the label and returns the same pointer, so the call can wrap text() in place.
QLabel* faint(QLabel* label)
{
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.outlineVariant.name()));
    return rule;
}

// A section on its card; the content's layout is the card's inner column.
struct Section
{
    // The card is what a builder returns, the body is the parent for the section's widgets, and
    // the column is the layout they are added to.
    SoftCard* card;
    QWidget* body;
    QVBoxLayout* column;
};

Section section(const QString& key = {})
{
    // The card gets the body while it is still empty. Builders go on filling it through the
    // column, so the returned struct is usable at once.
    const auto [body, column] = columnBox(8);
    auto* card = new SoftCard(body);
    card->setPadding(QMargins(16, 16, 16, 16));
    // Without a key the card keeps an empty object name, as in buildNote, which names the label
    // inside instead.
    if (!key.isEmpty())
        card->setObjectName(key);
    return {card, body, column};
}

// A button at its natural width at the start of its own row.
QWidget* buttonRow(QPushButton* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button may arrive without a parent; from here on the row owns it and both are deleted
    // together.
    button->setParent(row);
    layout->addWidget(button);
    // The stretch takes the spare width, which would otherwise go to the button.
    layout->addStretch(1);
    return row;
}

bool isPurchaseSide(InvoiceType type)
{
    // Everything else, unknown included, counts as the sales side. The header uses this for the
    // party's caption and renderContent for the attachments card.
    return type == InvoiceType::purchase || type == InvoiceType::purchaseReturn;
}

} // namespace

QWidget* InvoiceDetailPage::buildCancelledBanner(const Invoice& invoice)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    auto* banner = new QFrame;
    banner->setObjectName(kCancelledBannerKey);
    // The frame is selected by its object name because QLabel derives from QFrame: a plain QFrame
    // rule would also give the icon and each text their own background and rounded corners. The
    // name in the rule and the one set above must therefore be the same.
    banner->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QLabel { color: %3; }")
            .arg(kCancelledBannerKey, s.errorContainer.name(), s.onErrorContainer.name()));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(banner);
    icon->setPixmap(
        materialIcon(QStringLiteral("block"), s.onErrorContainer, 24).pixmap(QSize(24, 24)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(
        text(invoice_detail_page::cancelledTitle(invoice), TextRole::titleSmall, banner, true));
    // The reason is optional, and an empty one gets no line, so the prefix does not stand alone.
    if (invoice.cancelReason && !invoice.cancelReason->isEmpty()) {
        QLabel* reason =
            text(QStringLiteral("دلیل: ") + *invoice.cancelReason, TextRole::bodyMedium, banner);
        reason->setObjectName(kCancelReasonKey);
        column->addWidget(reason);
    }
    column->addWidget(
        text(QStringLiteral(
                 "سند حسابداری آن خنثی و موجودی کالاها برگردانده "
                 "شده است. شماره و اقلام برای سوابق می‌ماند."),
             TextRole::bodySmall, banner));
    row->addLayout(column, 1);
    return banner;
}

// Builds a small caption with its value underneath. The item is made without a parent and gets one
// from the layout it is added to. A key names the value's label, not the whole item.
QWidget* InvoiceDetailPage::metaItem(const QString& label, const QString& value, const QString& key)
{
    const auto [item, column] = columnBox(2);
    column->addWidget(faint(text(label, TextRole::bodySmall, item)));
    QLabel* shown = text(value, TextRole::bodyMedium, item);
    QFont medium = shown->font();
    medium.setWeight(QFont::Medium);
    shown->setFont(medium);
    // Keeps a number or a date on one line, so the item asks for the value's full width and the
    // flow layout moves the whole item to the next row when it does not fit.
    shown->setWordWrap(false);
    if (!key.isEmpty())
        shown->setObjectName(key);
    column->addWidget(shown);
    return item;
}

QWidget* InvoiceDetailPage::buildHeader(const Invoice& invoice)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    Section header = section(QStringLiteral("invoice-detail-header"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    QLabel* title =
        text(invoice_detail_page::invoiceTitle(invoice), TextRole::titleMedium, header.body, true);
    title->setObjectName(kTitleKey);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new InvoiceStatusBadge(invoice.status, header.body), 0, Qt::AlignTop);
    header.column->addLayout(titleRow);

    auto* meta = new QWidget(header.body);
    auto* flow = new FlowLayout(meta, 32, 12);
    // The number falls back to the word for a draft whenever it is missing or empty; the status
    // itself is not looked at here.
    flow->addWidget(metaItem(QStringLiteral("شماره"), invoice.number && !invoice.number->isEmpty()
                                                          ? *invoice.number
                                                          : QStringLiteral("پیش‌نویس")));
    flow->addWidget(metaItem(QStringLiteral("تاریخ"), formatJalali(invoice.date.date())));
    // The due date and the vendor's number appear only when present. A flow layout closes the gap
    // that a missing item would leave in fixed columns.
    if (invoice.dueDate)
        flow->addWidget(metaItem(QStringLiteral("سررسید"), formatJalali(invoice.dueDate->date())));
    if (invoice.vendorInvoiceNumber && !invoice.vendorInvoiceNumber->isEmpty())
        flow->addWidget(metaItem(QStringLiteral("شماره فاکتور فروشنده"),
                                 *invoice.vendorInvoiceNumber, kVendorNumberKey));
    header.column->addSpacing(4);
    header.column->addWidget(meta);

    if (invoice.original) {
        const InvoiceOriginalRef& original = *invoice.original;
        auto* link = new QPushButton(header.body);
        link->setObjectName(kOriginalLinkKey);
        link->setProperty("orvaneVariant", QStringLiteral("text"));
        link->setCursor(Qt::PointingHandCursor);
        link->setIcon(materialIcon(QStringLiteral("undo"), s.primary, 16));
        // Names the original document, not this one: a return of sale 41 reads "برگشت از فاکتور
        // فروش شماره 41". A missing number is shown as "-".
        link->setText(QStringLiteral("برگشت از ") + invoice_detail_page::typeLabel(original.type) +
                      QStringLiteral(" شماره ") +
                      (original.number && !original.number->isEmpty() ? *original.number
                                                                      : QStringLiteral("-")));
        // Captures only the page. The reference to the original points into the controller's
        // state, which may have been replaced by the time of the click.
        connect(link, &QPushButton::clicked, this, [this] { openOriginal(); });
        header.column->addWidget(link, 0, Qt::AlignLeading);
    }

    // An invoice without a party gets neither the divider nor the caption, so the card ends after
    // the link or the details.
    if (invoice.party) {
        header.column->addWidget(divider(header.body));
        header.column->addWidget(faint(text(isPurchaseSide(invoice.type) ? QStringLiteral("فروشنده")
                                                                         : QStringLiteral("خریدار"),
                                            TextRole::bodySmall, header.body)));
        QLabel* name = text(invoice.party->name, TextRole::bodyLarge, header.body, true);
        name->setObjectName(kPartyNameKey);
        header.column->addWidget(name);
        // The phone is shown only when the party has a non-empty one; the name above it is shown
        // for each party.
        if (invoice.party->phone && !invoice.party->phone->isEmpty()) {
            QLabel* phone =
                faint(text(isolatedCode(*invoice.party->phone), TextRole::bodyMedium, header.body));
            phone->setObjectName(kPartyPhoneKey);
            alignAtColumnStart(phone);
            header.column->addWidget(phone);
        }
    }
    return header.card;
}

// Turns a line into plain data for the painted list; no widget is made. The number is the position
// counted by buildLines, while the key uses the line's id, so the key stays the same when the
// order changes.
InvoiceDetailRow InvoiceDetailPage::buildLineTile(const InvoiceLine& line, int number,
                                                  bool showTax) const
{
    // Starts with a space so that it can be appended straight after a formatted amount.
    const QString unitLabel = u' ' + currencyUnitLabel(m_money.unit());
    InvoiceDetailRow row;
    row.key = lineKey(line.id);
    row.title = QString::number(number) + QStringLiteral(". ") + line.description;
    row.itemType = line.itemType;
    row.sideCost = line.isSideCost;
    // In the page's own unit, as the totals under the lines are.
    row.end = isolatedCode(m_money.formatWithUnit(line.lineTotal));

    // With a quantity of 2.5 and the unit "کیلو" this becomes "تعداد: 2.5 کیلو × " and then the
    // unit price. Without a unit the multiplication sign follows the number directly.
    QString quantity =
        QStringLiteral("تعداد: ") + invoice_detail_page::formatQuantity(line.quantity);
    if (line.unit && !line.unit->isEmpty())
        quantity += u' ' + *line.unit;
    quantity += QStringLiteral(" × ") + m_money.format(line.unitPrice) + unitLabel;
    row.details << quantity;

    // Discount and tax share one detail line, joined by a dot only when both are there. With
    // neither, no line is added, since an empty string would still be a row of its own.
    QStringList extras;
    if (line.discount > 0)
        extras << QStringLiteral("تخفیف: ") + invoice_detail_page::discountLabel(m_money, line);
    // When the invoice does not show its tax apart, the line leaves it out too, and buildTotals
    // explains it with a sentence instead.
    if (line.tax > 0 && showTax)
        extras << QStringLiteral("مالیات: ") + m_money.format(line.tax) + unitLabel;
    if (!extras.isEmpty())
        row.details << extras.join(QStringLiteral(" · "));
    // Tested for presence and not for being above zero, so a cost of 0 is shown. The part's key is
    // added in the same branch, so the row lists it exactly when the text is there.
    if (line.landedUnitCost) {
        row.details << QStringLiteral("بهای تمام‌شده‌ی هر واحد: ") +
                           m_money.format(*line.landedUnitCost) + unitLabel;
        row.partKeys << landedCostKey(line.id);
    }
    if (line.newSalePrice)
        row.details << QStringLiteral("قیمت فروش جدید: ") + m_money.format(*line.newSalePrice) +
                           unitLabel;
    if (line.note && !line.note->isEmpty())
        row.details << *line.note;
    return row;
}

QWidget* InvoiceDetailPage::buildLines(const Invoice& invoice)
{
    Section lines = section(kLinesKey);
    // The rows keep the rest of the padding, for the keyboard's ring around a row.
    lines.card->setPadding(QMargins(16 - InvoiceDetailLinesView::kRowPadding, 16,
                                    16 - InvoiceDetailLinesView::kRowPadding, 16));
    QLabel* caption = text(QStringLiteral("اقلام فاکتور"), TextRole::titleSmall, lines.body, true);
    // The card's side padding is now 16 - 8 = 8. The caption adds back the 8 that each row keeps
    // for itself, so that it starts in line with the text of the rows.
    caption->setContentsMargins(InvoiceDetailLinesView::kRowPadding, 0,
                                InvoiceDetailLinesView::kRowPadding, 0);
    lines.column->addWidget(caption);

    std::vector<InvoiceDetailRow> rows;
    // One counter runs through all groups, so numbers follow the order shown and not the order
    // stored. Goods, service, goods are shown as goods 1 and 2, then service 3.
    int number = 0;
    const auto addTile = [&](const InvoiceLine& line) {
        rows.push_back(buildLineTile(line, ++number, invoice.showTax));
    };
    // Heads appear only when goods and services are both present. Otherwise the lines stay flat,
    // in their stored order.
    if (!invoice.hasGoods() || !invoice.hasServices()) {
        for (const InvoiceLine& line : invoice.lines)
            addTile(line);
    } else {
        const auto group = [&](const QString& kind, const QString& caption, const auto& belongs) {
            // The lines are gathered first because the head stands above them and needs their sum.
            // Pointers are enough: the invoice's lines do not change during this call.
            std::vector<const InvoiceLine*> members;
            qint64 sum = 0;
            for (const InvoiceLine& line : invoice.lines)
                if (belongs(line)) {
                    members.push_back(&line);
                    sum += line.lineTotal;
                }
            // A group without lines adds no head; this is the usual case for "other".
            if (members.empty())
                return;
            InvoiceDetailRow head;
            head.group = true;
            head.key = groupKey(kind);
            head.title = caption;
            head.end = QStringLiteral("جمع: ") + m_money.formatWithUnit(sum);
            // The counter is above zero once an earlier group has added lines, so the first head
            // shown gets no divider. It has to be read before this group's own lines are added:
            // after two goods, the services head sees 2.
            head.divided = number > 0;
            rows.push_back(std::move(head));
            for (const InvoiceLine* line : members)
                addTile(*line);
        };
        group(QStringLiteral("goods"), QStringLiteral("کالاها"),
              [](const InvoiceLine& line) { return line.itemType == ProductType::goods; });
        group(QStringLiteral("services"), QStringLiteral("خدمات"),
              [](const InvoiceLine& line) { return line.itemType == ProductType::service; });
        // Takes whatever the first two groups refuse, including the unknown type, so no line drops
        // out and the group sums together cover every line of the invoice.
        group(QStringLiteral("other"), QStringLiteral("سایر"), [](const InvoiceLine& line) {
            return line.itemType != ProductType::goods && line.itemType != ProductType::service;
        });
    }
    auto* list = new InvoiceDetailLinesView(lines.body);
    list->setObjectName(kLineListKey);
    list->setAccessibleName(QStringLiteral("اقلام فاکتور"));
    // Must come before the next statement, which moves the rows away; after that their emptiness
    // no longer tells whether there was anything to show.
    list->setVisible(!rows.empty());
    list->setRows(new InvoiceDetailLinesModel(std::move(rows)));
    lines.column->addWidget(list);
    return lines.card;
}

// Lays out one caption with its amount. The bold form is for the amount payable: larger fonts, and
// the only one that writes the currency unit beside the figure.
QWidget* InvoiceDetailPage::totalsRow(const QString& label, qint64 amount, bool bold, bool minus)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* caption = text(label, bold ? TextRole::titleMedium : TextRole::bodyMedium, row, bold);
    layout->addWidget(caption, 1);
    const QString figure = bold ? m_money.formatWithUnit(amount) : m_money.format(amount);
    // The amount is expected to be positive, and minus only puts a sign in front: 5000 is shown as
    // a deduction. The sign joins the figure before isolatedCode, so the two are handled as one
    // run.
    QLabel* value = text(isolatedCode((minus ? QStringLiteral("-") : QString()) + figure),
                         bold ? TextRole::titleLarge : TextRole::bodyMedium, row, bold);
    value->setWordWrap(false);
    if (!bold) {
        // The plain rows set the figure slightly heavier than its caption; the bold row already
        // has its weight from text().
        QFont medium = value->font();
        medium.setWeight(QFont::Medium);
        value->setFont(medium);
    }
    layout->addWidget(value);
    return row;
}

QWidget* InvoiceDetailPage::buildTotals(const Invoice& invoice)
{
    Section totals = section(kTotalsKey);
    totals.column->addWidget(totalsRow(QStringLiteral("جمع اقلام"), invoice.subtotal, false));
    // The invoice's discount total covers both kinds, so the lines' share is what remains: 1500 in
    // total with 1000 on the whole invoice leaves 500. A remainder of zero or less gets no row.
    const qint64 lineDiscounts = invoice.discountTotal - invoice.invoiceDiscountAmount;
    if (lineDiscounts >= 1)
        totals.column->addWidget(
            totalsRow(QStringLiteral("تخفیف ردیف‌ها"), lineDiscounts, false, true));
    if (invoice.invoiceDiscountAmount > 0) {
        QString label = QStringLiteral("تخفیف کل فاکتور");
        // The percent is added to the caption only when the discount is of that type and the value
        // exists, as in " (10٪)". The row shows the amount in either case.
        if (invoice.invoiceDiscountType == DiscountType::percent && invoice.invoiceDiscountPercent)
            label += QStringLiteral(" (") + formatPercent(*invoice.invoiceDiscountPercent) +
                     QStringLiteral("٪)");
        totals.column->addWidget(totalsRow(label, invoice.invoiceDiscountAmount, false, true));
    }
    // This condition and the one after the payable amount exclude each other: a tax above zero
    // gives either its own row or the sentence that it is included, and a tax of zero gives
    // neither.
    if (invoice.taxTotal > 0 && invoice.showTax)
        totals.column->addWidget(totalsRow(QStringLiteral("مالیات"), invoice.taxTotal, false));
    totals.column->addWidget(divider(totals.body));
    totals.column->addWidget(totalsRow(QStringLiteral("مبلغ قابل پرداخت"), invoice.total, true));
    if (invoice.taxTotal > 0 && !invoice.showTax) {
        QLabel* included = faint(text(QStringLiteral("مالیات بر ارزش افزوده در مبلغ قابل پرداخت "
                                                     "لحاظ شده است."),
                                      TextRole::bodySmall, totals.body));
        included->setObjectName(kTaxIncludedKey);
        totals.column->addWidget(included);
    }
    // Names the unit once for the whole card, because the plain rows show bare figures.
    totals.column->addWidget(
        faint(text(QStringLiteral("همه مبالغ به ") + currencyUnitLabel(m_money.unit()),
                   TextRole::bodySmall, totals.body)));
    return totals.card;
}

QWidget* InvoiceDetailPage::buildNote(const Invoice& invoice)
{
    Section note = section();
    note.column->addWidget(faint(text(QStringLiteral("توضیحات"), TextRole::bodySmall, note.body)));
    // Reads the optional without a test: the caller must make sure the invoice has a note, as
    // renderContent does.
    QLabel* shown = text(*invoice.note, TextRole::bodyMedium, note.body);
    shown->setObjectName(kNoteKey);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note.column->addWidget(shown);
    return note.card;
}

QWidget* InvoiceDetailPage::buildEditNote(const Invoice& invoice)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    auto* note = new QWidget;
    note->setObjectName(kLockedNoteKey);
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(note);
    // The icon follows the same flag that editNoteText tests first, so a pencil goes with the
    // sentence on editing and a lock with the ones that refuse it.
    icon->setPixmap(materialIcon(invoice.canEdit ? QStringLiteral("edit") : QStringLiteral("lock"),
                                 s.onSurfaceVariant, 18)
                        .pixmap(QSize(18, 18)));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* sentence =
        faint(text(invoice_detail_page::editNoteText(invoice), TextRole::bodySmall, note));
    sentence->setObjectName(kLockedNoteKey + QStringLiteral("-text"));
    row->addWidget(sentence, 1);
    return note;
}

QWidget* InvoiceDetailPage::buildRevisionHistory()
{
    const InvoiceDetailState& current = state();
    Section history = section(kRevisionsKey);
    history.column->addWidget(text(QStringLiteral("تاریخچه ویرایش‌ها"),
                                   TextRole::titleSmall, history.body, true));
    // An error takes the place of the list, even if revisions are held from before, and the card
    // ends with the retry button.
    if (current.revisionsError) {
        QLabel* message = text(*current.revisionsError, TextRole::bodyMedium, history.body);
        message->setObjectName(kRevisionsErrorKey);
        message->setStyleSheet(
            QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.error.name()));
        history.column->addWidget(message);
        auto* retry = new QPushButton(QStringLiteral("تلاش مجدد"), history.body);
        retry->setObjectName(kRevisionsRetryKey);
        retry->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, this, [this] {
            // The state is read again at the click. If the error has been cleared since the button
            // was built, another request would be pointless.
            if (!state().revisionsError)
                return;
            runDetached(m_controller->reloadRevisions());
        });
        history.column->addWidget(retry, 0, Qt::AlignLeading);
        return history.card;
    }
    for (const InvoiceRevision& revision : current.revisions)
        history.column->addWidget(new RevisionTile(m_container, revision, history.body));
    return history.card;
}

// Builds all sections anew from the invoice and hands them over in two lists, whose order is the
// order on the page. The first list holds at least the header, the lines and the totals, and the
// second at least the print button, so neither is empty.
void InvoiceDetailPage::renderContent(const Invoice& invoice)
{
    const InvoiceDetailState& current = state();
    const bool draft = invoice.status == InvoiceStatus::draft;
    const bool cancelled = invoice.status == InvoiceStatus::cancelled;
    std::vector<QWidget*> main;
    std::vector<QWidget*> side;
    if (cancelled)
        main.push_back(buildCancelledBanner(invoice));
    main.push_back(buildHeader(invoice));
    main.push_back(buildLines(invoice));
    main.push_back(buildTotals(invoice));
    if (invoice.note && !invoice.note->isEmpty())
        main.push_back(buildNote(invoice));

    // The cards may call this after the page has gone, so it holds a QPointer, which turns null
    // when the page is destroyed, rather than the bare page.
    const auto reload = [page = QPointer<InvoiceDetailPage>(this)] {
        if (page)
            runDetached(page->load());
    };
    // The card is made elsewhere through a provider. It is left out if no maker is registered or
    // if the maker returns null, so both are tested before it joins the list.
    if (invoice.mudian)
        if (const auto maker = m_container.read(invoiceTaxSystemCardProvider))
            if (QWidget* card = maker(m_container, invoice, reload, nullptr))
                side.push_back(card);
    // A draft and a cancelled invoice get no payments card; every other status does.
    if (!draft && !cancelled) {
        // The card refreshes the dashboard itself: only the rows of the lists, then this page.
        const auto changed = [page = QPointer<InvoiceDetailPage>(this)] {
            if (!page)
                return;
            reloadInvoiceListRows(page->m_container);
            runDetached(page->load());
        };
        side.push_back(new InvoicePaymentsCard(m_container, invoice, m_mayManageTreasury,
                                               m_mayManageCheques, changed));
    }
    if (!invoice.returns.empty())
        side.push_back(new InvoiceReturnsCard(m_container, invoice));
    // A sale can be returned on the invoice's own flag, while a purchase also needs the user's
    // right to manage purchases. A document that is itself a return gets no button, whatever its
    // flag says.
    if (invoice.canReturn && (invoice.type == InvoiceType::sales ||
                              (invoice.type == InvoiceType::purchase && m_mayManagePurchases))) {
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        // The button is named after the document it starts, so the type is turned from the sale or
        // purchase to its return.
        auto* button = iconTextButton(
            invoice_detail_page::typeLabel(invoice.type == InvoiceType::sales
                                               ? InvoiceType::salesReturn
                                               : InvoiceType::purchaseReturn),
            kReturnKey, QStringLiteral("outlined"), QStringLiteral("undo"), s.primary);
        connect(button, &QPushButton::clicked, this, [this] { startReturn(); });
        side.push_back(buttonRow(button));
    }
    // A cancelled purchase still gets its card, but the flag passed to the maker is then false
    // even for a user who may manage invoices.
    if (isPurchaseSide(invoice.type))
        if (const auto maker = m_container.read(invoiceAttachmentsCardProvider))
            if (QWidget* card =
                    maker(m_container, invoice, m_mayManageInvoices && !cancelled, reload, nullptr))
                side.push_back(card);
    {
        // Stands outside the conditions around it, so a draft and a cancelled invoice can be
        // printed too.
        const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
        auto* pdf =
            iconTextButton(QStringLiteral("چاپ / خروجی PDF"), kPdfKey, QStringLiteral("outlined"),
                           QStringLiteral("picture_as_pdf"), s.primary);
        connect(pdf, &QPushButton::clicked, this, [this] { print(); });
        side.push_back(buttonRow(pdf));
    }
    // A draft has neither the edit note nor a history. A cancelled invoice loses the note but
    // keeps its history. A failed read of the revisions also brings the card, since the retry
    // button is in it.
    if (!draft) {
        if (!cancelled)
            side.push_back(buildEditNote(invoice));
        if (!current.revisions.empty() || current.revisionsError)
            side.push_back(buildRevisionHistory());
    }
    // Both lists are moved and must not be used afterwards; from here the columns hold the
    // widgets, none of which were given a parent by this method.
    m_columns->setSections(std::move(main), std::move(side));
}

} // namespace orvane
