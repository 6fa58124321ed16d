#pragma once

// What a loading controller says of itself (see BusinessValueController and
// PagedListController): the states it moves between, the area's exception whose message ends
// in the error state and, for a paged list, one page of the answer.

#include <variant>

namespace orvane {

template<typename LoadingT, typename LoadedT, typename ErrorT, typename FailureT> struct StateShape
{
    using State = std::variant<LoadingT, LoadedT, ErrorT>;
    using Loading = LoadingT;
    using Loaded = LoadedT;
    using Error = ErrorT;
    using Failure = FailureT;
};

template<typename LoadingT, typename LoadedT, typename ErrorT, typename PageT, typename FailureT>
struct ListShape : StateShape<LoadingT, LoadedT, ErrorT, FailureT>
{
    using Page = PageT;
};

} // namespace orvane
