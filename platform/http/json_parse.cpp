#include "platform/http/json_parse.h"

#include <algorithm>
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
        // A repeated key keeps its first place and its last value, as Json::parse does.
        const std::vector<std::size_t>& source = valueOfEachPlace(firstKey, count);
        for (std::size_t i = 0; i < count; ++i) {
            if (source[i] != kRepeated) {
                members.emplace_back(std::move(m_keys[firstKey + i]),
                                     std::move(m_items[start + source[i]]));
            }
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

    static constexpr std::size_t kRepeated = static_cast<std::size_t>(-1);

    // For each of the `count` keys from `firstKey`: where its value comes from (the index of its
    // last occurrence) when it is the key's first occurrence, else kRepeated. The keys are sorted
    // rather than each looked up in the object so far (quadratic in the number of keys); unlike
    // a hash, sorting gives crafted keys no collisions to pile up on.
    const std::vector<std::size_t>& valueOfEachPlace(std::size_t firstKey, std::size_t count)
    {
        m_source.assign(count, kRepeated);
        m_order.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_order[i] = i;
        const std::string* keys = m_keys.data() + firstKey;
        std::sort(m_order.begin(), m_order.end(), [keys](std::size_t a, std::size_t b) {
            const int order = keys[a].compare(keys[b]);
            return order < 0 || (order == 0 && a < b);
        });
        for (std::size_t run = 0; run < count;) {
            std::size_t last = run;
            while (last + 1 < count && keys[m_order[last + 1]] == keys[m_order[run]])
                ++last;
            m_source[m_order[run]] = m_order[last];
            run = last + 1;
        }
        return m_source;
    }

    Json& m_root;
    std::vector<std::size_t> m_starts;
    std::vector<Json> m_items;
    std::vector<std::string> m_keys;
    // Scratch of end_object, kept to spare an allocation per object.
    std::vector<std::size_t> m_order;
    std::vector<std::size_t> m_source;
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
