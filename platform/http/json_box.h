#pragma once

#include "platform/http/json_fwd.h"

#include <memory>

namespace orvane {

// A JSON value held by pointer, so that a type can carry one while its header names Json only by
// its forward declaration: only the files that read or write the value need the JSON header.
// Copies are deep, as for a Json member.
class JsonBox
{
public:
    JsonBox() noexcept;  // null
    JsonBox(Json value); // implicit, so a Json goes wherever a JsonBox is asked for
    JsonBox(const JsonBox& other);
    JsonBox(JsonBox&& other) noexcept;
    JsonBox& operator=(const JsonBox& other);
    JsonBox& operator=(JsonBox&& other) noexcept;
    ~JsonBox();

    // An empty object.
    static JsonBox object();

    const Json& operator*() const { return m_value ? *m_value : null(); }
    Json& operator*() { return m_value ? *m_value : materialize(); }
    const Json* operator->() const { return &**this; }
    Json* operator->() { return &**this; }
    operator const Json&() const { return **this; }
    operator Json&() { return **this; }

    // By value: a box without a value equals one holding null.
    friend bool operator==(const JsonBox& a, const JsonBox& b);

private:
    static const Json& null();
    Json& materialize();

    std::unique_ptr<Json> m_value; // none stands for null
};

} // namespace orvane
