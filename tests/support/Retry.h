#pragma once
// The one retry policy of the tests: a busy X server refuses a connection now and then
// (EAGAIN, or SDL's start failing right after the previous window closed); a later attempt
// gets through. Without a display every attempt fails quickly.
#include <chrono>
#include <thread>

constexpr int displayAttempts = 10;

// Calls `attempt` until it returns true, at most displayAttempts times, with a short pause between.
template <typename Attempt> bool retryOnDisplay(Attempt attempt) {
    for (int i = 0; i < displayAttempts; ++i) {
        if (attempt())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (i + 1)));
    }
    return false;
}
