#include "widgets/kit/dialog_parts.h"

#include "widgets/catalog_question.h"
#include "widgets/kit/busy_button.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

QVBoxLayout* dialogColumn(QWidget* dialog, const QString& title, int spacing,
                          const QString& titleKey)
{
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(spacing);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(titleKey);
    heading->setWordWrap(true);
    heading->setFont(currentOrvaneTheme().font(TextRole::titleLarge));
    column->addWidget(heading);
    return column;
}

DialogActions dialogActions(QWidget* dialog, const QString& cancelKey, const QString& confirmText,
                            const QString& confirmKey, std::function<void()> cancel,
                            std::function<void()> confirm)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancelButton = new QPushButton(kDialogCancelText, dialog);
    cancelButton->setObjectName(cancelKey);
    cancelButton->setProperty("orvaneVariant", QStringLiteral("text"));
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, std::move(cancel));
    row->addWidget(cancelButton);
    auto* confirmButton = new BusyButton(confirmText, confirmKey, dialog);
    QObject::connect(confirmButton, &QPushButton::clicked, dialog, std::move(confirm));
    row->addWidget(confirmButton);
    return {row, cancelButton, confirmButton};
}

QCoro::Task<bool> confirmDestructive(QWidget* anchor, DestructiveQuestion question)
{
    const std::optional<bool> yes =
        co_await askCatalogQuestion(anchor, CatalogQuestion{.objectName = std::move(question.key),
                                                            .title = std::move(question.title),
                                                            .message = std::move(question.message),
                                                            .noText = kDialogCancelText,
                                                            .noKey = std::move(question.noKey),
                                                            .yesText = std::move(question.yesText),
                                                            .yesKey = std::move(question.yesKey),
                                                            .yesFilled = true,
                                                            .yesDanger = question.danger,
                                                            .destructive = true});
    co_return yes == true;
}

} // namespace orvane
