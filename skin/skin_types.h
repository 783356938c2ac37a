#pragma once

// The small shared types of the skin engine's interface: element ids, colours, fonts
// and event handlers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// Handle of one element, handed out 1, 2, 3 ...; 0 means no element in every event.
using ElementId = std::int32_t;

// Alpha in bits 24 to 31, then red, green and blue; 0 means no colour wherever an
// option takes a colour.
using ArgbColor = std::uint32_t;

// A colour value with red in the low byte, then green, then blue (the platform's
// COLORREF), and an alpha (255 when not given), as an ArgbColor.
ArgbColor ArgbFromColor(std::uint32_t color, std::optional<std::int32_t> alpha = {});

// The font of a text element. `size` is the em size in pixels; `faceName` is GBK text.
struct FontSpec {
    std::int32_t bold = 0;
    std::int32_t italic = 0;
    std::int32_t strikeout = 0;
    std::int32_t underline = 0;
    std::int32_t size = 9;
    std::string faceName = "宋体";
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// A face not given is "宋体", a size not given 12, flags not given 0.
FontSpec MakeFontSpec(std::optional<std::string> face = {}, std::optional<std::int32_t> size = {},
                      std::optional<std::int32_t> bold = {}, std::optional<std::int32_t> italic = {},
                      std::optional<std::int32_t> strikeout = {},
                      std::optional<std::int32_t> underline = {});

// The fifteen int32 arguments every handler is called with: the event's own first,
// zeros after.
constexpr std::size_t eventArgumentCount = 15;
using EventArguments = std::array<std::int32_t, eventArgumentCount>;

namespace event_handler_detail {

template <typename F, std::size_t... I>
constexpr bool InvocableWith(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, decltype((void)I, std::int32_t{})...>;
}

// The most int32 arguments (up to fifteen) that F accepts; a value above fifteen when
// it accepts none of 0 to 15.
template <typename F, std::size_t N = eventArgumentCount>
constexpr std::size_t Arity() {
    if constexpr (InvocableWith<F>(std::make_index_sequence<N>{})) {
        return N;
    } else if constexpr (N == 0) {
        return eventArgumentCount + 1;
    } else {
        return Arity<F, N - 1>();
    }
}

template <typename F, std::size_t... I>
std::int32_t Invoke(F& function, const EventArguments& arguments, std::index_sequence<I...>) {
    using Result = std::invoke_result_t<F&, decltype((void)I, std::int32_t{})...>;
    if constexpr (std::is_void_v<Result>) {
        function(arguments[I]...);
        return 0;
    } else {
        return static_cast<std::int32_t>(function(arguments[I]...));
    }
}

}  // namespace event_handler_detail

// A function the application registers for an engine event. Any callable taking up to
// fifteen int32 values will do: it receives as many of the fifteen arguments as it
// declares. An empty handler is no handler.
class EventHandler {
public:
    EventHandler() = default;
    EventHandler(std::nullptr_t) {}

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, EventHandler> &&
                 !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 event_handler_detail::Arity<std::decay_t<F>>() <= eventArgumentCount)
    EventHandler(F function) {
        constexpr std::size_t arity = event_handler_detail::Arity<std::decay_t<F>>();
        call = [function = std::move(function)](const EventArguments& arguments) mutable {
            return event_handler_detail::Invoke(function, arguments,
                                                std::make_index_sequence<arity>{});
        };
    }

    explicit operator bool() const { return static_cast<bool>(call); }
    std::int32_t operator()(const EventArguments& arguments) const { return call(arguments); }

private:
    std::function<std::int32_t(const EventArguments&)> call;
};
