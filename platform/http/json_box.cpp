#include "platform/http/json_box.h"

#include "platform/http/json.h"

namespace orvane {

JsonBox::JsonBox() noexcept = default;

JsonBox::JsonBox(Json value) : m_value(std::make_unique<Json>(std::move(value))) {}

JsonBox::JsonBox(const JsonBox& other)
    : m_value(other.m_value ? std::make_unique<Json>(*other.m_value) : nullptr)
{
}

JsonBox::JsonBox(JsonBox&& other) noexcept = default;

JsonBox& JsonBox::operator=(const JsonBox& other)
{
    if (this != &other)
        m_value = other.m_value ? std::make_unique<Json>(*other.m_value) : nullptr;
    return *this;
}

JsonBox& JsonBox::operator=(JsonBox&& other) noexcept = default;

JsonBox::~JsonBox() = default;

bool operator==(const JsonBox& a, const JsonBox& b)
{
    return *a == *b;
}

JsonBox JsonBox::object()
{
    return JsonBox(Json::object());
}

const Json& JsonBox::null()
{
    static const Json value;
    return value;
}

Json& JsonBox::materialize()
{
    m_value = std::make_unique<Json>();
    return *m_value;
}

} // namespace orvane
