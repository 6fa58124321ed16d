#pragma once

#include <QString>

namespace orvane {

// The changelog offered once after the program was updated to `version`.
struct WhatsNew
{
    QString version;
    QString changelog; // Markdown, as the hub sent it

    friend bool operator==(const WhatsNew&, const WhatsNew&) = default;
};

} // namespace orvane
