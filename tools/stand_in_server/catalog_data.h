#pragma once

namespace orvane::standin {

// One business's catalog.
struct CatalogData
{
};

} // namespace orvane::standin
