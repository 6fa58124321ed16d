/*
 * Turns single JSON values, or the values under a key, into Qt and standard types. The keyed reads
 * first look the key up with present or required, then hand the value to a one-value reader such
 * as integer, text or dateTime, which throws MalformedAnswer through fail or directly. The
 * tolerant reads take a pointer that may be null, so the result of present can go straight in, and
 * they answer with nothing instead of throwing. Reads that return a Json reference or pointer copy
 * nothing, so the document passed in must outlive the result.
 */
#include "api/json_read.h"

#include "api/iso_date_time.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace orvane::json_read {

namespace {

// 2^63 is exact in a double; every whole double below it, down to -2^63, fits 64 bits.
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Casting a double outside the 64-bit range, or NaN, to an integer is undefined behaviour, so
// those cases are settled before the cast. NaN gives 0, 12.9 gives 12 and -12.9 gives -12.
qint64 saturated(double number)
{
    if (std::isnan(number))
        return 0;
    // The two bounds differ on purpose: 2^63 is one above the largest qint64 and must stop here,
    // while -2^63 is itself a valid qint64 and may reach the cast.
    if (number >= kTwoToThe63)
        return std::numeric_limits<qint64>::max();
    if (number < -kTwoToThe63)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

// The result is a view into the same characters, so it lives no longer than the text behind it. A
// text of blanks alone comes back empty, which callers must handle.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

void fail(std::string_view record, std::string_view key, std::string_view what)
{
    std::string message(record);
    message.append(": ").append(key).append(" ").append(what);
    throw MalformedAnswer(message);
}

void fail(std::string_view record, std::string_view what)
{
    std::string message(record);
    message.append(": ").append(what);
    throw MalformedAnswer(message);
}

void requireObject(const Json& json, const char* record)
{
    if (!json.is_object())
        fail(record, "not an object");
}

// Absent and null are folded into one answer here, and the optional reads rely on that. The end
// test must come before the null test, since the end iterator may not be dereferenced.
const Json* present(const Json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

const Json& required(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        fail(record, key, "is missing");
    return *value;
}

// Integers are taken without passing through a double, which could not hold every value above
// 2^53. Only floats are subject to the differences between the rules: 12.9 fails under exact and
// whole, and gives 12 under truncated and saturated.
qint64 integer(const Json& value, const char* record, const char* key, Integer rule)
{
    // Must come before the signed branch: an unsigned value also counts as an integer there, and
    // one above the qint64 maximum would come out negative.
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(number);
        if (rule == Integer::saturated)
            return std::numeric_limits<qint64>::max();
        fail(record, key, "is out of range");
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    const bool anyNumber = rule == Integer::truncated || rule == Integer::saturated;
    if (value.is_number_float() && rule != Integer::exact) {
        const double number = value.get<double>();
        if (rule == Integer::saturated)
            return saturated(number);
        // NaN never equals itself, so under the whole rule it fails as not whole; under truncated
        // the finite check below catches it.
        const double whole = std::trunc(number);
        if (rule == Integer::whole && whole != number)
            fail(record, key, "is not a whole number");
        if (!std::isfinite(whole) || whole < -kTwoToThe63 || whole >= kTwoToThe63)
            fail(record, key, "is out of range");
        return qint64(whole);
    }
    fail(record, key, anyNumber ? "is not a number" : "is not an integer");
}

// The limit is applied after the rule, so a number that saturated to a 64-bit limit is still
// refused here.
qint64 amount(const Json& value, const char* record, const char* key, Integer rule)
{
    const qint64 read = integer(value, record, key, rule);
    if (read > kLargestAmount || read < -kLargestAmount)
        fail(record, key, "is beyond any amount of money");
    return read;
}

QString text(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(value.get_ref<const std::string&>());
}

bool boolean(const Json& value, const char* record, const char* key)
{
    if (!value.is_boolean())
        fail(record, key, "is not a boolean");
    return value.get<bool>();
}

// Integers are accepted too, but beyond 2^53 they may be rounded to the nearest double.
double number(const Json& value, const char* record, const char* key)
{
    if (!value.is_number())
        fail(record, key, "is not a number");
    return value.get<double>();
}

QDateTime dateTime(const Json& value, const char* record, const char* key)
{
    if (!value.is_string())
        fail(record, key, "is not a date text");
    const std::optional<QDateTime> moment =
        parseIsoDateTime(QString::fromStdString(value.get_ref<const std::string&>()));
    // Thrown directly because fail always leaves the fault at shape. Here the type was right and
    // only the content did not read, and callers can tell the two apart by the fault.
    if (!moment) {
        throw MalformedAnswer(std::string(record) + ": " + key + " is not a date",
                              MalformedAnswer::Fault::unreadableText);
    }
    return *moment;
}

const Json& object(const Json& value, const char* record, const char* key)
{
    if (!value.is_object())
        fail(record, key, "is not an object");
    return value;
}

const Json& list(const Json& value, const char* record, const char* key)
{
    if (!value.is_array())
        fail(record, key, "is not a list");
    return value;
}

qint64 requiredInteger(const Json& json, const char* record, const char* key, Integer rule)
{
    return integer(required(json, record, key), record, key, rule);
}

// Nothing means only that the key is missing or null. A value that is there but breaks the rule
// still throws, as in the other optional reads.
std::optional<qint64> optionalInteger(const Json& json, const char* record, const char* key,
                                      Integer rule)
{
    const Json* value = present(json, key);
    return value ? std::optional(integer(*value, record, key, rule)) : std::nullopt;
}

// Page 2 of 3 has more, page 3 of 3 has not, and a current page past the last one also ends the
// paging.
bool hasMorePages(const Json& answer, const char* record, Integer rule)
{
    const Json& meta = requiredObject(answer, record, "meta");
    const qint64 current = requiredInteger(meta, record, "current_page", rule);
    return current < requiredInteger(meta, record, "last_page", rule);
}

qint64 requiredAmount(const Json& json, const char* record, const char* key, Integer rule)
{
    return amount(required(json, record, key), record, key, rule);
}

std::optional<qint64> optionalAmount(const Json& json, const char* record, const char* key,
                                     Integer rule)
{
    const Json* value = present(json, key);
    return value ? std::optional(amount(*value, record, key, rule)) : std::nullopt;
}

QString requiredText(const Json& json, const char* record, const char* key)
{
    return text(required(json, record, key), record, key);
}

std::optional<QString> optionalText(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    return value ? std::optional(text(*value, record, key)) : std::nullopt;
}

bool requiredBool(const Json& json, const char* record, const char* key)
{
    return boolean(required(json, record, key), record, key);
}

std::optional<bool> optionalBool(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    return value ? std::optional(boolean(*value, record, key)) : std::nullopt;
}

QDateTime requiredDateTime(const Json& json, const char* record, const char* key)
{
    return dateTime(required(json, record, key), record, key);
}

std::optional<QDateTime> optionalDateTime(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    return value ? std::optional(dateTime(*value, record, key)) : std::nullopt;
}

const Json& requiredObject(const Json& json, const char* record, const char* key)
{
    return object(required(json, record, key), record, key);
}

const Json& requiredList(const Json& json, const char* record, const char* key)
{
    return list(required(json, record, key), record, key);
}

const Json& objectOrEmpty(const Json& json, const char* record, const char* key)
{
    // Static because a reference to it is returned and must stay valid after the call.
    static const Json empty = Json::object();
    const Json* value = present(json, key);
    return value ? object(*value, record, key) : empty;
}

// One element that is not a text, null included, fails the whole list; the message names the key,
// not the position.
QStringList textList(const Json& json, const char* record, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return {};
    if (!value->is_array())
        fail(record, key, "is not a list");
    QStringList texts;
    texts.reserve(qsizetype(value->size()));
    for (const Json& element : *value)
        texts.append(text(element, record, key));
    return texts;
}

std::optional<QString> textIfText(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// The catch turns a refusal by the rule into nothing: 12.5 gives nothing under exact and 12 under
// truncated. The names are empty because the message is dropped.
std::optional<qint64> integerIfInteger(const Json* value, Integer rule)
{
    if (!value || !value->is_number())
        return std::nullopt;
    try {
        return integer(*value, "", "", rule);
    } catch (const MalformedAnswer&) {
        return std::nullopt;
    }
}

QString lenientText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound also keeps the cast within 64 bits and shuts out infinity, which equals its
        // own truncation. So 12.0 becomes "12" and 12.5 stays "12.5".
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return QString::fromStdString(value.dump());
}

const Json* objectIfObject(const Json* value)
{
    return value && value->is_object() ? value : nullptr;
}

const Json* listIfList(const Json* value)
{
    return value && value->is_array() ? value : nullptr;
}

std::optional<double> numberIfNumber(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> booleanIfBoolean(const Json* value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<double> decimalFromText(std::string_view text)
{
    // std::from_chars skips no leading blanks and refuses a plus sign, so both are removed first.
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double number = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] =
        std::from_chars(text.data(), last, number, std::chars_format::general);
    // Stopping early means trailing characters, as in "12abc". The finite check is needed because
    // from_chars also reads "inf" and "nan".
    if (error != std::errc() || stop != last || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Blanks are not trimmed here, so " 7" gives nothing unless the caller trims it first.
std::optional<qint64> integerFromText(std::string_view text)
{
    // The index of the first digit, 1 after a sign and 0 otherwise. When it equals the size, the
    // text is empty or a lone sign.
    const std::size_t digits = !text.empty() && (text.front() == '-' || text.front() == '+');
    if (digits == text.size())
        return std::nullopt;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    if (text.front() == '+')
        text.remove_prefix(1);
    qint64 number = 0;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), last, number);
    if (error != std::errc() || stop != last)
        return std::nullopt;
    return number;
}

std::optional<double> lenientNumber(const Json* value)
{
    if (value && value->is_number())
        return value->get<double>();
    if (value && value->is_string())
        return decimalFromText(value->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<qint64> lenientInteger(const Json* value)
{
    // Exact integers stay exact; only fractions go through a double.
    if (value && value->is_number())
        return integer(*value, "", "", Integer::saturated);
    if (value && value->is_string()) {
        // Tried before the double so that "9007199254740993" keeps its last digit.
        if (const auto exact = integerFromText(trimmed(value->get_ref<const std::string&>())))
            return exact;
    }
    // Reached by texts such as "12.9", which gives 12, and by digits too large for 64 bits:
    // "9223372036854775808" reads as 2^63 and stops at the maximum. A text beyond the range of a
    // double, such as "1e999", gives nothing rather than a limit.
    if (const auto number = lenientNumber(value))
        return saturated(*number);
    return std::nullopt;
}

} // namespace orvane::json_read
