/*
 * Answers display-enumeration and DDC/CI calls from the data of a SimMachine. Each call looks its
 * handle up in the machine's lists afresh, so a change a test makes there shows at the next call.
 * A brightness write does not change the monitor directly: it is queued with a due time, and
 * Settle copies due values into the machine before a read answers. Brightness calls check the
 * armed fault, spend their bus time and only then decide whether the monitor can be reached.
 */
#include "platform/sim/sim_monitor_config.h"

namespace dimwell::sim {

namespace {

constexpr std::string_view kPhysicalMonitorDescription = "Generic PnP Monitor";

}  // namespace

std::vector<platform::MonitorHandle> SimMonitorConfig::DesktopMonitors() {
  std::vector<platform::MonitorHandle> handles;
  for (const SimDesktopMonitor& monitor : machine_.desktop)
    handles.push_back(monitor.handle);
  return handles;
}

bool SimMonitorConfig::CountPhysicalMonitors(platform::MonitorHandle monitor, uint32_t& count) {
  const SimDesktopMonitor* desktop = FindDesktop(monitor);
  if (!desktop) return Fail(kErrorInvalidMonitorHandle);
  if (desktop->countError != 0) return Fail(desktop->countError);
  count = static_cast<uint32_t>(desktop->physical.size());
  return Succeed();
}

bool SimMonitorConfig::ListPhysicalMonitors(platform::MonitorHandle monitor, uint32_t count,
                                            std::vector<platform::PhysicalMonitor>& monitors) {
  const SimDesktopMonitor* desktop = FindDesktop(monitor);
  if (!desktop) return Fail(kErrorInvalidMonitorHandle);
  if (desktop->physicalError != 0) return Fail(desktop->physicalError);
  // The count must match the list exactly, so a list that grew or shrank since it was counted
  // fails here, with `monitors` left as it was.
  if (count != desktop->physical.size()) return Fail(kErrorInvalidParameter);
  monitors.clear();
  for (const SimPhysicalMonitor& physical : desktop->physical) {
    monitors.push_back({physical.handle, std::string(kPhysicalMonitorDescription)});
  }
  return Succeed();
}

bool SimMonitorConfig::ReadBrightness(platform::PhysicalMonitorHandle monitor, uint32_t& minimum,
                                      uint32_t& current, uint32_t& maximum) {
  CheckFault();
  // Counted before the lookup, so reads of unplugged or unknown handles count too; a read stopped
  // by the armed fault does not. The post-increment yields the number of earlier reads.
  const uint32_t readsBefore = brightnessReads_[monitor]++;
  const SimPhysicalMonitor* physical = ReachAfter(monitor, &CallCosts::readMs);
  if (!physical) return false;
  if (physical->getBrightnessFailures > 0) {
    // With getBrightnessFailures = 2, the reads that find 0 and 1 earlier ones fail, and the third
    // succeeds even if getBrightnessError is still set.
    if (readsBefore < physical->getBrightnessFailures) {
      return Fail(physical->getBrightnessError != 0 ? physical->getBrightnessError
                                                    : kErrorGraphicsDdcciInvalidData);
    }
  } else if (physical->getBrightnessError != 0) {
    return Fail(physical->getBrightnessError);
  }
  // Runs after the call's sleep, so a value that became due meanwhile is already read: with readMs
  // 25, a read begun at tick 1,000,010 sees a write due at 1,000,030.
  Settle();
  minimum = physical->minimum;
  current = physical->current;
  maximum = physical->maximum;
  return Succeed();
}

bool SimMonitorConfig::WriteBrightness(platform::PhysicalMonitorHandle monitor,
                                       uint32_t brightness) {
  CheckFault();
  // Recorded before the sleep, so the time is the start of the call, and writes that fail
  // afterwards are listed as well.
  setCalls_.push_back({loop_.TickCount64(), monitor, brightness});
  const SimPhysicalMonitor* physical = ReachAfter(monitor, &CallCosts::writeMs);
  // Latency counts from the end of the bus time: a write begun at tick 1,000,000 with writeMs 50
  // and latencyMs 200 becomes visible at 1,000,250.
  const uint64_t now = loop_.TickCount64();
  if (!physical) return false;
  if (physical->setBrightnessError != 0) return Fail(physical->setBrightnessError);
  if (!physical->ignoreSet) {
    pendingBrightness_.Schedule(monitor, brightness, now + physical->latencyMs);
    // Without latency the value is due already, and settling now updates the machine without
    // waiting for a read.
    Settle();
  }
  return Succeed();
}

bool SimMonitorConfig::CapabilitiesLength(platform::PhysicalMonitorHandle monitor,
                                          uint32_t& length) {
  CheckFault();
  const SimPhysicalMonitor* physical = Reach(monitor);
  if (!physical) return false;
  if (physical->capabilitiesLengthError != 0) return Fail(physical->capabilitiesLengthError);
  // The length counts the terminating zero; a monitor without capabilities reports none at all.
  length =
      physical->capabilities.empty() ? 0 : static_cast<uint32_t>(physical->capabilities.size() + 1);
  return Succeed();
}

bool SimMonitorConfig::ReadCapabilities(platform::PhysicalMonitorHandle monitor,
                                        std::string& buffer, uint32_t length) {
  CheckFault();
  const SimPhysicalMonitor* physical = Reach(monitor);
  if (!physical) return false;
  if (physical->capabilitiesError != 0) return Fail(physical->capabilitiesError);
  // The buffer needs room for the terminating zero: 10 characters take a length of at least 11.
  // Empty capabilities with length 0 fail here too.
  if (length <= physical->capabilities.size()) return Fail(kErrorInvalidParameter);
  // The buffer keeps the full `length`; everything behind the text stays zero, which supplies the
  // terminator.
  buffer.assign(length, '\0');
  buffer.replace(0, physical->capabilities.size(), physical->capabilities);
  return Succeed();
}

bool SimMonitorConfig::OutputDeviceName(platform::MonitorHandle monitor, std::string& deviceName) {
  const SimDesktopMonitor* desktop = FindDesktop(monitor);
  if (!desktop) return Fail(kErrorInvalidMonitorHandle);
  if (desktop->infoError != 0) return Fail(desktop->infoError);
  deviceName = desktop->adapterDevice;
  return Succeed();
}

bool SimMonitorConfig::OutputDisplayDevice(std::string_view deviceName, uint32_t index,
                                           platform::DisplayDevice& device) {
  for (const SimDesktopMonitor& desktop : machine_.desktop) {
    if (desktop.adapterDevice != deviceName) continue;
    // The first monitor with this adapter name decides; a later one of the same name is not
    // consulted.
    if (index >= desktop.displayDevices.size()) return false;
    const SimDisplayDevice& listed = desktop.displayDevices[index];
    device = {.deviceId = listed.deviceId, .active = listed.active, .mirroring = listed.mirroring};
    return Succeed();
  }
  return false;
}

uint32_t SimMonitorConfig::BrightnessReads(uint32_t handle) const {
  const auto reads = brightnessReads_.find(handle);
  return reads == brightnessReads_.end() ? 0 : reads->second;
}

void SimMonitorConfig::Settle() {
  pendingBrightness_.ApplyDue(loop_.TickCount64(), [this](uint32_t handle, uint32_t brightness) {
    // The handle is looked up again when the value falls due, so a write for a monitor since
    // removed from the machine is dropped.
    if (SimPhysicalMonitor* physical = FindPhysical(handle)) physical->current = brightness;
  });
}

SimDesktopMonitor* SimMonitorConfig::FindDesktop(platform::MonitorHandle monitor) {
  for (SimDesktopMonitor& desktop : machine_.desktop) {
    if (desktop.handle == monitor) return &desktop;
  }
  return nullptr;
}

SimPhysicalMonitor* SimMonitorConfig::FindPhysical(platform::PhysicalMonitorHandle handle) {
  for (SimDesktopMonitor& desktop : machine_.desktop) {
    for (SimPhysicalMonitor& physical : desktop.physical) {
      if (physical.handle == handle) return &physical;
    }
  }
  return nullptr;
}

SimPhysicalMonitor* SimMonitorConfig::Reach(platform::PhysicalMonitorHandle handle) {
  SimPhysicalMonitor* physical = FindPhysical(handle);
  if (!physical || physical->unplugged) {
    Fail(kErrorGraphicsInvalidPhysicalMonitor);
    return nullptr;
  }
  return physical;
}

SimPhysicalMonitor* SimMonitorConfig::ReachAfter(platform::PhysicalMonitorHandle handle,
                                                 uint32_t CallCosts::*cost) {
  // This first lookup only finds the cost. Callbacks may run during the sleep and alter the
  // machine, so Reach searches again instead of reusing the pointer, and a monitor unplugged
  // meanwhile fails the call.
  if (const SimPhysicalMonitor* physical = FindPhysical(handle))
    SpendCallTime(loop_, physical->callMs.*cost);
  return Reach(handle);
}

bool SimMonitorConfig::Fail(uint32_t code) {
  lastError_ = code;
  return false;
}

bool SimMonitorConfig::Succeed() {
  lastError_ = 0;
  return true;
}

}  // namespace dimwell::sim
