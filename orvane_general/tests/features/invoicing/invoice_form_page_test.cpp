/*
 * Drives the invoice form through its widgets and checks that the page, its line rows and its
 * controller tell the same story. The page tests share a fixture that puts an InvoiceFormPage into
 * a window and pumps events until it has stopped hydrating. From there a test types and clicks as
 * a user would, or writes through the page's controller, and reads the result on the other side.
 * Rows catch up with the controller while events run, so a controller write is followed by
 * processEvents() before a row's text is read. Pauses and retries run on a clock that the test
 * moves by hand, and records are picked from the demo data by their properties, with an assertion
 * that one was found.
 */
#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/catalog/quick_product_form.h"
#include "features/invoicing/discount_field.h"
#include "features/invoicing/invoice_form_extras.h"
#include "features/invoicing/invoice_form_line_rows.h"
#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_original_section.h"
#include "features/invoicing/invoice_revision_banner.h"
#include "features/invoicing/invoice_save_bar.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "features/invoicing/item_type_chip.h"
#include "features/invoicing/product_picker_sheet.h"
#include "features/invoicing/purchase_pickers.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/models/accounting_settings.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "support/list_rows.h"
#include "widgets/barcode_fields.h"
#include "widgets/paged_list_view.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"

#include "features/invoicing/invoicing_fixture.h"
#include "platform/ui/detached.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>

namespace orvane::testing {
namespace {

// Calls the text helpers and the location parsers as plain functions, so it needs no page, window
// or server.
TEST(InvoiceFormTextsTest, QuantitiesAndRoutes)
{
    // Each value must give this exact text and come back from it unchanged. 1200 pins that no
    // grouping mark is written, 0.125 that no decimals are lost, and 1e20 that large values are
    // spelled out in digits instead of with an exponent.
    const struct
    {
        double quantity;
        const char* text;
    } quantities[] = {{2, "2"},
                      {1.5, "1.5"},
                      {0.125, "0.125"},
                      {0, "0"},
                      {1200, "1200"},
                      {-3, "-3"},
                      {1e20, "100000000000000000000"}};
    for (const auto& q : quantities) {
        EXPECT_EQ(invoiceQuantityText(q.quantity), QString::fromLatin1(q.text));
        EXPECT_EQ(invoiceQuantityOf(invoiceQuantityText(q.quantity)), q.quantity);
    }
    // Typed text may carry Persian digits and spaces around the number: " ۳ " reads as 3. Text
    // that is empty or holds no number reads as 0 instead of failing, and the rows rely on that
    // when a quantity field is emptied.
    EXPECT_EQ(invoiceQuantityOf(QStringLiteral(" ۳ ")), 3);
    EXPECT_EQ(invoiceQuantityOf(QStringLiteral("۲.۵")), 2.5);
    EXPECT_EQ(invoiceQuantityOf(QString()), 0);
    EXPECT_EQ(invoiceQuantityOf(QStringLiteral("abc")), 0);

    // A location without a type means a sale. The last row shows that the two parts are read
    // apart: "x12" is no id, so there is no original, yet the type still comes out as a sales
    // return.
    const struct
    {
        const char* location;
        InvoiceType type;
        std::optional<qint64> original;
    } routes[] = {
        {"/invoices/new", InvoiceType::sales, std::nullopt},
        {"/invoices/new?type=purchase", InvoiceType::purchase, std::nullopt},
        {"/invoices/new?type=sales_return&original=12", InvoiceType::salesReturn, 12},
        {"/invoices/new?type=sales_return&original=x12", InvoiceType::salesReturn, std::nullopt},
    };
    for (const auto& r : routes) {
        EXPECT_EQ(InvoiceFormPage::typeFromLocation(QString::fromLatin1(r.location)), r.type);
        EXPECT_EQ(InvoiceFormPage::originalFromLocation(QString::fromLatin1(r.location)),
                  r.original);
    }
}

// The fixture for the page tests. Its helpers reach the controller, the rows and the child widgets
// through the current page, so a test that deletes the page and opens another goes on using them
// unchanged.
class InvoiceFormPageTest : public InvoicingFixture
{
protected:
    // Builds the page as a child of the window and returns once hydration has ended. A refused or
    // failed load ends hydration too, so a test that cares must check loadError() itself. The wait
    // is checked with EXPECT because the ASSERT macros cannot be used in a function that returns a
    // value.
    InvoiceFormPage* openForm(std::optional<qint64> id, InvoiceType type,
                              std::optional<qint64> original = std::nullopt)
    {
        // From here the window is the page's Qt parent and would delete it, but tests that open
        // several pages delete each one themselves before the next. Otherwise two pages would
        // share the layout, and the pointer would know just the newer one.
        page = new InvoiceFormPage(*program, id, type, original, window.get());
        window->layout()->addWidget(page);
        window->show();
        EXPECT_TRUE(driveUntil([&] { return !page->isHydrating(); })) << "the form never loaded";
        processEvents();
        return page;
    }
    InvoiceFormController& form() { return page->controller(); }
    // Widgets are found by object name below the page, and the result is null when there is none.
    // Sheets opened over the form are looked up with inModal() instead.
    template<typename W = QWidget> W* find(const QString& key) { return page->findChild<W*>(key); }
    InvoiceLineRow* row(int index) { return page->lineRows()->row(index); }
    // Replaces a field's text with key presses, as a user does. QLineEdit::setText() would not
    // emit textEdited, so code listening for edits by hand would not run. The Backspace on the
    // selection also makes an empty text work: with nothing to type, the field is simply left
    // empty.
    void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
        processEvents();
    }
    // Walks the product list page by page and returns the first goods product that has a barcode,
    // active or inactive as asked. When the pages run out it records a failure and returns an
    // empty Product, since a helper that returns a value cannot stop the test with ASSERT.
    Product productWithBarcode(bool active)
    {
        ProductListQuery query;
        query.isActive = active;
        // The loop has no condition of its own: it ends with the return of a match, or with the
        // break once the server says there are no more pages.
        for (query.page = 1;; ++query.page) {
            const ProductPage found =
                syncAwait(program->read(productRepositoryProvider)->listProducts(query));
            for (const Product& product : found.data)
                if (!product.barcodes.empty() && product.type == ProductType::goods)
                    return product;
            if (!found.hasMore)
                break;
        }
        ADD_FAILURE() << "the demo has no such product";
        return {};
    }
    // Hands the code straight to the page and waits for the whole answer, so the returned feedback
    // belongs to this scan and the form already holds its result. No key presses of a scanner are
    // involved.
    std::optional<BarcodeFeedback> scanAndWait(const QString& code)
    {
        return syncAwait(page->handleBarcode(code));
    }

    // A QPointer goes null by itself when the page is deleted, so a deleted page does not leave a
    // dangling address here between two cases.
    QPointer<InvoiceFormPage> page;
};

// A new form is titled by its type, with an unknown type treated as a sale. A loaded draft is
// titled by its type as well, while a loaded invoice that has a number is titled by that number.
TEST_F(InvoiceFormPageTest, TitlesFollowTheTypeAndWhatWasLoaded)
{
    // The number is required because the expected title below dereferences it, and canEdit because
    // an invoice closed to editing is not what this case is about.
    const std::optional<Invoice> issued = firstWhere(InvoiceType::sales, [](const Invoice& i) {
        return i.status == InvoiceStatus::issued && i.number && i.canEdit;
    });
    const std::optional<Invoice> draft = firstWhere(
        InvoiceType::purchase, [](const Invoice& i) { return i.status == InvoiceStatus::draft; });
    ASSERT_TRUE(issued);
    ASSERT_TRUE(draft);
    const struct
    {
        std::optional<qint64> id;
        InvoiceType type;
        QString title;
    } cases[] = {
        {std::nullopt, InvoiceType::sales, QStringLiteral("فاکتور جدید")},
        {std::nullopt, InvoiceType::unknown, QStringLiteral("فاکتور جدید")},
        {std::nullopt, InvoiceType::purchase, QStringLiteral("فاکتور خرید جدید")},
        {std::nullopt, InvoiceType::salesReturn, QStringLiteral("برگشت از فروش جدید")},
        {std::nullopt, InvoiceType::purchaseReturn, QStringLiteral("برگشت از خرید جدید")},
        {draft->id, InvoiceType::purchase, QStringLiteral("ویرایش فاکتور خرید")},
        {issued->id, InvoiceType::sales, QStringLiteral("ویرایش فاکتور شماره ") + *issued->number},
    };
    // The page goes before the next case opens, and the events run in between let whatever its
    // deletion posted finish first.
    for (const auto& c : cases) {
        openForm(c.id, c.type);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_EQ(page->loadError(), std::nullopt) << c.title.toStdString();
        delete page;
        processEvents();
    }
}

TEST_F(InvoiceFormPageTest, AnOpenedInvoiceFillsThePristineFormAndItsRows)
{
    // Two lines or more, so that the loop below also proves the order of the rows and the index in
    // their keys, which a single line could not.
    const std::optional<Invoice> invoice = firstWhere(InvoiceType::sales, [](const Invoice& i) {
        return i.status == InvoiceStatus::draft && i.lines.size() >= 2;
    });
    ASSERT_TRUE(invoice);
    // Built by hand instead of with openForm(), which returns after hydration: the loading state
    // has to be seen before any event lets the answer in.
    page =
        new InvoiceFormPage(*program, invoice->id, InvoiceType::sales, std::nullopt, window.get());
    window->layout()->addWidget(page);
    window->show();
    EXPECT_TRUE(page->isHydrating());
    EXPECT_TRUE(find(InvoiceFormPage::kLoadingKey)->isVisible());
    ASSERT_TRUE(driveUntil([&] { return !page->isHydrating(); }));
    processEvents();

    // Filling the form from the server must not count as an edit, or the page would take an
    // untouched invoice for one with unsaved changes.
    EXPECT_FALSE(form().isDirty());
    EXPECT_EQ(page->loadedInvoice()->id, invoice->id);
    EXPECT_FALSE(page->revising());
    ASSERT_EQ(page->lineRows()->count(), static_cast<int>(invoice->lines.size()));
    // The two vectors match by position: line i of the invoice is row i, and the row's parts carry
    // that same index in their object names.
    for (std::size_t i = 0; i < invoice->lines.size(); ++i) {
        const int index = static_cast<int>(i);
        EXPECT_EQ(row(index)->quantityField()->objectName(),
                  InvoiceLineRow::partKey(index, "quantity-field"));
        EXPECT_EQ(invoiceQuantityOf(row(index)->quantityField()->text()),
                  invoice->lines[i].quantity);
        // The expected price takes the same trip through inputText() and parseInput() as the one
        // in the field, so the comparison holds in whichever currency unit the page shows.
        EXPECT_EQ(page->money().parseInput(row(index)->unitPriceField()->text()),
                  page->money().parseInput(page->money().inputText(invoice->lines[i].unitPrice)));
    }
    EXPECT_TRUE(find(InvoiceFormPage::kSelectedPartyKey)->isVisible());
    EXPECT_TRUE(find<QPushButton>(InvoiceFormPage::kChangePartyKey))
        << "a draft's party may change";
    EXPECT_TRUE(
        find<QPushButton>(InvoiceFormPage::kDateKey)->text().startsWith(QStringLiteral("تاریخ: ")));
}

// Two kinds of bad load are told apart. An invoice that may not be edited here (a cancelled one,
// or one of another type) would be refused again, so there is no retry, while a request that
// failed may succeed the next time.
TEST_F(InvoiceFormPageTest, RefusedLoadsOfferOnlyTheWayBackAndFailedOnesARetry)
{
    const std::optional<Invoice> cancelled = firstWhere(
        InvoiceType::sales, [](const Invoice& i) { return i.status == InvoiceStatus::cancelled; });
    ASSERT_TRUE(cancelled);
    openForm(cancelled->id, InvoiceType::sales);
    ASSERT_TRUE(page->loadError());
    EXPECT_EQ(find<QLabel>(InvoiceFormPage::kHydrationErrorKey)->text(), *page->loadError());
    // The retry button must exist and be hidden: find() is dereferenced here, so a page that left
    // the button out would crash the test instead of passing it.
    EXPECT_FALSE(find(InvoiceFormPage::kHydrationRetryKey)->isVisible());
    EXPECT_TRUE(find(InvoiceFormPage::kHydrationBackKey)->isVisible());
    delete page;
    processEvents();

    // A draft on its own page type, then a purchase page asked to edit a sale.
    const std::optional<Invoice> draft = firstWhere(
        InvoiceType::sales, [](const Invoice& i) { return i.status == InvoiceStatus::draft; });
    ASSERT_TRUE(draft);
    openForm(draft->id, InvoiceType::purchase);
    // The invoice is fetched without trouble, but its type is not the page's, so the message says
    // that it belongs to another type and cannot be edited from this page.
    EXPECT_EQ(page->loadError(),
              QStringLiteral("این فاکتور از نوع دیگری است و از این صفحه قابل ویرایش نیست."));
    EXPECT_FALSE(page->canRetryLoad());
    delete page;
    processEvents();

    const std::string path = "/api/invoices/" + std::to_string(draft->id);
    // The failure is used up by the first request. That is what lets the same page load the draft
    // when the retry button is clicked below.
    server->failOnce("GET", path);
    openForm(draft->id, InvoiceType::sales);
    ASSERT_TRUE(page->loadError());
    EXPECT_TRUE(find(InvoiceFormPage::kHydrationRetryKey)->isVisible());
    QTest::mouseClick(find<QPushButton>(InvoiceFormPage::kHydrationRetryKey), Qt::LeftButton);
    // Checked before any event is processed: the click itself must put the page back into its
    // loading state, not the later answer.
    EXPECT_TRUE(page->isHydrating());
    ASSERT_TRUE(driveUntil([&] { return !page->isHydrating(); }));
    EXPECT_EQ(page->loadError(), std::nullopt);
    EXPECT_EQ(page->lineRows()->count(), static_cast<int>(draft->lines.size()));
}

// The page is destroyed while its request is still waiting at the server, and the answer is let go
// afterwards. The controller must stay as empty as it was.
TEST_F(InvoiceFormPageTest, AnAnswerAfterThePageClosedWritesNothing)
{
    const std::optional<Invoice> draft = firstWhere(
        InvoiceType::sales, [](const Invoice& i) { return i.status == InvoiceStatus::draft; });
    ASSERT_TRUE(draft);
    const std::string path = "/api/invoices/" + std::to_string(draft->id);
    // Holding starts before the page exists, because its constructor may already send the request.
    server->answers().hold(path);
    page = new InvoiceFormPage(*program, draft->id, InvoiceType::sales, std::nullopt, window.get());
    // Waiting for the request to arrive proves that the page really asked. Deleted any earlier, it
    // might not have sent anything, and the test would pass for nothing.
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting(path) == 1; }));
    // Something else keeps the controller, so a late write would show.
    Subscription keep =
        program->listen(invoiceFormControllerProvider(draft->id), [](const auto&, const auto&) {});
    delete page;
    server->answers().stopHolding(path);
    // The order matters: the page is gone first, then the held answer is released to a client
    // whose page no longer exists.
    server->answers().releaseOldest(path);
    // Nothing can be waited for when nothing should happen, so a fixed number of event rounds
    // gives a late answer the time to do its harm.
    processEvents(20);
    // The subscription above has kept this controller alive under the draft's id, so what is read
    // here is the very state that the closed page was to fill.
    const InvoiceFormController& left =
        program->read(invoiceFormControllerProvider(draft->id).notifier());
    EXPECT_EQ(left.state().party, std::nullopt);
    EXPECT_TRUE(left.state().lines.empty());
}

// Rows must follow the content of the lines, not merely their number. The lines are replaced,
// swapped and changed in place while there are two of them whenever the rows are looked at.
TEST_F(InvoiceFormPageTest, RowTextsFollowLinesThatOthersReplaced)
{
    openForm(std::nullopt, InvoiceType::salesReturn);
    Product tea;
    tea.id = 901;
    tea.type = ProductType::goods;
    tea.name = QStringLiteral("چای");
    tea.unit = QStringLiteral("بسته");
    // A copy of tea with a new id and name, so the two products differ in nothing else.
    Product sugar = tea;
    sugar.id = 902;
    sugar.name = QStringLiteral("قند");
    form().addLine(tea, {.quantity = 2, .unitPrice = 5000, .note = QStringLiteral("کهنه")});
    form().addLine(sugar, {.quantity = 1, .unitPrice = 7000});
    processEvents();
    // A line that arrives with a note opens the note field by itself; nobody clicked anything
    // here.
    ASSERT_TRUE(row(0)->isNoteOpen());
    EXPECT_EQ(row(0)->noteField()->toPlainText(), QStringLiteral("کهنه"));

    // Both lines replaced by as many others, as a return refilled from another original is.
    Product rice = tea;
    rice.id = 903;
    rice.name = QStringLiteral("برنج");
    // Removing from the back keeps the other index valid. The count goes from 2 to 0 and back to 2
    // before events are processed, so comparing counts would find no difference although both
    // lines are new.
    form().removeLine(1);
    form().removeLine(0);
    form().addLine(rice, {.quantity = 4, .unitPrice = 9000, .maxQuantity = 4});
    form().addLine(sugar, {.quantity = 3, .unitPrice = 8000});
    processEvents();
    ASSERT_EQ(page->lineRows()->count(), 2);
    EXPECT_EQ(page->money().parseInput(row(0)->unitPriceField()->text()),
              page->money().parseInput(page->money().inputText(9000)));
    // Row 0 showed 2 for tea and must now show 4 for rice. Row 1 is sugar both times, so there the
    // product's id is unchanged and just the price, from 7000 to 8000, tells the lines apart.
    EXPECT_EQ(row(0)->quantityField()->text(), QStringLiteral("4"));
    EXPECT_FALSE(row(0)->isNoteOpen()) << "the old line's note went with it";
    EXPECT_EQ(page->money().parseInput(row(1)->unitPriceField()->text()),
              page->money().parseInput(page->money().inputText(8000)));

    // The same in one edit, with the count unchanged at every step.
    std::vector<InvoiceFormLine> swapped = form().state().lines;
    // Works on a copy, since the removals below change the controller's own vector. After the
    // swap, sugar (3 at 8000) is first and rice (4 at 9000) second, with a new note on rice.
    std::swap(swapped[0], swapped[1]);
    swapped[1].note = QStringLiteral("تازه");
    // Index 0 twice: once the first line is gone, the second one has moved up into its place.
    form().removeLine(0);
    form().removeLine(0);
    form().addLine(swapped[0].product,
                   {.quantity = swapped[0].quantity, .unitPrice = swapped[0].unitPrice});
    form().addLine(swapped[1].product, {.quantity = swapped[1].quantity,
                                        .unitPrice = swapped[1].unitPrice,
                                        .note = swapped[1].note});
    processEvents();
    EXPECT_EQ(page->money().parseInput(row(0)->unitPriceField()->text()),
              page->money().parseInput(page->money().inputText(8000)));
    EXPECT_TRUE(row(1)->isNoteOpen());
    EXPECT_EQ(row(1)->noteField()->toPlainText(), QStringLiteral("تازه"));
    // A line changed elsewhere at the same place, product and count unchanged.
    form().updateLine(1, {.unitPrice = 12000, .note = QString()});
    processEvents();
    EXPECT_EQ(page->money().parseInput(row(1)->unitPriceField()->text()),
              page->money().parseInput(page->money().inputText(12000)));
    // An empty note is a value like any other and clears the old text, whereas a field left out of
    // the update, such as the quantity here, is not part of the change.
    EXPECT_EQ(row(1)->noteField()->toPlainText(), QString());
}

// Follows one quantity field through three states: too much for what may be returned, empty, and
// left while empty.
TEST_F(InvoiceFormPageTest, QuantitiesAreTypedInAnyDigitsAndCheckedAgainstWhatRemains)
{
    openForm(std::nullopt, InvoiceType::salesReturn);
    Product tea;
    tea.id = 901;
    tea.type = ProductType::goods;
    tea.name = QStringLiteral("چای");
    // Two lines of the same product share one limit of 3. Each line alone stays within it, so the
    // check has to add up the quantities per product.
    form().addLine(tea, {.quantity = 1, .unitPrice = 5000, .maxQuantity = 3});
    form().addLine(tea, {.quantity = 1, .unitPrice = 4000, .maxQuantity = 3});
    processEvents();
    QLineEdit* quantity = row(0)->quantityField();
    typeInto(quantity, QStringLiteral("۳"));
    // The controller gets the number 3 from the Persian digit; the field's text is the page's own
    // matter.
    EXPECT_EQ(form().state().lines[0].quantity, 3);
    // 3 + 1 of one product against what remains of it, 3: both lines say so.
    for (int index : {0, 1}) {
        // The message has no key to find it by, so the labels of the row are searched for its
        // text. The test for visibility is needed because a hidden label may hold the same text.
        const QList<QLabel*> labels = row(index)->findChildren<QLabel*>();
        const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->isVisible() && label->text() == InvoiceLineRow::kOverReturnableText;
        });
        EXPECT_TRUE(shown) << "row " << index;
    }
    // The rows' message is not just a hint: validate() returns an error as well for these lines.
    EXPECT_TRUE(form().validate().has_value());

    typeInto(quantity, QString());
    // While the field is empty the line really has quantity 0 and the row says that it is invalid.
    // The 1 is put back when the focus leaves, not while the user is still typing, so a number can
    // be cleared and typed anew.
    EXPECT_EQ(form().state().lines[0].quantity, 0);
    const QList<QLabel*> labels = row(0)->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() && label->text() == InvoiceLineRow::kInvalidText;
    }));
    // Leaving an empty quantity puts 1 back.
    row(0)->unitPriceField()->setFocus();
    processEvents();
    EXPECT_EQ(form().state().lines[0].quantity, 1);
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
}

// Checks the discount from both ends: one set in the controller that exceeds the line, and one
// typed into the row as a percentage.
TEST_F(InvoiceFormPageTest, LineDiscountsGoToTheControllerAndTheRowShowsWhatApplies)
{
    openForm(std::nullopt, InvoiceType::sales);
    Product goods;
    goods.id = 901;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral("چای");
    // Without tax, the totals below are just price times quantity less the discount. The service
    // copies this from the goods.
    goods.isTaxExempt = true;
    Product service = goods;
    service.id = 902;
    service.type = ProductType::service;
    service.name = QStringLiteral("نصب");
    // A discount of 60,000 on a gross of 50,000 is kept as entered and marked as an error, while
    // the line's total stops at 0 instead of turning into -10,000.
    form().addLine(goods, {.quantity = 1, .unitPrice = 50'000, .discount = 60'000});
    form().addLine(service, {.quantity = 2, .unitPrice = 10'000});
    processEvents();
    EXPECT_EQ(row(0)->findChild<ItemTypeChip*>()->type(), ProductType::goods);
    EXPECT_EQ(row(1)->findChild<ItemTypeChip*>()->type(), ProductType::service);

    DiscountField* discount = row(0)->discountField();
    EXPECT_EQ(discount->config().fieldKey, InvoiceLineRow::partKey(0, "discount-field"));
    EXPECT_EQ(discount->config().errorText, InvoiceLineRow::kDiscountOverGrossText);
    // Looks the label up anew on each call, so the text is the current one after every change.
    const auto total = [&](int index) {
        return find<QLabel>(InvoiceLineRow::partKey(index, "total"))->text();
    };
    // The applied discount stops at the gross.
    EXPECT_EQ(total(0), QStringLiteral("جمع ردیف: ") + page->money().formatWithUnit(0));

    // The kind is switched before the number is typed; the 10 that follows is then read as a
    // percentage and not as an amount of money.
    QTest::mouseClick(discount->segment(DiscountType::percent), Qt::LeftButton);
    discount->textField()->setFocus();
    discount->textField()->selectAll();
    QTest::keyClick(discount->textField(), Qt::Key_Backspace);
    typeText(discount->textField(), QStringLiteral("۱۰"));
    processEvents();
    // Read after the events have run. 10 percent of 50,000 is 5,000, which the helper text shows
    // as an amount, and 50,000 - 5,000 leaves the 45,000 of the row's total.
    const InvoiceFormLine& line = form().state().lines[0];
    EXPECT_EQ(line.discountType, DiscountType::percent);
    EXPECT_EQ(line.discountPercent, 10);
    EXPECT_EQ(discount->config().errorText, std::nullopt);
    EXPECT_EQ(discount->config().helperText,
              QStringLiteral("= ") + page->money().formatWithUnit(5'000));
    EXPECT_EQ(total(0), QStringLiteral("جمع ردیف: ") + page->money().formatWithUnit(45'000));
    EXPECT_EQ(form().totals().lines[0].lineDiscount, 5'000);

    // Tab runs quantity, price, discount and its switch, then the next line.
    row(0)->unitPriceField()->setFocus();
    QTest::keyClick(row(0)->unitPriceField(), Qt::Key_Tab);
    EXPECT_TRUE(discount->textField()->hasFocus());
    // The percent segment is the row's last stop, so Tab from here must cross over into row 1.
    QWidget* last = discount->segment(DiscountType::percent);
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_TRUE(row(1)->quantityField()->hasFocus());
}

// Rows are made as they are needed, which must not show: the Tab order, the texts and the
// positions have to be those of a form that had all 40 from the start.
TEST_F(InvoiceFormPageTest, ALongInvoiceMakesTheRowsInViewAndTheOthersWhenReached)
{
    openForm(std::nullopt, InvoiceType::sales);
    const Product product = productWithBarcode(true);
    constexpr int kLines = 40;
    // A price of its own keeps each line apart.
    for (int i = 0; i < kLines; ++i)
        form().addLine(product, {.quantity = 1, .unitPrice = 10'000 + i * 1'000});
    processEvents();
    InvoiceLineRows* rows = page->lineRows();
    ASSERT_EQ(rows->count(), kLines);
    // Counts the rows made from the top without a gap. The number depends on the window's height,
    // so it is measured and then held within limits that leave the rest of the test something to
    // do.
    int made = 0;
    while (made < kLines && rows->isMade(made))
        ++made;
    ASSERT_GT(made, 1) << "the rows in view are made";
    ASSERT_LT(made, kLines - 1) << "the rows far below are not";
    for (int i = made; i < kLines; ++i)
        EXPECT_FALSE(rows->isMade(i)) << i;

    // Tab from the last made row and back: its neighbour is made on the way.
    const auto lastOf = [&](int index) { return row(index)->focusChain().back(); };
    lastOf(made - 1)->setFocus();
    QTest::keyClick(lastOf(made - 1), Qt::Key_Tab);
    ASSERT_TRUE(rows->isMade(made));
    EXPECT_EQ(QApplication::focusWidget(), row(made)->quantityField());
    // Going back proves that the new row was linked in both directions, not just reached once.
    QTest::keyClick(row(made)->quantityField(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), lastOf(made - 1));

    // A row asked for far below (a scan focusing its line) is linked between its neighbours.
    const int far = kLines - 5;
    row(far)->quantityField()->setFocus();
    processEvents();
    QTest::keyClick(row(far)->quantityField(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), lastOf(far - 1));
    lastOf(far)->setFocus();
    QTest::keyClick(lastOf(far), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row(far + 1)->quantityField());

    // One row's edit leaves the others' texts, a text that reads as its line's value included;
    // a change made elsewhere reaches a made row, and a row made later shows it too.
    row(0)->quantityField()->setText(QStringLiteral("01"));
    // The last line is changed through the controller, and the row is not looked at until further
    // down. Made already or not, it must show 9 by then.
    form().updateLine(kLines - 1, {.quantity = 9});
    typeInto(row(1)->quantityField(), QStringLiteral("5"));
    form().updateLine(2, {.quantity = 7});
    processEvents();
    EXPECT_EQ(form().state().lines[1].quantity, 5);
    // "01" was put there as plain text and reads as 1, which is the line's quantity. Writing the
    // line's value back would turn it into "1" and disturb someone typing there, so a text that
    // already means the right number is left alone.
    EXPECT_EQ(row(0)->quantityField()->text(), QStringLiteral("01"));
    EXPECT_EQ(row(2)->quantityField()->text(), QStringLiteral("7"));
    const auto total = [&](int index) {
        return find<QLabel>(InvoiceLineRow::partKey(index, "total"))->text();
    };
    // Line i costs 10,000 + i * 1,000 a piece. Row 1 is 5 * 11,000 = 55,000 and row 2 is 7 *
    // 12,000 = 84,000, its price untouched by an update that names just the quantity. Row 3 was
    // not edited and stays at 1 * 13,000.
    EXPECT_EQ(total(1), QStringLiteral("جمع ردیف: ") + page->money().formatWithUnit(55'000));
    EXPECT_EQ(total(2), QStringLiteral("جمع ردیف: ") + page->money().formatWithUnit(84'000));
    EXPECT_EQ(total(3), QStringLiteral("جمع ردیف: ") + page->money().formatWithUnit(13'000));
    EXPECT_EQ(row(kLines - 1)->quantityField()->text(), QStringLiteral("9"));

    // Scrolling to the end makes the last rows, each placed below the one before.
    QWidget* above = rows->parentWidget();
    while (above && !qobject_cast<QAbstractScrollArea*>(above))
        above = above->parentWidget();
    auto* area = qobject_cast<QAbstractScrollArea*>(above);
    ASSERT_TRUE(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Making the rows takes some event rounds after the scrolling, hence the wait for one near the
    // end.
    ASSERT_TRUE(driveUntil([&] { return rows->isMade(kLines - 2); }));
    // Pairs with a row not yet made have no geometry to compare and are skipped. QRect::bottom()
    // is top + height - 1, so the next row starts at bottom() + 1 plus the spacing.
    for (int i = 1; i < kLines; ++i)
        if (rows->isMade(i) && rows->isMade(i - 1))
            EXPECT_EQ(row(i)->geometry().top(),
                      row(i - 1)->geometry().bottom() + 1 + InvoiceLineRows::kSpacing)
                << i;
}

// Three answers to a scan: an active product goes on the invoice, an inactive one is named but
// kept off it, and an unknown code changes nothing. Just the purchase form offers to define a
// product for an unknown code.
TEST_F(InvoiceFormPageTest, BarcodesAddWhatIsActiveAndSayWhatIsNot)
{
    const Product active = productWithBarcode(true);
    const Product inactive = productWithBarcode(false);
    openForm(std::nullopt, InvoiceType::sales);
    std::optional<BarcodeFeedback> feedback;
    // The same code three times makes one line with quantity 3, not three lines. The last feedback
    // carries the running quantity after the name.
    for (int i = 0; i < 3; ++i)
        feedback = scanAndWait(active.barcodes.front());
    ASSERT_EQ(form().state().lines.size(), 1u);
    EXPECT_EQ(form().state().lines[0].quantity, 3);
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->success);
    EXPECT_EQ(feedback->message, active.name + QStringLiteral(" · 3"));
    processEvents();
    EXPECT_EQ(row(0)->quantityField()->text(), QStringLiteral("3"));

    feedback = scanAndWait(inactive.barcodes.front());
    EXPECT_FALSE(feedback->success);
    EXPECT_EQ(
        feedback->message,
        QStringLiteral("«") + inactive.name +
            QStringLiteral("» غیرفعال است و روی فاکتور نمی‌آید."));
    // Still the single line of the active product: a refused scan leaves the invoice as it was.
    EXPECT_EQ(form().state().lines.size(), 1u);

    feedback = scanAndWait(QStringLiteral("1234567890128"));
    EXPECT_FALSE(feedback->success);
    EXPECT_EQ(feedback->message, QStringLiteral("کالایی با بارکد 1234567890128 ثبت نشده است."));
    EXPECT_EQ(feedback->actionLabel, std::nullopt) << "a sale offers no new product";
    delete page;
    processEvents();

    openForm(std::nullopt, InvoiceType::purchase);
    // The same unknown code as on the sale, so the form's type is what makes the difference.
    feedback = scanAndWait(QStringLiteral("1234567890128"));
    EXPECT_EQ(feedback->actionLabel, QStringLiteral("تعریف کالای جدید"))
        << "the market's owner may manage the catalog";
}

// Runs a feedback's action to its end; nobody else awaits it.
QCoro::Task<> runFeedbackAction(BarcodeFeedback feedback,
                                std::shared_ptr<std::optional<BarcodeFeedback>> into, bool* done)
{
    *into = co_await feedback.action();
    *done = true;
}

// An unknown code on a purchase opens the quick product form with the code; what comes back goes
// on the invoice when the form asks for it, whether it was defined there or picked among the
// similar products the shop has.
TEST_F(InvoiceFormPageTest, AProductForAnUnknownCodeGoesOnTheInvoiceWhenAskedDefinedOrPicked)
{
    const QString code = QStringLiteral("1234567890128");
    const QString similar = QStringLiteral("شیر کم‌چرب");
    // The search must find exactly one product, since its id goes into the button keys of the
    // cases below and its name into the expected message.
    const std::vector<Product> existing = [&] {
        ProductListQuery query;
        query.q = QStringLiteral("شیر کم‌چرب 1 لیتری");
        return syncAwait(program->read(productRepositoryProvider)->listProducts(query)).data;
    }();
    ASSERT_EQ(existing.size(), 1u);
    using Form = QuickProductForm;
    // Being added and being a success are separate. Picking an existing product can put it on the
    // invoice, yet the answer is no success, because the scanned code was not attached to that
    // product and the message has to say so.
    const struct
    {
        const char* name;
        QString save;
        QString end; // the similar view's choice, if it is shown
        bool added;
        bool success;
    } cases[] = {
        {"picked and added", Form::kSaveAddKey, Form::similarPickKey(existing[0].id), true, false},
        {"picked only", Form::kSaveOnlyKey, Form::similarPickKey(existing[0].id), false, false},
        {"defined and added", Form::kSaveAddKey, Form::kCreateAnywayKey, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openForm(std::nullopt, InvoiceType::purchase);
        const std::optional<BarcodeFeedback> missing = scanAndWait(code);
        // The action is what opens the form, so a feedback without one ends the test here.
        ASSERT_TRUE(missing && missing->action);
        auto answer = std::make_shared<std::optional<BarcodeFeedback>>();
        bool done = false;
        // Started without waiting for it: the action finishes when the product form is closed, and
        // it is this test that has to fill in and close that form.
        runDetached(runFeedbackAction(*missing, answer, &done));
        ASSERT_TRUE(awaitModal(Form::kNameKey));
        // A name close to an existing product's makes the form show its similar products after
        // saving, which is where the case's second button is found.
        inModal<QLineEdit>(Form::kNameKey)->setText(similar);
        inModal<QLineEdit>(Form::kPriceKey)->setText(QStringLiteral("30000"));
        clickInModal(c.save);
        ASSERT_TRUE(awaitModal(c.end));
        clickInModal(c.end);
        // The flag is set after the action has returned, so from here on the answer is complete
        // and the line, if there is one, is on the invoice.
        ASSERT_TRUE(driveUntil([&] { return done; }));
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ((*answer)->success, c.success);
        const std::vector<InvoiceFormLine>& lines = form().state().lines;
        // Just the save-only case ends without a line: the product was picked, but the form did
        // not ask for it on the invoice.
        ASSERT_EQ(lines.size(), c.added ? 1u : 0u);
        if (!c.success) {
            EXPECT_EQ((*answer)->message, QStringLiteral("بارکد ") + code +
                                              QStringLiteral(" به «") + existing[0].name +
                                              QStringLiteral("» اضافه نشد؛ آن را از فرم کالا "
                                                             "اضافه کنید."));
            if (c.added)
                EXPECT_EQ(lines[0].product.id, existing[0].id);
        } else {
            EXPECT_EQ(lines[0].product.name, similar);
            EXPECT_EQ((*answer)->message, similar + QStringLiteral(" تعریف و به فاکتور اضافه شد"));
        }
        delete page;
        processEvents();
    }
}

// The search waits for a pause in the typing, measured on the test's clock. Without
// clock.advance() there would be no results, however many events are processed.
TEST_F(InvoiceFormPageTest, SearchResultsComeAfterThePauseAndAddWithTheKeyboard)
{
    const Product active = productWithBarcode(true);
    openForm(std::nullopt, InvoiceType::sales);
    QLineEdit* search = page->productSearchField();
    search->setFocus();
    typeText(search, active.name);
    processEvents();
    EXPECT_TRUE(page->searchResults().empty()) << "nothing is asked before the pause";
    clock.advance(InvoiceFormPage::kSearchPause);
    ASSERT_TRUE(driveUntil([&] { return !page->searchResults().empty(); }));
    EXPECT_TRUE(find(InvoiceFormPage::searchResultKey(page->searchResults().front().id)));

    // The id is remembered now because the Return key empties the results.
    const qint64 first = page->searchResults().front().id;
    // Return in the field itself, without first moving to a result, takes the first one.
    QTest::keyClick(search, Qt::Key_Return);
    processEvents(5);
    ASSERT_EQ(form().state().lines.size(), 1u);
    EXPECT_EQ(form().state().lines[0].product.id, first);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(page->searchResults().empty());
    // The focus moves after the row exists, which takes some more events, so it is awaited and not
    // read at once.
    ASSERT_TRUE(driveUntil([&] { return row(0)->quantityField()->hasFocus(); }))
        << "the new line's quantity takes the keyboard";

    // Tab goes from the quantity to the unit price and on to the next line.
    typeText(search, active.name);
    clock.advance(InvoiceFormPage::kSearchPause);
    ASSERT_TRUE(driveUntil([&] { return !page->searchResults().empty(); }));
    // Clearing the field needs no pause: the clock is not moved between this line and the check.
    search->clear();
    EXPECT_TRUE(page->searchResults().empty()) << "emptying the field clears at once";
    form().addLine(productWithBarcode(false));
    processEvents();
    row(0)->quantityField()->setFocus();
    // Tab visits quantity, unit price and then the discount's text field within the same row.
    QTest::keyClick(row(0)->quantityField(), Qt::Key_Tab);
    EXPECT_TRUE(row(0)->unitPriceField()->hasFocus());
    QTest::keyClick(row(0)->unitPriceField(), Qt::Key_Tab);
    EXPECT_TRUE(row(0)->discountField()->textField()->hasFocus());
}

// Down from the search field puts the focus on the first result, so the row Enter takes is the
// one shown focused; the arrows walk the results and Up from the first goes back to the field.
TEST_F(InvoiceFormPageTest, TheArrowsWalkTheSearchResultsAndEnterAddsTheFocusedOne)
{
    // The program's conventions, among them Enter on the focused button.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    // The style sheet and the palette belong to the one application object that other tests use
    // too. The guard resets them even when an assertion leaves the test early.
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    openForm(std::nullopt, InvoiceType::sales);
    QLineEdit* search = page->productSearchField();
    search->setFocus();
    typeText(search, QStringLiteral("شیر"));
    clock.advance(InvoiceFormPage::kSearchPause);
    ASSERT_TRUE(driveUntil([&] { return page->searchResults().size() >= 2; }));
    processEvents();
    // A copy, because adding a product empties the page's own list and found[1] is still needed
    // for the last check.
    const std::vector<Product> found = page->searchResults();
    auto* first = find<QPushButton>(InvoiceFormPage::searchResultKey(found[0].id));
    auto* second = find<QPushButton>(InvoiceFormPage::searchResultKey(found[1].id));
    ASSERT_TRUE(first && second);

    // Each step names the key and where the focus must be afterwards. The walk goes down two, back
    // up into the field and down two again, so it ends on the second result.
    const std::vector<std::pair<Qt::Key, QWidget*>> steps = {
        {Qt::Key_Down, first}, {Qt::Key_Down, second}, {Qt::Key_Up, first},
        {Qt::Key_Up, search},  {Qt::Key_Down, first},  {Qt::Key_Down, second}};
    for (const auto& [key, lands] : steps) {
        // The key goes to the window's focus widget, so each step starts from wherever the one
        // before really landed.
        QTest::keyClick(window->focusWidget(), key);
        processEvents();
        EXPECT_EQ(window->focusWidget(), lands) << "after key " << key;
    }
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    processEvents(5);
    ASSERT_EQ(form().state().lines.size(), 1u);
    // The second product, not the first: Return on a focused result must not fall back to what
    // Return does in the search field.
    EXPECT_EQ(form().state().lines[0].product.id, found[1].id);
}

// With the search field scrolled down to the totals, the results that open under it are brought
// into view with the field, their names starting at the right as the form's text does.
TEST_F(InvoiceFormPageTest, SearchResultsOpenInViewUnderTheField)
{
    const Product active = productWithBarcode(true);
    // Small enough that five lines and the totals do not fit, so the form has to scroll.
    window->resize(900, 600);
    openForm(std::nullopt, InvoiceType::sales);
    ProductListQuery query;
    query.isActive = true;
    const std::vector<Product> products =
        syncAwait(program->read(productRepositoryProvider)->listProducts(query)).data;
    ASSERT_GE(products.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        form().addLine(products[i]);
    processEvents(3);
    auto* scroll = find<QAbstractScrollArea>(InvoiceFormPage::kListKey);
    ASSERT_NE(scroll, nullptr);
    QLineEdit* search = page->productSearchField();
    // The field's bottom at the viewport's bottom, as after scrolling the lines into view.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The field's lower edge in the viewport's coordinates, that is, relative to what is visible
    // now and not to the top of the form.
    const int fieldBottom = search->mapTo(scroll->viewport(), QPoint(0, search->height())).y();
    // Scrolls by the distance between the two lower edges. With the bar at 0, the field ending at
    // 1,000 and a viewport 600 high, the new value is 400 and the field then ends exactly at 600.
    bar->setValue(bar->value() + fieldBottom - scroll->viewport()->height());
    processEvents();
    // setValue() stops at the bar's maximum. If it did so here, the field would not be at the
    // lower edge and there would be no room to scroll the results into view.
    ASSERT_GT(bar->maximum(), bar->value()) << "the form must scroll on past the field";

    search->setFocus();
    typeText(search, active.name);
    clock.advance(InvoiceFormPage::kSearchPause);
    ASSERT_TRUE(driveUntil([&] { return !page->searchResults().empty(); }));
    // The results have to be laid out and the form scrolled before positions mean anything.
    processEvents(5);
    auto* first =
        find<QPushButton>(InvoiceFormPage::searchResultKey(page->searchResults().front().id));
    ASSERT_NE(first, nullptr);
    const QRect viewport = scroll->viewport()->rect();
    // The result and the field are both mapped into the viewport, so one containment test tells
    // whether each is completely visible.
    const QRect row(first->mapTo(scroll->viewport(), QPoint(0, 0)), first->size());
    const QRect field(search->mapTo(scroll->viewport(), QPoint(0, 0)), search->size());
    EXPECT_TRUE(viewport.contains(row))
        << "the first result at " << row.y() << " in " << viewport.height();
    EXPECT_TRUE(viewport.contains(field)) << "the field at " << field.y();

    auto* name = first->findChild<QLabel*>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), page->searchResults().front().name);
    // In a right-to-left layout a label's plain left alignment means the right edge.
    // visualAlignment() does that translation, so the check is about what is seen and not about
    // the flag that was set.
    EXPECT_TRUE(QStyle::visualAlignment(first->layoutDirection(), name->alignment()) &
                Qt::AlignRight);
    EXPECT_GE(name->width(), first->width() / 2) << "the name takes the row";
}

// Opens the picker twice, once closing it with nothing chosen and once after adding two products,
// and checks what each does to the form.
TEST_F(InvoiceFormPageTest, ThePickerAddsToTheFormAndHandsTheKeyboardToTheLastLine)
{
    openForm(std::nullopt, InvoiceType::sales);
    auto* open = find<QPushButton>(InvoiceFormPage::kAddProductKey);
    ASSERT_TRUE(open && open->isVisible());
    // Closed without adding: nothing moves.
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(awaitModal(QStringLiteral("product-picker")));
    auto* picker = inModal<ProductPickerSheet>(QStringLiteral("product-picker"));
    // The list must have loaded before anything is clicked, and the same wait is repeated for the
    // second opening.
    ASSERT_TRUE(driveUntil([&] { return !picker->controller().state().loading; }));
    clickInModal(ProductPickerSheet::kDoneKey);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
    EXPECT_TRUE(form().state().lines.empty());

    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(awaitModal(QStringLiteral("product-picker")));
    // Looked up again: the sheet of the first round has been closed, and the old pointer must not
    // be used.
    picker = inModal<ProductPickerSheet>(QStringLiteral("product-picker"));
    ASSERT_TRUE(driveUntil([&] { return !picker->controller().state().loading; }));
    const std::vector<qint64> shown = picker->shownIds();
    ASSERT_GE(shown.size(), 2u);
    for (qint64 id : {shown[0], shown[1]}) {
        PagedListView* rows = picker->list();
        const QModelIndex row = rows->indexOfKey(ProductPickerSheet::itemKey(id));
        ASSERT_TRUE(row.isValid());
        // The plus is clicked through its rectangle in the list's viewport, since the list hands
        // out rectangles for a row's buttons and not widgets.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->buttonRect(row, ProductPickerSheet::kPlusButton).center());
        processEvents();
    }
    clickInModal(ProductPickerSheet::kDoneKey);
    ASSERT_EQ(form().state().lines.size(), 2u);
    // Lines keep the order of the clicks, so the second product is the last line, the one whose
    // quantity is to get the focus.
    EXPECT_EQ(form().state().lines[1].product.id, shown[1]);
    // The window's focus: the sheet was a window of its own, so the form's may not be active.
    ASSERT_TRUE(driveUntil([&] { return window->focusWidget() == row(1)->quantityField(); }))
        << "the second product's quantity takes the keyboard";
}

// The party tile shows both its lines at any width, also after the theme's style sheet polished
// it again (which gives every button a one-line minimum height).
TEST_F(InvoiceFormPageTest, ThePartyTileKeepsRoomForBothItsLines)
{
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    // A wide, a medium and a narrow window. The narrower the tile, the more likely its labels wrap
    // and need height.
    for (const int width : {900, 500, 360}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        openForm(std::nullopt, InvoiceType::sales);
        auto* tile = find<QPushButton>(InvoiceFormPage::kPartyFieldKey);
        ASSERT_NE(tile, nullptr);
        // Polishing again makes the style apply its rules to the finished tile once more, which is
        // the moment when a minimum height from the style sheet could replace the tile's own.
        tile->style()->unpolish(tile);
        tile->style()->polish(tile);
        processEvents(3);
        const QList<QLabel*> labels = tile->findChildren<QLabel*>();
        ASSERT_GE(labels.size(), 3);
        for (QLabel* label : labels) {
            const QRect inside = label->geometry();
            EXPECT_TRUE(tile->rect().contains(inside))
                << label->text().toStdString() << " at " << inside.y() << "+" << inside.height()
                << " in " << tile->height();
            // heightForWidth() is -1 for a label whose height does not depend on its width, such
            // as one that shows a picture; the size hint is then the measure.
            EXPECT_GE(inside.height(), label->heightForWidth(inside.width()) > 0
                                           ? label->heightForWidth(inside.width())
                                           : label->sizeHint().height())
                << label->text().toStdString();
        }
        delete page;
        processEvents();
    }
}

// The chosen party's balance reads as "مانده حساب: " and the balance in its status word, under
// the balance's own key; a party whose balance is unknown shows no such line.
TEST_F(InvoiceFormPageTest, TheChosenPartyShowsItsBalanceUnderItsCaption)
{
    openForm(std::nullopt, InvoiceType::sales);
    const struct
    {
        const char* name;
        std::optional<qint64> balance;
        QString status; // empty: no line
    } cases[] = {
        {"owes", 700'000, QStringLiteral("بدهکار")},
        {"is owed", -300'000, QStringLiteral("بستانکار")},
        {"settled", 0, QStringLiteral("تسویه")},
        {"unknown", std::nullopt, QString()},
    };
    // Each case gets an id of its own, and the balance's key is made from it. A label left over
    // from the previous party therefore cannot be mistaken for the current one.
    qint64 id = 9100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Party customer;
        customer.id = ++id;
        customer.name = QStringLiteral("فروشگاه نمونه");
        customer.outstandingBalance = c.balance;
        form().setParty(customer);
        processEvents();
        QWidget* block = nullptr;
        // More than one block may carry this key while an old one is on its way out, so the
        // visible one is taken.
        for (QWidget* shown : page->findChildren<QWidget*>(InvoiceFormPage::kSelectedPartyKey))
            if (shown->isVisible())
                block = shown;
        ASSERT_NE(block, nullptr);
        auto* amount = block->findChild<QLabel*>(PartyPickerSheet::balanceKey(id));
        // An unknown balance must have no line at all. That differs from 0, which is a known
        // balance and is shown as settled.
        if (c.status.isEmpty()) {
            EXPECT_EQ(amount, nullptr);
            continue;
        }
        ASSERT_NE(amount, nullptr);
        // The sign decides the word: 700,000 is owed by the party, -300,000 is owed to it, and 0
        // is settled. The amount follows the word, so just the start is compared.
        EXPECT_TRUE(amount->text().startsWith(c.status)) << amount->text().toStdString();
        const QList<QLabel*> labels = amount->parentWidget()->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == QStringLiteral("مانده حساب: ") && label->isVisible();
        }));
        EXPECT_TRUE(amount->isVisible());
    }
}

// The warning is worked out from the balance, the invoice's total and the credit limit, and has to
// follow each of them as they change.
TEST_F(InvoiceFormPageTest, TheCreditWarningFollowsTheSaleAndItsCustomer)
{
    openForm(std::nullopt, InvoiceType::sales);
    Party customer;
    customer.id = 9001;
    customer.name = QStringLiteral("فروشگاه نمونه");
    customer.creditLimit = 1'000'000;
    customer.outstandingBalance = 700'000;
    Product goods;
    goods.id = 901;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral("چای");
    goods.isTaxExempt = true;
    form().setParty(customer);
    form().addLine(goods, {.quantity = 1, .unitPrice = 500'000});
    processEvents();
    // 700,000 owed plus 500,000 on this invoice makes 1,200,000, which is 200,000 over the limit
    // of 1,000,000. The goods are exempt from tax so that the total is exactly the price.
    EXPECT_EQ(page->creditOverrun(), 200'000);
    auto* warning = find(InvoiceFormPage::kCreditWarningKey);
    ASSERT_TRUE(warning->isVisible());
    const QString text = warning->findChildren<QLabel*>().back()->text();
    EXPECT_EQ(text, QStringLiteral("با این فاکتور، بدهی فروشگاه نمونه ") +
                        page->money().formatWithUnit(200'000) +
                        QStringLiteral(" از سقف اعتبارش (") +
                        page->money().formatWithUnit(1'000'000) +
                        QStringLiteral(") بیشتر می‌شود."));

    // The same customer with a balance in their own favour. The page has its own copy of the
    // party, so the change counts after setParty() hands it over again.
    customer.outstandingBalance = -300'000;
    form().setParty(customer);
    processEvents();
    EXPECT_EQ(page->creditOverrun(), std::nullopt) << "a debt to the customer counts as none";
    EXPECT_FALSE(warning->isVisible());
    customer.outstandingBalance = 700'000;
    form().setParty(customer);
    form().updateLine(0, {.unitPrice = 0});
    processEvents();
    EXPECT_EQ(page->creditOverrun(), std::nullopt) << "a total of 0 never warns";
    delete page;
    processEvents();

    openForm(std::nullopt, InvoiceType::purchase);
    form().setParty(customer);
    form().addLine(goods, {.quantity = 1, .unitPrice = 900'000});
    processEvents();
    // On a sale, 700,000 + 900,000 would be 600,000 over the same limit, so it is the type alone
    // that keeps the warning away.
    EXPECT_EQ(page->creditOverrun(), std::nullopt) << "a purchase never warns";
}

// Two new forms have no invoice id between them to tell their controllers apart. The second must
// still not inherit the party and the line typed into the first.
TEST_F(InvoiceFormPageTest, ANewFormOpenedAsTheLastOneGoesStartsEmpty)
{
    openForm(std::nullopt, InvoiceType::sales);
    Party customer;
    customer.id = 9001;
    customer.name = QStringLiteral("فروشگاه نمونه");
    Product goods;
    goods.id = 901;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral("چای");
    form().setParty(customer);
    form().addLine(goods, {.quantity = 2, .unitPrice = 5000});
    // Dropped as the router drops a page, and the next new form opened in the same turn.
    delete page;
    // Built directly, with the checks right behind it: no event runs between the two pages, so
    // anything cleared up later than the deletion would still be seen here.
    page =
        new InvoiceFormPage(*program, std::nullopt, InvoiceType::sales, std::nullopt, window.get());
    window->layout()->addWidget(page);
    EXPECT_EQ(page->draft().party, std::nullopt);
    EXPECT_TRUE(page->draft().lines.empty());
    EXPECT_FALSE(form().isDirty());
    EXPECT_EQ(form().invoiceId(), std::nullopt);
}

// A form whose settings cannot be read says so and offers a retry, and the notice goes away once
// they have loaded.
TEST_F(InvoiceFormPageTest, FailedSettingsAreShownWithARetry)
{
    // The business's settings are read once for the money's unit before the form reads them.
    const Subscription settings =
        program->listen(accountingSettingsProvider, [](const auto&, const auto&) {});
    // Must come before the server is cut off, or this first reading would fail as well.
    ASSERT_TRUE(driveUntil([&] { return program->read(accountingSettingsProvider).hasValue(); }));
    server->setGeneralApiReachable(false);
    // openForm() expects hydration to end even with the server out of reach: a new form has no
    // invoice to wait for.
    openForm(std::nullopt, InvoiceType::sales);
    // The client repeats a request that found no server after a wait on the program's clock.
    ASSERT_TRUE(driveUntil([&] {
        clock.advance(std::chrono::seconds(5));
        // The clock moves by five seconds on each look, so the client's waits between its attempts
        // pass until it gives up and the state leaves loading.
        return form().state().settings != InvoiceSettingsLoad::loading;
    }));
    EXPECT_EQ(form().state().settings, InvoiceSettingsLoad::failed);
    // The server is back before the button is pressed, so the retry has something to reach. The
    // notice is still up at that point, as nothing has asked again yet.
    server->setGeneralApiReachable(true);
    processEvents();
    QWidget* notice = find(InvoiceFormPage::kSettingsErrorKey);
    ASSERT_TRUE(notice->isVisible());
    QTest::mouseClick(find<QPushButton>(InvoiceFormPage::kSettingsRetryKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return form().state().settings == InvoiceSettingsLoad::loaded; }));
    processEvents();
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(InvoiceFormPageTest, AnInvoiceOpenedAgainAsItsLastPageGoesIsLoadedOnce)
{
    // The draft needs lines, because an empty one would look the same whether it was filled once
    // or twice.
    const std::optional<Invoice> draft = firstWhere(InvoiceType::sales, [](const Invoice& i) {
        return i.status == InvoiceStatus::draft && !i.lines.empty();
    });
    ASSERT_TRUE(draft);
    openForm(draft->id, InvoiceType::sales);
    // An unsaved line on the first page. With a draft of two lines, the reopened form must show 2:
    // not 3 with this line kept, and not 4 with the lines loaded twice.
    form().addLine(productWithBarcode(true), {.quantity = 5, .unitPrice = 1'000});
    // Dropped as the router drops a page, and opened again in the same turn.
    delete page;
    // openForm() creates the new page before it processes any event, so nothing runs between the
    // deletion and the new page.
    openForm(draft->id, InvoiceType::sales);
    EXPECT_EQ(form().state().lines.size(), draft->lines.size()) << "its lines once, nothing else";
    EXPECT_FALSE(form().isDirty());
}

// Builds the invoices it needs on the server, then opens seven kinds of form and checks the
// original's section, the revision banner, the save buttons and the note about payments on each.
TEST_F(InvoiceFormPageTest, ReturnsShowTheirOriginalAndIssuedInvoicesTheirRevisionBanner)
{
    // A return of one unit of an issued sale, issued.
    const std::optional<Invoice> sale = firstWhere(InvoiceType::sales, [](const Invoice& i) {
        return i.canReturn && i.status != InvoiceStatus::draft && i.party;
    });
    ASSERT_TRUE(sale);
    const std::vector<ReturnableLine> left = syncAwait(repository().getReturnable(sale->id));
    // One whole unit must still be returnable, since that is the quantity the return below asks
    // for.
    const auto one = std::find_if(left.begin(), left.end(),
                                  [](const ReturnableLine& r) { return r.remaining >= 1; });
    ASSERT_NE(one, left.end());
    InvoiceCreateOptions asReturn;
    asReturn.type = InvoiceType::salesReturn;
    // This id ties the return to its sale, and the issued return must then name that sale in its
    // original section.
    asReturn.originalInvoiceId = sale->id;
    const Invoice made = syncAwait(repository().createInvoice(
        sale->party->id, sale->date.date(), std::nullopt,
        {InvoiceLineInput{.productId = one->productId, .quantity = 1, .unitPrice = one->unitPrice}},
        {}, std::nullopt, asReturn));
    const Invoice issuedReturn = syncAwait(repository().issueInvoice(made.id));
    ASSERT_TRUE(issuedReturn.canEdit);
    ASSERT_TRUE(issuedReturn.original);
    // Two sales issued today, one on account and one paid in cash.
    const std::vector<Invoice> drafts = addDrafts(2);
    ASSERT_EQ(drafts.size(), 2u);
    const std::optional<Invoice> unpaid = syncAwait(repository().issueInvoice(drafts[0].id));
    const std::optional<Invoice> paid =
        syncAwait(repository().issueInvoice(drafts[1].id, IssueTerms{.paidInCash = true}));
    // The two sales must really differ in what was paid, since that is all that separates their
    // two cases in the table.
    ASSERT_GT(paid->paidTotal.value_or(0), 0);
    ASSERT_TRUE(paid->canEdit && unpaid->canEdit);
    const std::optional<Invoice> draft = firstWhere(
        InvoiceType::purchase, [](const Invoice& i) { return i.status == InvoiceStatus::draft; });
    ASSERT_TRUE(draft);
    const QString noOriginal = QStringLiteral("بدون فاکتور اصلی");
    // An empty optional or an empty text means that the part must not show. The draft purchase is
    // there because it has an id and still gets no banner: being issued is what matters, not being
    // saved.
    const struct
    {
        const char* name;
        std::optional<qint64> id;
        InvoiceType type;
        std::optional<QString> title; // of the original section; none: no section
        QString pick;                 // empty: no pick button
        bool banner;
        std::optional<qint64> paidNote;
    } cases[] = {
        {"a new sale", std::nullopt, InvoiceType::sales, std::nullopt, {}, false, std::nullopt},
        {"a new sales return", std::nullopt, InvoiceType::salesReturn, noOriginal,
         QStringLiteral("انتخاب فاکتور"), false, std::nullopt},
        {"a new purchase return", std::nullopt, InvoiceType::purchaseReturn, noOriginal,
         QStringLiteral("انتخاب فاکتور"), false, std::nullopt},
        {"an issued sales return",
         issuedReturn.id,
         InvoiceType::salesReturn,
         QStringLiteral("فاکتور فروش شماره ") + issuedReturn.original->number.value_or("-") +
             QStringLiteral(" · ") + formatJalali(issuedReturn.original->date.date()),
         {},
         true,
         // Settled against the sale it returns from, when the server does so.
         issuedReturn.paidTotal.value_or(0) > 0 ? issuedReturn.paidTotal : std::nullopt},
        {"a paid sale", paid->id, InvoiceType::sales, std::nullopt, {}, true, paid->paidTotal},
        {"an issued sale without payments",
         unpaid->id,
         InvoiceType::sales,
         std::nullopt,
         {},
         true,
         std::nullopt},
        {"a draft purchase",
         draft->id,
         InvoiceType::purchase,
         std::nullopt,
         {},
         false,
         std::nullopt},
    };
    for (const auto& c : cases) {
        openForm(c.id, c.type);
        ASSERT_EQ(page->loadError(), std::nullopt) << c.name;
        auto* section = find(InvoiceOriginalSection::kKey);
        // The section may be missing or just hidden, and both count as not shown. The banner, the
        // revision button and the note are treated alike.
        EXPECT_EQ(section && section->isVisible(), c.title.has_value()) << c.name;
        if (c.title) {
            EXPECT_EQ(find<QLabel>(InvoiceOriginalSection::kTitleKey)->text(), *c.title) << c.name;
            auto* pick = find<QPushButton>(InvoiceOriginalSection::kPickKey);
            EXPECT_EQ(pick ? pick->text() : QString(), c.pick) << c.name;
        }
        auto* banner = find(InvoiceRevisionBanner::kKey);
        EXPECT_EQ(banner && banner->isVisible(), c.banner) << c.name;
        // Saved as a revision, not as a draft, from the first look.
        auto* saveRevision = find(InvoiceSaveBar::kSaveRevisionKey);
        EXPECT_EQ(saveRevision && saveRevision->isVisible(), c.banner) << c.name;
        // The two ways of saving exclude each other: where the banner shows, the draft button is
        // hidden, and the other way round.
        EXPECT_EQ(find(InvoiceSaveBar::kSaveDraftKey)->isVisible(), !c.banner) << c.name;
        auto* note = find<QLabel>(InvoiceRevisionBanner::kPaidNoteKey);
        EXPECT_EQ(note && note->isVisible(), c.paidNote.has_value()) << c.name;
        if (c.paidNote && note)
            EXPECT_TRUE(note->text().startsWith(QStringLiteral("مبلغ ") +
                                                page->money().formatWithUnit(*c.paidNote) +
                                                QStringLiteral(" بابت ")))
                << c.name << ": " << note->text().toStdString();
        delete page;
        processEvents();
    }
}

// Picking an original normally fills the return from it. Here there is nothing to fill it with,
// and the attempt must leave the party, the typed line and the missing original as they were.
TEST_F(InvoiceFormPageTest, AnOriginalWithNothingLeftToReturnLeavesTheReturnAsItWas)
{
    // A sale returned in full by an issued return of everything it still had.
    const std::optional<Invoice> sale = firstWhere(InvoiceType::sales, [&](const Invoice& i) {
        if (!i.canReturn || i.status == InvoiceStatus::draft || !i.party)
            return false;
        const std::vector<ReturnableLine> left = syncAwait(repository().getReturnable(i.id));
        return std::any_of(left.begin(), left.end(),
                           [](const ReturnableLine& r) { return r.remaining > 0; });
    });
    ASSERT_TRUE(sale);
    std::vector<InvoiceLineInput> everything;
    // Takes over the remaining quantity of each line that has one. Once this return is issued, the
    // sale has nothing left to give back.
    for (const ReturnableLine& line : syncAwait(repository().getReturnable(sale->id)))
        if (line.remaining > 0)
            everything.push_back(InvoiceLineInput{.productId = line.productId,
                                                  .quantity = line.remaining,
                                                  .unitPrice = line.unitPrice});
    InvoiceCreateOptions asReturn;
    asReturn.type = InvoiceType::salesReturn;
    asReturn.originalInvoiceId = sale->id;
    const Invoice made = syncAwait(repository().createInvoice(
        sale->party->id, sale->date.date(), std::nullopt, everything, {}, std::nullopt, asReturn));
    syncAwait(repository().issueInvoice(made.id));

    openForm(std::nullopt, InvoiceType::salesReturn);
    // The party is the sale's own, fetched from the repository as a picked one would be.
    form().setParty(syncAwait(program->read(partyRepositoryProvider)->getParty(sale->party->id)));
    Product typed = productWithBarcode(true);
    form().addLine(typed, {.quantity = 2, .unitPrice = 7'000});
    // The typed line is declared the starting point. Any change made by the failed fill would then
    // turn the form dirty, which is checked at the end.
    form().markPristine();
    // A full copy of the state, so the comparison below covers all its fields and not just the
    // lines.
    const InvoiceFormState before = form().state();

    QTest::mouseClick(find<QPushButton>(InvoiceOriginalSection::kPickKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil(
        [&] { return bool(testing::shownRow(OriginalInvoicePicker::rowKey(sale->id))); }));
    ASSERT_TRUE(testing::clickShownRow(OriginalInvoicePicker::rowKey(sale->id)));
    processEvents();
    // The refusal comes after a request to the server, so the message is awaited before the form
    // is compared; any earlier the fill might still be under way.
    ASSERT_TRUE(driveUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(
        snackText(),
        QStringLiteral(
            "همه‌ی اقلام این فاکتور قبلاً برگشت خورده است."));
    EXPECT_EQ(form().state(), before) << "nothing of the failed fill reaches the form";
    EXPECT_FALSE(form().isDirty());
    EXPECT_EQ(find<QLabel>(InvoiceOriginalSection::kTitleKey)->text(),
              QStringLiteral("بدون فاکتور اصلی"));
    EXPECT_TRUE(find(InvoiceFormPage::kAddProductKey)->isVisible()) << "still typed by hand";
}

// The form keeps its amounts in rials and shows them in the business's unit. When the unit
// changes, all the texts must change while the state stays the same.
TEST_F(InvoiceFormPageTest, AmountsOnTheFormFollowTheBusinesssUnit)
{
    const Subscription unitHeld = program->listen(currencyUnitProvider, [](auto&&...) {});
    ASSERT_TRUE(driveUntil([&] { return program->read(currencyUnitProvider).hasValue(); }));
    const CurrencyUnit first = *program->read(currencyUnitProvider).valueOrNull();
    // The other unit of the two, whichever the demo business starts with.
    const CurrencyUnit second =
        first == CurrencyUnit::toman ? CurrencyUnit::rial : CurrencyUnit::toman;
    openForm(std::nullopt, InvoiceType::sales);
    form().addLine(productWithBarcode(true), {.quantity = 1, .unitPrice = 500'000});
    form().setInvoiceDiscount(50'000, DiscountType::amount, 0);
    processEvents();
    auto* total = find<QLabel>(InvoiceTotalsFooter::rowKey("total"));
    QLineEdit* discount =
        page->findChild<InvoiceFormExtrasSection*>()->discount()->field()->textField();
    ASSERT_TRUE(total && discount);

    // The unit changed on the server, and the program reads it again (as a full refresh does).
    AccountingSettingsRepository& settings = *program->read(accountingSettingsRepositoryProvider);
    // There and back again: both directions are tried, and the business ends with the unit it
    // began with.
    for (const CurrencyUnit unit : {second, first}) {
        // The current settings are read and copied into the update field by field, so that
        // changing the unit does not alter the accounts, the tax or the edit window along with it.
        const AccountingSettings now = syncAwait(settings.getSettings());
        InvoicingSettingsUpdate update;
        update.salesReceivableAccountId = now.salesReceivableAccountId;
        update.salesRevenueAccountId = now.salesRevenueAccountId;
        update.vatPayableAccountId = now.vatPayableAccountId;
        update.vatRatePercent = now.vatRatePercent;
        update.vatEnabled = now.vatEnabled;
        update.showTaxOnInvoice = now.showTaxOnInvoice;
        update.currencyDisplayUnit = unit;
        update.chequeReceivableHoldingAccountId = now.chequeReceivableHoldingAccountId;
        update.chequePayableHoldingAccountId = now.chequePayableHoldingAccountId;
        update.chequeReceivableBouncedAccountId = now.chequeReceivableBouncedAccountId;
        update.chequePayableBouncedAccountId = now.chequePayableBouncedAccountId;
        update.invoiceEditWindowDays = now.invoiceEditWindowDays;
        // An edit window that is not set has to be asked for with this flag; the flag is false
        // when there are days to keep.
        update.clearInvoiceEditWindow = !now.invoiceEditWindowDays;
        syncAwait(settings.updateSettings(update));
        // The change was made on the server behind the program's back. Dropping the cached unit
        // makes the program read it again, and the page follows from there.
        program->invalidate(currencyUnitProvider);
        const MoneyFormatter money(unit);
        // Worked out from the form's own total, since the discount and any tax of the product
        // enter into it.
        const QString wanted = money.formatWithUnit(form().totals().total);
        ASSERT_TRUE(driveUntil([&] { return total->text() == wanted; }))
            << currencyUnitLabel(unit).toStdString() << ": " << total->text().toStdString();
        // The field's text is read in the new unit and must give the same rials. In toman, ten
        // rials each, 50,000 rials is shown as 5,000, and reading that back gives 50,000 again.
        EXPECT_EQ(money.parseInput(discount->text()), 50'000) << discount->text().toStdString();
        EXPECT_EQ(money.parseInput(row(0)->unitPriceField()->text()), 500'000)
            << row(0)->unitPriceField()->text().toStdString();
        EXPECT_EQ(find<QLabel>(InvoiceLineRow::partKey(0, "total"))->text(),
                  QStringLiteral("جمع ردیف: ") + money.formatWithUnit(500'000));
        EXPECT_EQ(page->money(), money);
        EXPECT_EQ(form().state().invoiceDiscountAmount, 50'000) << "the form keeps its rials";
        EXPECT_EQ(form().state().lines[0].unitPrice, 500'000);
    }
}

// Checks the switch between the two layouts of a line, a grid line on wide windows and a card on
// narrow ones, along with what the totals, the header and the save bar do at each width.
TEST_F(InvoiceFormPageTest, ExpandedWindowsShowTheLinesAsAGridAndTheSaveButtonsAtTheirWidth)
{
    // Opened on a wide window: its rows are made as grid lines.
    window->resize(1920, 800);
    openForm(std::nullopt, InvoiceType::sales);
    Product goods;
    goods.id = 901;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral("چای");
    form().addLine(goods, {.quantity = 2, .unitPrice = 50'000});
    processEvents();
    auto* saveDraft = find<QPushButton>(InvoiceSaveBar::kSaveDraftKey);
    auto* issue = find<QPushButton>(InvoiceSaveBar::kIssueKey);
    ASSERT_TRUE(saveDraft && issue);
    const QString amount = page->money().formatWithUnit(100'000);
    // The order makes one form change over in both directions: grid to card, card to card at
    // another width, back to grid and to card again.
    const struct
    {
        int width;
        bool grid;
    } cases[] = {{1920, true}, {500, false}, {900, false}, {1400, true}, {900, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 800);
        processEvents(5);
        InvoiceLineRow* line = row(0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(page->lineRows()->isGrid(), c.grid);
        EXPECT_EQ(line->isGrid(), c.grid);
        // A grid line holds the product, its fields and its total side by side.
        const auto band = [&](QWidget* part) {
            const int top = part->mapTo(line, QPoint(0, 0)).y();
            return std::pair{top, top + part->height()};
        };
        auto* total = find<QLabel>(InvoiceLineRow::partKey(0, "total"));
        QLabel* name = nullptr;
        for (QLabel* label : line->findChildren<QLabel*>())
            if (label->text() == goods.name)
                name = label;
        ASSERT_TRUE(total && name);
        const auto [fieldTop, fieldBottom] = band(line->quantityField());
        for (QWidget* part : {static_cast<QWidget*>(name), static_cast<QWidget*>(total)}) {
            const auto [top, bottom] = band(part);
            // Two bands overlap when each starts above the other's end. A field from 10 to 40 and
            // a name from 15 to 35 are side by side; a total from 80 to 100 fails the first test,
            // as 80 is not less than 40, and so lies below.
            EXPECT_EQ(top < fieldBottom && bottom > fieldTop, c.grid)
                << part->metaObject()->className();
        }
        // The header names the columns the row's captions name on a card.
        EXPECT_EQ(total->text(), c.grid ? amount : QStringLiteral("جمع ردیف: ") + amount);
        // A card needs no header, as its total carries its own caption, so the header may be
        // missing or hidden there.
        auto* header = page->lineRows()->findChild<RowColumnsHeader*>();
        EXPECT_EQ(header && header->isVisible(), c.grid);
        if (c.grid)
            EXPECT_EQ(header->accessibleName(),
                      QStringLiteral("تعداد، قیمت واحد، تخفیف، جمع ردیف"));

        // The save buttons share the bar on a narrow window and keep their width on a wide one.
        const int bar = find<QWidget>(InvoiceSaveBar::kBarKey)->width();
        // On a grid-wide window the two buttons together stay under half of the bar; on the
        // narrower ones they stretch to at least half of it.
        EXPECT_EQ(saveDraft->width() + issue->width() < bar / 2, c.grid);
    }
}

// A product's name longer than its cell wraps in it: it neither runs under the quantity field nor
// pushes the line, and the card with it, out of the window (whose start it would then cut off).
TEST_F(InvoiceFormPageTest, ALongProductNameWrapsInItsRoomAtEveryWidth)
{
    window->resize(1920, 800);
    openForm(std::nullopt, InvoiceType::sales);
    Product goods;
    goods.id = 902;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral(
        "گوشی سامسونگ Galaxy A55 با حافظه‌ی 256 گیگابایت و رم 8 "
        "گیگابایت، رنگ سرمه‌ای، گارانتی هجده ماهه");
    form().addLine(goods, {.quantity = 1, .unitPrice = 26'500'000});
    processEvents();
    // Goes from wide to narrow on one page, so the name has to wrap anew each time and not just
    // when the row is made.
    for (const int width : {1920, 1190, 900, 500}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        processEvents(5);
        InvoiceLineRow* line = row(0);
        ASSERT_NE(line, nullptr);
        QLabel* name = nullptr;
        for (QLabel* label : line->findChildren<QLabel*>())
            if (label->text() == goods.name)
                name = label;
        ASSERT_NE(name, nullptr);
        // The line's place within the page. QRect::right() is left + width - 1, which is why it is
        // held against the page's width less 1.
        const QRect lineInPage(line->mapTo(page, QPoint(0, 0)), line->size());
        EXPECT_GE(lineInPage.left(), 0);
        EXPECT_LE(lineInPage.right(), page->width() - 1);
        const QRect nameInLine(name->mapTo(line, QPoint(0, 0)), name->size());
        EXPECT_LE(nameInLine.right(), line->width()) << "the name stays inside its line";
        // The widget that holds the field is measured, not the field alone, so the name must also
        // keep clear of whatever surrounds the field.
        QWidget* quantity = line->quantityField()->parentWidget();
        const QRect quantityInLine(quantity->mapTo(line, QPoint(0, 0)), quantity->size());
        EXPECT_FALSE(nameInLine.intersects(quantityInLine)) << "the name runs under the field";
        // Whole, on as many lines as it takes.
        EXPECT_GE(name->height(), name->heightForWidth(name->width()));
        // Taller than one line of its font, so the name did wrap and was not simply given a cell
        // wide enough for all of it.
        EXPECT_GT(name->height(), name->fontMetrics().height()) << "a name this long wraps";
    }
}

// A purchase line can carry a new sale price, whose field opens below the line's own fields. It
// must stay below them in the grid and also after the line has turned into a card.
TEST_F(InvoiceFormPageTest, WhatAGridLineOpensBelowItStaysBelowIt)
{
    window->resize(1920, 800);
    openForm(std::nullopt, InvoiceType::purchase);
    Product goods;
    goods.id = 901;
    goods.type = ProductType::goods;
    goods.name = QStringLiteral("چای");
    form().addLine(goods, {.quantity = 2, .unitPrice = 50'000});
    // Setting the price is what makes the field appear; nothing in the row is clicked.
    form().setLineNewSalePrice(0, 60'000);
    processEvents();
    InvoiceLineRow* line = row(0);
    ASSERT_TRUE(line->isGrid());
    ASSERT_NE(line->newSalePriceField(), nullptr);
    ASSERT_TRUE(line->newSalePriceField()->isVisible());
    const auto top = [&](QWidget* part) { return part->mapTo(line, QPoint(0, 0)).y(); };
    EXPECT_LT(top(line->quantityField()), top(line->newSalePriceField()));

    // And back on a card, below the total.
    window->resize(900, 800);
    processEvents(5);
    // The same row object is asked again after the resize: the row changes its layout in place and
    // keeps its field.
    ASSERT_FALSE(line->isGrid());
    EXPECT_LT(top(find<QLabel>(InvoiceLineRow::partKey(0, "total"))),
              top(line->newSalePriceField()));
}

} // namespace
} // namespace orvane::testing
