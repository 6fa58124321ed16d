/*
 * Checks the invoice list at two levels. The first tests need no server: they call the badge,
 * title and text functions directly and ask the row delegate for heights and painted text. The
 * others open the whole page or a single list view on the fixture's program, act on it by clicks,
 * typing and scrolling, and compare the controller's state with what the list shows. State and
 * controller are looked up by invoice type and outlive the view, so filters can carry over from
 * one view to the next. Where the order of answers matters, the server holds the list's requests
 * and the test releases them one by one.
 */
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/invoice_list_rows.h"
#include "formatting/jalali_format.h"
#include "widgets/catalog_chip.h"
#include "widgets/chip_strip.h"
#include "widgets/date_range_filter.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/list_search_bar.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"

#include "features/invoicing/invoicing_fixture.h"
#include "support/painted_text.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <set>

namespace orvane::testing {
namespace {

const QString kInvoiceListPath = QStringLiteral("/api/invoices");

TEST(InvoiceListLabelsTest, BadgesFollowTheInvoicesMoneyAndDates)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const MoneyFormatter formatter;
    // Sets only the fields the badges depend on. The fixed id 9 ends up in the badge keys expected
    // below.
    const auto make = [](InvoiceStatus status, std::optional<qint64> overdue,
                         std::optional<qint64> owed, std::optional<qint64> pending, bool bounced) {
        Invoice invoice;
        invoice.id = 9;
        invoice.status = status;
        invoice.daysOverdue = overdue;
        invoice.outstandingTotal = owed;
        invoice.chequePendingTotal = pending;
        invoice.hasBouncedCheque = bounced;
        return invoice;
    };
    // An issued or partly paid invoice with money owed gets an owed badge, or an overdue one in
    // its place when the days overdue are above 0. Paid and draft invoices get neither, even with
    // 1000 outstanding, and an amount of 0 gives none. In the last case the order is status,
    // pending cheque, bounced cheque, overdue.
    const struct
    {
        Invoice invoice;
        std::vector<const char*> keys;
    } cases[] = {
        {make(InvoiceStatus::issued, 5, 1000, {}, false),
         {"invoice-status-9", "invoice-overdue-9"}},
        {make(InvoiceStatus::issued, 0, 1000, {}, false), {"invoice-status-9", "invoice-owed-9"}},
        {make(InvoiceStatus::partiallyPaid, {}, 1000, {}, false),
         {"invoice-status-9", "invoice-owed-9"}},
        {make(InvoiceStatus::paid, {}, 1000, {}, false), {"invoice-status-9"}},
        {make(InvoiceStatus::draft, {}, 1000, {}, false), {"invoice-status-9"}},
        {make(InvoiceStatus::issued, {}, 0, {}, false), {"invoice-status-9"}},
        {make(InvoiceStatus::issued, 2, 1000, 500, true),
         {"invoice-status-9", "invoice-cheque-pending-9", "invoice-cheque-bounced-9",
          "invoice-overdue-9"}},
    };
    for (const auto& c : cases) {
        std::vector<QString> keys;
        for (const InvoiceBadge& badge : invoiceBadges(c.invoice, theme, formatter))
            keys.push_back(badge.key);
        // The keys are compared as lists, so the order of the badges counts as well as their
        // presence. In the message of a failure, -1 stands for an invoice without a number of
        // overdue days.
        std::vector<QString> expected;
        for (const char* key : c.keys)
            expected.push_back(QString::fromLatin1(key));
        EXPECT_EQ(keys, expected) << int(c.invoice.status) << " overdue "
                                  << c.invoice.daysOverdue.value_or(-1);
    }
    const std::vector<InvoiceBadge> overdue =
        invoiceBadges(make(InvoiceStatus::issued, 5, 1000, {}, false), theme, formatter);
    // The overdue badge comes last, so back() reaches it. Its day count is written in Persian
    // digits.
    EXPECT_EQ(overdue.back().text, QStringLiteral("۵ روز تأخیر"));
    EXPECT_EQ(overdue.back().color, theme.scheme.error);
    Invoice owed = make(InvoiceStatus::issued, 0, 2500000, {}, false);
    // 20 March 2024 is the first day of the Jalali year 1403, hence 1403/01/01 below. The amount
    // is built with the same formatter, so this checks how the text is put together and not how
    // money is written.
    owed.dueDate = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    EXPECT_EQ(invoiceBadges(owed, theme, formatter).back().text,
              QStringLiteral("مانده ") + formatter.formatWithUnit(2500000) +
                  QStringLiteral(" · سررسید 1403/01/01"));
}

// Row heights depend on the badges and the width. A height remembered for an invoice must be
// dropped when either of them changes.
TEST(InvoiceListLabelsTest, ARowIsMeasuredAgainWhenItsInvoiceChangesOrTheWidthDoes)
{
    QObject owner;
    InvoiceRowsModel* rows = InvoiceRowDelegate::makeModel(&owner);
    InvoiceRowDelegate& delegate = *InvoiceRowDelegate::make(*rows, &owner);
    Invoice paid;
    paid.id = 4;
    paid.status = InvoiceStatus::paid;
    paid.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    // The copy keeps id 4 and the date and changes only the money and the status, so a height
    // remembered by id alone would be wrong for it.
    Invoice owing = paid;
    owing.status = InvoiceStatus::issued;
    owing.daysOverdue = 12;
    owing.outstandingTotal = 2'500'000;
    owing.chequePendingTotal = 1'200'000;
    owing.hasBouncedCheque = true;
    // Asks the delegate directly, as a view would during layout. The 100 in the rectangle is a
    // filler: the result has to come from the width and the invoice.
    const auto height = [&](int width) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 100);
        option.direction = Qt::RightToLeft;
        return delegate.sizeHint(option, rows->index(0)).height();
    };
    rows->setItems({paid});
    const int one = height(360);
    // The same invoice, changed in place: its badges wrap onto more lines.
    rows->setItems({owing});
    const int more = height(360);
    EXPECT_GT(more, one);
    // Wider, they fit on fewer.
    EXPECT_LT(height(1400), more);
    // Back at the narrow width the height must match the earlier one, not the smaller one just
    // measured at 1400.
    EXPECT_EQ(height(360), more);
}

// Every layout of a long list asks every row for its height: only the rows of a further page
// are measured, not the thousands shown before it.
TEST(InvoiceListLabelsTest, AFurtherPageMeasuresOnlyItsOwnRows)
{
    PagedListView view;
    InvoiceRowsModel* rows = InvoiceRowDelegate::makeModel(&view);
    auto* delegate = InvoiceRowDelegate::make(*rows, &view);
    view.setModel(rows);
    view.setItemDelegate(delegate);
    view.resize(420, 600);
    // Both ends are included. Odd ids are paid and owe nothing, even ones are issued and owe 1,000
    // times their id, so id 4 owes 4,000 and gets one badge more than id 3.
    const auto invoices = [](int from, int to) {
        std::vector<Invoice> made;
        for (int id = from; id <= to; ++id) {
            Invoice invoice;
            invoice.id = id;
            invoice.status = id % 2 ? InvoiceStatus::paid : InvoiceStatus::issued;
            invoice.outstandingTotal = id % 2 ? 0 : 1'000 * id;
            invoice.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
            made.push_back(invoice);
        }
        return made;
    };
    PagedItems<Invoice> list(invoices(1, 1'000));
    rows->setItems(list);
    view.show();
    processEvents(3);
    const int first = delegate->measuredRows();
    // At least and not exactly 1,000, because the first layouts may measure a row more than once.
    // The count is kept as the base for the next page.
    EXPECT_GE(first, 1'000);

    // appended returns a new list and leaves the old one as it was, so the result has to be
    // assigned and handed to the model again.
    list = list.appended(invoices(1'001, 1'015));
    rows->setItems(list);
    processEvents(3);
    // Ids 1,001 to 1,015 are 15 rows. One more would mean that rows already shown were measured
    // again.
    EXPECT_EQ(delegate->measuredRows() - first, 15);
    // Index 1,014 is the last of the 1,015 rows. A height above 0 shows that the added rows were
    // really laid out and not merely skipped by the counter.
    EXPECT_GT(view.visualRect(rows->index(1'014)).height(), 0);
}

// Each invoice is a copy of the one before with something added, so the cases show what each
// addition changes: the number enters both texts, and then the supplier's number goes to the end
// of the subtitle while the party's name takes over the title.
TEST(InvoiceListLabelsTest, SubtitleAndTitleByWhatTheInvoiceHas)
{
    Invoice draft;
    draft.id = 3;
    draft.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    Invoice numbered = draft;
    numbered.number = QStringLiteral("1024");
    Invoice purchase = numbered;
    purchase.type = InvoiceType::purchase;
    purchase.vendorInvoiceNumber = QStringLiteral("A-77");
    purchase.party = InvoicePartySummary{};
    purchase.party->id = 5;
    purchase.party->name = QStringLiteral("پخش البرز");
    const struct
    {
        Invoice invoice;
        const char* subtitle;
        const char* title;
    } cases[] = {
        {draft, "1403/01/01", "پیش‌نویس فاکتور"},
        // The numbers isolated, so each reads left to right among the Persian words.
        {numbered, "شماره \u20661024\u2069 · 1403/01/01", "فاکتور 1024"},
        {purchase, "شماره \u20661024\u2069 · 1403/01/01 · فاکتور فروشنده \u2066A-77\u2069",
         "پخش البرز"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoiceSubtitle(c.invoice), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(invoiceRowTitle(c.invoice), QString::fromUtf8(c.title));
    }
}

// Two numbers share one table cell, written in opposite directions. When they do not fit, the
// supplier's number is shortened and our own stays whole.
TEST(InvoiceListLabelsTest, APurchaseRowCutsTheSuppliersNumberInsideItsOwnColumn)
{
    QObject owner;
    InvoiceRowsModel* rows = InvoiceRowDelegate::makeModel(&owner);
    InvoiceRowDelegate& delegate = *InvoiceRowDelegate::make(*rows, &owner);
    // Set before the columns are read and the row is painted, since both are used here in their
    // table form.
    delegate.setTableRows(true);
    Invoice purchase;
    purchase.id = 8;
    purchase.type = InvoiceType::purchase;
    purchase.status = InvoiceStatus::issued;
    purchase.number = QStringLiteral("12");
    purchase.vendorInvoiceNumber = QStringLiteral("ZM-1403-0917");
    purchase.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    purchase.total = 28'920'000;
    purchase.party = InvoicePartySummary{};
    purchase.party->id = 5;
    purchase.party->name = QStringLiteral("پخش سراسری نوشیدنی زمزم");
    rows->setItems({purchase});

    // The list's width in a window 1280 wide, beside the rail.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 1152, 56);
    option.direction = Qt::RightToLeft;
    // The cells come from the delegate's own columns and the same rectangle and direction it
    // paints with, so the limits checked below are the ones it works to.
    const QRect cell =
        rowColumnCells(delegate.columns(), option.rect, Qt::RightToLeft)[1]; // the number
    const QFont font = currentOrvaneTheme().font(TextRole::bodySmall);
    // Records each piece of text with its box instead of drawing pixels, so the test can ask where
    // a text landed and what it says.
    testing::TextRecordingDevice device(QSize(1152, 56));
    // A check on the test itself: if the text fitted the cell, nothing would be shortened and the
    // rest would prove nothing. The width is measured for the recording device, the one painted
    // on.
    ASSERT_GT(QFontMetrics(font, &device).horizontalAdvance(invoiceNumberText(purchase)),
              cell.width())
        << "the whole number line fits: nothing to cut";
    {
        // The braces end the painter, and with it the painting, before the recorded runs are read.
        QPainter painter(&device);
        delegate.paint(&painter, option, rows->index(0));
    }

    // Nothing of the number runs past its column into the date or the party beside it.
    std::vector<testing::PaintedRun> inCell;
    // Takes any run that touches the cell, also one that starts in a neighbouring column, so text
    // crossing the border is caught by the limits that follow.
    for (const testing::PaintedRun& run : device.runs())
        if (run.box.intersects(QRectF(cell)))
            inCell.push_back(run);
    ASSERT_FALSE(inCell.empty());
    for (const testing::PaintedRun& run : inCell) {
        // The small margins allow for fractions of a pixel in the measured boxes; an overlap into
        // the next column would be far larger.
        EXPECT_GE(run.box.left(), cell.left() - 0.5) << run.text.toStdString();
        EXPECT_LE(run.box.right(), cell.right() + 1.5) << run.text.toStdString();
    }
    // Read left to right: the start of the supplier's number in its own order and the ellipsis
    // after it, then the words, and our own number at the line's start on the right.
    const QString shown = device.shownText(QRectF(cell));
    // The anchor puts the supplier's number first at the left, followed by digits or hyphens up to
    // the ellipsis: ZM-1403-0… matches, while a number cut at its front or turned around does not.
    static const QRegularExpression cut(QStringLiteral("^ZM-1[-0-9]*\u2026 "));
    EXPECT_TRUE(cut.match(shown).hasMatch()) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" 12"))) << shown.toStdString();
}

TEST(InvoiceListLabelsTest, TextsByType)
{
    // Shared by three of the four types. Only purchases have a supplier's own number to search
    // for, so they get a longer hint.
    const QString general =
        QStringLiteral("جستجوی شماره فاکتور یا نام طرف‌حساب");
    const struct
    {
        InvoiceType type;
        QString search;
        QString empty;
    } cases[] = {
        {InvoiceType::sales, general, QStringLiteral("هنوز فاکتوری ثبت نشده است.")},
        {InvoiceType::purchase,
         QStringLiteral(
             "جستجوی شماره فاکتور، شماره فاکتور فروشنده یا نام تأمین‌کننده"),
         QStringLiteral("هنوز فاکتور خریدی ثبت نشده است.")},
        {InvoiceType::purchaseReturn, general, QStringLiteral("هنوز برگشت از خریدی ثبت نشده است.")},
        {InvoiceType::salesReturn, general, QStringLiteral("هنوز برگشت از فروشی ثبت نشده است.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InvoiceListView::searchLabel(c.type), c.search);
        EXPECT_EQ(InvoiceListView::emptyText(c.type), c.empty);
    }
    // Overdue is on only for the value 1, so overdue=0 counts the same as no value. A missing tab
    // and tab=invoices both give the first tab, and returns gives the second.
    const struct
    {
        const char* location;
        bool overdue;
        int tab;
    } routes[] = {
        {"/invoices", false, 0},
        {"/invoices?tab=returns", false, 1},
        {"/invoices?overdue=1", true, 0},
        {"/invoices?overdue=0&tab=invoices", false, 0},
    };
    for (const auto& r : routes) {
        EXPECT_EQ(InvoiceListPage::overdueFromLocation(QString::fromLatin1(r.location)), r.overdue);
        EXPECT_EQ(InvoiceListPage::tabFromLocation(QString::fromLatin1(r.location)), r.tab);
    }
}

// A test opens either the whole page or one view, and the helpers then work on whichever is there
// through current(). Because state() and controller() ask for the type of the current view, they
// follow a change of tab.
class InvoiceListPageTest : public InvoicingFixture
{
protected:
    // May be called again after the page was deleted: the window and the program stay, and so do
    // the lists the program keeps.
    void openPage(bool overdue = false, int tab = 0)
    {
        page = new InvoiceListPage(*program, overdue, tab, window.get());
        window->layout()->addWidget(page);
        window->show();
        awaitSettled();
    }
    void openView(InvoiceType type, bool overdue = false)
    {
        view = new InvoiceListView(*program, type, overdue, window.get());
        window->layout()->addWidget(view);
        window->show();
        awaitSettled();
    }
    // The page comes first; without one the single view is used. A deleted page turns its pointer
    // to null, so it is not used by mistake.
    InvoiceListView* current() { return page ? page->currentView() : view.data(); }
    InvoiceListState state() { return invoiceListStateFor(*program, current()->type()); }
    InvoiceListController& controller()
    {
        return invoiceListControllerFor(*program, current()->type());
    }
    // Until the list has an answer and the view's first refresh is over.
    void awaitSettled()
    {
        // The state alone is not enough. A list kept from an earlier view can be loaded already
        // while the new view still refreshes it, so the view must have finished opening and
        // refreshing, and no list request may be left waiting at the server.
        ASSERT_TRUE(driveUntil([&] {
            return !current()->isOpening() && !current()->isRefreshing() &&
                   !std::holds_alternative<InvoiceListLoading>(state()) &&
                   server->answers().waiting(kInvoiceListPath.toStdString()) == 0;
        }));
        processEvents(5);
    }
    // Empty both for a list without invoices and for one that is loading or failed. Tests that
    // loop over the result check first that it is not empty, since an empty loop would pass.
    std::vector<Invoice> shown()
    {
        const InvoiceListState now = state();
        const auto* loaded = std::get_if<InvoiceListLoaded>(&now);
        return loaded ? loaded->invoices.toVector() : std::vector<Invoice>{};
    }
    // Skips hidden widgets, so a message view that exists but is not on screen counts as absent.
    template<typename W = QWidget> W* find(const QString& key)
    {
        for (W* widget : current()->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    void click(const QString& key)
    {
        // Searches the whole window and not only the view, because the tab buttons belong to the
        // page around it.
        auto* button = window->findChild<QAbstractButton*>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    bool chipSelected(const QString& key)
    {
        auto* chip = current()->findChild<CatalogChip*>(key);
        // A missing chip reads as not selected, so a negative check alone does not show that the
        // chip exists.
        return chip && chip->isSelected();
    }
    QModelIndex rowOf(qint64 id)
    {
        // An invoice that is not listed gives an invalid index; tests use this to see that a row
        // has gone.
        return current()->listView()->indexOfKey(QStringLiteral("invoice-row-%1").arg(id));
    }
    QStringList partsOf(qint64 id)
    {
        // Rows are painted and have no child widgets to look for, so the model reports the keys of
        // the parts each row shows.
        return rowOf(id).data(PagedListView::kPartKeysRole).toStringList();
    }
    // The entries of the invoice's row menu, opened by its drawn button.
    QStringList menuOf(qint64 id)
    {
        // Four outcomes: one text for a missing row, an empty list when the row has no menu
        // button, another text when the click opened nothing, and otherwise the entries in order.
        // The button is only drawn, so the click goes to the viewport at its place, after the row
        // is scrolled into view.
        PagedListView* list = current()->listView();
        const QModelIndex row = rowOf(id);
        if (!row.isValid())
            return {QStringLiteral("no row")};
        list->scrollTo(row);
        processEvents();
        const QRect at = list->buttonRect(row, InvoiceRowDelegate::kMenuButton);
        if (at.isEmpty())
            return {};
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
        auto* menu = list->findChild<QMenu*>(QStringLiteral("invoice-menu-%1").arg(id));
        if (!menu)
            return {QStringLiteral("no menu")};
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        // Closed again so that the next row's click reaches the list and not an open menu.
        menu->close();
        processEvents();
        return texts;
    }
    void trigger(const QString& action, qint64 id)
    {
        // Opens the menu by id without the mouse, which is enough for tests about what an entry
        // does. menuOf covers the way there through the button.
        current()->openMenuOf(id);
        auto* entry = current()->findChild<QAction*>(InvoiceListView::actionKey(action, id));
        ASSERT_NE(entry, nullptr) << action.toStdString();
        // The menu is looked up before the entry runs and closed by hand afterwards, because
        // triggering an action from code does not close the menu it belongs to.
        auto* menu = qobject_cast<QMenu*>(entry->parent());
        entry->trigger();
        if (menu)
            menu->close();
        processEvents();
    }

    QPointer<InvoiceListPage> page;
    QPointer<InvoiceListView> view;
};

TEST_F(InvoiceListPageTest, TheRouteChoosesTheTabAndTheOverdueFilter)
{
    // The order matters. The second case leaves the kept sales list filtered to overdue invoices,
    // and the third opens the same list without the flag, so it fails if the old filter is still
    // on.
    const struct
    {
        bool overdue;
        int tab;
        const char* add;
        InvoiceType type;
    } cases[] = {
        {false, 1, "برگشت از فروش جدید", InvoiceType::salesReturn},
        {true, 0, "فاکتور جدید", InvoiceType::sales},
        {false, 0, "فاکتور جدید", InvoiceType::sales},
    };
    for (const auto& c : cases) {
        openPage(c.overdue, c.tab);
        EXPECT_EQ(page->currentTab(), c.tab);
        EXPECT_EQ(page->currentView()->type(), c.type);
        EXPECT_EQ(page->findChild<QPushButton*>(InvoiceListPage::kAddKey)->text(),
                  QString::fromUtf8(c.add));
        EXPECT_EQ(chipSelected(InvoiceListView::kOverdueChipKey), c.overdue);
        // The kept sales list follows the route's flag either way.
        EXPECT_EQ(controller().overdueOnly(), c.overdue);
        if (c.overdue) {
            // Guards the loop below: with no overdue invoices shown it would pass without checking
            // any.
            ASSERT_FALSE(shown().empty());
            for (const Invoice& invoice : shown())
                EXPECT_GT(invoice.daysOverdue.value_or(0), 0) << invoice.id;
        }
        // Deleting the page clears the pointer, and the window is ready for the page of the next
        // case.
        delete page;
        processEvents();
    }
}

TEST_F(InvoiceListPageTest, TheAddButtonSitsInTheHeaderAndExpandedWindowsShowTableRows)
{
    // One invoice with a menu is used at each width, so the card and table heights compared
    // further down belong to the same row.
    const std::optional<Invoice> editable =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return invoiceHasMenu(i); });
    ASSERT_TRUE(editable);
    int cardHeight = 0;
    // The two card widths come first because the table cases compare their row height with the
    // cardHeight gathered there.
    const struct
    {
        int width;
        bool table;
    } cases[] = {{500, false}, {900, false}, {1400, true}, {1920, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 800);
        openPage();
        PagedListView* list = current()->listView();
        // In the header, never over the rows' totals.
        auto* add = page->findChild<QPushButton*>(InvoiceListPage::kAddKey);
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(page->findChild<OrvaneSubPageAppBar*>()->isAncestorOf(add));
        // Both areas are turned into window coordinates, as the button and the list have different
        // parents.
        const QRect addArea(add->mapTo(window.get(), QPoint(0, 0)), add->size());
        const QRect rowsArea(list->viewport()->mapTo(window.get(), QPoint(0, 0)),
                             list->viewport()->size());
        EXPECT_FALSE(addArea.intersects(rowsArea));
        // The button stays compact: at a width of 500 it must be narrower than 166.
        EXPECT_LT(add->width(), c.width / 3);
        // Chips that overflow keep their whole row: the strip's scroll bar gets room below it.
        auto* allChip = page->findChild<QWidget*>(InvoiceListView::kAllChipKey);
        // The three parents of the chip are the strip's content, the scroll area's viewport and
        // the scroll area itself. Another layer in between would make the cast null and stop the
        // test at the next line.
        auto* strip =
            qobject_cast<QScrollArea*>(allChip->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(strip, nullptr);
        // The chips overflow only at 500. At 900 they already fit, so no scroll bar is shown.
        EXPECT_EQ(strip->horizontalScrollBar()->isVisible(), c.width < 900);
        EXPECT_GE(strip->viewport()->height(), kChipRowHeight);
        // The chip's lower edge must lie inside the visible part, so the scroll bar takes its room
        // below the chips and does not cover them.
        EXPECT_LT(allChip->mapTo(strip, QPoint(0, allChip->height())).y(),
                  strip->viewport()->height());

        EXPECT_EQ(list->showsTable(), c.table);
        const int rowHeight = list->visualRect(rowOf(editable->id)).height();
        if (!c.table) {
            // Keeps the tallest card. A table row may later be at most three fifths of it: for a
            // card of 100 the limit is 60.
            cardHeight = std::max(cardHeight, rowHeight);
            EXPECT_FALSE(list->header() && list->header()->isVisible());
        } else {
            ASSERT_NE(list->header(), nullptr);
            EXPECT_TRUE(list->header()->isVisible());
            QStringList titles;
            // Columns without a title are left out, so only the named ones and their order are
            // compared.
            for (const RowColumn& column : list->header()->columns())
                if (!column.title.isEmpty())
                    titles << column.title;
            EXPECT_EQ(titles,
                      (QStringList{QStringLiteral("طرف‌حساب"), QStringLiteral("شماره"),
                                   QStringLiteral("تاریخ"), QStringLiteral("مبلغ کل")}));
            // About twice the rows on screen.
            EXPECT_LE(rowHeight * 5, cardHeight * 3);
            // The drawn menu button of a table row opens the same menu.
            EXPECT_FALSE(menuOf(editable->id).isEmpty());
            // menuOf reports a click that opened nothing as a list with one text in it, so the
            // list being non-empty does not yet show that a menu came up.
            EXPECT_NE(menuOf(editable->id).value(0), QStringLiteral("no menu"));
        }
        delete page;
        processEvents();
    }
}

// Goes through the rows shown and works out from each invoice's own fields which parts and menu
// entries it should have.
TEST_F(InvoiceListPageTest, RowsShowBadgesAndOnlyTheActionsTheInvoiceAllows)
{
    openView(InvoiceType::sales);
    ASSERT_FALSE(shown().empty());
    int checked = 0;
    for (const Invoice& invoice : shown()) {
        const QStringList parts = partsOf(invoice.id);
        const QString menuKey = QStringLiteral("invoice-menu-%1").arg(invoice.id);
        EXPECT_EQ(parts.contains(menuKey), invoiceHasMenu(invoice)) << invoice.id;
        EXPECT_EQ(parts.contains(QStringLiteral("invoice-overdue-%1").arg(invoice.id)),
                  invoice.daysOverdue.value_or(0) > 0);
        EXPECT_EQ(rowOf(invoice.id).data(InvoiceRowDelegate::kSubtitleRole).toString(),
                  invoiceSubtitle(invoice));
        // Built in the order of the menu, so the comparison also fixes the order. Edit, cancel and
        // erase follow the invoice's own permissions; plain deletion is for drafts only.
        QStringList expected;
        if (invoice.canEdit)
            expected << QStringLiteral("ویرایش");
        if (invoice.status == InvoiceStatus::draft)
            expected << QStringLiteral("حذف");
        if (invoice.canCancel)
            expected << QStringLiteral("ابطال فاکتور");
        if (invoice.canErase)
            expected << QStringLiteral("حذف کامل");
        // Without a menu no button is drawn, and menuOf then returns an empty list. Both sides
        // therefore agree on rows that allow nothing.
        EXPECT_EQ(menuOf(invoice.id), invoiceHasMenu(invoice) ? expected : QStringList())
            << invoice.id;
        ++checked;
    }
    // Makes sure the loop saw a fair number of rows and did not pass on one or two.
    EXPECT_GT(checked, 3);
}

TEST_F(InvoiceListPageTest, ADraftWithoutNumberShowsItsDateAndCanBeDeleted)
{
    // Added before the view opens, so the draft is already in its first load.
    const std::vector<Invoice> drafts = addDrafts(1);
    ASSERT_EQ(drafts.size(), 1u);
    const Invoice draft = drafts.front();
    openView(InvoiceType::sales);
    ASSERT_TRUE(rowOf(draft.id).isValid());
    EXPECT_EQ(rowOf(draft.id).data(InvoiceRowDelegate::kSubtitleRole).toString(),
              formatJalali(draft.date.date()));
    EXPECT_EQ(menuOf(draft.id), (QStringList{QStringLiteral("ویرایش"), QStringLiteral("حذف")}));

    // Turning back keeps it; confirming deletes it and reloads this list.
    for (const QString& answer :
         {QStringLiteral("invoice-delete-cancel"), QStringLiteral("invoice-delete-confirm")}) {
        // The second round also proves the first: after the cancel, the delete entry must still be
        // found for the same draft.
        trigger(QStringLiteral("delete"), draft.id);
        ASSERT_TRUE(awaitModal(QStringLiteral("invoice-delete-dialog")));
        const auto* message = inModal<QLabel>(QStringLiteral("invoice-delete-dialog-message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(),
                  QStringLiteral("پیش‌نویس فاکتور «") + draft.party->name +
                      QStringLiteral(
                          "» برای همیشه حذف می‌شود. این کار قابل "
                          "بازگشت نیست."));
        clickInModal(answer);
        // The dialog has to be gone before the next round opens another, or the old one could be
        // taken for the new.
        ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
    }
    // The row is also missing while the list reloads, when shown() is empty. Asking for a
    // non-empty list as well makes the wait end on the reloaded list.
    ASSERT_TRUE(driveUntil([&] { return !rowOf(draft.id).isValid() && !shown().empty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("پیش‌نویس حذف شد."));
}

TEST_F(InvoiceListPageTest, EmptyListsSayWhyAndOfferANewOneOnlyWhenUnfiltered)
{
    // The demo's sales returns are never overdue.
    openView(InvoiceType::salesReturn, true);
    ASSERT_TRUE(shown().empty());
    auto* message = find<QLabel>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), InvoiceListView::kFilteredEmptyText);
    // No button for a new invoice here: the list is empty because of the filter, not because there
    // are no invoices.
    EXPECT_EQ(find<QAbstractButton>(EmptyStateView::kActionObjectName), nullptr);
}

TEST_F(InvoiceListPageTest, TheSearchWaitsForTheTypingToStop)
{
    openView(InvoiceType::sales);
    const std::optional<Invoice> target =
        firstWhere(InvoiceType::sales, [](const Invoice& i) { return i.party.has_value(); });
    ASSERT_TRUE(target);
    auto* field = find<QLineEdit>(ListSearchBar::kFieldObjectName);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), InvoiceListView::searchLabel(InvoiceType::sales));
    // The spaces in front are there to be trimmed; the query is later compared with the name
    // alone.
    typeText(field, QStringLiteral("  ") + target->party->name);
    // The test's clock is moved by hand, so nothing really waits. At 399 ms the search must not
    // have started, and one more millisecond reaches the 400 at which it does.
    clock.advance(std::chrono::milliseconds(399));
    processEvents();
    EXPECT_FALSE(controller().query().has_value());
    // Checked on the view as well as on the controller, since the view keeps its own idea of
    // whether there is a query.
    EXPECT_FALSE(current()->hasQuery());
    clock.advance(std::chrono::milliseconds(1));
    processEvents();
    EXPECT_EQ(controller().query(), target->party->name);
    EXPECT_TRUE(current()->hasQuery());
    awaitSettled();
    ASSERT_FALSE(shown().empty());
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.party->name, target->party->name);
}

// Sets a status, a start date and a search text, leaves the tab and comes back. The controls of
// the new view have to be filled from the kept list, or they would show no filter over filtered
// rows.
TEST_F(InvoiceListPageTest, AViewMadeAgainShowsTheFiltersItsListStillHolds)
{
    openPage();
    click(InvoiceListView::statusChipKey(InvoiceStatus::paid));
    awaitSettled();
    const QDate from = QDate::currentDate().addDays(-60);
    // The signal is sent directly, as if a range had been chosen, which avoids working the
    // calendar. The missing second date leaves the range open at its end.
    emit current()->searchBar()->dateFilter()->rangeChanged(from, std::nullopt);
    awaitSettled();
    typeText(find<QLineEdit>(ListSearchBar::kFieldObjectName), QStringLiteral("10"));
    clock.advance(ListSearchBar::kDebounce);
    awaitSettled();
    const std::vector<Invoice> filtered = shown();

    click(InvoiceListPage::kReturnsTabKey);
    awaitSettled();
    // The returns have a list of their own, so the filters set on the invoices do not appear
    // there.
    EXPECT_TRUE(chipSelected(InvoiceListView::kAllChipKey));
    click(InvoiceListPage::kInvoicesTabKey);
    awaitSettled();

    EXPECT_FALSE(chipSelected(InvoiceListView::kAllChipKey));
    EXPECT_TRUE(chipSelected(InvoiceListView::statusChipKey(InvoiceStatus::paid)));
    EXPECT_EQ(find<QLineEdit>(ListSearchBar::kFieldObjectName)->text(), QStringLiteral("10"));
    EXPECT_EQ(current()->from(), from);
    EXPECT_TRUE(current()->hasQuery());
    // The same rows as before the change of tab, so the filters were not only displayed but also
    // applied to the refreshed list.
    EXPECT_EQ(shown(), filtered);
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.status, InvoiceStatus::paid);

    // "همه" clears the status, and only it.
    click(InvoiceListView::kAllChipKey);
    awaitSettled();
    EXPECT_FALSE(controller().status().has_value());
    // The start date survives, so the chip resets the status alone and not the whole filter.
    EXPECT_EQ(controller().from(), from);
}

TEST_F(InvoiceListPageTest, ScrollingToTheEndWhileAPageLoadsAsksOnce)
{
    // Twenty more drafts and a low window make the list longer than one page and than the screen.
    // The ASSERT on hasMore confirms there is a further page to ask for.
    addDrafts(20);
    window->resize(900, 500);
    openView(InvoiceType::sales);
    ASSERT_TRUE(std::get<InvoiceListLoaded>(state()).hasMore);
    const size_t firstPage = shown().size();
    server->answers().hold(kInvoiceListPath.toStdString());
    QScrollBar* bar = current()->listView()->verticalScrollBar();
    // Reaches the end three times, moving 10 pixels back in between, so each pass is a new arrival
    // at the bottom while the first request is still unanswered.
    for (int i = 0; i < 3; ++i) {
        bar->setValue(bar->maximum());
        processEvents();
        bar->setValue(bar->maximum() - 10);
        processEvents();
    }
    ASSERT_TRUE(
        driveUntil([&] { return server->answers().waiting(kInvoiceListPath.toStdString()) > 0; }));
    // Gives a second request time to reach the server before the count; without these rounds one
    // could arrive just after the check.
    processEvents(5);
    EXPECT_EQ(server->answers().waiting(kInvoiceListPath.toStdString()), 1u);
    // Ends the holding for new requests only. The one already held still has to be released, which
    // the next line does.
    server->answers().stopHolding(kInvoiceListPath.toStdString());
    server->answers().releaseOldest(kInvoiceListPath.toStdString());
    ASSERT_TRUE(driveUntil([&] { return shown().size() > firstPage; }));
    // A page's cards are added below, none twice.
    std::set<qint64> ids;
    // insert reports false for an id it already has, so an invoice present on both pages is named
    // in the failure.
    for (const Invoice& invoice : shown())
        EXPECT_TRUE(ids.insert(invoice.id).second) << invoice.id;
}

TEST_F(InvoiceListPageTest, TwoQuickFilterChangesAnsweredInReverseShowTheLastOne)
{
    addDrafts(2);
    openView(InvoiceType::sales);
    const std::string path = kInvoiceListPath.toStdString();
    server->answers().hold(path);
    click(InvoiceListView::statusChipKey(InvoiceStatus::paid));
    // Each request is awaited before the next click, so it is certain which of the two is the
    // older.
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting(path) == 1; }));
    click(InvoiceListView::statusChipKey(InvoiceStatus::draft));
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting(path) == 2; }));
    // From here new requests pass, while the two held ones still wait to be released in the order
    // the test chooses.
    server->answers().stopHolding(path);

    // The drafts come first; the paid page, asked earlier and answered last, is dropped.
    ASSERT_TRUE(server->answers().releaseNewest(path));
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<InvoiceListLoaded>(state()); }));
    // The drafts are remembered before the older answer arrives, and must be the same after it.
    const std::vector<Invoice> drafts = shown();
    ASSERT_FALSE(drafts.empty());
    ASSERT_TRUE(server->answers().releaseOldest(path));
    awaitSettled();
    EXPECT_EQ(shown(), drafts);
    for (const Invoice& invoice : shown())
        EXPECT_EQ(invoice.status, InvoiceStatus::draft);
    EXPECT_EQ(controller().status(), InvoiceStatus::draft);
    EXPECT_TRUE(chipSelected(InvoiceListView::statusChipKey(InvoiceStatus::draft)));
    EXPECT_FALSE(chipSelected(InvoiceListView::statusChipKey(InvoiceStatus::paid)));
    // What is drawn is what the state holds.
    for (const Invoice& invoice : drafts)
        EXPECT_TRUE(rowOf(invoice.id).isValid()) << invoice.id;
    // An equal number of rows rules out leftovers from the paid page, which the check of each
    // draft's row would not notice.
    EXPECT_EQ(current()->listView()->model()->rowCount(), int(drafts.size()));
}

TEST_F(InvoiceListPageTest, FailuresKeepWhatIsShownAndOfferARetry)
{
    addDrafts(20);
    window->resize(900, 500);
    openView(InvoiceType::sales);
    const size_t firstPage = shown().size();
    ASSERT_TRUE(std::get<InvoiceListLoaded>(state()).hasMore);

    // A next page that fails leaves the cards and shows the footer's retry row.
    server->failOnce("GET", kInvoiceListPath.toStdString());
    QScrollBar* bar = current()->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // std::get throws unless the state is still a loaded list, so this wait also fails if a
    // failing next page turns the whole list into an error.
    ASSERT_TRUE(driveUntil([&] { return std::get<InvoiceListLoaded>(state()).loadMoreFailed; }));
    processEvents();
    EXPECT_EQ(shown().size(), firstPage);
    auto* footer = find<PagedListFooter>(InvoiceListView::kKeys.footer);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::failed);
    auto* retryMore = find<QAbstractButton>(PagedListFooter::kRetryObjectName);
    ASSERT_NE(retryMore, nullptr);
    // The server was told to fail once only, so this second request for the same page succeeds and
    // its rows are added to the ones kept.
    QTest::mouseClick(retryMore, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return shown().size() > firstPage; }));

    // A whole list that fails shows the error view; its retry loads it again.
    server->failOnce("GET", kInvoiceListPath.toStdString());
    // Changing a filter loads the list from its start, so a failure here leaves no rows to keep
    // and the error state takes the place of the list.
    click(InvoiceListView::kOverdueChipKey);
    ASSERT_TRUE(driveUntil([&] { return std::holds_alternative<InvoiceListError>(state()); }));
    processEvents();
    auto* retry = find<QAbstractButton>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    awaitSettled();
    EXPECT_TRUE(std::holds_alternative<InvoiceListLoaded>(state()));
    // The retry must repeat the filtered request: the chip chosen before the failure still applies
    // to the rows it brings.
    for (const Invoice& invoice : shown())
        EXPECT_GT(invoice.daysOverdue.value_or(0), 0);
}

} // namespace
} // namespace orvane::testing
