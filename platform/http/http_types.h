#pragma once

#include "platform/http/json_box.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

enum class HttpFailureKind {
    connectionError,
    connectTimeout,
    sendTimeout,
    receiveTimeout,
    badResponse,
    cancelled,
    badCertificate,
    other
};

enum class ResponseType { json, bytes };

// Ordered header list; names compare without regard to case.
class HttpHeaders
{
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries);

    // Replaces every entry of that name, keeping the position of the first one.
    void set(const QString& name, const QString& value);
    void remove(const QString& name);
    bool contains(const QString& name) const;
    std::optional<QString> value(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

    bool operator==(const HttpHeaders& other) const = default;

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// Sent with a file name and no content type.
struct MultipartFile
{
    QString field;
    QString fileName;
    QByteArray bytes;

    bool operator==(const MultipartFile& other) const = default;
};

// Text fields in order, then the files.
struct MultipartBody
{
    std::vector<std::pair<QString, QString>> fields;
    std::vector<MultipartFile> files;

    bool operator==(const MultipartBody& other) const = default;
};

// A value, re-encoded on every send, so a re-send carries the same body.
using HttpBody = std::variant<std::monostate, JsonBox, MultipartBody>;

// Ordered; each name and value is percent-encoded on its own.
using QueryParameters = std::vector<std::pair<QString, QString>>;

struct HttpRequest
{
    QString method;
    // Relative to the base URL and joined to it as text.
    QString path;
    QueryParameters query;
    HttpHeaders headers;
    HttpBody body;
    // Per-request marks: survive re-sends, never sent.
    JsonBox marks = JsonBox::object();
    ResponseType responseType = ResponseType::json;
    // A body that announces or grows past this many bytes is cut off: kind badResponse.
    std::optional<qint64> maxBodyBytes;

    bool isMultipart() const { return std::holds_alternative<MultipartBody>(body); }
};

struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    // JSON when the body parses; empty body -> null; for responseType bytes: null.
    JsonBox data;
    // Always kept: byte responses and failure bodies.
    QByteArray rawBody;
    HttpRequest request;
};

// What a failed request reports.
class HttpFailure : public std::exception
{
public:
    HttpFailure(HttpRequest request, std::optional<HttpResponse> response, HttpFailureKind kind,
                QString message);

    const HttpRequest& request() const { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    HttpFailureKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
    HttpFailureKind m_kind;
    QString m_message;
    std::string m_what;
};

struct RequestOptions
{
    HttpHeaders headers;
    JsonBox marks = JsonBox::object();
    std::optional<ResponseType> responseType;
};

} // namespace orvane
