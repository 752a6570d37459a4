#pragma once

#include <cstddef>
#include <cstdint>

namespace vantle::test {

/// Watches the heap while it lives: the most bytes held at once beyond what was held when it
/// started, and the largest single block asked for. Counts every allocation of the process
/// (Qt's too) in a sanitizer build, C++ allocations otherwise. One meter at a time; link
/// AllocationMeter.cpp into the test executable.
class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    std::size_t peakBytes() const;
    std::size_t largestBlock() const;
};

/// CPU time of the calling thread, in seconds: what one reader's work costs, whatever else the
/// machine does meanwhile.
double threadSeconds();

}  // namespace vantle::test
