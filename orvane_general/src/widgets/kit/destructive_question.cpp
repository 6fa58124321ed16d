/*
 * Asks a yes-or-no question styled as destructive, by filling a catalog question and awaiting its
 * answer. The question is taken by value, so its strings can be moved on.
 */
#include "widgets/kit/destructive_question.h"

#include "widgets/catalog_question.h"

namespace orvane {

QCoro::Task<bool> confirmDestructive(QWidget* anchor, DestructiveQuestion question)
{
    CatalogQuestion ask;
    ask.objectName = std::move(question.objectName);
    ask.title = std::move(question.title);
    ask.message = std::move(question.message);
    ask.noText = QStringLiteral("انصراف");
    ask.yesText = std::move(question.yesText);
    ask.yesKey = std::move(question.yesKey);
    ask.destructive = true;
    ask.yesFilled = true;
    const std::optional<bool> yes = co_await askCatalogQuestion(anchor, std::move(ask));
    // An empty optional, like a no, compares unequal to true.
    co_return yes == true;
}

} // namespace orvane
