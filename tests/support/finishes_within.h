// Runs work that might block forever (opening a FIFO, reading a device) so
// that the test fails instead of hanging.
#pragma once

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tavrin::testing {

// Runs the work on a thread of its own and waits for its result up to the
// limit; an exception it throws comes out here. Empty when the work still
// runs at the limit: its thread is then left behind, so the work must own
// everything it uses (capture by value).
template <typename Work>
auto FinishesWithin(std::chrono::seconds limit, Work work) -> std::optional<decltype(work())> {
    using Result = decltype(work());
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread([promise, work = std::move(work)]() mutable {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return result.get();
}

}  // namespace tavrin::testing
