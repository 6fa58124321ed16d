/*
 * Checks the texts that stand for the invoice enumerations: the wire values sent and received, the
 * word for the other party, and the debug names. Wire values are read by exact match. An unmatched
 * type or status becomes `unknown`, a payment kind becomes `payment`, and a discount type becomes
 * no value at all.
 */
#include "invoicing/models/invoice_enums.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InvoiceEnums, WireStringsReadExactlyAndFallBack)
{
    // Each text goes through all three readers, so the table also shows that a value of one
    // enumeration is not taken for one of another: "credit" is a payment kind but an unknown type
    // and status.
    const struct
    {
        const char* wire;
        InvoiceType type;
        InvoiceStatus status;
        InvoicePaymentKind kind;
    } cases[] = {
        {"sales", InvoiceType::sales, InvoiceStatus::unknown, InvoicePaymentKind::payment},
        {"sales_return", InvoiceType::salesReturn, InvoiceStatus::unknown,
         InvoicePaymentKind::payment},
        {"purchase_return", InvoiceType::purchaseReturn, InvoiceStatus::unknown,
         InvoicePaymentKind::payment},
        {"partially_paid", InvoiceType::unknown, InvoiceStatus::partiallyPaid,
         InvoicePaymentKind::payment},
        {"cancelled", InvoiceType::unknown, InvoiceStatus::cancelled, InvoicePaymentKind::payment},
        {"credit", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::credit},
        {"cheque", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::cheque},
        // Case matters, and the member names are not wire values.
        {"Sales", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::payment},
        {"salesReturn", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::payment},
        {"partiallyPaid", InvoiceType::unknown, InvoiceStatus::unknown,
         InvoicePaymentKind::payment},
        {" draft", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::payment},
        {"CHEQUE", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::payment},
        {"", InvoiceType::unknown, InvoiceStatus::unknown, InvoicePaymentKind::payment},
    };
    for (const auto& c : cases) {
        const QString wire = QString::fromUtf8(c.wire);
        EXPECT_EQ(invoiceTypeFromValue(wire), c.type) << c.wire;
        EXPECT_EQ(invoiceStatusFromValue(wire), c.status) << c.wire;
        EXPECT_EQ(invoicePaymentKindFromValue(wire), c.kind) << c.wire;
    }
}

TEST(InvoiceEnums, EveryMemberRoundTripsThroughItsWireValue)
{
    // `unknown` is in the lists too, so the text written for it must not read back as a real
    // member. Members are listed by hand: a new one is not covered until it is added here.
    for (const InvoiceType type :
         {InvoiceType::sales, InvoiceType::purchase, InvoiceType::salesReturn,
          InvoiceType::purchaseReturn, InvoiceType::unknown})
        EXPECT_EQ(invoiceTypeFromValue(toWire(type)), type);
    for (const InvoiceStatus status :
         {InvoiceStatus::draft, InvoiceStatus::issued, InvoiceStatus::partiallyPaid,
          InvoiceStatus::paid, InvoiceStatus::cancelled, InvoiceStatus::unknown})
        EXPECT_EQ(invoiceStatusFromValue(toWire(status)), status);
    for (const InvoicePaymentKind kind :
         {InvoicePaymentKind::payment, InvoicePaymentKind::credit, InvoicePaymentKind::cheque})
        EXPECT_EQ(invoicePaymentKindFromValue(toWire(kind)), kind);
    // A round trip would also pass if writing and reading shared the same wrong spelling. These
    // two lines tie the two-word members to their real wire text.
    EXPECT_EQ(toWire(InvoiceType::purchaseReturn), QStringLiteral("purchase_return"));
    EXPECT_EQ(toWire(InvoiceStatus::partiallyPaid), QStringLiteral("partially_paid"));
}

TEST(InvoiceEnums, DiscountTypeIsNothingUnlessItMatches)
{
    // A null QString and an absent one both give no discount type, as does a text in the wrong
    // case. There is no fallback member, so callers must handle the empty optional.
    const struct
    {
        std::optional<QString> wire;
        std::optional<DiscountType> type;
    } cases[] = {
        {QStringLiteral("amount"), DiscountType::amount},
        {QStringLiteral("percent"), DiscountType::percent},
        {QStringLiteral("Percent"), std::nullopt},
        {QStringLiteral("fixed"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // `value_or` lets the failure message name the case that has no text.
    for (const auto& c : cases)
        EXPECT_EQ(tryParseDiscountType(c.wire), c.type) << c.wire.value_or("(none)").toStdString();
    EXPECT_EQ(toWire(DiscountType::percent), QStringLiteral("percent"));
}

TEST(InvoiceEnums, PartyWordFollowsTheDirectionOfTheInvoice)
{
    // Holds a zero-width non-joiner between its two parts. Retyped without it the word looks
    // almost the same but compares unequal.
    const QString supplier = QStringLiteral("تأمین‌کننده");
    const QString customer = QStringLiteral("مشتری");
    EXPECT_EQ(partyLabel(InvoiceType::purchase), supplier);
    EXPECT_EQ(partyLabel(InvoiceType::purchaseReturn), supplier);
    EXPECT_EQ(partyLabel(InvoiceType::sales), customer);
    EXPECT_EQ(partyLabel(InvoiceType::salesReturn), customer);
    // An unknown type has no direction and takes the customer's word.
    EXPECT_EQ(partyLabel(InvoiceType::unknown), customer);
}

TEST(InvoiceEnums, DebugNamesCarryTheEnumerationAndTheMember)
{
    EXPECT_EQ(debugName(InvoiceStatus::partiallyPaid),
              QStringLiteral("InvoiceStatus.partiallyPaid"));
    EXPECT_EQ(debugName(InvoiceType::salesReturn), QStringLiteral("InvoiceType.salesReturn"));
    EXPECT_EQ(debugName(DiscountType::amount), QStringLiteral("DiscountType.amount"));
    EXPECT_EQ(debugName(InvoicePaymentKind::credit), QStringLiteral("InvoicePaymentKind.credit"));
    // GoogleTest must print the debug name as well, so that a failed comparison shows the member
    // and not a bare number.
    EXPECT_EQ(::testing::PrintToString(InvoiceType::purchase), "InvoiceType.purchase");
}

} // namespace
} // namespace orvane
