/*
 * Shows price suggestions as cards and carries out what the user does with them: apply, dismiss
 * and undo. `SuggestionList` owns the rows and the set of busy ids; the painter reads both, the
 * latter through a callback, and measures and draws with the same helpers. Buttons, Enter and the
 * row menu end in `apply` or `dismiss`, run detached. `apply` may first ask about an outlier, then
 * leaves the request to `applyAndTell`, which can finish after the list has gone. A failed request
 * frees its card at once; after a success the id stays busy until `setSuggestions` brings an
 * answer without it.
 */
#include "features/price_radar/radar_suggestion_rows.h"

#include "features/price_radar/radar_parts.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "price_radar/price_radar_exception.h"
#include "price_radar/price_radar_providers.h"
#include "price_radar/radar_actions.h"
#include "price_radar/radar_labels.h"
#include "widgets/catalog_question.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Pixel measures for this card. `kLineGap` is used both in `buttonsTop` and in `paintCard`, whose
// sums have to agree.
constexpr int kLineGap = 8;
constexpr int kPriceGap = 8;
constexpr int kOutlierSize = 20;
constexpr int kButtonHeight = 36;
constexpr int kButtonGap = 8;
constexpr int kFilledPadX = 20;
constexpr int kTextPadX = 12;

// Fonts and the line heights derived from them are kept together, so measuring and painting work
// from the same numbers.
struct SuggestionFonts
{
    QFont name, caption, amount, suggested, amountUnit, suggestedUnit, line, button;
    int nameHeight = 0, captionHeight = 0, amountHeight = 0, lineHeight = 0;
};

// `themeCached` gets a builder that takes everything from the theme passed to it; a value read
// from elsewhere would not belong to the theme the result is cached for.
const SuggestionFonts& suggestionFonts()
{
    return themeCached<SuggestionFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        SuggestionFonts made;
        made.name = rowFont(theme, TextRole::titleMedium, QFont::DemiBold);
        made.caption = theme.font(TextRole::labelSmall);
        made.amount = rowFont(theme, TextRole::bodyMedium, QFont::Bold);
        made.suggested = rowFont(theme, TextRole::titleMedium, QFont::Bold);
        made.amountUnit = rowUnitFont(theme.font(TextRole::bodyMedium));
        made.suggestedUnit = rowUnitFont(theme.font(TextRole::titleMedium));
        made.line = theme.font(TextRole::bodySmall);
        made.button = rowFont(theme, TextRole::labelLarge, QFont::DemiBold);
        // The outlier's mark shares the name's line, so the line is at least as tall as the mark:
        // a font 17 high still gives 20.
        made.nameHeight = std::max(QFontMetrics(made.name).height(), kOutlierSize);
        made.captionHeight = QFontMetrics(made.caption).height();
        // The three amounts stand on one line in two fonts, so the taller font decides its height.
        made.amountHeight =
            std::max(QFontMetrics(made.amount).height(), QFontMetrics(made.suggested).height());
        made.lineHeight = QFontMetrics(made.line).height();
        return made;
    });
}

QColor suggestedColor(const RadarSuggestion& suggestion)
{
    // Only a real increase gets the success colour: 120 over a current 100 does, while 100 or 90
    // take the primary colour.
    return suggestion.suggestedPrice > suggestion.currentPrice
               ? successColor()
               : currentOrvaneTheme().scheme.primary;
}

QString marginText(const RadarSuggestion& suggestion)
{
    // Empty without a margin; `paintCard` and `buttonsTop` test `marginPercent` themselves, so no
    // blank line is drawn or counted.
    return suggestion.marginPercent
               ? QStringLiteral("حاشیه سود با این قیمت: ") + percentLabel(*suggestion.marginPercent)
               : QString();
}

QStringList adjustmentLines(const RadarSuggestion& suggestion)
{
    QStringList lines;
    // Codes without a label are skipped, so there can be fewer lines than adjustments. Count the
    // returned lines, not the codes, when working out heights.
    for (const QString& code : suggestion.adjustments)
        if (const std::optional<QString> text = adjustmentLabel(code))
            lines << QStringLiteral("• ") + *text;
    return lines;
}

// The three price cells: caption, amount, whether emphasised.
struct PriceCell
{
    QString caption;
    qint64 amount;
    bool emphasised;
};

std::vector<PriceCell> priceCells(const RadarSuggestion& suggestion)
{
    // The painter gives each cell a third of the width and the accessible price list keeps this
    // order, so adding a price here means changing `paintCard` as well.
    return {{QStringLiteral("قیمت ") + suggestion.watchLabel, suggestion.sourcePrice, false},
            {QStringLiteral("قیمت فعلی شما"), suggestion.currentPrice, false},
            {QStringLiteral("پیشنهاد"), suggestion.suggestedPrice, true}};
}

// The top of the buttons' line inside the card's inner box.
int buttonsTop(const RadarSuggestion& suggestion, int innerTop)
{
    // Adds up the same steps by which `paintCard` moves its `y`; if one changes without the other,
    // the buttons overlap the text or drift from it. With heights of 24 for the name, 14 for the
    // caption, 22 for the amount and 16 per line, the fixed part is 76 plus `kTextGap`, and a
    // margin with two adjustments adds 3 * (16 + 8) = 72.
    const SuggestionFonts& f = suggestionFonts();
    int y = innerTop + f.nameHeight + kLineGap + f.captionHeight + rowsize::kTextGap +
            f.amountHeight + kLineGap;
    const int lines = (suggestion.marginPercent ? 1 : 0) + int(adjustmentLines(suggestion).size());
    y += lines * (f.lineHeight + kLineGap);
    return y;
}

QRect innerOf(const QRect& row)
{
    return rowCardBox(row).inner;
}

int buttonWidth(const QString& text, int pad)
{
    // The padding counts once for each side: a label 60 wide on the filled button gives 60 + 2 *
    // 20 = 100.
    return QFontMetrics(suggestionFonts().button).horizontalAdvance(text) + 2 * pad;
}

bool hovered(const QStyleOptionViewItem& option, const QModelIndex& index, const QString& name)
{
    // The view tracks one hovered button by row and name, so both have to match. A widget that is
    // no `PagedListView` means nothing is hovered.
    const auto* view = qobject_cast<const PagedListView*>(option.widget);
    return view && QModelIndex(view->hoveredButtonRow()) == index && view->hoveredButton() == name;
}

void tell(QObject* host, SnackBar bar)
{
    // The host may be any object: `apply` falls back to the list itself when there is no snack bar
    // host, and the cast then fails and the message is dropped.
    if (auto* snacks = qobject_cast<SnackBarHost*>(host))
        snacks->show(std::move(bar));
}

// Runs on after the list has gone: its snack bars belong to the window's host.
QCoro::Task<> applyAndTell(ProviderContainer& container, QObject* owner, RadarSuggestion suggestion,
                           bool force, std::function<void()> done, std::function<void()> failed)
{
    try {
        const std::shared_ptr<RadarActions> actions = container.read(priceRadarActionsProvider);
        const RadarPriceChange change = co_await guarded(owner, actions->apply(suggestion, force));
        // Called inside the try, so an exception thrown by it also ends in `failed`. The card
        // isn't freed here: it stays locked until the refreshed suggestions arrive, which prevents
        // a second apply of the same one.
        done();
        ProviderContainer* scope = &container;
        QPointer<QObject> host = owner;
        const QString changeId = change.id;
        // Undo may be pressed long after this coroutine has ended, so its handler keeps its own
        // copies: the container's address, the change's id and a `QPointer` to the host that is
        // tested before use.
        tell(owner, SnackBar{.text = QStringLiteral("قیمت ") + suggestion.productName +
                                     QStringLiteral(" تغییر کرد."),
                             .duration = 8s,
                             .action = SnackBarAction{SuggestionList::kUndoText,
                                                      [scope, host, changeId] {
                                                          if (host)
                                                              runDetached(undoRadarChange(
                                                                  *scope, host, changeId));
                                                      }},
                             .persist = true});
    } catch (const PriceRadarException& refused) {
        tell(owner, SnackBar{.text = refused.message()});
        failed();
    } catch (...) {
        // Other failures free the card without a message.
        failed();
    }
}

} // namespace

// Reports its outcome through `tell` and calls no change handler, so it doesn't itself refresh the
// list. The id is taken by value because the coroutine outlives the click that started it.
QCoro::Task<> undoRadarChange(ProviderContainer& container, QObject* host, QString changeId)
{
    try {
        const std::shared_ptr<RadarActions> actions = container.read(priceRadarActionsProvider);
        co_await guarded(host, actions->undo(changeId));
        tell(host, SnackBar{.text = SuggestionList::kUndoneText});
    } catch (const PriceRadarException& refused) {
        tell(host, SnackBar{.text = refused.message()});
    } catch (...) {
        // Nothing to show: the change stands.
    }
}

namespace {

// Measures, places and paints one card. The busy state isn't stored here but asked for at each
// paint, so a repaint of the row is enough to show a change.
class SuggestionRowPainter final : public SuggestionRowDelegate
{
public:
    SuggestionRowPainter(const SuggestionRowsModel& rows, std::function<bool(const QString&)> busy,
                         QObject* parent)
        : SuggestionRowDelegate(rows, parent, {}, kMenuButton), m_busy(std::move(busy))
    {
    }

private:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // An invalid index has no record to measure.
        if (!index.isValid())
            return QSize(0, 0);
        // Starting from 0 turns the buttons' position into the height of everything above them;
        // the button, the padding at top and bottom and the gap between cards are then added.
        const int top = buttonsTop(record(index), 0);
        return QSize(0, top + kButtonHeight + 2 * rowsize::kPadY + rowsize::kCardGap);
    }

    // The single source of the button boxes: `paintCard` draws from this result too, so the drawn
    // shapes and the reported ones can't differ. Boxes are counted from the start edge, which
    // follows the layout direction. If apply is 100 wide, dismiss begins at 100 + 8 = 108.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const RadarSuggestion& suggestion = record(index);
        const QRect inner = innerOf(option.rect);
        const int top = buttonsTop(suggestion, inner.top());
        const int apply = buttonWidth(SuggestionList::kApplyText, kFilledPadX);
        const int dismiss = buttonWidth(SuggestionList::kDismissText, kTextPadX);
        return {
            {kApplyButton, boxFromStart(inner, option.direction, 0, apply, top, kButtonHeight),
             SuggestionList::kApplyText},
            {kDismissButton,
             boxFromStart(inner, option.direction, apply + kButtonGap, dismiss, top, kButtonHeight),
             SuggestionList::kDismissText}};
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const OrvaneColorScheme& scheme = theme.scheme;
        const SuggestionFonts& f = suggestionFonts();
        const RadarSuggestion& suggestion = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const auto [card, inner] = rowCardBox(option.rect);
        // The card is no button of its own: no hover layer over it.
        const RowCardPainting painting(painter, option, card, RowCardLook{.hovers = false});

        // The product and, at the end, the outlier's mark.
        int y = inner.top();
        int end = 0;
        if (suggestion.reviewReason) {
            // Centres the mark on the name's line: with a name height of 28 it sits (28 - 20) / 2
            // = 4 lower.
            painter->drawPixmap(
                boxFromEnd(inner, direction, 0, kOutlierSize, y + (f.nameHeight - kOutlierSize) / 2,
                           kOutlierSize),
                m_icons.get(QStringLiteral("warning"), radarWarningColor(), kOutlierSize));
            // The name gives up the mark's width and a gap of 6, 26 in all, so that a long product
            // name doesn't run under it.
            end = kOutlierSize + 6;
        }
        paintRadarLine(
            painter,
            boxFromStart(inner, direction, 0, std::max(0, inner.width() - end), y, f.nameHeight),
            suggestion.productName, f.name, scheme.onSurface, direction);
        y += f.nameHeight + kLineGap;

        // Three equal cells: a muted caption over the amount and its unit.
        const MoneyFormatter money = MoneyFormatterScope::of(option.widget);
        const QString unit = currencyUnitLabel(money.unit());
        // Two gaps are taken off before dividing: an inner width of 316 gives (316 - 16) / 3 =
        // 100, with cells at 0, 108 and 216. The bound of 0 keeps very narrow rows from giving
        // negative widths.
        const int cellWidth = std::max(0, (inner.width() - 2 * kPriceGap) / 3);
        int offset = 0;
        for (const PriceCell& cell : priceCells(suggestion)) {
            paintRadarLine(painter,
                           boxFromStart(inner, direction, offset, cellWidth, y, f.captionHeight),
                           cell.caption, f.caption, scheme.onSurfaceVariant, direction);
            paintRadarAmount(
                painter,
                boxFromStart(inner, direction, offset, cellWidth,
                             y + f.captionHeight + rowsize::kTextGap, f.amountHeight),
                money.format(cell.amount), unit, cell.emphasised ? f.suggested : f.amount,
                cell.emphasised ? f.suggestedUnit : f.amountUnit,
                cell.emphasised ? suggestedColor(suggestion) : scheme.onSurface, direction);
            offset += cellWidth + kPriceGap;
        }
        y += f.captionHeight + rowsize::kTextGap + f.amountHeight + kLineGap;

        QStringList lines = adjustmentLines(suggestion);
        // The margin goes before the adjustments. It adds exactly one line, which `buttonsTop`
        // counts in the same way.
        if (suggestion.marginPercent)
            lines.prepend(marginText(suggestion));
        for (const QString& line : lines) {
            paintRadarLine(painter, QRect(inner.left(), y, inner.width(), f.lineHeight), line,
                           f.line, scheme.onSurfaceVariant, direction);
            y += f.lineHeight + kLineGap;
        }

        // The filled apply and the text dismiss, faded while busy.
        const bool locked = m_busy(suggestion.id);
        // The buttons' place comes from `buttonsTop` and not from `y`, which has reached the same
        // height by now.
        for (const RowButton& button : buttons(option, index)) {
            const bool filled = button.name == kApplyButton;
            QColor ink = filled ? scheme.onPrimary : scheme.primary;
            if (filled) {
                const QColor fill = locked ? faded(scheme.onSurface, 0.12) : scheme.primary;
                paintPillShape(painter, button.rect, fill);
            }
            // A locked card shows no hover, so it doesn't look as if it would answer.
            if (!locked && hovered(option, index, button.name))
                paintPillShape(painter, button.rect,
                               faded(filled ? scheme.onPrimary : scheme.primary, 0.08));
            // Set last, so that the locked ink replaces the colour of either button.
            if (locked)
                ink = faded(scheme.onSurface, 0.38);
            painter->setPen(ink);
            painter->setFont(f.button);
            // The button's `tooltip` holds its label, and that is the text painted here.
            painter->drawText(button.rect, Qt::AlignCenter | Qt::TextSingleLine, button.tooltip);
        }
    }

    // Answers whether the suggestion with this id has a request running; supplied by the list.
    std::function<bool(const QString&)> m_busy;
};

} // namespace

SuggestionRowDelegate* SuggestionRowDelegate::make(const SuggestionRowsModel& rows,
                                                   std::function<bool(const QString& id)> busy,
                                                   QObject* parent)
{
    return new SuggestionRowPainter(rows, std::move(busy), parent);
}

SuggestionList::SuggestionList(ProviderContainer& container, std::function<void()> onChanged,
                               QWidget* parent)
    : PagedListView(parent), m_container(container), m_onChanged(std::move(onChanged))
{
    setObjectName(kListKey);
    setAccessibleName(QStringLiteral("پیشنهادهای قیمت"));
    ProviderContainer* scope = &m_container;
    // The first function gives each row its key. `setBusy` finds rows by the same `key(id)`, so
    // the two must stay the same.
    m_rows = new SuggestionRowsModel(
        [](const RadarSuggestion& suggestion) { return key(suggestion.id); },
        [this, scope](const RadarSuggestion& suggestion, int role) -> QVariant {
            // The card is painted, not built from widgets, so these roles expose its prices,
            // margin, colour, busy state and part keys. They use the painter's own helpers and so
            // follow what is drawn.
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return suggestion.productName;
            case Qt::ToolTipRole:
                if (suggestion.reviewReason)
                    return kOutlierTooltip;
                return {};
            case kPricesRole: {
                // Read on every request rather than kept, so the strings follow the formatter the
                // container holds at that time.
                const MoneyFormatter money = scope->read(moneyFormatterProvider);
                QStringList prices;
                for (const PriceCell& cell : priceCells(suggestion))
                    prices << cell.caption + QStringLiteral(": ") +
                                  money.formatWithUnit(cell.amount);
                return prices;
            }
            case kMarginRole:
                return marginText(suggestion);
            case kAdjustmentsRole:
                return adjustmentLines(suggestion);
            case kSuggestedColorRole:
                return suggestedColor(suggestion);
            case kBusyRole:
                return busy(suggestion.id);
            case PagedListView::kPartKeysRole: {
                QStringList keys{applyKey(suggestion.id), dismissKey(suggestion.id)};
                // The mark's key is listed only when the mark is drawn, under the same condition
                // as in `paintCard`.
                if (suggestion.reviewReason)
                    keys << kOutlierKey;
                return keys;
            }
            default:
                return {};
            }
        },
        this);
    setModel(m_rows);
    setItemDelegate(SuggestionRowDelegate::make(
        *m_rows, [this](const QString& id) { return busy(id); }, this));
    setFitsRows(true);
    // The card opens nothing: only its buttons answer the mouse; Enter applies.
    setChoosesOnClick(false);
    // Enter has no button box to pass on; the empty anchor does no harm because `act` uses it only
    // for the menu.
    connect(this, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        act(index, SuggestionRowDelegate::kApplyButton, {});
    });
    connect(this, &PagedListView::buttonPressed, this, &SuggestionList::act);
}

void SuggestionList::setSuggestions(const std::vector<RadarSuggestion>& suggestions)
{
    // A card the answer dropped is done with; one still there stays busy.
    QSet<QString> shown;
    for (const RadarSuggestion& suggestion : suggestions)
        shown.insert(suggestion.id);
    // With a and b busy and an answer of b and c, only b stays busy. This comes before `setItems`,
    // so rows drawn from the new items already see the reduced set.
    m_busy.intersect(shown);
    m_rows->setItems(suggestions);
}

void SuggestionList::act(const QModelIndex& index, const QString& button, const QRect& anchor)
{
    if (!index.isValid())
        return;
    // A copy, because the coroutines and menu entries below use it later, when the rows may have
    // been replaced.
    const RadarSuggestion suggestion = m_rows->item(index.row());
    // `apply` and `dismiss` test the busy state themselves; only the menu has to be held back
    // here.
    if (button == SuggestionRowDelegate::kApplyButton) {
        runDetached(apply(suggestion));
    } else if (button == SuggestionRowDelegate::kDismissButton) {
        runDetached(dismiss(suggestion));
    } else if (button == SuggestionRowDelegate::kMenuButton && !busy(suggestion.id)) {
        auto* menu = new QMenu(this);
        menu->setObjectName(kMenuKey);
        // A new menu is made for each press, and without this attribute closed ones would pile up
        // as children of the list.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(kApplyText), &QAction::triggered, this,
                [this, suggestion] { runDetached(apply(suggestion)); });
        connect(menu->addAction(kDismissText), &QAction::triggered, this,
                [this, suggestion] { runDetached(dismiss(suggestion)); });
        popupRowMenu(menu, anchor);
    }
}

// The set changes before the repaint, since the painter asks for the state while drawing. An id
// whose row has gone is still updated in the set, only nothing is repainted.
void SuggestionList::setBusy(const QString& id, bool busy)
{
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    const QModelIndex row = indexOfKey(key(id));
    if (row.isValid())
        update(row);
}

// Takes the suggestion by value, since the coroutine runs on after its caller returns. A
// suggestion with a review reason needs a yes first; others go straight to the request with
// `force` false.
QCoro::Task<> SuggestionList::apply(RadarSuggestion suggestion)
{
    if (busy(suggestion.id))
        co_return;
    bool force = false;
    try {
        if (suggestion.reviewReason) {
            CatalogQuestion question;
            question.objectName = QStringLiteral("radar-outlier-dialog");
            question.title = QStringLiteral("قیمت بازار غیرعادی است");
            question.message =
                QStringLiteral("قیمت منبع نسبت به دفعه قبل خیلی تغییر کرده؛ ممکن است لینک به "
                               "کالای دیگری رفته باشد. مطمئنید که قیمت ") +
                suggestion.productName + QStringLiteral(" تغییر کند؟");
            question.noText = QStringLiteral("انصراف");
            question.noKey = QStringLiteral("radar-cancel-outlier");
            question.yesText = QStringLiteral("بله، اعمال شود");
            question.yesKey = kConfirmOutlierKey;
            question.yesFilled = true;
            const std::optional<bool> answer =
                co_await guarded(this, askCatalogQuestion(this, std::move(question)));
            // Both a no and a dialog closed without an answer stop here. The card isn't marked
            // busy yet, so there is nothing to undo, and the same goes for the catch below.
            if (answer != true)
                co_return;
            // Set only after an explicit yes, so a forced change has always been confirmed.
            force = true;
        }
    } catch (...) {
        co_return;
    }
    // Checked again because another action on the same card may have started while the question
    // was open. Nothing is awaited between this test and `setBusy`, so no other action can slip
    // in.
    if (busy(suggestion.id))
        co_return;
    setBusy(suggestion.id, true);
    // The host is taken now: the answer may come after the list has gone.
    QObject* owner = SnackBarHost::of(this);
    if (!owner)
        owner = this;
    QPointer<SuggestionList> list = this;
    // Copied before the suggestion is moved into the call below, where reading its id for the
    // callback would come too late.
    const QString id = suggestion.id;
    // Both callbacks hold the list through a `QPointer` and do nothing once it has gone; the
    // request itself goes on. The container is passed by reference and has to outlive it.
    runDetached(applyAndTell(
        m_container, owner, std::move(suggestion), force,
        [list] {
            if (list && list->m_onChanged)
                list->m_onChanged();
        },
        [list, id] {
            if (list)
                list->setBusy(id, false);
        }));
}

QCoro::Task<> SuggestionList::dismiss(RadarSuggestion suggestion)
{
    if (busy(suggestion.id))
        co_return;
    // Marked before the first wait, so a second press finds the card busy and returns.
    setBusy(suggestion.id, true);
    try {
        const std::shared_ptr<RadarActions> actions = m_container.read(priceRadarActionsProvider);
        // Unlike `applyAndTell`, the code after this wait uses the list's own members, so
        // `guarded` is given the list rather than the snack bar host.
        co_await guarded(this, actions->dismiss(suggestion));
        // Success leaves the id busy: the card is finished, and `setSuggestions` clears the id
        // once the new answer no longer holds it. The failure paths below free it so the user can
        // try again.
        if (m_onChanged)
            m_onChanged();
    } catch (const PriceRadarException& refused) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = refused.message()});
        setBusy(suggestion.id, false);
    } catch (...) {
        setBusy(suggestion.id, false);
    }
}

} // namespace orvane
