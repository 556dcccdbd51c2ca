// A sysfs tree of the tests' own in a fresh temporary directory (TempDir), laid out as the kernel
// lays out the parts the Linux backend reads: devices under /sys/devices, reached through the
// symbolic links of /sys/class. Removed with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "linux/support/temp_dir.h"

namespace dimwell::linux_platform::testing {

// A 128-byte EDID base block naming `maker` (three capital letters) and `product`.
inline std::vector<uint8_t> MakeEdid(std::string_view maker, uint16_t product) {
  std::vector<uint8_t> edid(128, 0);
  const uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), edid.begin());
  const unsigned id = (unsigned(maker[0] - 'A' + 1) << 10) | (unsigned(maker[1] - 'A' + 1) << 5) |
                      unsigned(maker[2] - 'A' + 1);
  edid[8] = static_cast<uint8_t>(id >> 8);
  edid[9] = static_cast<uint8_t>(id);
  edid[10] = static_cast<uint8_t>(product);
  edid[11] = static_cast<uint8_t>(product >> 8);
  return edid;
}

class FakeSysfs {
 public:
  const std::filesystem::path& Root() const { return dir_.Root(); }
  // The directory of the graphics card's DRM node, where its connectors live.
  std::filesystem::path Card() const {
    return Root() / "devices/pci0000:00/0000:00:02.0/drm/card1";
  }

  // A connector of card1 and its /sys/class/drm link; returns its directory. `ddcBus` >= 0 adds
  // the "ddc" link to that I2C adapter.
  std::filesystem::path AddConnector(std::string_view name, bool connected,
                                     const std::vector<uint8_t>& edid, int ddcBus = -1) {
    const std::filesystem::path dir = Card() / name;
    std::filesystem::create_directories(dir);
    Write(dir / "status", connected ? "connected\n" : "disconnected\n");
    Write(dir / "edid", std::string(edid.begin(), edid.end()));
    if (ddcBus >= 0) {
      const std::filesystem::path adapter =
          Root() / "devices/pci0000:00/0000:00:02.0" / ("i2c-" + std::to_string(ddcBus));
      std::filesystem::create_directories(adapter);
      std::filesystem::create_directory_symlink(adapter, dir / "ddc");
    }
    Link("class/drm", name, dir);
    return dir;
  }

  // A backlight device `name` in the device directory `parent` (a connector's, for a GPU
  // driver's own backlight, or the graphics card's, for the firmware's) and its
  // /sys/class/backlight link; returns its directory. `actual` < 0 leaves out actual_brightness.
  std::filesystem::path AddBacklight(const std::filesystem::path& parent, std::string_view name,
                                     std::string_view type, std::string_view max,
                                     int64_t brightness, int64_t actual = -1) {
    const std::filesystem::path dir = parent / name;
    Write(dir / "type", std::string(type) + "\n");
    Write(dir / "max_brightness", std::string(max) + "\n");
    Write(dir / "brightness", std::to_string(brightness) + "\n");
    if (actual >= 0) Write(dir / "actual_brightness", std::to_string(actual) + "\n");
    Link("class/backlight", name, dir);
    return dir;
  }

  // Writes `text` to the file `path` (absolute, or relative to the root), creating its folders.
  void Write(const std::filesystem::path& path, std::string_view text) const {
    const std::filesystem::path file = path.is_absolute() ? path : Root() / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // /sys/<classDir>/<name> as a link to `target`, as the kernel makes its class entries.
  void Link(std::string_view classDir, std::string_view name,
            const std::filesystem::path& target) const {
    const std::filesystem::path dir = Root() / classDir;
    std::filesystem::create_directories(dir);
    std::filesystem::create_directory_symlink(target, dir / name);
  }

 private:
  TempDir dir_;
};

}  // namespace dimwell::linux_platform::testing
