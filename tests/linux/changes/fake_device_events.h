// Device events of the test's own, in place of udev's monitor: the kernel cannot be made to send a
// hotplug event here, so the test queues the events, and the fake's descriptor is readable while
// any waits (a pipe holding one byte per event), polled by the same socket notifier as udev's
// netlink socket.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/linux/changes/device_events.h"

namespace dimwell::linux_platform::testing {

class FakeDeviceEvents : public DeviceEventSource {
 public:
  FakeDeviceEvents() {
    if (pipe2(ends_.data(), O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2");
  }
  ~FakeDeviceEvents() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  FakeDeviceEvents(const FakeDeviceEvents&) = delete;
  FakeDeviceEvents& operator=(const FakeDeviceEvents&) = delete;

  // All of `events` wait at once when this returns.
  void Feed(const std::vector<DeviceEvent>& events) {
    for (const DeviceEvent& event : events) {
      waiting_.push_back(event);
      const char byte = 1;
      if (write(ends_[1], &byte, 1) != 1) throw std::runtime_error("pipe full");
    }
  }
  size_t Waiting() const { return waiting_.size(); }
  // How often Next was asked once nothing waited.
  int EmptyReads() const { return emptyReads_; }

  int Fd() const override { return ends_[0]; }
  std::optional<DeviceEvent> Next() override {
    char byte = 0;
    if (read(ends_[0], &byte, 1) != 1) {
      ++emptyReads_;
      return std::nullopt;
    }
    DeviceEvent event = waiting_.front();
    waiting_.pop_front();
    return event;
  }

 private:
  std::array<int, 2> ends_{-1, -1};
  std::deque<DeviceEvent> waiting_;
  int emptyReads_ = 0;
};

}  // namespace dimwell::linux_platform::testing
