/*
 * Builds the two cards that open a party's page, each filled once in its constructor from the
 * party passed in. Neither card listens for changes, so a changed party needs new cards. The
 * header stacks its blocks from top to bottom and leaves out those whose value is missing, while
 * the contact card lays out whatever partyContactRows returns. Both fill a separate content widget
 * first and hand it to the SoftCard base with setChild at the end.
 */
#include "features/parties/party_detail_cards.h"

#include "features/parties/party_list_rows.h"
#include "features/parties/party_page_text.h"
#include "parties/models/party_balance_label.h"
#include "parties/models/party_type_label.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/money_text.h"
#include "widgets/theme_application.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

// One line with a clock icon and the text at the start and the amount pushed to the far end, all
// in the same colour. The key names the row as a whole, not the amount in it.
QWidget* overdueRow(const QString& key, const QString& text, qint64 amount, const QColor& color,
                    QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = bareRow(row);
    layout->addWidget(materialIconLabel(QStringLiteral("schedule"), color, 18, row));
    layout->addWidget(partyPageText(text, TextRole::bodyMedium, color, row));
    layout->addStretch(1);
    auto* money = new MoneyText(amount, row);
    // Starts from the label's own palette and replaces the one role its text is drawn with, so its
    // other colours stay as they were.
    QPalette palette = money->palette();
    palette.setColor(QPalette::WindowText, color);
    money->setPalette(palette);
    layout->addWidget(money);
    return row;
}

// A small flat card with a caption over an amount. A plain label and a MoneyText can both stand as
// the value, so the rest of the function treats them alike.
QWidget* splitCell(const QString& key, const QString& text, qint64 amount, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QWidget;
    auto* layout = bareColumn(column);
    layout->addWidget(
        partyPageText(text, TextRole::bodySmall, theme.scheme.onSurfaceVariant, column));
    // Nothing owed reads as a bare nought, without a unit.
    QLabel* value = amount == 0 ? partyPageText(QStringLiteral("۰"), TextRole::titleMedium,
                                                theme.scheme.onSurface, column)
                                : new MoneyText(amount, column);
    // Set on either kind of value, so the amount is found under one name whether or not it is
    // nought: the cell party-split-payable holds party-split-payable-amount.
    value->setObjectName(key + QStringLiteral("-amount"));
    layout->addWidget(value);
    auto* card = new SoftCard(column, parent);
    card->setObjectName(key);
    card->setFlat(true);
    return card;
}

} // namespace

std::vector<PartyContactRow> partyContactRows(const Party& party)
{
    std::vector<PartyContactRow> rows;
    const auto add = [&rows](const QString& label, const std::optional<QString>& value,
                             bool leftToRight) {
        // Trimming serves the test alone. A value of two spaces is dropped, while a number stored
        // with a space in front is passed on with that space.
        if (value && !value->trimmed().isEmpty())
            rows.push_back({label, *value, leftToRight});
    };
    add(QStringLiteral("تلفن"), party.phone, true);
    add(QStringLiteral("کد ملی"), party.nationalId, true);
    add(QStringLiteral("کد اقتصادی"), party.economicCode, true);
    add(QStringLiteral("آدرس"), party.address, false);
    return rows;
}

// Lays out the avatar, name and type first, then the balance, the overdue rows and the split. The
// order of the addWidget and addLayout calls on the column is the order on screen.
PartyBalanceHeader::PartyBalanceHeader(const Party& party, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(QStringLiteral("party-detail-header"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    auto* column = bareColumn(content);
    column->setSpacing(int(theme.tokens.spaceSm));

    auto* first = new QHBoxLayout;
    auto* avatar = materialIconLabel(PartyRowDelegate::typeIcon(party.type, true),
                                     theme.scheme.onPrimaryContainer, 24, content);
    // A 44 pixel square with a corner radius of 22, half its side, comes out as a circle; the two
    // numbers must change together.
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background:%1;border-radius:22px;")
                              .arg(theme.scheme.primaryContainer.name()));
    first->addWidget(avatar);
    auto* names = new QVBoxLayout;
    QLabel* name =
        partyPageText(party.name, TextRole::titleMedium, theme.scheme.onSurface, content);
    name->setObjectName(QStringLiteral("party-detail-name"));
    name->setWordWrap(true);
    names->addWidget(name);
    names->addWidget(partyPageText(partyTypeLabel(party.type), TextRole::bodySmall,
                                   theme.scheme.onSurfaceVariant, content));
    // The stretch gives the names the spare width, which lets a long name wrap and keeps the
    // inactive chip at the end of the line.
    first->addLayout(names, 1);
    if (!party.isActive) {
        QLabel* chip = partyPageText(QStringLiteral("غیرفعال"), TextRole::labelMedium,
                                     theme.scheme.onSurface, content);
        chip->setObjectName(QStringLiteral("party-detail-inactive"));
        chip->setContentsMargins(10, 2, 10, 2);
        chip->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;")
                                .arg(theme.scheme.surfaceContainerHighest.name()));
        first->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(first);

    // A party for which no label can be made gets neither the caption nor the amount, rather than
    // a made-up zero.
    if (const auto balance = PartyBalanceLabel::from(party.outstandingBalance)) {
        column->addWidget(partyPageText(QStringLiteral("مانده حساب"), TextRole::bodySmall,
                                        theme.scheme.onSurfaceVariant, content));
        // A debtor's balance stands in the error colour and a creditor's in the primary one; any
        // other status is muted.
        const QColor color = balance->status == PartyBalanceStatus::debtor ? theme.scheme.error
                             : balance->status == PartyBalanceStatus::creditor
                                 ? theme.scheme.primary
                                 : theme.scheme.onSurfaceVariant;
        // The formatter is looked up from the parent, because the content widget still stands
        // outside the page's widget tree at this point.
        QLabel* amount = partyPageText(balance->textFor(MoneyFormatterScope::of(parent)),
                                       TextRole::titleLarge, color, content);
        amount->setObjectName(QStringLiteral("party-detail-balance"));
        column->addWidget(amount);
    }
    // A missing total counts as 0 and fails the test, as does a zero or a negative one. A total of
    // 1500 passes, and since passing implies a value is present, the dereference below is valid.
    if (party.overdueTotal.value_or(0) > 0)
        column->addWidget(overdueRow(QStringLiteral("party-overdue-receivable"),
                                     QStringLiteral("سررسید گذشته (طلب ما)"), *party.overdueTotal,
                                     theme.scheme.error, content));
    // Independent of the row above, so a party can show both. What we owe is muted, while what is
    // owed to us stands in the error colour.
    if (party.overduePayableTotal.value_or(0) > 0)
        column->addWidget(overdueRow(
            QStringLiteral("party-overdue-payable"), QStringLiteral("سررسید گذشته (بدهی ما)"),
            *party.overduePayableTotal, theme.scheme.onSurfaceVariant, content));
    // Needs both the type and a breakdown. Once they are there both cells are made, even for a
    // zero side: 500 receivable and 0 payable give an amount beside a bare nought.
    if (party.type == PartyType::both && party.balanceBreakdown) {
        auto* split = new QHBoxLayout;
        split->addWidget(splitCell(QStringLiteral("party-split-receivable"),
                                   QStringLiteral("طلب ما از او"),
                                   party.balanceBreakdown->receivable, content),
                         1);
        split->addWidget(splitCell(QStringLiteral("party-split-payable"),
                                   QStringLiteral("بدهی ما به او"), party.balanceBreakdown->payable,
                                   content),
                         1);
        column->addLayout(split);
    }
    setChild(content);
}

PartyContactCard::PartyContactCard(const Party& party, QWidget* parent) : SoftCard(nullptr, parent)
{
    setObjectName(QStringLiteral("party-detail-contact"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::vector<PartyContactRow> rows = partyContactRows(party);
    // The note takes the first grid cell; the loop below then has no rows, so nothing is put on
    // top of it.
    if (rows.empty()) {
        QLabel* empty =
            partyPageText(kEmptyText, TextRole::bodyMedium, theme.scheme.onSurfaceVariant, content);
        empty->setObjectName(QStringLiteral("party-detail-no-contact"));
        grid->addWidget(empty, 0, 0);
    }
    // Matches the fixed width of the labels below, so the values line up in one column and take
    // the remaining width.
    grid->setColumnMinimumWidth(0, 96);
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const PartyContactRow& row : rows) {
        QLabel* label =
            partyPageText(row.label, TextRole::bodySmall, theme.scheme.onSurfaceVariant, content);
        label->setFixedWidth(96);
        grid->addWidget(label, line, 0);
        QLabel* value =
            partyPageText(row.value, TextRole::bodyMedium, theme.scheme.onSurface, content);
        // Numbered by shown row, not by field: with a blank phone and a stored national id,
        // party-contact-value-0 is the national id. Code that looks a value up by name has to
        // allow for that.
        value->setObjectName(QStringLiteral("party-contact-value-%1").arg(line));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The address may run over several lines, while numbers and codes stay in one piece.
        value->setWordWrap(!row.leftToRight);
        if (row.leftToRight) {
            // This turns the label alone. The layoutDirection() call below asks the card, so in a
            // right-to-left page the value still stands at the right; AlignAbsolute keeps Qt from
            // mirroring that side again.
            value->setLayoutDirection(Qt::LeftToRight);
            // The start of the line in the page's reading direction.
            value->setAlignment(
                Qt::AlignAbsolute |
                (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        }
        grid->addWidget(value, line, 1);
        ++line;
    }
    setChild(content);
}

} // namespace orvane
