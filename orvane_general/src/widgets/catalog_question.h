#pragma once

// The program's question dialogs: a title, a message with an optional second paragraph, a
// dismissing action and an optional confirming one. Yes, no, or nothing when dismissed.
// The dialog opens with its focus ring on its default button, which Enter presses: the
// confirming action for what can be undone or repeated, the dismissing one for what destroys.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvane {

struct CatalogQuestion
{
    QString objectName; // of the dialog's content
    QString title;
    QString message;
    std::optional<QString> note; // a second paragraph
    QString noteKey;
    QString noText = QStringLiteral("انصراف"); // the dismissing action
    QString noKey;
    std::optional<QString> yesText; // none: only the dismissing action
    QString yesKey;
    bool yesFilled = false; // a filled button rather than a text one
    bool yesDanger = false; // in the error colours (only for a destructive answer)
    // Yes deletes, erases, cancels or ends something: Enter then keeps the dismissing action.
    bool destructive = false;
};

QCoro::Task<std::optional<bool>> askCatalogQuestion(QWidget* anchor, CatalogQuestion question);

// The start of a question's content of its own, padded as every question: the content keyed
// `key`, its column and the title at its top.
struct QuestionStart
{
    QWidget* content;
    QVBoxLayout* column;
    QLabel* title;
};
QuestionStart beginQuestion(const QString& key, const QString& title);

} // namespace orvane
