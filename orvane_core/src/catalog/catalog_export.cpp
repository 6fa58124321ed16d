/*
 * Downloads a spreadsheet and saves it where the user chooses. The download takes its name from
 * the response header or the caller's default, and either one is reduced to a plain file name
 * before it is put in the result. The saver proposes that name, waits for the chosen path and
 * writes the bytes through a temporary file. HTTP and write failures leave as CatalogException,
 * while a cancelled dialog is only a false result.
 */
#include "catalog/catalog_export.h"

#include "api/api_request.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

const QString kXlsxSuffix = QStringLiteral(".xlsx");
// Long enough for any real export name, short enough for every file system.
constexpr qsizetype kMaxExportStemLength = 120;

// Every bidi control: the Arabic letter mark, the marks, embeddings, overrides and isolates.
bool isDirectionMark(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isRefusedByWindows(char16_t c)
{
    return c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Windows numbers ports with 0 to 9 and the superscripts ¹ ² ³ too, and drops blanks before
// the extension ("NUL .xlsx" is the device).
bool isWindowsDeviceName(const QString& stem)
{
    static const QRegularExpression device(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(CON|PRN|AUX|NUL|(COM|LPT)[0-9\\x{B9}\\x{B2}\\x{B3}])")),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(stem.trimmed()).hasMatch();
}

// Leading dots would hide the file or climb folders; trailing dots and blanks Windows drops.
QString trimExportName(QString name)
{
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u'.' || name[start].isSpace()))
        ++start;
    qsizetype end = name.size();
    while (end > start && (name[end - 1] == u'.' || name[end - 1].isSpace()))
        --end;
    return name.mid(start, end - start);
}

QString reduceExportName(const QString& candidate)
{
    QString name = candidate;
    // Both separators count on every platform: "../../a:b..xlsx" is cut to "a:b..xlsx" here, then
    // becomes "a_b..xlsx" and at last "a_b.xlsx".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);

    QString kept;
    kept.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        if (c.category() == QChar::Other_Control || isDirectionMark(c.unicode()))
            continue;
        kept.append(isRefusedByWindows(c.unicode()) ? QChar(u'_') : c);
    }
    // Must run after the loop above, because dropping a mark that stood between two dots creates a
    // new run of dots.
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    kept.replace(dots, QStringLiteral("."));

    QString suffix = kXlsxSuffix;
    // The suffix is set aside so that the length limit and the trimming touch only the stem. Its
    // case is kept: "A.XLSX" stays so, while "a.csv" becomes "a.csv.xlsx".
    if (kept.endsWith(kXlsxSuffix, Qt::CaseInsensitive)) {
        suffix = kept.right(kXlsxSuffix.size());
        kept.chop(kXlsxSuffix.size());
    }
    QString stem = trimExportName(kept);
    if (stem.size() > kMaxExportStemLength) {
        stem.truncate(kMaxExportStemLength);
        // The limit counts UTF-16 units, so the cut can split a surrogate pair; the orphaned first
        // half goes too, leaving 119 units.
        if (stem.back().isHighSurrogate())
            stem.chop(1);
        // The cut may have exposed a dot or blank at the new end.
        stem = trimExportName(stem);
    }
    if (stem.isEmpty())
        return {};
    // Only the part before the first dot decides: "nul.tar" is tested as "nul" and becomes
    // "_nul.tar".
    if (isWindowsDeviceName(stem.section(u'.', 0, 0)))
        stem.prepend(u'_');
    return stem + suffix;
}

} // namespace

std::optional<QString> fileNameFromContentDisposition(const QString& header)
{
    // The group needs at least one character, so an empty quoted name gives no match and the
    // caller's default stays.
    static const QRegularExpression pattern(QStringLiteral("filename=\"?([^\";]+)\"?"));
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString safeExportFileName(const QString& candidate, const QString& defaultName)
{
    QString reduced = reduceExportName(candidate);
    // The default passes through the same reduction, so "products" comes out as "products.xlsx";
    // the fixed name is used only when both reduce to nothing.
    if (reduced.isEmpty())
        reduced = reduceExportName(defaultName);
    return reduced.isEmpty() ? QStringLiteral("export.xlsx") : reduced;
}

QCoro::Task<CatalogExportFile> downloadCatalogExport(std::shared_ptr<HubApiClient> client,
                                                     QString path, QString defaultName,
                                                     QueryParameters query)
{
    HttpRequest request = apiRequest("GET", std::move(path), std::move(query));
    // The spreadsheet is binary, and the result below is filled from rawBody.
    request.responseType = ResponseType::bytes;
    HttpResponse response =
        co_await sendApi(std::move(client), std::move(request), &CatalogException::fromFailure);
    QString name = defaultName;
    if (const auto header = response.headers.value(QStringLiteral("content-disposition")))
        if (auto given = fileNameFromContentDisposition(*header))
            name = std::move(*given);
    co_return CatalogExportFile{std::move(response.rawBody), safeExportFileName(name, defaultName)};
}

QString catalogSaveDialogTitle()
{
    return QStringLiteral("ذخیره فایل اکسل");
}

QCoro::Task<bool> defaultCatalogExportSaver(CatalogExportFile file,
                                            CatalogSaveLocationChooser choose)
{
    // The name is copied, not moved; `file` is held by value, so its bytes stay alive while the
    // dialog is open.
    CatalogSaveRequest request{catalogSaveDialogTitle(), QStringLiteral("xlsx"), file.fileName};
    std::optional<QString> chosen = co_await choose(std::move(request));
    if (!chosen || chosen->isEmpty())
        co_return false;
    QString path = *chosen;
    if (!path.endsWith(kXlsxSuffix, Qt::CaseInsensitive))
        path += kXlsxSuffix;
    QSaveFile out(path);
    // The order matters: commit() is what replaces the target, so it is reached only after a
    // successful open and a complete write. A short write counts as a failure, and an existing
    // file then stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() ||
        !out.commit()) {
        out.cancelWriting();
        throw CatalogException(QStringLiteral("ذخیره فایل انجام نشد. لطفاً دوباره تلاش کنید."));
    }
    co_return true;
}

} // namespace orvane
