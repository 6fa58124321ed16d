#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvane {

// The choice a form made last time on this device, one text per purpose key ("product_type",
// "product_category_id", "account_root_type"); not scoped by user or business.
class LastChoiceStore
{
public:
    virtual ~LastChoiceStore() = default;

    // The remembered text, or nothing (also when what is stored cannot be read as a text).
    // Answers at once.
    virtual std::optional<QString> read(const QString& key) const = 0;
    // Replaces the remembered text; completes once the device store has taken it and passes on
    // its failure (forms ignore it: a lost choice only costs a preselection).
    virtual QCoro::Task<> write(QString key, QString value) = 0;
};

} // namespace orvane
