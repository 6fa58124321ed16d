/*
 * Exercises the widgets of the invoice form against a real form controller and compares the texts,
 * visibility and state that result. A test calls openForm, which tears down the form before,
 * applies a JSON settings string, builds six parts on one host window and subscribes to the form.
 * From then on a change made through the controller or by a simulated click or key refreshes those
 * parts, so a test can act and check the result on the next line. The original-invoice section and
 * the revision banner are not among the six: their tests build them and, where needed, refresh
 * them by hand. Expected amounts are worked out from small round prices, so they can be checked by
 * hand.
 */
#include "features/invoicing/discount_field.h"
#include "features/invoicing/invoice_form_extras.h"
#include "features/invoicing/invoice_original_section.h"
#include "features/invoicing/invoice_revision_banner.h"
#include "features/invoicing/invoice_totals_footer.h"
#include "formatting/currency_unit.h"
#include "invoicing/invoice_form_test_support.h"
#include "support/typing.h"
#include "widgets/switch_row.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::testing {
namespace {

// Prints amounts in rials unscaled, so the figures expected with it equal the raw integers given
// to the form. A toman formatter divides by ten, as the banner test shows.
const MoneyFormatter kRials(CurrencyUnit::rial);

QString shownAmount(const QLabel* label)
{
    return label->text();
}

// The form's parts as the page places them, refreshed on every change of the form.
class InvoiceFormPartsTest : public InvoiceFormFixture
{
protected:
    // Call it once per case. The part pointers and the reference returned by the call before must
    // not be used afterwards, because the old parts are deleted here. The type picks both the form
    // opened and the provider watched.
    InvoiceFormController& openForm(InvoiceType type, const std::string& settings)
    {
        // The form before goes, so each case gets a fresh one that reads its own settings.
        m_watch = {};
        // The watch callback dereferences the parts held by the host, so the subscription has to
        // be dropped before the host is deleted. The other way round, a late change of the old
        // form would refresh widgets that no longer exist.
        host.reset();
        m_subscriptions.clear();
        processEvents();
        setSettings(settings);
        InvoiceFormController& form = openKind(type);
        // The number passed is a running total over the test, not one per call: the fifth case of
        // a loop waits with 5. The wait comes before the parts are built, so they start out from
        // the settings of this case.
        awaitSettingsAnswers(++m_settingsReads);
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(host.get());
        vendor = new VendorNumberSection(form, host.get());
        discount = new InvoiceDiscountSection(form, kRials, host.get());
        note = new InvoiceNoteSection(form, host.get());
        showTax = new InvoiceFormSwitch(form, showTaxSwitch(), host.get());
        applyVat = new InvoiceFormSwitch(form, applyVatSwitch(), host.get());
        footer = new InvoiceTotalsFooter(form, kRials, host.get());
        for (QWidget* part :
             std::initializer_list<QWidget*>{vendor, discount, note, showTax, applyVat, footer})
            column->addWidget(part);
        // Subscribed last, since the callback refreshes all six parts without null checks and must
        // not run while one still points to a deleted or unmade widget.
        m_watch = watch(type, [this] {
            vendor->refresh();
            discount->refresh();
            note->refresh();
            showTax->refresh();
            applyVat->refresh();
            footer->refresh();
        });
        // Showing and activating the window matters beyond looks: click asserts on isVisible,
        // which is false for a child of a hidden window, and hasFocus needs an active window.
        host->resize(600, 900);
        host->show();
        host->activateWindow();
        QApplication::setActiveWindow(host.get());
        return form;
    }

    // Ends up in the same callback whatever the type, because the generic lambda takes and drops
    // the arguments a provider sends. Sales has no case of its own and goes through the default.
    // The caller has to keep the returned subscription, as openForm does in m_watch.
    Subscription watch(InvoiceType type, std::function<void()> changed)
    {
        auto call = [changed](auto&&...) { changed(); };
        switch (type) {
        case InvoiceType::salesReturn:
            return container->listen(salesReturnFormControllerProvider(std::nullopt), call);
        case InvoiceType::purchaseReturn:
            return container->listen(purchaseReturnFormControllerProvider(std::nullopt), call);
        case InvoiceType::purchase:
            return container->listen(purchaseFormControllerProvider(std::nullopt), call);
        default:
            return container->listen(invoiceFormControllerProvider(std::nullopt), call);
        }
    }

    QLabel* row(const char* name) const
    {
        // Null when the footer has no label under that key. shownRows allows for that, while tests
        // that dereference the result directly rely on the row existing even when it is hidden.
        return footer->findChild<QLabel*>(InvoiceTotalsFooter::rowKey(name));
    }
    // "label amount" of each row the footer shows, in order.
    QStringList shownRows() const
    {
        // The order comes from the list of names below, not from positions on screen. The text is
        // the accessible name, which holds label and amount together, for example "جمع اقلام
        // 300,000".
        QStringList rows;
        for (const char* name :
             {"subtotal", "line-discounts", "invoice-discount", "tax", "total"}) {
            QLabel* amount = row(name);
            // isVisibleTo(footer) tells whether the row itself is hidden within the footer,
            // regardless of whether the footer or window is on screen.
            if (amount && amount->isVisibleTo(footer))
                rows << amount->accessibleName();
        }
        return rows;
    }
    QStringList costLines() const
    {
        QStringList lines;
        for (QLabel* label : footer->findChildren<QLabel*>()) {
            // The trailing dash keeps out the preview box itself and matches just the numbered
            // labels inside it, such as "invoice-form-cost-preview-0".
            if (label->objectName().startsWith(InvoiceTotalsFooter::kCostPreviewKey + u'-') &&
                label->isVisibleTo(footer))
                lines << label->objectName() + u'=' + shownAmount(label);
        }
        // Sorted so that the result does not depend on the order in which findChildren walks the
        // widget tree. The sort is by text, so an index of 10 would come before 2; the cases here
        // stop at 1.
        lines.sort();
        return lines;
    }
    QString costHeading() const
    {
        QWidget* box = footer->findChild<QWidget*>(InvoiceTotalsFooter::kCostPreviewKey);
        // A missing box and a hidden one both give an empty string, so comparing with QString()
        // means that no preview is shown.
        if (!box || !box->isVisibleTo(footer))
            return {};
        // The heading is taken to be the first label in the box, so a label placed before it would
        // change what the tests read. The box must hold at least one label, as front() on an empty
        // list is undefined.
        return shownAmount(box->findChildren<QLabel*>().front());
    }
    static void click(QWidget* button)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // a failed click still run and may fail as a consequence.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<QWidget> host;
    VendorNumberSection* vendor = nullptr;
    InvoiceDiscountSection* discount = nullptr;
    InvoiceNoteSection* note = nullptr;
    InvoiceFormSwitch* showTax = nullptr;
    InvoiceFormSwitch* applyVat = nullptr;
    InvoiceTotalsFooter* footer = nullptr;

private:
    // Grows by one with every openForm and is never reset within a test.
    int m_settingsReads = 0;
    // Declared after the host on purpose of order: members are destroyed in reverse, so the
    // subscription ends before the widgets its callback refreshes are deleted.
    Subscription m_watch;
};

Product goodsAt(qint64 id, const QString& name, qint64 price)
{
    // One price fills both price arguments, so three units at 100,000 come to 300,000 on sales,
    // purchases and returns alike.
    return formGoods(id, name, price, price);
}

TEST_F(InvoiceFormPartsTest, TheFooterShowsEachFigureOnlyWhenItCounts)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        std::string settings;
        bool discounts;
        std::optional<bool> applyVat;
        QStringList rows;
    } cases[] = {
        // Gross 300,000, line discounts 10,000, invoice discount 5,000, tax on what is left.
        {"a sale with both discounts",
         InvoiceType::sales,
         R"({"vat_rate_percent": 10})",
         true,
         std::nullopt,
         {"جمع اقلام 300,000", "تخفیف ردیف‌ها -10,000", "تخفیف کل فاکتور -5,000",
          "مالیات (10٪) 28,500", "مبلغ قابل پرداخت 313,500 ریال"}},
        {"a sale at 9 percent",
         InvoiceType::sales,
         R"({"vat_rate_percent": 9})",
         false,
         std::nullopt,
         {"جمع اقلام 300,000", "مالیات (9٪) 27,000", "مبلغ قابل پرداخت 327,000 ریال"}},
        {"a purchase without VAT",
         InvoiceType::purchase,
         R"({"vat_rate_percent": 9})",
         false,
         false,
         {"جمع اقلام 300,000", "مبلغ قابل پرداخت 300,000 ریال"}},
        {"a purchase return",
         InvoiceType::purchaseReturn,
         R"({"vat_rate_percent": 9.5})",
         false,
         std::nullopt,
         {"جمع اقلام 300,000", "مالیات (9.5٪) 28,500", "مبلغ برگشت 328,500 ریال"}},
        {"a sales return without VAT in the business",
         InvoiceType::salesReturn,
         R"({"vat_enabled": false, "vat_rate_percent": 9})",
         true,
         std::nullopt,
         {"جمع اقلام 300,000", "تخفیف ردیف‌ها -10,000", "تخفیف کل فاکتور -5,000",
          "مبلغ برگشت 285,000 ریال"}},
    };
    for (const auto& c : cases) {
        InvoiceFormController& form = openForm(c.type, c.settings);
        form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 3});
        if (c.discounts) {
            // The line has to be added first, as index 0 refers to it. Only the discount is given
            // here; the quantity of 3 stays, which the gross of 300,000 confirms.
            form.updateLine(0, {.discount = 10000});
            form.setInvoiceDiscount(5000, DiscountType::amount, 0);
        }
        // An empty optional leaves the form's own default in place, which is different from
        // setting true or false.
        if (c.applyVat)
            form.setApplyVat(*c.applyVat);
        EXPECT_EQ(shownRows(), c.rows) << c.name;
        EXPECT_EQ(costHeading(), QString()) << c.name << ": no side cost, no preview";
    }
}

// Rice is 3 units at 1,000 and oil 2 at 500, so a freight of 1,000 splits 750 to 250. Per unit
// that adds 250 and 125, giving 1,250 and 625. With allocation off the heading still appears, but
// no per-unit lines do.
TEST_F(InvoiceFormPartsTest, ThePreviewOfAPurchaseSpreadsItsSideCostsOrSaysTheyStayApart)
{
    const QString spread = QStringLiteral(
        "هزینه‌های جانبی (1,000 ریال) به نسبت مبلغ، روی بهای تمام‌شده‌ی "
        "کالاها تقسیم می‌شود:");
    const QString apart = QStringLiteral(
        "هزینه‌های جانبی (1,000 ریال) هزینه‌ی جداگانه ثبت می‌شود و روی بهای "
        "کالا نمی‌رود.");
    const struct
    {
        const char* name;
        std::string settings;
        QString heading;
        QStringList lines;
    } cases[] = {
        // Goods worth 3,000 and 1,000 take 750 and 250 of the freight.
        {"allocated",
         R"({"vat_rate_percent": 9})",
         spread,
         {"invoice-form-cost-preview-0=برنج: 1,250 ریال برای هر واحد",
          "invoice-form-cost-preview-1=روغن: 625 ریال برای هر واحد"}},
        {"kept apart", R"({"vat_rate_percent": 9, "allocate_side_costs": false})", apart, {}},
    };
    for (const auto& c : cases) {
        InvoiceFormController& form = openForm(InvoiceType::purchase, c.settings);
        form.addLine(goodsAt(21, QStringLiteral("برنج"), 1000), {.quantity = 3});
        form.addLine(goodsAt(22, QStringLiteral("روغن"), 500), {.quantity = 2});
        EXPECT_EQ(costHeading(), QString()) << c.name;
        form.addLine(formFreight(), {.unitPrice = 1000, .isSideCost = true});
        EXPECT_EQ(costHeading(), c.heading) << c.name;
        EXPECT_EQ(costLines(), c.lines) << c.name;
        // The side cost gone, the box goes with it.
        form.removeLine(2);
        EXPECT_EQ(costHeading(), QString()) << c.name;
        EXPECT_TRUE(costLines().isEmpty()) << c.name;
    }
}

TEST_F(InvoiceFormPartsTest, TheInvoiceDiscountOpensOnRequestAndNamesItsOtherForm)
{
    InvoiceFormController& form = openForm(InvoiceType::sales, R"({"vat_rate_percent": 9})");
    EXPECT_FALSE(discount->isVisibleTo(host.get())) << "no lines, no invoice discount";
    form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 2});
    auto* add = discount->findChild<QPushButton*>(InvoiceDiscountSection::kAddKey);
    // The text field exists before the section is opened and is merely hidden, so this pointer
    // stays good for the whole test.
    QLineEdit* field = discount->field()->textField();
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(field->isVisible());
    click(add);
    EXPECT_FALSE(add->isVisible());
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus()) << "the field opened takes the keys";

    // Collects the visible texts of the field apart from its first label. It reads the labels anew
    // at each call, since they change with what is typed.
    const auto helperAndError = [&] {
        QStringList texts;
        for (QLabel* label : discount->field()->findChildren<QLabel*>())
            if (label->isVisible() && label != discount->field()->findChildren<QLabel*>().front())
                texts << label->text();
        return texts;
    };
    // A net of 200,000: 10 percent is 20,000; 30,000 is 15 percent; 250,000 is too much.
    const struct
    {
        DiscountType type;
        const char* typed;
        std::int64_t applied;
        const char* shown;
    } cases[] = {
        {DiscountType::percent, "10", 20000, "= 20,000 ریال"},
        {DiscountType::amount, "30000", 30000, "≈ 15٪"},
        {DiscountType::amount, "250000", 200000, "بیشتر از مبلغ فاکتور"},
    };
    for (const auto& c : cases) {
        // Clicked just when the type differs, so the third case types into the amount field the
        // second one left open.
        if (discount->field()->config().type != c.type)
            click(discount->field()->segment(c.type));
        // Selecting all makes the typed text replace the value of the case before; otherwise
        // "30000" would be added to what is already there.
        field->selectAll();
        typeText(field, QString::fromUtf8(c.typed));
        // The applied discount can differ from the typed one: 250,000 is capped at the net of
        // 200,000, and the field shows a warning in place of the percentage.
        EXPECT_EQ(form.totals().appliedInvoiceDiscount, c.applied) << c.typed;
        EXPECT_TRUE(helperAndError().contains(QString::fromUtf8(c.shown)))
            << c.typed << ": " << helperAndError().join(u'|').toStdString();
    }
    // Emptied, the part stays open.
    field->selectAll();
    // An empty field counts as a discount of 0, and that 0 must not fold the section back to its
    // add button while the user is still editing.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(form.state().invoiceDiscountAmount, 0);
    EXPECT_TRUE(field->isVisible());
}

// Values set through the controller reach the parts by way of the watch callback, with no click on
// an add button. The discount is given as amount 0 and percent 5, so the field has to show the
// figure that belongs to its type, "5", and check the percent segment.
TEST_F(InvoiceFormPartsTest, APartWithAValueFromElsewhereOpensItself)
{
    InvoiceFormController& form = openForm(InvoiceType::purchase, R"({"vat_rate_percent": 9})");
    form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 1});
    EXPECT_FALSE(note->field()->isVisible());
    EXPECT_FALSE(vendor->field()->isVisible());
    EXPECT_FALSE(discount->field()->textField()->isVisible());

    // As a loaded invoice fills the form.
    form.setNote(QStringLiteral("تحویل در انبار"));
    form.setVendorInvoiceNumber(QStringLiteral("A-77"));
    form.setInvoiceDiscount(0, DiscountType::percent, 5);
    EXPECT_TRUE(note->field()->isVisible());
    EXPECT_EQ(note->field()->toPlainText(), QStringLiteral("تحویل در انبار"));
    EXPECT_TRUE(vendor->field()->isVisible());
    EXPECT_EQ(vendor->field()->text(), QStringLiteral("A-77"));
    EXPECT_EQ(discount->field()->textField()->text(), QStringLiteral("5"));
    EXPECT_TRUE(discount->field()->segment(DiscountType::percent)->isChecked());
}

TEST_F(InvoiceFormPartsTest, TheNoteAndTheSupplierNumberGoToTheFormAsTyped)
{
    InvoiceFormController& form = openForm(InvoiceType::purchase, R"({"vat_rate_percent": 9})");
    form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 1});
    click(note->findChild<QPushButton*>(InvoiceNoteSection::kAddKey));
    typeText(note->field(), QStringLiteral("ارسال فوری "));
    // The trailing space is expected in the state, so nothing is trimmed while typing. Trimming
    // here would swallow the space between two words.
    EXPECT_EQ(form.state().note, QStringLiteral("ارسال فوری "));
    // Set in one go instead of typed, which shows that the limit also holds for text that does not
    // arrive key by key. State and field must be cut alike, or the user would see more than the
    // form holds.
    note->field()->setPlainText(QString(1200, u'ن'));
    EXPECT_EQ(form.state().note.size(), InvoiceNoteSection::kMaxLength);
    EXPECT_EQ(note->field()->toPlainText().size(), InvoiceNoteSection::kMaxLength);

    click(vendor->findChild<QPushButton*>(VendorNumberSection::kAddKey));
    typeText(vendor->field(), QStringLiteral(" ۱۲-ب "));
    EXPECT_EQ(form.state().vendorInvoiceNumber, QStringLiteral(" ۱۲-ب "));
    vendor->field()->selectAll();
    typeText(vendor->field(), QString(150, u'9'));
    EXPECT_EQ(form.state().vendorInvoiceNumber.size(), VendorNumberSection::kMaxLength);

    // Emptied, both stay open.
    vendor->field()->selectAll();
    QTest::keyClick(vendor->field(), Qt::Key_Backspace);
    EXPECT_TRUE(form.state().vendorInvoiceNumber.isEmpty());
    EXPECT_TRUE(vendor->field()->isVisible());
}

// No line is added, so unlike the discount and the tax switches this section depends on the type
// alone.
TEST_F(InvoiceFormPartsTest, TheSupplierNumberBelongsToPurchasesOnly)
{
    for (const InvoiceType type : {InvoiceType::sales, InvoiceType::salesReturn,
                                   InvoiceType::purchaseReturn, InvoiceType::purchase}) {
        openForm(type, R"({"vat_rate_percent": 9})");
        EXPECT_EQ(vendor->isVisibleTo(host.get()), type == InvoiceType::purchase) << int(type);
    }
}

TEST_F(InvoiceFormPartsTest, TheTaxSwitchesShowWhereTheyMeanSomething)
{
    const struct
    {
        const char* name;
        InvoiceType type;
        std::string settings;
        bool showTax;
        bool applyVat;
        const char* subtitle; // of the apply-VAT switch
    } cases[] = {
        {"a sale", InvoiceType::sales, R"({"vat_rate_percent": 9})", true, false, ""},
        {"a sale at 0 percent", InvoiceType::sales, R"({"vat_rate_percent": 0})", false, false, ""},
        {"a purchase", InvoiceType::purchase, R"({"vat_rate_percent": 9})", false, true,
         "اگر فروشنده مالیات نگرفته، خاموش کنید. مالیات خرید به‌عنوان اعتبار مالیاتی ثبت "
         "می‌شود."},
        {"a sales return", InvoiceType::salesReturn, R"({"vat_rate_percent": 9})", false, true,
         "مالیات برگشت همان‌طور محاسبه می‌شود که روی فاکتور اصلی بوده "
         "است."},
        {"a purchase in a business without VAT", InvoiceType::purchase,
         R"({"vat_enabled": false, "vat_rate_percent": 9})", false, false, ""},
    };
    for (const auto& c : cases) {
        InvoiceFormController& form = openForm(c.type, c.settings);
        EXPECT_FALSE(showTax->isVisibleTo(host.get())) << c.name << ": no lines";
        EXPECT_FALSE(applyVat->isVisibleTo(host.get())) << c.name << ": no lines";
        form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 1});
        EXPECT_EQ(showTax->isVisibleTo(host.get()), c.showTax) << c.name;
        EXPECT_EQ(applyVat->isVisibleTo(host.get()), c.applyVat) << c.name;
        // The subtitle is compared only where the switch shows; the empty strings in the other
        // cases are placeholders that are not checked.
        if (c.applyVat)
            EXPECT_EQ(applyVat->row()->accessibleDescription(), QString::fromUtf8(c.subtitle))
                << c.name;
    }
}

TEST_F(InvoiceFormPartsTest, TheSwitchesChangeTheFormAndTheFooterFollows)
{
    InvoiceFormController& sale =
        openForm(InvoiceType::sales, R"({"vat_rate_percent": 9, "show_tax_on_invoice": true})");
    sale.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 1});
    // The switch starts on because the settings say so. The click then stores false in the form's
    // state, and showTax() follows the state over the setting.
    EXPECT_TRUE(showTax->row()->isChecked());
    click(showTax->row());
    EXPECT_FALSE(sale.showTax());
    EXPECT_EQ(sale.state().showTax, false);
    EXPECT_FALSE(showTax->row()->isChecked());
    // Hiding the tax on paper still charges it.
    EXPECT_TRUE(row("tax")->isVisibleTo(footer));
    showTax->row()->setFocus();
    QTest::keyClick(showTax->row(), Qt::Key_Space);
    EXPECT_TRUE(sale.showTax());

    // Opening the second form replaces all the parts, so showTax, applyVat and footer now belong
    // to the purchase, and the sale is not touched again.
    InvoiceFormController& purchase = openForm(InvoiceType::purchase, R"({"vat_rate_percent": 9})");
    purchase.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 1});
    EXPECT_TRUE(applyVat->row()->isChecked()) << "on until turned off";
    EXPECT_TRUE(row("tax")->isVisibleTo(footer));
    click(applyVat->row());
    EXPECT_EQ(purchase.state().applyVat, false);
    EXPECT_FALSE(applyVat->row()->isChecked());
    EXPECT_FALSE(row("tax")->isVisibleTo(footer));
    EXPECT_EQ(shownAmount(row("total")), QStringLiteral("100,000 ریال"));
    click(applyVat->row());
    EXPECT_EQ(purchase.state().applyVat, true);
    // 100,000 plus 9 percent is 109,000, so turning the switch back on restores the tax in full.
    EXPECT_EQ(shownAmount(row("total")), QStringLiteral("109,000 ریال"));
}

TEST_F(InvoiceFormPartsTest, TheOriginalSectionNamesTheOriginalAndOffersItsPickOnNewReturnsOnly)
{
    const QString without = QStringLiteral(
        "قیمت و تعداد را خودتان وارد می‌کنید. برای پر شدن خودکار، فاکتور اصلی را "
        "انتخاب کنید.");
    const QString with = QStringLiteral(
        "کالاها و قیمت‌ها از همین فاکتور آمده‌اند؛ تعداد هر کالا حداکثر به اندازه‌ی "
        "مانده‌ی قابل برگشت است.");
    // 21 March 2025 is the first day of 1404 in the Iranian calendar, hence the 1404/01/01 in the
    // expected titles.
    const InvoiceOriginalRef numbered{.id = 40,
                                      .number = QStringLiteral("1057"),
                                      .type = InvoiceType::purchase,
                                      .date = QDateTime(QDate(2025, 3, 21), QTime(0, 0))};
    InvoiceOriginalRef unnumbered = numbered;
    // Without a number the title shows a dash in its place. The changed type also turns the word
    // for purchase in the title into the one for sale.
    unnumbered.number.reset();
    unnumbered.type = InvoiceType::sales;
    const struct
    {
        const char* name;
        InvoiceType type;
        std::optional<InvoiceOriginalRef> original;
        bool pickable;
        QString title;
        QString explanation;
        QString button; // empty: no button
    } cases[] = {
        {"a new sales return", InvoiceType::salesReturn, std::nullopt, true,
         QStringLiteral("بدون فاکتور اصلی"), without, QStringLiteral("انتخاب فاکتور")},
        {"a new purchase return from a purchase", InvoiceType::purchaseReturn, numbered, true,
         QStringLiteral("فاکتور خرید شماره 1057 · 1404/01/01"), with, QStringLiteral("تغییر")},
        {"an edited sales return of a sale without a number",
         InvoiceType::salesReturn,
         unnumbered,
         false,
         QStringLiteral("فاکتور فروش شماره - · 1404/01/01"),
         with,
         {}},
        {"an edited purchase return without an original",
         InvoiceType::purchaseReturn,
         std::nullopt,
         false,
         QStringLiteral("بدون فاکتور اصلی"),
         without,
         {}},
    };
    for (const auto& c : cases) {
        InvoiceFormController& form = openForm(c.type, R"({"vat_rate_percent": 9})");
        // The host becomes the parent and deletes the section at the next openForm. This section
        // is not in the watch callback, so it has to be refreshed explicitly after the original is
        // set.
        auto* section = new InvoiceOriginalSection(
            *container, form, c.pickable, [](const QString&) {}, host.get());
        host->layout()->addWidget(section);
        section->show();
        // Set after the section was made: it shows what the form holds at each refresh.
        form.setOriginal(c.original);
        section->refresh();
        EXPECT_EQ(section->findChild<QLabel*>(InvoiceOriginalSection::kTitleKey)->text(), c.title)
            << c.name;
        EXPECT_EQ(section->findChild<QLabel*>(InvoiceOriginalSection::kExplanationKey)->text(),
                  c.explanation)
            << c.name;
        auto* pick = section->findChild<QPushButton*>(InvoiceOriginalSection::kPickKey);
        // A section that is not pickable has no such button, and a null result counts as the empty
        // text expected in those cases.
        EXPECT_EQ(pick ? pick->text() : QString(), c.button) << c.name;
    }
}

TEST_F(InvoiceFormPartsTest, PickingAnOriginalBeforeThePartyOnlyAsksForTheParty)
{
    const struct
    {
        InvoiceType type;
        QString asked;
    } cases[] = {
        {InvoiceType::salesReturn, QStringLiteral("ابتدا مشتری را انتخاب کنید.")},
        {InvoiceType::purchaseReturn,
         QStringLiteral("ابتدا تأمین‌کننده را انتخاب کنید.")},
    };
    for (const auto& c : cases) {
        InvoiceFormController& form = openForm(c.type, R"({"vat_rate_percent": 9})");
        form.addLine(goodsAt(21, QStringLiteral("برنج"), 100000), {.quantity = 2});
        QStringList errors;
        auto* section = new InvoiceOriginalSection(
            *container, form, true, [&](const QString& message) { errors << message; }, host.get());
        host->layout()->addWidget(section);
        // A child added to a window already on screen is not visible at once, and click asserts
        // that the button is.
        section->show();
        // Counted after the form is open and the line added, so that requests made by the setup do
        // not blur the comparison after the click.
        const std::size_t before = server.requests().size();
        click(section->findChild<QPushButton*>(InvoiceOriginalSection::kPickKey));
        // Gives a request or a sheet that starts asynchronously the chance to appear; without it
        // the checks below could pass too early.
        processEvents(3);
        EXPECT_EQ(errors, QStringList{c.asked});
        EXPECT_EQ(server.requests().size(), before) << "no invoices are asked for";
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                << "no sheet opens";
        EXPECT_EQ(form.state().lines.size(), 1u) << "the lines stay";
        EXPECT_FALSE(form.state().original.has_value());
    }
}

TEST_F(InvoiceFormPartsTest, TheRevisionBannerNotesWhatWasPaidInTheBusinesssUnit)
{
    const QString limits = QStringLiteral(
        " بابت این فاکتور پرداخت شده است؛ جمع فاکتور نمی‌تواند کمتر از آن شود و طرف "
        "حساب قابل تغییر نیست.");
    const struct
    {
        const char* name;
        std::int64_t paid;
        CurrencyUnit unit;
        QString note; // empty: none shown
    } cases[] = {
        {"nothing paid", 0, CurrencyUnit::toman, {}},
        {"paid, in rials", 3'000'000, CurrencyUnit::rial,
         QStringLiteral("مبلغ 3,000,000 ریال") + limits},
        {"paid, in tomans", 3'000'000, CurrencyUnit::toman,
         QStringLiteral("مبلغ 300,000 تومان") + limits},
    };
    for (const auto& c : cases) {
        // Each case has its own window on the stack, which takes the banner and the layout with it
        // at the end of the pass. No form is opened, as the banner needs just an amount and a
        // formatter.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* banner = new InvoiceRevisionBanner(c.paid, MoneyFormatter(c.unit), &window);
        column->addWidget(banner);
        window.show();
        auto* text = banner->findChild<QLabel*>(InvoiceRevisionBanner::kTextKey);
        EXPECT_EQ(text->text(), QStringLiteral("این فاکتور صادر شده است. با ذخیره، سند "
                                               "حسابداری و موجودی کالای آن بازمحاسبه "
                                               "می‌شود."))
            << c.name;
        auto* note = banner->findChild<QLabel*>(InvoiceRevisionBanner::kPaidNoteKey);
        // The label is there even when nothing was paid, only hidden, so it is visibility that
        // decides whether its text counts. The amount goes in as rials whatever the unit:
        // 3,000,000 shows as 300,000 tomans.
        EXPECT_EQ(note->isVisible() ? note->text() : QString(), c.note) << c.name;
    }

    // The unit changes while it shows.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* banner = new InvoiceRevisionBanner(250'000, kRials, &window);
    column->addWidget(banner);
    window.show();
    // Only the formatter is replaced; the banner keeps the 250,000 rials it was built with and has
    // to rewrite the note as 25,000 tomans.
    banner->setMoney(MoneyFormatter(CurrencyUnit::toman));
    EXPECT_EQ(banner->findChild<QLabel*>(InvoiceRevisionBanner::kPaidNoteKey)->text(),
              QStringLiteral("مبلغ 25,000 تومان") + limits);
}

} // namespace
} // namespace orvane::testing
