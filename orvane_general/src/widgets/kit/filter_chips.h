#pragma once

// The chips of one filter in a list page's chip row: an "all" chip standing for no choice (when
// the filter has one), then a chip per value. A click only reports its value; the page decides
// the new filter and shows it with select().

#include "widgets/catalog_chip.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

template<typename T> class FilterChips
{
public:
    using Text = std::function<QString(T)>;

    struct AllChip
    {
        QString text;
        QString key;
    };

    // Makes the chips and appends them to `row`: a value's chip says `text(value)`, is keyed
    // `key(value)` and leads with the icon `icon(value)` when one is given. `chosen` hears the
    // clicked chip's value, none for the "all" chip.
    void build(std::vector<QWidget*>& row, QObject* context, std::optional<AllChip> all,
               std::initializer_list<T> values, const Text& text, const Text& key,
               const std::function<void(std::optional<T>)>& chosen, const Text& icon = {})
    {
        if (all) {
            m_all = new CatalogChip(all->text);
            m_all->setObjectName(all->key);
            QObject::connect(m_all, &CatalogChip::clicked, context,
                             [chosen] { chosen(std::nullopt); });
            row.push_back(m_all);
        }
        for (const T value : values) {
            auto* chip = new CatalogChip(text(value), icon ? icon(value) : QString());
            chip->setObjectName(key(value));
            QObject::connect(chip, &CatalogChip::clicked, context,
                             [chosen, value] { chosen(value); });
            m_chips.push_back({chip, value});
            row.push_back(chip);
        }
    }

    // Selects the chip of `value`, or the "all" chip for none.
    void select(const std::optional<T>& value) const
    {
        if (m_all)
            m_all->setSelected(!value);
        for (const auto& [chip, chipValue] : m_chips)
            chip->setSelected(value == chipValue);
    }

private:
    CatalogChip* m_all = nullptr;
    std::vector<std::pair<CatalogChip*, T>> m_chips;
};

} // namespace orvane
