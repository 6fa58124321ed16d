#pragma once

// The one list of a small picker (a return's original, a side cost's service): read once, read
// again on retry, its answer dropped when a newer read or a failure shown since replaced it.

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "foundation/invoicing_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// Tells the picker showing the list that it changed.
class PickerListNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

template<typename T> class PickerList : public PickerListNotifier
{
public:
    using Reader = std::function<QCoro::Task<std::vector<T>>()>;

    explicit PickerList(Reader read, QObject* parent = nullptr)
        : PickerListNotifier(parent), m_read(std::move(read))
    {
    }

    // Reads the list; rows already shown stay until the answer replaces them.
    void load()
    {
        m_error.reset();
        emit changed();
        runDetached(fetch());
    }

    // Shows a failure of the picker's own (a write); a read under way would hide it.
    void showFailure(QString message)
    {
        ++m_generation;
        m_error = std::move(message);
        emit changed();
    }

    // None until the first read succeeds.
    const std::optional<std::vector<T>>& items() const { return m_items; }
    const std::optional<QString>& error() const { return m_error; }

private:
    QCoro::Task<> fetch()
    {
        const quint64 generation = ++m_generation;
        std::optional<QString> failure;
        try {
            std::vector<T> items = co_await guarded(this, m_read());
            if (generation != m_generation)
                co_return;
            m_items = std::move(items);
        } catch (const InvoicingException& failed) {
            failure = failed.message();
        } catch (const CatalogException& failed) {
            failure = failed.message();
        } catch (...) {
            // Nobody awaits this task: any other failure is shown the same way.
            failure = genericFallbackText();
        }
        if (generation != m_generation)
            co_return;
        if (failure)
            m_error = std::move(failure);
        emit changed();
    }

    Reader m_read;
    std::optional<std::vector<T>> m_items;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
};

} // namespace orvane
