/*
 * Checks how a discount is typed, shown, switched between percent and amount, and reported, and
 * how a small item type chip is painted. Amounts are held in rials and the text is in the chosen
 * unit, so 50,000 held reads as 5,000 in toman. Static conversions and the helper text are tested
 * from tables. The widget tests go through DiscountOwner, which records what the field reports and
 * hands the values back, while give() brings in values from outside. The chip test changes the
 * theme of the whole application and ends by applying the default one.
 */
#include "features/invoicing/discount_field.h"
#include "features/invoicing/item_type_chip.h"
#include "formatting/currency_unit.h"
#include "support/typing.h"
#include "widgets/theme_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace orvane::testing {
namespace {

// One call of the field's callback. It carries the values of both kinds, so a test can see that
// the kind not being edited keeps its value.
struct DiscountReport
{
    DiscountType type;
    std::int64_t amount;
    double percent;

    // The percent is compared exactly, without a tolerance. The values expected here, such as
    // 12.5, 7.5 and 1.25, have exact binary forms.
    friend bool operator==(const DiscountReport&, const DiscountReport&) = default;
};

// GoogleTest finds this operator through the type's namespace and prints a failed comparison as,
// for example, "percent 7000 / 12.5".
std::ostream& operator<<(std::ostream& out, const DiscountReport& r)
{
    return out << (r.type == DiscountType::percent ? "percent " : "amount ") << r.amount << " / "
               << r.percent;
}

// The field's owner as the invoice form is one: it stores every report and, unless told not to,
// gives the stored values straight back.
struct DiscountOwner
{
    // The callback captures this, so an owner must stay at the address where it was built.
    explicit DiscountOwner(DiscountFieldConfig start, bool echo = true)
        : config(std::move(start)), echoes(echo)
    {
        // The field pointer is still null while the DiscountField constructor runs, so an echoing
        // owner relies on that constructor making no report.
        field = std::make_unique<DiscountField>(
            config, [this](DiscountType type, std::int64_t amount, double percent) {
                reports.push_back({type, amount, percent});
                config.type = type;
                config.amount = amount;
                config.percent = percent;
                // The echo calls setConfig() from inside the field's own callback, before the
                // field's handling of the key or click has returned. With echoes off, config still
                // takes the new values but the field is not told.
                if (echoes)
                    field->setConfig(config);
            });
        field->resize(360, 120);
    }
    // A new value from elsewhere (a reset, a cleared discount, another unit).
    void give(const DiscountFieldConfig& changed)
    {
        config = changed;
        field->setConfig(config);
    }
    QString text() const { return field->textField()->text(); }

    DiscountFieldConfig config;
    bool echoes;
    std::vector<DiscountReport> reports;
    // Declared last and so destroyed first, while the config and reports its callback writes to
    // still exist.
    std::unique_ptr<DiscountField> field;
};

// The amount is in rials whatever the unit; the unit decides how the formatter writes and reads
// it. Helper and error texts are left at their defaults.
DiscountFieldConfig lineDiscount(DiscountType type, std::int64_t amount, double percent,
                                 CurrencyUnit unit = CurrencyUnit::toman)
{
    DiscountFieldConfig config;
    config.fieldKey = QStringLiteral("invoice-form-line-0-discount-field");
    config.typeKey = QStringLiteral("invoice-form-line-0-discount-type");
    config.label = QStringLiteral("تخفیف");
    config.type = type;
    config.amount = amount;
    config.percent = percent;
    config.money = MoneyFormatter(unit);
    return config;
}

// Covers both directions: value to text with textFor(), then text to value with parsePercent() and
// parseAmount(). In toman the text is a tenth of the rials held, so 1,234,560 gives "123,456".
TEST(DiscountFieldTest, TheTextOfAValueAndTheValueOfATextAgree)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    const MoneyFormatter rial(CurrencyUnit::rial);
    const struct
    {
        DiscountType type;
        std::int64_t amount;
        double percent;
        MoneyFormatter money;
        const char* text;
    } shown[] = {
        {DiscountType::percent, 5000, 0, toman, ""}, // the amount does not count
        {DiscountType::percent, 0, 12.345, toman, "12.35"},
        {DiscountType::percent, 0, 10.0, toman, "10"},
        {DiscountType::percent, 0, 0.5, toman, "0.5"},
        {DiscountType::amount, 0, 25, toman, ""},
        {DiscountType::amount, 1234560, 0, toman, "123,456"},
        {DiscountType::amount, 1234560, 0, rial, "1,234,560"},
    };
    // Just the value of the chosen kind counts, and 0 gives an empty text. Percents are rounded to
    // two decimals without trailing zeros: 12.345 becomes "12.35" and 10.0 becomes "10".
    for (const auto& c : shown)
        EXPECT_EQ(DiscountField::textFor(c.type, c.amount, c.percent, c.money),
                  QString::fromUtf8(c.text))
            << c.text;

    const struct
    {
        const char* text;
        double percent;
    } percents[] = {
        {"12.5", 12.5}, {" 12.5 ", 12.5}, {"۱۲", 12}, {"١٢٫٥", 12.5}, {"12.", 12},
        {"", 0},        {"abc", 0},       {"inf", 0}, {"nan", 0},
    };
    // Surrounding spaces, Persian and Arabic digits and a trailing point are accepted. Text that
    // is no finite number gives 0; a NaN let through would fail here, since it equals nothing.
    for (const auto& c : percents)
        EXPECT_EQ(DiscountField::parsePercent(QString::fromUtf8(c.text)), c.percent) << c.text;

    const struct
    {
        const char* text;
        MoneyFormatter money;
        std::int64_t rials;
    } amounts[] = {
        {"1,234", toman, 12340}, {"۱۲۳", toman, 1230}, {"1,234", rial, 1234},
        {"", toman, 0},          {"12x", toman, 0},    {"1.5", toman, 0},
    };
    // "1,234" is 12,340 rials in toman but 1,234 in rial. A text that is not a whole number gives
    // 0 rather than its leading digits, so "12x" does not read as 12.
    for (const auto& c : amounts)
        EXPECT_EQ(DiscountField::parseAmount(QString::fromUtf8(c.text), c.money), c.rials)
            << c.text;
}

// Base and discount are both in rials. A percent discount is helped by its amount, 200,000 rials
// as 20,000 toman, and an amount by its share: 300,000 of 2,000,000 is 15.
TEST(DiscountFieldTest, TheHelperNamesTheOtherFormOfTheDiscount)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    const struct
    {
        std::int64_t base;
        std::int64_t discount;
        DiscountType type;
        // No value means there is no helper at all. That holds for a zero discount of either kind,
        // while a base of zero or less matters just for an amount, whose share needs the division.
        std::optional<QString> helper;
    } cases[] = {
        // 10 % of a net of 200,000 toman.
        {2000000, 200000, DiscountType::percent, QStringLiteral("= 20,000 تومان")},
        {2000000, 300000, DiscountType::amount, QStringLiteral("≈ 15٪")},
        {3000000, 100000, DiscountType::amount, QStringLiteral("≈ 3.33٪")},
        {2000000, 0, DiscountType::percent, std::nullopt},
        {2000000, 0, DiscountType::amount, std::nullopt},
        {0, 100000, DiscountType::amount, std::nullopt}, // no base to be a share of
        {-5, 100000, DiscountType::amount, std::nullopt},
        {0, 100000, DiscountType::percent, QStringLiteral("= 10,000 تومان")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discountHelper(c.base, c.discount, c.type, toman), c.helper)
            << c.base << " " << c.discount;
}

// Each row types into a fresh owner that echoes, so every accepted key goes through a report and a
// setConfig() before the next one arrives.
TEST(DiscountFieldTest, TypingReportsEachKeystrokeAndLeavesTheTextAsTyped)
{
    const struct
    {
        const char* name;
        DiscountType type;
        std::int64_t amount; // held before typing
        double percent;      // held before typing
        const char* typed;
        const char* shown;
        // The value of the kind not being typed must come back as it was held, like the 7000 in
        // the first row.
        DiscountReport last;
        // Counts accepted keys, not changes of value. "12.5" makes four reports, 1, 12, 12 and
        // 12.5, because the point is reported too, while "5a0" makes two because the letter is
        // refused.
        std::size_t reports;
    } cases[] = {
        {"a decimal percent",
         DiscountType::percent,
         7000,
         0,
         "12.5",
         "12.5",
         {DiscountType::percent, 7000, 12.5},
         4},
        {"Persian digits",
         DiscountType::percent,
         0,
         0,
         "۱۲",
         "12",
         {DiscountType::percent, 0, 12},
         2},
        {"a comma as the decimal point",
         DiscountType::percent,
         0,
         0,
         "7,5",
         "7.5",
         {DiscountType::percent, 0, 7.5},
         3},
        // The last key would pass 100 and is refused: the text stands and nothing is reported.
        {"beyond a hundred",
         DiscountType::percent,
         0,
         0,
         "150",
         "15",
         {DiscountType::percent, 0, 15},
         2},
        {"a third decimal",
         DiscountType::percent,
         0,
         0,
         "1.255",
         "1.25",
         {DiscountType::percent, 0, 1.25},
         4},
        {"an amount in toman",
         DiscountType::amount,
         0,
         4,
         "12345",
         "12,345",
         {DiscountType::amount, 123450, 4},
         5},
        {"Persian digits of an amount",
         DiscountType::amount,
         0,
         0,
         "۵۰۰۰",
         "5,000",
         {DiscountType::amount, 50000, 0},
         4},
        {"letters in an amount",
         DiscountType::amount,
         0,
         0,
         "5a0",
         "50",
         {DiscountType::amount, 500, 0},
         2},
    };
    for (const auto& c : cases) {
        DiscountOwner owner(lineDiscount(c.type, c.amount, c.percent));
        // The rows hold 0 for their own kind, so the text is already empty at this point and the
        // count starts from nothing.
        owner.field->textField()->clear();
        typeText(owner.field->textField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(owner.text(), QString::fromUtf8(c.shown)) << c.name;
        // back() on an empty vector is undefined, so this must stop the test before the next line.
        ASSERT_FALSE(owner.reports.empty()) << c.name;
        EXPECT_EQ(owner.reports.back(), c.last) << c.name;
        EXPECT_EQ(owner.reports.size(), c.reports) << c.name;
        // The cursor has to stay at the end although the text is regrouped on the way: after
        // "12345" it stands at 6, behind "12,345".
        EXPECT_EQ(owner.field->textField()->cursorPosition(), owner.text().size()) << c.name;
    }
}

// setConfig() rewrites the text when it no longer reads as the given value or when the kind
// changes. Rewriting on each call would destroy half-typed input.
TEST(DiscountFieldTest, TheTextFollowsTheOwnerOnlyWhenItNoLongerReadsAsTheValue)
{
    DiscountOwner owner(lineDiscount(DiscountType::percent, 0, 0));
    QLineEdit* field = owner.field->textField();
    EXPECT_EQ(owner.text(), QString());

    // Half typed: "12." reads as 12, which the owner gives back; nothing is rewritten.
    typeText(field, QStringLiteral("12."));
    EXPECT_EQ(owner.text(), QStringLiteral("12."));
    owner.give(owner.config);
    EXPECT_EQ(owner.text(), QStringLiteral("12."));
    EXPECT_EQ(field->cursorPosition(), 3);
    // This key shows why "12." has to survive the echo. Had it been rewritten to "12", the 5 would
    // make 125, which is above a hundred.
    typeText(field, QStringLiteral("5"));
    EXPECT_EQ(owner.config.percent, 12.5);

    // The rows run in order on one owner, so each starts from the text the row before it left.
    // Moving a row changes what it tests.
    const struct
    {
        const char* name;
        DiscountFieldConfig given;
        const char* shown;
    } outside[] = {
        {"a percent with three decimals", lineDiscount(DiscountType::percent, 0, 12.345), "12.35"},
        {"the same value again", lineDiscount(DiscountType::percent, 0, 12.345), "12.35"},
        {"a whole percent", lineDiscount(DiscountType::percent, 0, 10.0), "10"},
        {"a cleared percent", lineDiscount(DiscountType::percent, 0, 0), ""},
        // Switching kind rewrites the text even where the old text would read as the new value.
        {"to an amount", lineDiscount(DiscountType::amount, 100000, 10), "10,000"},
        {"a cleared amount", lineDiscount(DiscountType::amount, 0, 10), ""},
        {"back to the percent held", lineDiscount(DiscountType::percent, 0, 10), "10"},
        {"to an amount of 10 toman", lineDiscount(DiscountType::amount, 100, 10), "10"},
        {"another unit", lineDiscount(DiscountType::amount, 100, 10, CurrencyUnit::rial), "100"},
    };
    for (const auto& c : outside) {
        // In the last row the held 100 rials stay the same, but the old text "10" would read as 10
        // rials in the new unit, so it becomes "100".
        owner.give(c.given);
        EXPECT_EQ(owner.text(), QString::fromUtf8(c.shown)) << c.name;
    }
    // The four are the keys of "12.5" typed above. None of the give() calls added to them.
    EXPECT_EQ(owner.reports.size(), 4u) << "values given from outside are not reported back";
}

// A switch changes the kind and leaves both held values alone, so going back to the first kind
// brings its text back.
TEST(DiscountFieldTest, TheSwitchReportsTheOtherKindWithBothValuesAsHeld)
{
    DiscountOwner owner(lineDiscount(DiscountType::amount, 50000, 0));
    EXPECT_EQ(owner.text(), QStringLiteral("5,000"));
    // These pointers are used across several clicks and echoes, so the field has to keep its
    // buttons when setConfig() runs.
    QPushButton* amount = owner.field->segment(DiscountType::amount);
    QPushButton* percent = owner.field->segment(DiscountType::percent);
    // The names come from typeKey: the segment adds "-amount" to it, and the widget around the
    // segments bears the key itself.
    EXPECT_EQ(amount->objectName(), QStringLiteral("invoice-form-line-0-discount-type-amount"));
    EXPECT_EQ(owner.field->findChild<QWidget*>(QStringLiteral("invoice-form-line-0-discount-type")),
              amount->parentWidget());
    EXPECT_TRUE(amount->isChecked());
    EXPECT_FALSE(percent->isChecked());

    // The chosen kind again says nothing.
    QTest::mouseClick(amount, Qt::LeftButton);
    EXPECT_TRUE(owner.reports.empty());

    // A percent of 0 held: the field empties, and the amount held stays with the owner.
    QTest::mouseClick(percent, Qt::LeftButton);
    ASSERT_EQ(owner.reports.size(), 1u);
    // The 50,000 rials travel along although the kind is now percent. This is what lets the click
    // back show "5,000" again.
    EXPECT_EQ(owner.reports.back(), (DiscountReport{DiscountType::percent, 50000, 0}));
    EXPECT_EQ(owner.text(), QString());
    EXPECT_TRUE(percent->isChecked());
    EXPECT_FALSE(amount->isChecked());

    QTest::mouseClick(amount, Qt::LeftButton);
    EXPECT_EQ(owner.reports.back(), (DiscountReport{DiscountType::amount, 50000, 0}));
    EXPECT_EQ(owner.text(), QStringLiteral("5,000"));

    // An owner that keeps the kind: the segments keep showing it.
    DiscountOwner deaf(lineDiscount(DiscountType::amount, 0, 0), false);
    // A checkable button toggles itself when clicked. No setConfig() follows here, so the field
    // itself has to bring the checked state back to the kind it was given.
    QTest::mouseClick(deaf.field->segment(DiscountType::percent), Qt::LeftButton);
    ASSERT_EQ(deaf.reports.size(), 1u);
    EXPECT_TRUE(deaf.field->segment(DiscountType::amount)->isChecked());
    EXPECT_FALSE(deaf.field->segment(DiscountType::percent)->isChecked());
}

TEST(DiscountFieldTest, ShowsTheErrorInsteadOfTheHelperAndTheUnitOfTheKind)
{
    // The helper is a ready text handed in through the config, so the 12 percent does not have to
    // agree with the 600,000 rials.
    DiscountFieldConfig config = lineDiscount(DiscountType::amount, 600000, 0);
    config.fieldKey = QStringLiteral("invoice-form-invoice-discount-field");
    config.typeKey = QStringLiteral("invoice-form-invoice-discount-type");
    config.label = QStringLiteral("تخفیف کل فاکتور");
    config.helperText = QStringLiteral("≈ 12٪");
    DiscountOwner owner(config);
    // isVisible() is false for the children of a window that has not been shown, so without this
    // the list of texts would stay empty.
    owner.field->show();
    const auto visibleTexts = [&] {
        QStringList texts;
        for (QLabel* label : owner.field->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    EXPECT_EQ(owner.field->textField()->objectName(),
              QStringLiteral("invoice-form-invoice-discount-field"));
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("تخفیف کل فاکتور")));
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("≈ 12٪")));
    EXPECT_TRUE(visibleTexts().contains(currencyUnitLabel(CurrencyUnit::toman)));
    // A property that was never set reads as false too, so this check also passes before the field
    // has written it.
    EXPECT_FALSE(owner.field->textField()->property("orvaneError").toBool());

    // The helper text stays in the config, so its absence below shows that the error takes its
    // place.
    config.errorText = QStringLiteral("بیشتر از مبلغ فاکتور");
    owner.give(config);
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("بیشتر از مبلغ فاکتور")));
    EXPECT_FALSE(visibleTexts().contains(QStringLiteral("≈ 12٪")));
    EXPECT_TRUE(owner.field->textField()->property("orvaneError").toBool());

    // Dropping the error must bring back the helper that was held all along, and clear the error
    // property with it.
    config.errorText.reset();
    config.type = DiscountType::percent;
    config.percent = 5;
    owner.give(config);
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("≈ 12٪")));
    // contains() on a string list compares whole entries, so the percent sign inside the helper
    // text cannot satisfy this; it needs a label of its own.
    EXPECT_TRUE(visibleTexts().contains(QStringLiteral("٪")));
    EXPECT_FALSE(visibleTexts().contains(currencyUnitLabel(CurrencyUnit::toman)));
    EXPECT_FALSE(owner.field->textField()->property("orvaneError").toBool());
}

TEST(ItemTypeChipTest, MarksGoodsAndServicesInTheirColoursAndNothingElse)
{
    const struct
    {
        ProductType type;
        const char* key;
        const char* text;
        // Written as ARGB with full alpha. The rgba() comparison below includes the alpha, so a
        // translucent tint would fail.
        QRgb tint;
    } cases[] = {
        {ProductType::goods, "invoice-line-type-goods", "کالا", 0xFF0EA5E9},
        {ProductType::service, "invoice-line-type-service", "خدمت", 0xFF8B5CF6},
    };
    for (const bool dark : {false, true}) {
        // The applied theme and the dark argument of foregroundOf() come from the same flag, so
        // the painted colour and the expected one belong to the same brightness.
        applyOrvaneTheme(
            *qApp, buildOrvaneTheme(dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
        for (const auto& c : cases) {
            ItemTypeChip chip(c.type);
            EXPECT_EQ(chip.objectName(), QString::fromUtf8(c.key));
            EXPECT_EQ(ItemTypeChip::textOf(c.type), QString::fromUtf8(c.text));
            EXPECT_EQ(ItemTypeChip::tintOf(c.type).rgba(), c.tint);
            const QColor fore = ItemTypeChip::foregroundOf(c.type, dark);
            // Lighter than the tint on dark themes, darker on light ones.
            if (dark)
                EXPECT_GT(fore.lightness(), ItemTypeChip::tintOf(c.type).lightness()) << c.key;
            else
                EXPECT_LT(fore.lightness(), ItemTypeChip::tintOf(c.type).lightness()) << c.key;

            // The chip is never shown and no layout sizes it, so it gets its own hint as its size
            // before grab() paints it into an image.
            chip.resize(chip.sizeHint());
            const QImage image = chip.grab().toImage();
            // One pixel of exactly the text colour is enough. Smoothed edges blend with the
            // background, so a match comes from the solid part of a stroke, and the search ends at
            // the first one.
            bool textDrawn = false;
            for (int x = 0; x < image.width() && !textDrawn; ++x)
                for (int y = 0; y < image.height() && !textDrawn; ++y)
                    textDrawn = QColor(image.pixel(x, y)) == fore;
            EXPECT_TRUE(textDrawn) << c.key << (dark ? " dark" : " light");
            EXPECT_GT(chip.sizeHint().width(), chip.sizeHint().height());
        }
    }
    // The style sheet and palette belong to the application and outlive this test. They are
    // cleared before the default theme is applied, so that later tests in the same process do not
    // inherit the dark one.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    applyOrvaneTheme(*qApp, buildOrvaneTheme());

    // An unknown type gives a chip without name or text and with a zero size hint, so it asks for
    // no room in a layout.
    ItemTypeChip none(ProductType::unknown);
    EXPECT_TRUE(none.objectName().isEmpty());
    EXPECT_TRUE(ItemTypeChip::textOf(ProductType::unknown).isEmpty());
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));
}

} // namespace
} // namespace orvane::testing
