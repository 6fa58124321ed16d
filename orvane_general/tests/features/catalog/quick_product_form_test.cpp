// The quick product form an invoice opens: its rules, the similar products it offers before
// creating, and what it sends, against the stand-in server.

#include "catalog/product_repository.h"
#include "features/catalog/catalog_forms_fixture.h"
#include "features/catalog/quick_product_form.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "platform/ui/detached.h"
#include "widgets/barcode_fields.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace orvane::testing {
namespace {

using Form = QuickProductForm;

// Drives the form through its widgets, as a user would, and then asks the server what was really
// stored. open() shows an anchor window, waits for the categories and starts the form as a
// detached coroutine, whose result lands in a shared Outcome. A test then fills fields by key,
// clicks a save key and drives events until answered turns true; answer has its meaning only from
// then on. productsNamed() closes the loop by reading the products back through the repository, so
// a test can tell a product that was created from one that was merely picked or refused.
class QuickProductFormTest : public CatalogFormsFixture
{
protected:
    // Returns once the name field is shown, with the form still waiting for its user. It can be
    // called again in one test: answered goes back to false, but answer keeps the previous result
    // until the new form ends, so wait for answered before reading it.
    void open(QString name = {}, std::optional<qint64> category = std::nullopt,
              std::optional<QString> barcode = std::nullopt, int width = 1200)
    {
        anchor = new QWidget;
        show(anchor, width);
        awaitCategories();
        answered = false;
        // The answer lands in shared state: a form still open when the test ends answers while
        // the fixture is being destroyed.
        runDetached([](QWidget* at, ProviderContainer& program, std::shared_ptr<Outcome> into,
                       QString n, std::optional<qint64> c,
                       std::optional<QString> b) -> QCoro::Task<> {
            into->answer = co_await showQuickProductForm(at, program, n, c, b);
            // Set after answer, so whoever sees the flag true also finds the result in place.
            into->answered = true;
        }(anchor, *program, outcome, std::move(name), category, std::move(barcode)));
        ASSERT_TRUE(driveUntil([&] { return shown(Form::kNameKey); }));
    }

    // Replaces the text in one go, without key strokes. ASSERT_NE needs a function returning void
    // and leaves only this helper, not the calling test.
    void setText(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setText(text);
    }
    void openMore()
    {
        // The purchase price stands for the whole extra part: when it is already visible there is
        // no click, so a second call changes nothing.
        if (!shown(Form::kPurchaseKey))
            click(Form::kMoreKey);
    }

    // The products of the business with exactly this name, as the server holds them.
    std::vector<Product> productsNamed(const QString& name)
    {
        ProductListQuery query;
        query.q = name;
        const ProductPage page =
            syncAwait(program->read(productRepositoryProvider)->listProducts(query));
        std::vector<Product> named;
        for (const Product& product : page.data)
            if (product.name == name)
                named.push_back(product);
        return named;
    }

    // The flag and the result are separate because a cancelled form also answers, with an empty
    // optional; answer alone could not tell that from a form still open.
    struct Outcome
    {
        bool answered = false;
        std::optional<QuickProductResult> answer;
    };
    QWidget* anchor = nullptr;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    // These references are bound once to the Outcome made above, so outcome has to be declared
    // before them. Putting a new Outcome into the pointer would leave them on the old one, which
    // is why open() resets the flag in place.
    bool& answered = outcome->answered;
    std::optional<QuickProductResult>& answer = outcome->answer;
};

TEST_F(QuickProductFormTest, OpensPrefilledAndSendsWhatItShows)
{
    open(QStringLiteral("  برنج ویژه آزمایشی  "), std::nullopt, QStringLiteral("6260001999991"));
    auto* name = find<QLineEdit>(Form::kNameKey);
    EXPECT_EQ(name->text(), QStringLiteral("برنج ویژه آزمایشی"));
    EXPECT_EQ(name->selectedText(), name->text()) << "typing replaces the whole name";
    EXPECT_EQ(find<QLineEdit>(Form::kUnitKey)->text(), QStringLiteral("عدد"));
    EXPECT_EQ(find<QAbstractButton>(Form::kCategoryKey)->text(), Form::kNoCategory);
    EXPECT_EQ(find<Form>(QStringLiteral("quick-product-form"))->choices().barcodes,
              QStringList{QStringLiteral("6260001999991")});

    // The sale price carries the display unit after it.
    auto* price = find<QLineEdit>(Form::kPriceKey);
    QStringList besidePrice;
    for (const QLabel* label : price->parentWidget()->findChildren<QLabel*>())
        besidePrice << label->text();
    EXPECT_TRUE(
        besidePrice.contains(currencyUnitLabel(program->read(moneyFormatterProvider).unit())))
        << besidePrice.join(u'|').toStdString();

    // The shared description and barcode fields: several lines under their optional label, and a
    // chip per code whose typed codes are normalised as the product form's are.
    openMore();
    auto* description = find<QPlainTextEdit>(Form::kDescriptionKey);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->accessibleName(), QStringLiteral("توضیحات (اختیاری)"));
    auto* chip = find<QWidget>(BarcodeListField::chipKey(QStringLiteral("6260001999991")));
    ASSERT_NE(chip, nullptr);
    // The remove button's name does not include the code, so it is looked up inside the chip of
    // the wanted barcode instead of in the whole window.
    QTest::mouseClick(
        chip->findChild<QAbstractButton*>(QStringLiteral("product-form-barcode-remove")),
        Qt::LeftButton);
    processEvents(3);
    EXPECT_TRUE(find<Form>(QStringLiteral("quick-product-form"))->choices().barcodes.isEmpty());
    // Surrounding spaces go and Persian digits become Latin ones: " ۹۹۸۸۷۷ " is expected as
    // "998877".
    type(BarcodeListField::kFieldKey, QStringLiteral(" ۹۹۸۸۷۷ "));
    QTest::keyClick(find<QLineEdit>(BarcodeListField::kFieldKey), Qt::Key_Return);
    processEvents(3);
    EXPECT_EQ(find<Form>(QStringLiteral("quick-product-form"))->choices().barcodes,
              QStringList{QStringLiteral("998877")});
    find<BarcodeListField>(Form::kBarcodesKey)->remove(QStringLiteral("998877"));
    EXPECT_TRUE(find<Form>(QStringLiteral("quick-product-form"))->choices().barcodes.isEmpty());
    // Typing groups the digits, 125000 becoming 125,000. A text set whole stays as given, as the
    // similar products test shows when it reads back 30000.
    type(Form::kPriceKey, QStringLiteral("125000"));
    EXPECT_EQ(find<QLineEdit>(Form::kPriceKey)->text(), QStringLiteral("125,000"));
    // Here the comma is a decimal separator, not a grouping one: "2,5" has to reach the server as
    // 2.5, not 25.
    setText(Form::kMinStockKey, QStringLiteral("2,5"));
    click(Form::kSaveOnlyKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->created);
    EXPECT_FALSE(answer->addToInvoice);

    const std::vector<Product> sent = productsNamed(QStringLiteral("برنج ویژه آزمایشی"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, answer->product.id);
    EXPECT_TRUE(sent[0].barcodes.isEmpty()) << "a removed barcode is not sent";
    EXPECT_EQ(sent[0].unit, QStringLiteral("عدد"));
    EXPECT_TRUE(sent[0].trackStock);
    EXPECT_EQ(sent[0].minStock, 2.5);
    EXPECT_EQ(sent[0].categoryId, std::nullopt);
}

// A rule that fails shows its message under its field and sends nothing.
TEST_F(QuickProductFormTest, FieldRulesStopTheSaveBeforeAnyRequest)
{
    // One row of input and the single error it must cause: errorField is the key of the field
    // whose error label has to hold message.
    struct Case
    {
        const char* what;
        QString name, price, purchase, minStock;
        QString errorField;
        QString message;
    };
    const QString product = QStringLiteral("کالای قاعده‌ها");
    const std::vector<Case> cases{
        {"blank name",
         QStringLiteral("   "),
         QStringLiteral("1000"),
         {},
         {},
         Form::kNameKey,
         kQuickProductRequired},
        {"no sale price",
         product,
         QStringLiteral("  "),
         {},
         {},
         Form::kPriceKey,
         kQuickProductRequired},
        {"sale price of letters",
         product,
         QStringLiteral("abc"),
         {},
         {},
         Form::kPriceKey,
         kQuickProductSaleNotNumber},
        {"purchase price of letters",
         product,
         QStringLiteral("1000"),
         QStringLiteral("x1"),
         {},
         Form::kPurchaseKey,
         kQuickProductPurchaseNotNumber},
        {"minimum stock of letters",
         product,
         QStringLiteral("1000"),
         {},
         QStringLiteral("چند"),
         Form::kMinStockKey,
         kQuickProductQuantityInvalid},
    };
    open();
    openMore();
    // All rows share one open form, so each sets all four fields. That clears the bad value of the
    // row before: the "x1" purchase price is emptied again before the minimum stock is tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setText(Form::kNameKey, c.name);
        setText(Form::kPriceKey, c.price);
        setText(Form::kPurchaseKey, c.purchase);
        setText(Form::kMinStockKey, c.minStock);
        click(Form::kSaveAddKey);
        // No answer is expected, so there is no condition to drive towards; a few rounds of events
        // give the message time to appear and a wrong answer time to land.
        processEvents(5);
        EXPECT_EQ(labelText(Form::errorKey(c.errorField)), c.message);
        EXPECT_TRUE(shown(Form::kNameKey)) << "still on the form";
        EXPECT_FALSE(answered);
    }
    EXPECT_TRUE(productsNamed(product).empty()) << "nothing was sent";
}

TEST_F(QuickProductFormTest, AServiceSendsNoStockTrackingWhateverTheSwitchShowed)
{
    open(QStringLiteral("نصب آزمایشی"));
    openMore();
    setText(Form::kPriceKey, QStringLiteral("50000"));
    // The same kind of text stops the save of a product in the rules test above; here the save
    // must go through and the stored minimum stock be empty.
    setText(Form::kMinStockKey, QStringLiteral("letters are not checked for a service"));
    // Checked before the type changes, so the false read back from the server comes from choosing
    // a service and not from a switch that was off already.
    EXPECT_TRUE(find<QCheckBox>(Form::kTrackStockKey)->isChecked());
    click(Form::kServiceKey);
    EXPECT_FALSE(shown(Form::kTrackStockKey));
    EXPECT_FALSE(shown(Form::kMinStockKey));
    click(Form::kSaveAddKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->addToInvoice);
    const std::vector<Product> sent = productsNamed(QStringLiteral("نصب آزمایشی"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ProductType::service);
    EXPECT_FALSE(sent[0].trackStock);
    EXPECT_EQ(sent[0].minStock, std::nullopt);
}

// A category id the business's tree does not hold (deleted meanwhile, or another business's)
// is shown as no category and never sent; one it holds is shown and sent.
TEST_F(QuickProductFormTest, OnlyACategoryOfTheCurrentTreeIsShownAndSent)
{
    struct Case
    {
        const char* what;
        bool known;
    };
    for (const Case c : {Case{"unknown id", false}, Case{"id of the tree", true}}) {
        SCOPED_TRACE(c.what);
        // Each round has its own name, so the count of one product below cannot include the
        // product of the other round.
        const QString name = c.known ? QStringLiteral("شیر دسته‌دار")
                                     : QStringLiteral("شیر بی‌دسته");
        // The id is looked up before open() gets to its own wait, so the tree has to be loaded
        // here already.
        awaitCategories();
        const qint64 milk = categoryNamed(QStringLiteral("شیر"));
        open(name, c.known ? milk : 987654);
        EXPECT_EQ(find<QAbstractButton>(Form::kCategoryKey)->text(),
                  c.known ? QStringLiteral("شیر") : Form::kNoCategory);
        setText(Form::kPriceKey, QStringLiteral("1000"));
        click(Form::kSaveOnlyKey);
        // Names starting with "شیر" find similar products: create anyway.
        ASSERT_TRUE(driveUntil([&] { return answered || shown(Form::kCreateAnywayKey); }));
        // The save may finish directly or stop at the offer; only the second case needs another
        // click.
        if (!answered)
            click(Form::kCreateAnywayKey);
        ASSERT_TRUE(driveUntil([&] { return answered; }));
        const std::vector<Product> sent = productsNamed(name);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].categoryId, c.known ? std::optional(milk) : std::nullopt);
        window.reset();
        processEvents(3);
    }
}

TEST_F(QuickProductFormTest, SimilarProductsAreOfferedBeforeCreating)
{
    open(QStringLiteral("شیر کم‌چرب"));
    setText(Form::kPriceKey, QStringLiteral("30000"));
    click(Form::kSaveOnlyKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Form::kSimilarKey); }));
    // The offer's rows are keyed by product id, so the existing product is fetched to learn which
    // row to expect and to pick.
    const std::vector<Product> existing =
        productsNamed(QStringLiteral("شیر کم‌چرب 1 لیتری"));
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_TRUE(shown(Form::similarKey(existing[0].id)));

    click(Form::kBackToFormKey);
    EXPECT_EQ(find<QLineEdit>(Form::kPriceKey)->text(), QStringLiteral("30000"))
        << "every entry as it was";
    // The first save was "save only" and this one is "save and add". The true addToInvoice below
    // therefore shows that the later click decides, even when the user picks an existing product.
    click(Form::kSaveAddKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Form::kSimilarKey); }));
    click(Form::similarPickKey(existing[0].id));
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->created);
    EXPECT_TRUE(answer->addToInvoice) << "the choice of the last save";
    EXPECT_EQ(answer->product.id, existing[0].id);
    EXPECT_TRUE(productsNamed(QStringLiteral("شیر کم‌چرب")).empty());

    // The same entries again, now refusing the offer: the new product is stored beside the similar
    // one, and the "save only" choice survives the extra step.
    open(QStringLiteral("شیر کم‌چرب"));
    setText(Form::kPriceKey, QStringLiteral("30000"));
    click(Form::kSaveOnlyKey);
    ASSERT_TRUE(driveUntil([&] { return shown(Form::kCreateAnywayKey); }));
    click(Form::kCreateAnywayKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->created);
    EXPECT_FALSE(answer->addToInvoice);
    EXPECT_EQ(productsNamed(QStringLiteral("شیر کم‌چرب")).size(), 1u);
}

TEST_F(QuickProductFormTest, AFailedSearchCreatesAndAFailedCreateKeepsTheForm)
{
    const QString name = QStringLiteral("شیر آزمایشی بدون جست‌وجو");
    // Both failures are queued before the first save, and each is used up by one request. The save
    // goes on to create despite the failed search, and the failed create shows the error. Had the
    // search stopped it, the POST failure would still be waiting and would break the second save.
    server->failOnce("GET", "/api/products");
    server->failOnce("POST", "/api/products");
    open(name);
    setText(Form::kPriceKey, QStringLiteral("1000"));
    click(Form::kSaveAddKey);
    ASSERT_TRUE(driveUntil([&] { return !labelText(Form::kErrorKey).isEmpty(); }));
    EXPECT_FALSE(answered) << "a failed create keeps the form open";
    EXPECT_TRUE(shown(Form::kNameKey));
    // The button has to be usable again after the failure, since the second save below clicks it
    // on the same form.
    EXPECT_TRUE(find<QAbstractButton>(Form::kSaveAddKey)->isEnabled());
    EXPECT_TRUE(productsNamed(name).empty());

    // The search works again and finds similar names now: the second save offers them.
    click(Form::kSaveAddKey);
    ASSERT_TRUE(driveUntil([&] { return answered || shown(Form::kCreateAnywayKey); }));
    if (!answered)
        click(Form::kCreateAnywayKey);
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->created);
    EXPECT_EQ(productsNamed(name).size(), 1u);
}

TEST_F(QuickProductFormTest, CancelAnswersNothingAndAnExpandedWindowGetsADialog)
{
    open({}, std::nullopt, std::nullopt, 1200);
    EXPECT_LE(find<Form>(QStringLiteral("quick-product-form"))->width(), Form::kDialogWidth);
    click(Form::kCancelKey);
    // An empty answer is also the starting value, so only answered proves that cancelling ended
    // the form.
    ASSERT_TRUE(driveUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::nullopt);
}

} // namespace
} // namespace orvane::testing
