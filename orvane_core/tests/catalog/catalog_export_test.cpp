/*
 * Checks how an exported product workbook gets its file name and reaches the disk, and how barcode
 * text is reduced to its code. A name is taken from the Content-Disposition header, made safe for
 * the file system, and offered to a location chooser; the saver then writes the bytes where the
 * chooser points. The saver tests replace the chooser with a scripted coroutine that records each
 * request, so no dialog opens and files land in a temporary folder. The coroutines are run to
 * their end with syncAwait.
 */
#include "catalog/barcode.h"
#include "catalog/catalog_export.h"
#include "catalog/catalog_providers.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvane {
namespace {

using testing::syncAwait;

// Only the part after the last slash or backslash counts. Control and direction marks are dropped,
// while the zero-width non-joiner stays because Persian spelling needs it. Each forbidden
// character becomes an underscore, so "a:b*c?<d>|" and a quote give a_b_c__d___. Device names are
// matched on the part before the first dot, without trailing spaces, which is why "NUL
// .report.xlsx" gets a prefix and COM10 does not. The base is cut to 120 characters before the
// extension.
TEST(CatalogExportName, TheServersNameIsReducedToASafeBaseName)
{
    // Returned when cleaning leaves no base name, as with "..", blanks, "folder/" or a bare
    // ".xlsx".
    const QString fallback = QStringLiteral("products.xlsx");
    const struct
    {
        QString given;
        QString safe;
    } cases[] = {
        {QStringLiteral("products-1403.xlsx"), QStringLiteral("products-1403.xlsx")},
        {QStringLiteral("محصولات.XLSX"), QStringLiteral("محصولات.XLSX")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd.xlsx")},
        {QStringLiteral("..\\..\\Windows\\win.ini"), QStringLiteral("win.ini.xlsx")},
        {QStringLiteral("C:\\Users\\x\\report.xlsx"), QStringLiteral("report.xlsx")},
        {QStringLiteral("report..xlsx"), QStringLiteral("report.xlsx")},
        {QStringLiteral("a...b.xlsx"), QStringLiteral("a.b.xlsx")},
        {QStringLiteral(".hidden.xlsx"), QStringLiteral("hidden.xlsx")},
        {QStringLiteral("a\u0001b\r\n\t.xlsx"), QStringLiteral("ab.xlsx")},
        {QStringLiteral("a:b*c?<d>|\".xlsx"), QStringLiteral("a_b_c__d___.xlsx")},
        {QStringLiteral("invoice\u202Excslx.exe"), QStringLiteral("invoicexcslx.exe.xlsx")},
        {QStringLiteral("data.csv"), QStringLiteral("data.csv.xlsx")},
        {QStringLiteral("CON.xlsx"), QStringLiteral("_CON.xlsx")},
        {QStringLiteral("lpt1"), QStringLiteral("_lpt1.xlsx")},
        {QStringLiteral("COM\u00B9.xlsx"), QStringLiteral("_COM\u00B9.xlsx")},
        {QStringLiteral("lpt\u00B3.report"), QStringLiteral("_lpt\u00B3.report.xlsx")},
        {QStringLiteral("COM0"), QStringLiteral("_COM0.xlsx")},
        {QStringLiteral("NUL .report.xlsx"), QStringLiteral("_NUL .report.xlsx")},
        {QStringLiteral("COM10.xlsx"), QStringLiteral("COM10.xlsx")},
        {QStringLiteral("a\u061Cb.xlsx"), QStringLiteral("ab.xlsx")},
        {QStringLiteral("\u200Fگزارش\u2067x\u2069\u200C.xlsx"),
         QStringLiteral("گزارشx\u200C.xlsx")},
        {QStringLiteral("name. . "), QStringLiteral("name.xlsx")},
        {QStringLiteral(".."), fallback},
        {QStringLiteral(""), fallback},
        {QStringLiteral("   "), fallback},
        {QStringLiteral("folder/"), fallback},
        {QStringLiteral(".xlsx"), fallback},
        {QStringLiteral("\u0007\u202E"), fallback},
        {QString(300, u'a') + QStringLiteral(".xlsx"),
         QString(120, u'a') + QStringLiteral(".xlsx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeExportFileName(c.given, fallback), c.safe) << c.given.toStdString();
}

// The parameter name is matched in lower case only, and the extended filename* form is not read. A
// missing closing quote is tolerated, while an empty value counts as no name, so the caller sees
// nullopt instead of an empty string.
TEST(CatalogExportName, TheNameComesFromThePlainFilenameParameter)
{
    const struct
    {
        const char* header;
        std::optional<QString> name;
    } cases[] = {
        {R"(attachment; filename="a b.xlsx")", QStringLiteral("a b.xlsx")},
        {"attachment; filename=a.xlsx", QStringLiteral("a.xlsx")},
        {"attachment; filename=a.xlsx; size=3", QStringLiteral("a.xlsx")},
        {R"(attachment; filename="a.xlsx)", QStringLiteral("a.xlsx")},
        {"attachment; filename*=UTF-8''a.xlsx", std::nullopt},
        {"attachment; FILENAME=a.xlsx", std::nullopt},
        {"attachment", std::nullopt},
        {R"(attachment; filename="")", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameFromContentDisposition(QString::fromLatin1(c.header)), c.name)
            << c.header;
}

// Each test gets its own fixture, so the folder starts empty and the list of requests starts at
// zero.
class CatalogExportSaverTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    std::vector<CatalogSaveRequest> asked;
    // The length is given because the data holds a NUL byte, where a plain C string would end: 2
    // letters, 3 control bytes and 4 letters make 9. The literal is split after \x00 because the d
    // and a of "data" would otherwise be read as further hex digits.
    const CatalogExportFile file{QByteArray("PK\x03\x04\x00"
                                            "data",
                                            9),
                                 QStringLiteral("a.xlsx")};

    // Builds a chooser that notes the request and answers with the given path. The captures live
    // in the lambda object and not in the coroutine frame, so the chooser must stay alive until
    // its task has finished.
    CatalogSaveLocationChooser answering(std::optional<QString> path)
    {
        return [this, path](CatalogSaveRequest request) -> QCoro::Task<std::optional<QString>> {
            asked.push_back(std::move(request));
            co_return path;
        };
    }

    // A file that can't be opened reads as empty, which never equals the nine bytes of the sample,
    // so a missing file fails the comparison.
    QByteArray contentsOf(const QString& path)
    {
        QFile saved(path);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    }
};

TEST_F(CatalogExportSaverTest, SavesWhereTheUserChose)
{
    const struct
    {
        const char* name;
        QString chosen;
        QString written;
    } cases[] = {
        {"with the extension", folder.filePath(QStringLiteral("out.xlsx")),
         folder.filePath(QStringLiteral("out.xlsx"))},
        {"without it", folder.filePath(QStringLiteral("plain")),
         folder.filePath(QStringLiteral("plain.xlsx"))},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(syncAwait(defaultCatalogExportSaver(file, answering(c.chosen)))) << c.name;
        EXPECT_EQ(contentsOf(c.written), file.bytes) << c.name;
    }
    // One question per save. The checks below stop the test first if the count is off, since
    // indexing a shorter vector would be undefined.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QStringLiteral("ذخیره فایل اکسل"));
    EXPECT_EQ(asked[0].extension, QStringLiteral("xlsx"));
    EXPECT_EQ(asked[0].proposedName, QStringLiteral("a.xlsx"));
}

// No path and an empty path both mean cancelled: the saver answers false without throwing, and no
// file is left in the folder.
TEST_F(CatalogExportSaverTest, CancellingWritesNothing)
{
    EXPECT_FALSE(syncAwait(defaultCatalogExportSaver(file, answering(std::nullopt))));
    EXPECT_FALSE(syncAwait(defaultCatalogExportSaver(file, answering(QString()))));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// The parent folder "gone" does not exist and the saver does not create it. The failure arrives as
// an exception with a message for the user, which keeps it apart from the false of a cancelled
// save.
TEST_F(CatalogExportSaverTest, AFileThatCannotBeWrittenIsACatalogError)
{
    const QString missingFolder = folder.filePath(QStringLiteral("gone/out.xlsx"));
    try {
        syncAwait(defaultCatalogExportSaver(file, answering(missingFolder)));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const CatalogException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ذخیره فایل انجام نشد. لطفاً دوباره تلاش کنید."));
    }
}

TEST_F(CatalogExportSaverTest, TheEntrySavesThroughTheApplicationsChooser)
{
    {
        // The chooser has no usable default, so reading the saver without an override fails at the
        // read, before any file is offered.
        ProviderContainer bare;
        EXPECT_THROW(bare.read(catalogExportSaverProvider), ProviderException);
    }
    const QString target = folder.filePath(QStringLiteral("entry.xlsx"));
    ProviderContainer container(
        {catalogSaveLocationChooserProvider.overrideWithValue(answering(target))});
    const CatalogExportSaver save = container.read(catalogExportSaverProvider);
    EXPECT_TRUE(syncAwait(save(file)));
    EXPECT_EQ(contentsOf(target), file.bytes);
}

// Persian and Arabic-Indic digits become ASCII. Spaces, line separators and zero-width characters
// go wherever they stand, while letters, their case and punctuation stay. Text made of fillers
// alone gives an empty code.
TEST(Barcodes, NormalisingKeepsOnlyTheCode)
{
    const struct
    {
        QString text;
        QString code;
    } cases[] = {
        {QStringLiteral("۶۲۶۰۱۲۳"), QStringLiteral("6260123")},
        {QStringLiteral("٠١٢٣"), QStringLiteral("0123")},
        {QStringLiteral(" 626 0123\t\n"), QStringLiteral("6260123")},
        {QStringLiteral("62\u00a060\u2003\u3000"), QStringLiteral("6260")},
        {QStringLiteral("\u200c12\u200b3\ufeff"), QStringLiteral("123")},
        {QStringLiteral("12\u2028\u202934"), QStringLiteral("1234")},
        {QStringLiteral("AbC-12_x/9"), QStringLiteral("AbC-12_x/9")},
        {QStringLiteral(" \u200c\t"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeBarcode(c.text), c.code) << c.text.toStdString();
}

} // namespace
} // namespace orvane
