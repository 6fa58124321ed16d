/*
 * Builds the widgets that the product import screens are put together from: the file prompt,
 * waiting views, count tiles, issue lists, result bodies and the column mapping controls. The free
 * functions turn the data they are given into a new widget tree and keep no state, so showing
 * changed data means building again. What the user does goes out through the std::function
 * arguments, which the click handlers call unchecked, so they must not be empty. MappingRow is the
 * exception on state: it holds its column, its callback and its combo box, and can be updated in
 * place with setTarget. Object names from import_keys identify the parts, and some are built from
 * row or column data. The labels take their font and colour from the theme current when they are
 * built.
 */
#include "features/catalog/product_import_parts.h"

#include "widgets/kit/bare_layout.h"
#include "widgets/kit/detail_page.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/segment_buttons.h"
#include "widgets/signal_colors.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace import_keys {

// A column headed Price gives product-import-mapping-row-Price; two columns with the same header
// would share one name.
QString mappingRow(const QString& column)
{
    return QStringLiteral("product-import-mapping-row-") + column;
}

// The name carries the current target, so it changes with each choice, and a column without a
// target ends in -null. Both values go into one arg call, which fills the markers in a single
// pass: a header that itself contains %2 is left as it is, where chained calls would replace it.
QString mappingField(const QString& column, std::optional<ProductImportTargetField> target)
{
    return QStringLiteral("product-import-mapping-field-%1-%2")
        .arg(column, target ? toWire(*target) : QStringLiteral("null"));
}

// Extends the name that strategyChoice gives the box around the segments, so changing that
// constant renames the box and both segments together.
QString strategySegment(ProductImportDuplicateStrategy strategy)
{
    return kStrategy + u'-' + toWire(strategy);
}

// Row 12 with field price gives product-import-issue-12-price. The row number goes in first and
// the field last, so a percent sign in the field is not taken for a marker. Two issues on the same
// row and field get the same name.
QString issueTile(const ProductImportRowError& issue)
{
    return QStringLiteral("product-import-issue-%1-%2").arg(issue.row).arg(issue.field);
}

} // namespace import_keys

namespace {

// A default-made QColor is invalid, so a theme that leaves the variant colour unset falls back to
// the normal text colour here.
QColor mutedColor(const OrvaneTheme& theme)
{
    return theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                   : theme.scheme.onSurface;
}

// Shared by nearly all labels here, several of which show text from the imported data. Plain text
// format stops QLabel from guessing at rich text, so a header such as <b>Price</b> appears letter
// for letter. Word wrap is on, so a label that must stay on one line has to be built separately,
// as the sample in MappingRow is.
QLabel* text(const QString& content, TextRole role, const QColor& color, QWidget* parent,
             Qt::Alignment alignment = Qt::AlignLeading)
{
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(currentOrvaneTheme().font(role));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The pixmap is rendered once in the given colour, so the label does not follow a later theme
// change.
QLabel* icon(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(materialIcon(name, color, size).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QString());
    return label;
}

// Three tiles of equal width, 8 apart.
QWidget* tileRow(std::vector<QWidget*> tiles, const QString& key, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = bareRow(row, 8);
    for (QWidget* tile : tiles) {
        // The tiles are made without a parent; from here the row owns them and deletes them with
        // itself.
        tile->setParent(row);
        // The same stretch for each tile is what makes the widths equal, whatever the length of
        // the captions.
        layout->addWidget(tile, 1);
    }
    return row;
}

// The object name goes on the button itself, not on the centring wrapper that is returned, so a
// lookup by name finds the clickable widget.
QWidget* backButton(std::function<void()> back, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("بازگشت به لیست محصولات"), parent);
    button->setObjectName(import_keys::kBackToList);
    // The callback moves into the connection, and the button as context ends the connection when
    // it is destroyed, so the callback cannot run for a deleted button.
    QObject::connect(button, &QPushButton::clicked, button, [back = std::move(back)] { back(); });
    return new ResponsiveCenter(button, 720, parent);
}

} // namespace

namespace {

// Equal stretches above and below share the spare height and keep the content in the middle. The
// box takes the content over, so callers can build it without a parent. The horizontal alignment
// lets the content keep its own preferred width instead of filling the box.
QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addStretch(1);
    content->setParent(box);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

// Adds one tile per issue in the order given, with no sorting or grouping. An empty vector gives
// an empty scroll area; completedBody avoids that by testing first.
QWidget* importIssueList(const std::vector<ProductImportRowError>& issues, const QString& key,
                         int bottomPadding, QWidget* parent)
{
    QScrollArea* scroll = columnFace(key, 720, QMargins(16, 0, 16, bottomPadding), 8, parent);
    QVBoxLayout* column = faceColumn(scroll);
    for (const ProductImportRowError& issue : issues)
        column->addWidget(importIssueTile(issue, scroll->widget()));
    // Takes up the height left over, so a few tiles stay together at the top instead of being
    // spread over the whole area.
    column->addStretch(1);
    return scroll;
}

// Shows the count in bold above its caption. Both inner labels have the same names in every tile,
// so a search for import-count has to start from one particular tile.
QWidget* importCountTile(const QString& label, qint64 count, const QColor& color, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(4);
    QLabel* number =
        text(QString::number(count), TextRole::headlineSmall, color, content, Qt::AlignCenter);
    // The theme's font is copied and only its weight changed, so size and family still follow the
    // text role.
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    number->setObjectName(QStringLiteral("import-count"));
    column->addWidget(number);
    QLabel* caption =
        text(label, TextRole::bodySmall, theme.scheme.onSurface, content, Qt::AlignCenter);
    caption->setObjectName(QStringLiteral("import-count-label"));
    column->addWidget(caption);
    auto* card = new SoftCard(content, parent);
    // The content column already keeps 16 above and below, so the card adds space only at the
    // sides; vertical padding here would come on top of that.
    card->setPadding(QMargins(8, 0, 8, 0));
    // Joins caption and number into one phrase for assistive tools: a count of 12 is announced as
    // the caption, a colon and 12.
    card->setAccessibleName(label + QStringLiteral(": ") + QString::number(count));
    return card;
}

// The error look is the starting value and only skip and warning replace it, so a row error type
// added later would appear as an error until it gets a branch here.
QWidget* importIssueTile(const ProductImportRowError& issue, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QString iconName = QStringLiteral("error_outline");
    QColor color = theme.scheme.error;
    if (issue.type == ProductImportRowErrorType::skip) {
        iconName = QStringLiteral("remove_circle_outline");
        color = mutedColor(theme);
    } else if (issue.type == ProductImportRowErrorType::warning) {
        iconName = QStringLiteral("warning_amber");
        color = stockWarningColor(theme);
    }
    auto* content = new QWidget;
    QVBoxLayout* texts =
        leadingRow(content, QMargins(), icon(iconName, color, 24, content), Qt::AlignTop).texts;
    // Row 5 with field price reads as the word for row, then 5, a dash and price. As in the object
    // name, the field is filled in last so its text is not searched for markers.
    QLabel* title = text(QStringLiteral("ردیف %1 — %2").arg(issue.row).arg(issue.field),
                         TextRole::bodyLarge, theme.scheme.onSurface, content);
    title->setObjectName(QStringLiteral("import-issue-title"));
    texts->addWidget(title);
    QLabel* message = text(issue.message, TextRole::bodyMedium, mutedColor(theme), content);
    message->setObjectName(QStringLiteral("import-issue-message"));
    texts->addWidget(message);
    auto* card = new SoftCard(content, parent);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(import_keys::issueTile(issue));
    return card;
}

// The first screen's prompt: both callbacks only report the click, and reading or saving a file is
// left to the caller.
QWidget* pickFileView(std::function<void()> pick,
                      std::function<void(ProductImportKind)> downloadTemplate, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QScrollArea* scroll = columnFace({}, 560, QMargins(24, 24, 24, 24), 16, parent);
    QWidget* content = scroll->widget();
    QVBoxLayout* column = faceColumn(scroll);
    // Together with the stretch at the end this centres the column when the view is taller than
    // its content.
    column->addStretch(1);
    column->addWidget(icon(QStringLiteral("upload_file"), mutedColor(theme), 72, content));
    column->addWidget(text(
        QStringLiteral(
            "فایل اکسل یا CSV را انتخاب کنید. فایل‌های خروجی خود "
            "اوروان (محصولات یا دسته‌بندی‌ها) به‌صورت خودکار "
            "شناخته می‌شوند و نیازی به تطبیق ستون‌ها ندارند."),
        TextRole::bodyMedium, mutedColor(theme), content, Qt::AlignCenter));
    auto* choose =
        new QPushButton(materialIcon(QStringLiteral("attach_file"), theme.scheme.onPrimary, 20),
                        QStringLiteral("انتخاب فایل"), content);
    choose->setObjectName(import_keys::kPickFile);
    QObject::connect(choose, &QPushButton::clicked, choose, [pick = std::move(pick)] { pick(); });
    column->addWidget(choose, 0, Qt::AlignHCenter);
    QLabel* hint = text(
        QStringLiteral(
            "اگر هر دو فایل را دارید، ابتدا فایل دسته‌بندی‌ها و بعد "
            "فایل محصولات را وارد کنید."),
        TextRole::bodySmall, mutedColor(theme), content, Qt::AlignCenter);
    hint->setObjectName(import_keys::kOrderHint);
    column->addWidget(hint);
    // The helper captures by reference, which is fine because it is used only within this
    // function. The click handler it connects outlives the function and therefore copies the
    // callback and the kind. A move would leave the second button with an empty callback, whereas
    // the pick callback serves a single button and can be moved.
    auto makeTemplate = [&](const QString& label, const QString& key, ProductImportKind kind) {
        auto* button = new QPushButton(
            materialIcon(QStringLiteral("download"), theme.scheme.primary, 20), label);
        button->setObjectName(key);
        button->setProperty("orvaneVariant", QStringLiteral("text"));
        QObject::connect(button, &QPushButton::clicked, button,
                         [downloadTemplate, kind] { downloadTemplate(kind); });
        return button;
    };
    auto* templates = new QHBoxLayout;
    templates->setSpacing(8);
    templates->addStretch(1);
    // Categories stand before products, the same order the hint above asks the user to import them
    // in.
    templates->addWidget(
        makeTemplate(QStringLiteral("دانلود الگوی دسته‌بندی‌ها"),
                     import_keys::kTemplateCategories, ProductImportKind::categories));
    templates->addWidget(makeTemplate(QStringLiteral("دانلود الگوی محصولات"),
                                      import_keys::kTemplateProducts, ProductImportKind::products));
    templates->addStretch(1);
    // The template buttons have no parent until now; adding the nested layout to the column hands
    // them to the widget that column lays out.
    column->addLayout(templates);
    column->addStretch(1);
    return scroll;
}

// The object name is on the inner content, not on the returned box, so look it up among the box's
// children.
QWidget* analyzingView(QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(import_keys::kAnalyzing);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(new ProgressSpinner(36, content), 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("در حال تحلیل فایل..."), TextRole::bodyLarge,
                           theme.scheme.onSurface, content, Qt::AlignCenter));
    return centred(content, parent);
}

QWidget* recognizedExportNotice(ProductImportKind kind, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor background = theme.scheme.primaryContainer.isValid()
                                  ? theme.scheme.primaryContainer
                                  : theme.scheme.primary;
    // Uses the same test as the background so both colours come from one pair. Testing each colour
    // on its own could put container text on the plain primary colour and make it hard to read.
    const QColor foreground = theme.scheme.primaryContainer.isValid()
                                  ? theme.scheme.onPrimaryContainer
                                  : theme.scheme.onPrimary;
    auto* content = new QWidget;
    auto* row = bareRow(content, 12);
    row->addWidget(icon(QStringLiteral("verified"), foreground, 28, content), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* title = text(QStringLiteral("این فایل خروجی اوروان است"), TextRole::titleSmall,
                         foreground, content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    // The two kinds promise different things: a category import builds the tree from the path
    // column and leaves existing categories alone, while a product import finds each product's
    // category by its full path. Change the wording only together with that behaviour.
    texts->addWidget(text(
        kind == ProductImportKind::categories
            ? QStringLiteral(
                  "ستون‌ها خودکار شناخته شد و درخت دسته‌بندی‌ها از ستون «مسیر "
                  "دسته‌بندی» ساخته می‌شود. دسته‌بندی‌های موجود تغییر نمی‌کنند.")
            : QStringLiteral(
                  "ستون‌ها خودکار شناخته شد؛ نیازی به تطبیق ستون‌ها نیست. دسته‌بندی "
                  "هر محصول از مسیر کامل آن پیدا می‌شود."),
        TextRole::bodyMedium, foreground, content));
    row->addLayout(texts, 1);
    auto* card = new SoftCard(content, parent);
    card->setPadding(QMargins(16, 14, 16, 14));
    card->setObjectName(import_keys::kRecognizedNotice);
    card->setColor(background);
    return card;
}

// The three figures are taken from the result as they are; none is worked out from the others. The
// row has the same object name as the one from resultCountsRow, so search within the screen
// concerned.
QWidget* validationCountsRow(const ProductImportValidationResult& result, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    return tileRow(
        {importCountTile(QStringLiteral("کل ردیف‌ها"), result.totalRows,
                         theme.scheme.onSurface),
         importCountTile(QStringLiteral("معتبر"), result.validRows, successColor(theme)),
         importCountTile(QStringLiteral("دارای خطا"), result.errorRows, theme.scheme.error)},
        import_keys::kCounts, parent);
}

// Shows what the import would do. The outer tiles use the same counts for both kinds and only the
// middle one switches: matched categories for a category import, updated products for a product
// import. With 4 created, 10 matched and 1 skipped, a category import shows 4, 10 and 1, and its
// updated count is not shown.
QWidget* previewRow(ProductImportKind kind, const ProductImportPreview& preview, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool categories = kind == ProductImportKind::categories;
    auto* box = new QWidget(parent);
    box->setObjectName(import_keys::kPreview);
    auto* column = bareColumn(box, 6);
    column->addWidget(
        tileRow({importCountTile(categories ? QStringLiteral("دسته‌بندی جدید")
                                            : QStringLiteral("محصول جدید"),
                                 preview.createdCount, successColor(theme)),
                 categories ? importCountTile(QStringLiteral("از قبل موجود"),
                                              preview.categoriesMatched, theme.scheme.primary)
                            : importCountTile(QStringLiteral("به‌روزرسانی"),
                                              preview.updatedCount, theme.scheme.primary),
                 importCountTile(QStringLiteral("نادیده گرفته می‌شود"),
                                 preview.skippedCount, mutedColor(theme))},
                QStringLiteral("product-import-preview-tiles"), box));
    // Only a product import can create categories as a side effect worth noting; for a category
    // import the first tile already tells how many are new. A count of 0 leaves the note out, and
    // 3 gives a line that starts with 3.
    if (!categories && preview.categoriesCreated > 0) {
        QLabel* note =
            text(QStringLiteral("%1 دسته‌بندی جدید هم ساخته می‌شود.")
                     .arg(preview.categoriesCreated),
                 TextRole::bodySmall, mutedColor(theme), box);
        note->setObjectName(import_keys::kPreviewCategoriesNote);
        column->addWidget(note);
    }
    return box;
}

// The finished counterpart of previewRow, with captions in the past tense and the same switch of
// the middle tile. The kind is read from the job, so the captions match the job whose counts are
// shown.
QWidget* resultCountsRow(const ProductImportJob& job, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const bool categories = job.kind == ProductImportKind::categories;
    return tileRow(
        {importCountTile(QStringLiteral("ایجادشده"), job.createdCount, successColor(theme)),
         categories ? importCountTile(QStringLiteral("از قبل موجود"), job.categoriesMatched,
                                      theme.scheme.primary)
                    : importCountTile(QStringLiteral("به‌روزرسانی‌شده"),
                                      job.updatedCount, theme.scheme.primary),
         importCountTile(QStringLiteral("نادیده‌گرفته‌شده"), job.skippedCount,
                         mutedColor(theme))},
        import_keys::kCounts, parent);
}

// Only the queued status has a title of its own; any other status reads as running. The caller
// must therefore send completed and failed jobs to their own bodies.
QWidget* inProgressBody(const ProductImportJob& job, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(import_keys::kInProgress);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(new ProgressSpinner(36, content), 0, Qt::AlignHCenter);
    QLabel* title = text(job.status == ProductImportJobStatus::queued
                             ? QStringLiteral("در صف پردازش قرار دارد...")
                             : QStringLiteral("در حال ورود اطلاعات..."),
                         TextRole::titleMedium, theme.scheme.onSurface, content, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("product-import-in-progress-title"));
    column->addWidget(title);
    // This tests whether a total is present, not whether it is above zero: with no total the line
    // is left out, while a total of 0 would still be shown as 0 rows.
    if (job.totalRows) {
        QLabel* rows = text(QStringLiteral("%1 ردیف در حال پردازش است.").arg(*job.totalRows),
                            TextRole::bodyMedium, mutedColor(theme), content, Qt::AlignCenter);
        rows->setObjectName(QStringLiteral("product-import-in-progress-rows"));
        column->addWidget(rows);
    }
    return centred(content, parent);
}

// Stacks the summary, the issues and the back button. Only the issue list scrolls, so the counts
// and the button stay in view however long the report is.
QWidget* completedBody(const ProductImportJob& job, std::function<void()> back, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget(parent);
    body->setObjectName(import_keys::kCompleted);
    auto* column = new QVBoxLayout(body);
    // There is no side margin here because the summary, the issue list and the back row each bring
    // their own 16; adding it here as well would indent them by 32.
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(12);

    auto* top = new QWidget;
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 0, 16, 0);
    topColumn->setSpacing(12);
    topColumn->addWidget(icon(QStringLiteral("check_circle"), successColor(theme), 72, top));
    QLabel* title =
        text(job.kind == ProductImportKind::categories
                 ? QStringLiteral(
                       "ورود دسته‌بندی‌ها با موفقیت انجام شد.")
                 : QStringLiteral("ورود اطلاعات با موفقیت انجام شد."),
             TextRole::titleMedium, theme.scheme.onSurface, top, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("product-import-completed-title"));
    topColumn->addWidget(title);
    topColumn->addWidget(resultCountsRow(job, top));
    if (job.kind == ProductImportKind::products && job.categoriesCreated > 0) {
        QLabel* note = text(QStringLiteral("%1 دسته‌بندی جدید هم ساخته شد.")
                                .arg(job.categoriesCreated),
                            TextRole::bodySmall, mutedColor(theme), top, Qt::AlignCenter);
        note->setObjectName(import_keys::kResultCategoriesNote);
        topColumn->addWidget(note);
    }
    column->addWidget(new ResponsiveCenter(top, 720, body));
    // Exactly one item takes the spare height, either the list or an empty stretch, so the back
    // button sits at the bottom in both cases. A job can complete and still carry issues, which
    // are then listed under the success title.
    if (job.errorReport.empty())
        column->addStretch(1);
    else
        column->addWidget(importIssueList(job.errorReport, import_keys::kResultErrorList, 8, body),
                          1);
    // The callback is moved away here, so it must not be used further down.
    QWidget* backRow = backButton(std::move(back), body);
    backRow->setContentsMargins(16, 0, 16, 0);
    column->addWidget(backRow);
    return body;
}

// Shows the message as given, in plain text. The button is built here instead of through
// backButton because it sits centred under the message at its own width, but it shares the object
// name, so both result bodies are left through the same key.
QWidget* failedBody(const QString& message, std::function<void()> back, QWidget* parent)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(import_keys::kFailed);
    // Caps the line length on wide windows; centred then places the narrower block in the middle.
    content->setMaximumWidth(560);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(icon(QStringLiteral("error_outline"), theme.scheme.error, 72, content));
    QLabel* shown =
        text(message, TextRole::bodyLarge, theme.scheme.onSurface, content, Qt::AlignCenter);
    shown->setObjectName(QStringLiteral("product-import-failed-message"));
    column->addWidget(shown);
    auto* button = new QPushButton(QStringLiteral("بازگشت به لیست محصولات"), content);
    button->setObjectName(import_keys::kBackToList);
    QObject::connect(button, &QPushButton::clicked, button, [back = std::move(back)] { back(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    return centred(content, parent);
}

// The group makes the segments exclusive, so choosing one clears the other without any code here.
// If current matches neither segment, none starts out checked.
QWidget* strategyChoice(ProductImportDuplicateStrategy current,
                        std::function<void(ProductImportDuplicateStrategy)> change, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(import_keys::kStrategy);
    auto* row = bareRow(box, 0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    const std::pair<ProductImportDuplicateStrategy, QString> segments[] = {
        {ProductImportDuplicateStrategy::createOnly, QStringLiteral("فقط ایجاد جدید")},
        {ProductImportDuplicateStrategy::upsert,
         QStringLiteral("به‌روزرسانی موجودها")}};
    for (const auto& [strategy, label] : segments) {
        auto* segment = new QPushButton(label, box);
        segment->setObjectName(import_keys::strategySegment(strategy));
        makeSegment(segment);
        // Qt ignores setChecked on a button that is not checkable, so this has to stay after
        // makeSegment, where the button is set up.
        segment->setChecked(strategy == current);
        group->addButton(segment);
        row->addWidget(segment, 1);
        // clicked comes from the user and not from setChecked, so marking the initial segment does
        // not call the callback. It also fires when the chosen segment is pressed again, so change
        // must cope with receiving the current value. The callback is copied for each segment, and
        // strategy is captured by name because a structured binding could not be captured directly
        // before C++20.
        QObject::connect(segment, &QPushButton::clicked, segment,
                         [change, strategy = strategy] { change(strategy); });
    }
    return box;
}

// Puts the column's title and sample beside a combo box of targets. The callback runs only when
// the user picks an item, not for the initial target or a later setTarget, so an owner can update
// the row without hearing its own change back.
MappingRow::MappingRow(const QString& column, const QString& sample,
                       std::optional<ProductImportTargetField> target, Change change,
                       QWidget* parent)
    : QWidget(parent), m_column(column), m_change(std::move(change))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    setObjectName(import_keys::mappingRow(column));
    auto* outer = bareColumn(this);

    auto* source = new QWidget;
    auto* sourceColumn = bareColumn(source, 2);
    QLabel* title = text(column, TextRole::titleSmall, theme.scheme.onSurface, source);
    title->setObjectName(QStringLiteral("product-import-mapping-title"));
    sourceColumn->addWidget(title);
    if (!sample.isEmpty()) {
        // Built by hand rather than with text because the sample must not wrap: a long value would
        // make its row much taller than the others.
        auto* shown = new QLabel(source);
        shown->setObjectName(QStringLiteral("product-import-mapping-sample"));
        shown->setTextFormat(Qt::PlainText);
        shown->setFont(theme.font(TextRole::bodySmall));
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, mutedColor(theme));
        shown->setPalette(palette);
        shown->setText(sample);
        shown->setToolTip(sample);
        // A Latin sample (a code, a price) still sits on the row's leading side.
        shown->setAlignment((QGuiApplication::layoutDirection() == Qt::RightToLeft
                                 ? Qt::AlignRight
                                 : Qt::AlignLeft) |
                            Qt::AlignAbsolute | Qt::AlignVCenter);
        shown->setMinimumWidth(0);
        // With the width hint ignored, a long sample is cut off at the space available instead of
        // widening the row; the tooltip holds the full value.
        shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        sourceColumn->addWidget(shown);
    }

    auto* targetBox = new QWidget;
    auto* targetColumn = bareColumn(targetBox, 2);
    targetColumn->addWidget(
        text(QStringLiteral("فیلد مقصد"), TextRole::bodySmall, mutedColor(theme), targetBox));
    m_field = new QComboBox(targetBox);
    m_field->setAccessibleName(QStringLiteral("فیلد مقصد"));
    // The width follows the 8 characters set below rather than the longest label, so long field
    // names cannot stretch the row.
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->setMinimumContentsLength(8);
    // Seen when no item is current, which is how setTarget shows a target the list does not offer.
    m_field->setPlaceholderText(QStringLiteral("فیلد مقصد"));
    // This item must stay first and without data: setTarget selects it by index 0, and the handler
    // below reads missing data as no target.
    m_field->addItem(QStringLiteral("چشم‌پوشی از این ستون"));
    for (ProductImportTargetField field : offeredProductImportTargetFields())
        m_field->addItem(productImportTargetFieldLabel(field), static_cast<int>(field));
    targetColumn->addWidget(m_field);
    // activated is sent only for a user's choice, unlike currentIndexChanged, and also when the
    // same item is chosen again. Picking the first item gives an invalid variant and so no target;
    // any other item gives its stored enum value.
    connect(m_field, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_field->itemData(index);
        const std::optional<ProductImportTargetField> picked =
            data.isValid() ? std::optional(static_cast<ProductImportTargetField>(data.toInt()))
                           : std::nullopt;
        // The row is brought up to date before the owner is told, so its object name already fits
        // the new target when the callback runs, and nothing in the row is touched after it.
        setTarget(picked);
        m_change(picked);
    });

    auto* row = new ResponsiveFieldRow({source, targetBox}, 420);
    auto* card = new SoftCard(row, this);
    card->setPadding(QMargins(12, 10, 12, 10));
    outer->addWidget(card);
    // Has to come after the list is filled: before that the combo box has nothing to select, and
    // even an offered target would end up showing the placeholder. It also gives the field its
    // first object name.
    setTarget(target);
}

// Moves the row to a target without calling the callback. The object name follows the target even
// when the list has no item for it, so the name still tells what is mapped while the box looks
// empty.
void MappingRow::setTarget(std::optional<ProductImportTargetField> target)
{
    m_field->setObjectName(import_keys::mappingField(m_column, target));
    // A target the list does not offer (a path of an own export, an unknown one) shows no item
    // until the user picks one.
    const int index = target ? m_field->findData(static_cast<int>(*target)) : 0;
    // Setting the index sends currentIndexChanged; blocking it for the rest of this function keeps
    // a change made by code from looking like a user's choice to a listener.
    const QSignalBlocker quiet(m_field);
    // The third offered field is at index 3, since index 0 is the ignore item. findData returns -1
    // for a target that is not offered, which clears the selection and brings up the placeholder.
    m_field->setCurrentIndex(index);
}

} // namespace orvane
