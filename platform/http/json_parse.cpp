#include "platform/http/json_parse.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// Gathers the members of open objects and arrays on flat stacks; a container is made when it
// closes, with its final size reserved. Nothing here recurses per level (nor does the
// library's SAX parser), so the depth check below is what keeps deep texts harmless.
class JsonDomBuilder
{
public:
    explicit JsonDomBuilder(Json& root) : m_root(root) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool b) { return value(Json(b)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return value(Json(v)); }
    bool string(std::string& s) { return value(Json(std::move(s))); }
    bool binary(Json::binary_t& b) { return value(Json::binary(std::move(b))); }

    bool start_object(std::size_t) { return open(); }

    bool key(std::string& k)
    {
        m_keys.push_back(std::move(k));
        return true;
    }

    bool end_object()
    {
        const std::size_t start = m_starts.back();
        m_starts.pop_back();
        const std::size_t count = m_items.size() - start;
        const std::size_t firstKey = m_keys.size() - count;
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::string& name = m_keys[firstKey + i];
            // A repeated key keeps its first place and its last value, as Json::parse does.
            const auto found = members.find(name);
            if (found != members.end())
                found->second = std::move(m_items[start + i]);
            else
                members.emplace_back(std::move(name), std::move(m_items[start + i]));
        }
        m_keys.resize(firstKey);
        m_items.resize(start);
        return value(std::move(object));
    }

    bool start_array(std::size_t) { return open(); }

    bool end_array()
    {
        const std::size_t start = m_starts.back();
        m_starts.pop_back();
        Json array(Json::value_t::array);
        auto& elements = array.get_ref<Json::array_t&>();
        elements.reserve(m_items.size() - start);
        for (std::size_t i = start; i < m_items.size(); ++i)
            elements.push_back(std::move(m_items[i]));
        m_items.resize(start);
        return value(std::move(array));
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }

private:
    // False stops the parse: the text is then discarded.
    bool open()
    {
        if (m_starts.size() >= static_cast<std::size_t>(kJsonNestingLimit))
            return false;
        m_starts.push_back(m_items.size());
        return true;
    }

    bool value(Json&& v)
    {
        if (m_starts.empty())
            m_root = std::move(v);
        else
            m_items.push_back(std::move(v));
        return true;
    }

    Json& m_root;
    std::vector<std::size_t> m_starts;
    std::vector<Json> m_items;
    std::vector<std::string> m_keys;
};

} // namespace

Json parseJsonOrDiscarded(std::string_view text)
{
    Json root;
    JsonDomBuilder builder(root);
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return Json(Json::value_t::discarded);
    return root;
}

} // namespace orvane
