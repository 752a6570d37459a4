#pragma once

#include <string>

namespace vantle {

/// The USB side of a scheduled run: the known-device list with the device matching of a bound
/// task. The main window wires the real one; the scheduler only asks it to start a run.
class IUsbTaskDevices {
public:
    virtual ~IUsbTaskDevices() = default;

    /// Walks the known-device list in order. For each device that MatchTaskDevice accepts for
    /// `identity`, while the run is not marked yet: StartOnBoundDrive with `taskFile`, the
    /// device's drive mask and run mode 0 (silent), after which the run counts as marked.
    /// Returns whether StartOnBoundDrive was called (the caller then sets the run mark).
    virtual bool startOnMatchingDevice(const std::string& taskFile, const std::string& identity) = 0;
};

/// Knows no device: every USB run finds its device missing.
class NullUsbTaskDevices final : public IUsbTaskDevices {
public:
    bool startOnMatchingDevice(const std::string&, const std::string&) override { return false; }
};

}  // namespace vantle
