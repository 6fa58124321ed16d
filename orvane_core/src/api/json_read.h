#pragma once

// The one reader of the JSON values the client receives or stores, and the one exception a
// value without the expected shape throws.
//
// A strict read fails on a value of another JSON type; a lenient read takes what it can (a
// number or a text holding one) and gives nothing for the rest. "Missing" is an absent key or a
// null value. Integers are read by one of three rules (Integer below). Which area reads which
// way, as each area's answers are specified:
//
//   area                         integers                       numbers          other types
//   catalog                      whole (12.0 is 12; "12" fails) decimal: number  strict
//                                                               or its text
//   invoicing, settings          exact                          -                strict
//   parties: ids, counts         exact                          -                strict
//   parties: amounts             truncated (12.9 is 12)         -                strict
//   parties: insights, reports   lenient (number or its text,   lenient          lenient
//                                else 0)
//   treasury, tenant, auth,      exact                          -                strict
//   account, handoff, portal,
//   onboarding, version,
//   announcements, realtime
//   portal balance net           truncated, refused beyond      -                strict
//                                64 bits
//   accounting: fiscal years,    exact                          -                strict
//   chart, journal, statements
//   dashboard, product insights  truncated; the tolerant counts decimal: number  strict; a date
//                                lenient (number or its text,   or its text      text that does
//                                else 0)                                         not read is
//                                                                                unreadableText
//   tax system                   truncated (2.9 days is 2)      -                strict; its
//                                                                                lenient dates
//                                                                                read as absent
//
// An area states its rule where it reads (its own thin helpers name the rule once).
//
// Amounts of money read through `amount` below (invoicing, received invoices, treasury, catalog,
// accounting, card payments) are also refused beyond ±kLargestAmount, whatever the rule.

#include "platform/http/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// An answer (or a stored value) without the shape the client reads.
class MalformedAnswer : public std::runtime_error
{
public:
    enum class Fault {
        shape,          // missing, or of another JSON type
        unreadableText, // a text of the right type whose content does not read (a date)
    };

    explicit MalformedAnswer(const std::string& what, Fault fault = Fault::shape)
        : std::runtime_error(what), m_fault(fault)
    {
    }

    Fault fault() const { return m_fault; }

private:
    Fault m_fault;
};

namespace json_read {

// How a JSON number becomes a 64-bit integer.
enum class Integer {
    exact,     // a JSON integer within 64 bits; 12.0, "12" and any other type fail
    whole,     // also a float without a fraction within 64 bits (12.0); "12" fails
    truncated, // any JSON number towards zero; beyond 64 bits and other types fail
    saturated, // any JSON number towards zero, stopping at the 64-bit limits; other types fail
};

// Throws MalformedAnswer: "record: key what" or "record: what".
[[noreturn]] void fail(std::string_view record, std::string_view key, std::string_view what);
[[noreturn]] void fail(std::string_view record, std::string_view what);

void requireObject(const Json& json, const char* record);

// The value under `key`, or nullptr when it is missing (also when `json` is not an object).
const Json* present(const Json& json, const char* key);
// The value under `key`; fails when it is missing.
const Json& required(const Json& json, const char* record, const char* key);

// The most rials an amount may hold either way: more than any business holds, and far enough
// inside 64 bits that a difference or a sum of thousands of such amounts cannot overflow.
inline constexpr qint64 kLargestAmount = 1'000'000'000'000'000;

// Strict reads of one value; `record` and `key` only name it in the failure.
qint64 integer(const Json& value, const char* record, const char* key,
               Integer rule = Integer::exact);
// An integer by `rule` that is an amount of money: beyond ±kLargestAmount it fails.
qint64 amount(const Json& value, const char* record, const char* key,
              Integer rule = Integer::exact);
QString text(const Json& value, const char* record, const char* key);
bool boolean(const Json& value, const char* record, const char* key);
// Any JSON number.
double number(const Json& value, const char* record, const char* key);
// An ISO-8601 text (parseIsoDateTime): a date alone is local midnight.
QDateTime dateTime(const Json& value, const char* record, const char* key);
// The value itself, when it is an object or a list.
const Json& object(const Json& value, const char* record, const char* key);
const Json& list(const Json& value, const char* record, const char* key);
// Each element of a list value read by T::fromJson, or by `read`.
template<typename T> std::vector<T> listOf(const Json& value, const char* record, const char* key);
template<typename T>
std::vector<T> listOf(const Json& value, const char* record, const char* key,
                      T (*read)(const Json&));

// Strict reads of one key.
qint64 requiredInteger(const Json& json, const char* record, const char* key,
                       Integer rule = Integer::exact);
std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key,
                                      Integer rule = Integer::exact);
qint64 requiredAmount(const Json& json, const char* record, const char* key,
                      Integer rule = Integer::exact);
std::optional<qint64> optionalAmount(const Json& json, const char* record, const char* key,
                                     Integer rule = Integer::exact);
QString requiredText(const Json& json, const char* record, const char* key);
std::optional<QString> optionalText(const Json& json, const char* record, const char* key);
bool requiredBool(const Json& json, const char* record, const char* key);
std::optional<bool> optionalBool(const Json& json, const char* record, const char* key);
QDateTime requiredDateTime(const Json& json, const char* record, const char* key);
std::optional<QDateTime> optionalDateTime(const Json& json, const char* record, const char* key);
const Json& requiredObject(const Json& json, const char* record, const char* key);
const Json& requiredList(const Json& json, const char* record, const char* key);
// The object under `key`; a missing or null one reads as an empty object.
const Json& objectOrEmpty(const Json& json, const char* record, const char* key);
// Whether a paged answer has a page after this one: its `meta` object's `current_page` before
// its `last_page`, both integers by `rule`; fails when either is missing.
bool hasMorePages(const Json& answer, const char* record, Integer rule = Integer::exact);
// Each element must be a text; missing reads as an empty list.
QStringList textList(const Json& json, const char* record, const char* key);
// Each element of the list under `key` read by T::fromJson. The list must be there; the optional
// form reads a missing or null list as empty.
template<typename T>
std::vector<T> requiredListOf(const Json& json, const char* record, const char* key);
template<typename T>
std::vector<T> optionalListOf(const Json& json, const char* record, const char* key);

// Tolerant reads: nothing for a value of another type (or one the rule refuses), or missing.
std::optional<QString> textIfText(const Json* value);
std::optional<qint64> integerIfInteger(const Json* value, Integer rule = Integer::exact);
std::optional<double> numberIfNumber(const Json* value);
const Json* objectIfObject(const Json* value);
const Json* listIfList(const Json* value);
std::optional<bool> booleanIfBoolean(const Json* value);

// Number texts: a decimal written plainly ("12.5", "-3", "+1e3", " 7 "), and an optional sign
// with ASCII digits that fit 64 bits. Nothing for any other text.
std::optional<double> decimalFromText(std::string_view text);
std::optional<qint64> integerFromText(std::string_view text);

// A text as is, a JSON integer in decimals, a float without a fraction below 10^15 as an integer,
// any other float at its shortest, anything else as JSON writes it.
QString lenientText(const Json& value);

// Lenient reads: a JSON number, or a text holding one; nothing for anything else (missing too).
// Integers keep exact values exact and truncate the rest, stopping at the 64-bit limits.
std::optional<double> lenientNumber(const Json* value);
std::optional<qint64> lenientInteger(const Json* value);

// The object under `key` read by T::fromJson; nothing when it is missing or not an object.
template<typename T> std::optional<T> recordIfObject(const Json& json, const char* key)
{
    const Json* value = objectIfObject(present(json, key));
    return value ? std::optional<T>(T::fromJson(*value)) : std::nullopt;
}

template<typename T>
std::vector<T> listOf(const Json& value, const char* record, const char* key,
                      T (*read)(const Json&))
{
    const Json& items = list(value, record, key);
    std::vector<T> values;
    values.reserve(items.size());
    for (const Json& item : items)
        values.push_back(read(item));
    return values;
}

template<typename T> std::vector<T> listOf(const Json& value, const char* record, const char* key)
{
    return listOf<T>(value, record, key, &T::fromJson);
}

template<typename T>
std::vector<T> requiredListOf(const Json& json, const char* record, const char* key)
{
    return listOf<T>(required(json, record, key), record, key);
}

template<typename T>
std::vector<T> optionalListOf(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value || value->is_null())
        return {};
    return requiredListOf<T>(json, record, key);
}

} // namespace json_read
} // namespace orvane
