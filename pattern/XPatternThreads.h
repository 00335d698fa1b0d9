#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

// Runs work(k) for k in [0, count) on several threads at once (every k
// once, in no particular order) and passes on the first failure.
template <class Work>
void InParallel(int32_t count, Work work) {
    const unsigned cores = std::thread::hardware_concurrency();
    const int32_t parts =
        std::min<int32_t>(static_cast<int32_t>(std::min(std::max(cores, 1u), 8u)), count);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(std::max(parts, 1)));
    auto run = [&](int32_t part) {
        try {
            for (int32_t k = part; k < count; k += parts) work(k);
        } catch (...) {
            failures[static_cast<size_t>(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int32_t part = 1; part < parts; ++part) helpers.emplace_back(run, part);
    if (parts > 0) run(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}
