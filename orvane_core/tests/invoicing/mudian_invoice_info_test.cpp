/*
 * Checks how a block of JSON about an invoice's tax submission is read into a MudianInvoiceInfo,
 * and when two such values count as equal. Reading is strict about types but lenient in two
 * places: absent or null fields take defaults, and times that cannot be read are left absent.
 * Equality and hash cover a chosen part of the fields, so two values can be equal while some of
 * their details differ.
 */
#include "api/json_read.h"
#include "invoicing/models/mudian_invoice_info.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <stdexcept>

namespace orvane {
namespace {

// The texts passed in are valid JSON, so an exception seen by a test comes from fromJson() and not
// from the parser.
MudianInvoiceInfo readMudian(const char* json)
{
    return MudianInvoiceInfo::fromJson(Json::parse(json));
}

// A missing key and an explicit null must read alike, and both must equal a default-constructed
// value. Status is the one text with a default of its own, "none".
TEST(MudianInvoiceInfoJson, AnEmptyBlockReadsAsNothingSent)
{
    for (const char* json : {"{}", R"({"status": null, "label": null, "issues": null,
                                       "warnings": null, "history": null, "can_send": null,
                                       "days_left": null, "due_at": null})"}) {
        const MudianInvoiceInfo info = readMudian(json);
        EXPECT_EQ(info.status, QStringLiteral("none")) << json;
        EXPECT_EQ(info.label, QString()) << json;
        // Tests whether the optionals hold a value, not what they hold, so a days-left of 0 would
        // fail here too.
        EXPECT_FALSE(info.subjectLabel || info.taxId || info.dueAt || info.deadlineAt ||
                     info.daysLeft || info.linkedInvoiceId)
            << json;
        EXPECT_TRUE(info.issues.empty() && info.warnings.empty() && info.history.empty()) << json;
        EXPECT_FALSE(info.canSend) << json;
        EXPECT_EQ(info, MudianInvoiceInfo{}) << json;
    }
}

// Gives most fields a value other than their default, so a key that is read into the wrong field
// or skipped shows up. The history item's "whenever" is an unreadable time and must not fail the
// read.
TEST(MudianInvoiceInfoJson, ReadsAFullBlock)
{
    const MudianInvoiceInfo info = readMudian(R"({
        "status": "rejected", "label": "رد شد", "subject_label": "اصلی", "tax_id": "A1B2",
        "due_at": "2024-03-21T20:00:00Z", "deadline_at": "2024-03-28", "days_left": 2.9,
        "issues": [{"code": "E1", "message": "شناسه ملی خالی است", "fix": "وارد کنید",
                    "blocking": false}, {}],
        "warnings": [{"code": "W1"}],
        "can_send": true,
        "history": [{"subject_label": "اصلی", "status": "rejected", "label": "رد",
                     "tax_id": "A1B2", "reference_number": "R-9",
                     "sent_at": "2024-03-21T20:05:00Z", "confirmed_at": "whenever",
                     "errors": [{"code": "X"}]}],
        "linked_original_id": 314
    })");
    EXPECT_EQ(info.status, QStringLiteral("rejected"));
    EXPECT_EQ(info.label, QStringLiteral("رد شد"));
    EXPECT_EQ(info.subjectLabel, QStringLiteral("اصلی"));
    EXPECT_EQ(info.taxId, QStringLiteral("A1B2"));
    // The trailing Z makes this a UTC time, so the expected value names UTC. Otherwise the result
    // would depend on the zone of the machine running the test.
    EXPECT_EQ(info.dueAt, QDateTime(QDate(2024, 3, 21), QTime(20, 0), QTimeZone::utc()));
    // A bare date has no zone and is read as midnight local time, unlike the due time above.
    EXPECT_EQ(info.deadlineAt, QDateTime(QDate(2024, 3, 28), QTime(0, 0)));
    EXPECT_EQ(info.daysLeft, 2);
    // The sizes are asserted before indexing, because a short vector would otherwise be read past
    // its end. The empty object in the list counts as an issue of its own.
    ASSERT_EQ(info.issues.size(), 2u);
    EXPECT_EQ(info.issues[0],
              (MudianIssue{QStringLiteral("E1"), QStringLiteral("شناسه ملی خالی است"),
                           QStringLiteral("وارد کنید"), false}));
    // An issue blocks unless the server says otherwise.
    EXPECT_EQ(info.issues[1], (MudianIssue{{}, {}, {}, true}));
    ASSERT_EQ(info.warnings.size(), 1u);
    EXPECT_TRUE(info.warnings[0].blocking);
    EXPECT_TRUE(info.canSend);
    ASSERT_EQ(info.history.size(), 1u);
    EXPECT_EQ(info.history[0].referenceNumber, QStringLiteral("R-9"));
    EXPECT_EQ(info.history[0].sentAt,
              QDateTime(QDate(2024, 3, 21), QTime(20, 5), QTimeZone::utc()));
    EXPECT_EQ(info.history[0].errors.size(), 1u);
    // The JSON key is linked_original_id although the field has another name.
    EXPECT_EQ(info.linkedInvoiceId, 314);
}

// Truncation differs from flooring below zero: -2.9 gives -2, not -3. It differs from rounding
// above it: 2.9 gives 2.
TEST(MudianInvoiceInfoJson, NumbersAreTruncatedTowardZero)
{
    const struct
    {
        const char* json;
        qint64 daysLeft;
    } cases[] = {
        {R"({"days_left": 2.9})", 2}, {R"({"days_left": -2.9})", -2}, {R"({"days_left": 0})", 0},
        {R"({"days_left": 0.5})", 0}, {R"({"days_left": 7})", 7},
    };
    // Comparing the optional with a plain number also fails when it is empty, so a days_left of 0
    // must be read as present.
    for (const auto& c : cases)
        EXPECT_EQ(readMudian(c.json).daysLeft, c.daysLeft) << c.json;
    EXPECT_EQ(readMudian(R"({"linked_original_id": 12.7})").linkedInvoiceId, 12);
}

// A time is dropped whether its text is no date, has a month 13, is empty, or is not text at all
// but a number, list or object. The label after it proves that the read went on.
TEST(MudianInvoiceInfoJson, UnreadableTimesAreAbsentAndTheRestIsRead)
{
    for (const char* json : {R"({"due_at": "tomorrow", "deadline_at": 5, "label": "صف"})",
                             R"({"due_at": "", "deadline_at": [], "label": "صف"})",
                             R"({"due_at": "2024-13-01", "deadline_at": {}, "label": "صف"})"}) {
        const MudianInvoiceInfo info = readMudian(json);
        EXPECT_FALSE(info.dueAt) << json;
        EXPECT_FALSE(info.deadlineAt) << json;
        EXPECT_EQ(info.label, QStringLiteral("صف")) << json;
    }
    const MudianInvoiceInfo info =
        readMudian(R"({"history": [{"sent_at": "yesterday", "status": "sent"}]})");
    ASSERT_EQ(info.history.size(), 1u);
    EXPECT_FALSE(info.history[0].sentAt);
    EXPECT_EQ(info.history[0].status, QStringLiteral("sent"));
}

// Outside the time fields a wrong type rejects the whole block, also deep inside issues, warnings
// and history. Nothing is converted: "2" is no number and "true" is no flag. The number 1e300 has
// the right type but does not fit 64 bits, so it fails as well.
TEST(MudianInvoiceInfoJson, MistypedValuesFailTheRead)
{
    for (const char* json : {
             R"({"status": 1})",
             R"({"label": false})",
             R"({"tax_id": 42})",
             R"({"can_send": "true"})",
             R"({"days_left": "2"})",
             R"({"days_left": 1e300})",
             R"({"linked_original_id": "314"})",
             R"({"issues": {}})",
             R"({"issues": ["E1"]})",
             R"({"issues": [{"blocking": "no"}]})",
             R"({"warnings": [{"code": 5}]})",
             R"({"history": [5]})",
             R"({"history": [{"errors": [1]}]})",
             R"({"history": [{"reference_number": 9}]})",
             R"([])",
         })
        EXPECT_THROW(readMudian(json), MalformedAnswer) << json;
}

// The issue's blocking flag and a history item's label, send time and errors do not take part in
// equality. The unequal cases leave some of these out as well, which is harmless because the
// earlier cases show they do not count. The difference each case names is what decides it.
TEST(MudianInvoiceInfoEquality, ComparesWhatTheScreensShow)
{
    const char* base = R"({"status": "sent", "label": "ارسال شد", "days_left": 3,
        "issues": [{"code": "E1", "message": "m", "fix": "f", "blocking": true}],
        "history": [{"subject_label": "اصلی", "status": "sent", "label": "l", "tax_id": "T",
                     "reference_number": "R", "sent_at": "2024-01-01T00:00:00Z"}]})";
    const struct
    {
        const char* name;
        const char* json;
        bool equal;
    } cases[] = {
        {"same block", base, true},
        {"only an issue's blocking flag differs",
         R"({"status": "sent", "label": "ارسال شد", "days_left": 3,
             "issues": [{"code": "E1", "message": "m", "fix": "f", "blocking": false}],
             "history": [{"subject_label": "اصلی", "status": "sent", "label": "l", "tax_id": "T",
                          "reference_number": "R", "sent_at": "2024-01-01T00:00:00Z"}]})",
         true},
        {"only a history item's label, send time and errors differ",
         R"({"status": "sent", "label": "ارسال شد", "days_left": 3,
             "issues": [{"code": "E1", "message": "m", "fix": "f"}],
             "history": [{"subject_label": "اصلی", "status": "sent", "label": "other",
                          "tax_id": "T", "reference_number": "R", "errors": [{"code": "Z"}]}]})",
         true},
        {"status differs",
         R"({"status": "confirmed", "label": "ارسال شد", "days_left": 3,
             "issues": [{"code": "E1", "message": "m", "fix": "f"}],
             "history": [{"subject_label": "اصلی", "status": "sent", "tax_id": "T",
                          "reference_number": "R"}]})",
         false},
        {"days left absent",
         R"({"status": "sent", "label": "ارسال شد",
             "issues": [{"code": "E1", "message": "m", "fix": "f"}],
             "history": [{"subject_label": "اصلی", "status": "sent", "tax_id": "T",
                          "reference_number": "R"}]})",
         false},
        {"history reference absent",
         R"({"status": "sent", "label": "ارسال شد", "days_left": 3,
             "issues": [{"code": "E1", "message": "m", "fix": "f"}],
             "history": [{"subject_label": "اصلی", "status": "sent", "tax_id": "T"}]})",
         false},
        {"the issue is a warning instead",
         R"({"status": "sent", "label": "ارسال شد", "days_left": 3,
             "warnings": [{"code": "E1", "message": "m", "fix": "f"}],
             "history": [{"subject_label": "اصلی", "status": "sent", "tax_id": "T",
                          "reference_number": "R"}]})",
         false},
    };
    const MudianInvoiceInfo reference = readMudian(base);
    for (const auto& c : cases) {
        const MudianInvoiceInfo info = readMudian(c.json);
        EXPECT_EQ(info == reference, c.equal) << c.name;
        // Equal values must share a hash or hashed containers would miss them. Unequal values may
        // collide, so their hashes are not compared.
        if (c.equal) {
            EXPECT_EQ(qHash(info), qHash(reference)) << c.name;
        }
    }
}

// Guards against comparing fields joined into one string. With "|" between them, code "a|b" with
// message "c" and code "a" with message "b|c" would both become "a|b|c".
TEST(MudianInvoiceInfoEquality, TextsCannotImitateOtherFields)
{
    const struct
    {
        const char* a;
        const char* b;
    } pairs[] = {
        // A separator inside a text must not shift the fields.
        {R"({"issues": [{"code": "a|b", "message": "c"}]})",
         R"({"issues": [{"code": "a", "message": "b|c"}]})"},
        {R"({"issues": [{"code": "a~b"}]})", R"({"issues": [{"code": "a"}, {"code": "b"}]})"},
        // An absent text differs from every present one.
        {R"({"tax_id": "-"})", R"({})"},
        {R"({"subject_label": ""})", R"({})"},
    };
    for (const auto& p : pairs)
        EXPECT_NE(readMudian(p.a), readMudian(p.b)) << p.a << " vs " << p.b;
}

} // namespace
} // namespace orvane
