// An emulated I2C bus for tests, never shipped: preloaded (LD_PRELOAD) into a process that uses
// /dev/i2c-N through i2c-dev, it answers on the buses it is given as a DDC/CI monitor would. The
// device nodes themselves must exist (a private mount namespace makes them, tests/e2e/ddc_view.sh):
// the kernel still checks the caller's right to open one (faccessat with the effective ids and
// capabilities), but the node itself is never opened, so no real bus is reached.
//
// What it answers, as i2c-dev would pass it on from a monitor:
//  - open/close of /dev/i2c-N; ioctl I2C_SLAVE, I2C_SLAVE_FORCE, I2C_FUNCS and I2C_RDWR; read and
//    write on the address last set.
//  - 0x50: the EDID, from the offset last written.
//  - 0x37: DDC/CI. A request written is checked for its framing and checksum; its reply is ready
//    after the monitor's latency, and a read before that gets the null message, as a busy
//    monitor sends it. VCP 0x10 get (maximum and current, high byte first) and set; any other
//    feature is reported unsupported; the capabilities string in fragments of up to 32 bytes.
//
// A bus without a monitor file opens, and nothing answers on it.
//
// Configuration, from the environment:
//   DIMWELL_I2C_EMULATION=DIR   DIR/i2c-N.monitor describes the monitor on bus N (below); the
//                               emulator appends what it was asked to DIR/trace.log.
// The files are read at the first call on a bus, and each open of /dev/i2c-N looks at bus N's file
// again, as a monitor plugged in or out is seen by the next open of its bus: a file that appeared
// plugs a monitor in, one that disappeared unplugs it (requests on a descriptor opened before then
// find nobody at its addresses), and one replaced or rewritten since (another inode or
// modification time) is another monitor, read anew. A monitor whose file is unchanged keeps its
// state, such as the value last set.
// A monitor file holds "key value" lines ('#' starts a comment):
//   edid HEX              the EDID bytes (128 or 256), in hexadecimal, blanks allowed
//   capabilities TEXT     the capabilities string (rest of the line)
//   max N / current N     brightness maximum and current value (0-65535)
//   latency_ms N          time the monitor needs before its reply is ready (default 40)
//   no_ddc 1              nothing answers at 0x37 (reads and writes fail with ENXIO)
//   bad_checksum_every N  every Nth reply carries a wrong checksum
//   clamp N               a value set above N is taken as N
//   stop_after N          after N DDC/CI requests the monitor answers nothing more
//   slow_ms N             added to the latency of every reply
//
// The faked /sys of the tests is a tmpfs, and libudev, which libddcutil asks for the i2c-dev
// devices, takes a device only from a file system that says it is sysfs: statfs and fstatfs of
// anything under /sys report sysfs's magic number instead of tmpfs's.
//
// trace.log lines: "i2c-N open", "i2c-N edid", "i2c-N get 10", "i2c-N set 10 HH LL",
// "i2c-N caps OFFSET", "i2c-N busy", "i2c-N refused" (a request after stop_after), "i2c-N bad
// request ...", and "i2c-N plugged" / "i2c-N unplugged" when an open finds its file changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kEdidAddress = 0x50;
constexpr uint16_t kDdcAddress = 0x37;
// DDC/CI framing: the host writes as source 0x51 to destination 0x6E; the monitor answers as
// source 0x6E, and its checksum starts from the host's virtual address 0x50.
constexpr uint8_t kHostSource = 0x51;
constexpr uint8_t kMonitorWriteAddress = 0x6E;
constexpr uint8_t kReplyChecksumSeed = 0x50;
constexpr uint8_t kLengthFlag = 0x80;
constexpr uint8_t kGetVcp = 0x01;
constexpr uint8_t kGetVcpReply = 0x02;
constexpr uint8_t kSetVcp = 0x03;
constexpr uint8_t kCapabilitiesRequest = 0xF3;
constexpr uint8_t kCapabilitiesReply = 0xE3;
constexpr uint8_t kBrightness = 0x10;
constexpr size_t kFragmentBytes = 32;
// Buses 0 to kBuses - 1 are emulated.
constexpr int kBuses = 64;
// What an i915 bus reports: plain I2C and SMBus emulation.
constexpr unsigned long kFunctionality = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;

// Which file a monitor was read from: a file put in its place is another monitor.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct Monitor {
  FileId source;
  std::vector<uint8_t> edid;
  std::string capabilities;
  unsigned maximum = 100;
  unsigned current = 50;
  int latencyMs = 40;
  bool noDdc = false;
  int badChecksumEvery = 0;
  unsigned clamp = 0xFFFF;
  int stopAfter = 0;
  int slowMs = 0;

  // Run-time state.
  int requests = 0;
  int replies = 0;
  std::vector<uint8_t> reply;  // framed, empty when nothing is pending
  Clock::time_point readyAt{};
};

struct OpenBus {
  int bus = -1;
  uint16_t address = 0;
  uint8_t edidOffset = 0;
};

struct Emulator {
  std::recursive_mutex mutex;
  bool loaded = false;
  std::string dir;
  std::map<int, Monitor> monitors;
  std::map<int, OpenBus> open;  // by file descriptor
};

Emulator& State() {
  static Emulator* emulator = new Emulator();  // lives to the end of the process
  return *emulator;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Trace(const char* format, ...) {
  Emulator& e = State();
  if (e.dir.empty()) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (FILE* log = std::fopen((e.dir + "/trace.log").c_str(), "a")) {
    std::fprintf(log, "%s\n", line);
    std::fclose(log);
  }
}

std::vector<uint8_t> ParseHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

Monitor ReadMonitor(const std::string& file) {
  Monitor m;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    const auto number = [&] { return std::atoi(value.c_str()); };
    if (key == "edid")
      m.edid = ParseHex(value);
    else if (key == "capabilities")
      m.capabilities = value;
    else if (key == "max")
      m.maximum = static_cast<unsigned>(number());
    else if (key == "current")
      m.current = static_cast<unsigned>(number());
    else if (key == "latency_ms")
      m.latencyMs = number();
    else if (key == "no_ddc")
      m.noDdc = number() != 0;
    else if (key == "bad_checksum_every")
      m.badChecksumEvery = number();
    else if (key == "clamp")
      m.clamp = static_cast<unsigned>(number());
    else if (key == "stop_after")
      m.stopAfter = number();
    else if (key == "slow_ms")
      m.slowMs = number();
  }
  return m;
}

std::string MonitorFile(int bus) {
  return State().dir + "/i2c-" + std::to_string(bus) + ".monitor";
}

std::optional<FileId> IdOf(const std::string& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0 || access(file.c_str(), R_OK) != 0) return std::nullopt;
  return FileId{.device = info.st_dev, .inode = info.st_ino, .modified = info.st_mtim};
}

// The monitor on `bus` as its file says now; `traced`: a change is written to the trace.
void Refresh(int bus, bool traced) {
  Emulator& e = State();
  const std::string file = MonitorFile(bus);
  const std::optional<FileId> id = IdOf(file);
  const auto held = e.monitors.find(bus);
  if (!id) {
    if (held == e.monitors.end()) return;
    e.monitors.erase(held);
    if (traced) Trace("i2c-%d unplugged", bus);
    return;
  }
  if (held != e.monitors.end() && held->second.source == *id) return;
  Monitor monitor = ReadMonitor(file);
  monitor.source = *id;
  e.monitors[bus] = std::move(monitor);
  if (traced) Trace("i2c-%d plugged", bus);
}

// Reads the monitor files at the first call on a bus; Refresh follows them from then on.
void Load() {
  Emulator& e = State();
  if (e.loaded) return;
  e.loaded = true;
  const char* dir = std::getenv("DIMWELL_I2C_EMULATION");
  if (dir == nullptr) return;
  e.dir = dir;
  for (int bus = 0; bus < kBuses; ++bus)
    Refresh(bus, false);
}

// N of "/dev/i2c-N", else -1.
int BusOfPath(const char* path) {
  constexpr char kPrefix[] = "/dev/i2c-";
  if (path == nullptr || std::strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return -1;
  char* end = nullptr;
  const long bus = std::strtol(path + sizeof kPrefix - 1, &end, 10);
  return end != path + sizeof kPrefix - 1 && *end == '\0' && bus >= 0 && bus < kBuses
             ? static_cast<int>(bus)
             : -1;
}

void Frame(Monitor& m, int bus, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> reply = {kMonitorWriteAddress,
                                static_cast<uint8_t>(kLengthFlag | payload.size())};
  reply.insert(reply.end(), payload.begin(), payload.end());
  uint8_t checksum = kReplyChecksumSeed;
  for (uint8_t b : reply)
    checksum ^= b;
  ++m.replies;
  if (m.badChecksumEvery > 0 && m.replies % m.badChecksumEvery == 0) {
    checksum ^= 0xFF;
    Trace("i2c-%d bad checksum", bus);
  }
  reply.push_back(checksum);
  m.reply = reply;
  m.readyAt = Clock::now() + std::chrono::milliseconds(m.latencyMs + m.slowMs);
}

// A write to 0x37: one framed request.
ssize_t DdcWrite(Monitor& m, int bus, const uint8_t* data, size_t size) {
  if (m.noDdc) {
    errno = ENXIO;
    return -1;
  }
  // A write of a byte or none is a probe of the address, which the monitor acknowledges.
  if (size <= 1) return static_cast<ssize_t>(size);
  uint8_t checksum = kMonitorWriteAddress;
  for (size_t i = 0; i < size; ++i)
    checksum ^= data[i];
  if (size < 3 || data[0] != kHostSource || (data[1] & kLengthFlag) == 0 ||
      size != size_t{3} + (data[1] & 0x7F) || checksum != 0) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
      bytes += " " + std::to_string(data[i]);
    Trace("i2c-%d bad request%s", bus, bytes.c_str());
    m.reply.clear();
    return static_cast<ssize_t>(size);
  }
  const uint8_t* payload = data + 2;
  const size_t length = data[1] & 0x7F;
  ++m.requests;
  if (m.stopAfter > 0 && m.requests > m.stopAfter) {
    Trace("i2c-%d refused", bus);
    errno = ENXIO;
    return -1;
  }
  if (length == 2 && payload[0] == kGetVcp) {
    Trace("i2c-%d get %02x", bus, payload[1]);
    if (payload[1] == kBrightness) {
      Frame(m, bus,
            {kGetVcpReply, 0x00, kBrightness, 0x00, static_cast<uint8_t>(m.maximum >> 8),
             static_cast<uint8_t>(m.maximum), static_cast<uint8_t>(m.current >> 8),
             static_cast<uint8_t>(m.current)});
    } else {
      Frame(m, bus, {kGetVcpReply, 0x01, payload[1], 0x00, 0x00, 0x00, 0x00, 0x00});
    }
  } else if (length == 4 && payload[0] == kSetVcp) {
    Trace("i2c-%d set %02x %02x %02x", bus, payload[1], payload[2], payload[3]);
    if (payload[1] == kBrightness) {
      const unsigned value = (unsigned{payload[2]} << 8) | payload[3];
      m.current = value > m.clamp ? m.clamp : value;
    }
    m.reply.clear();
    // The monitor takes its time to apply it; a request before that finds it busy.
    m.readyAt = Clock::now() + std::chrono::milliseconds(m.latencyMs + m.slowMs);
  } else if (length == 3 && payload[0] == kCapabilitiesRequest) {
    const size_t offset = (size_t{payload[1]} << 8) | payload[2];
    Trace("i2c-%d caps %zu", bus, offset);
    std::vector<uint8_t> fragment = {kCapabilitiesReply, payload[1], payload[2]};
    for (size_t i = offset; i < m.capabilities.size() && i < offset + kFragmentBytes; ++i)
      fragment.push_back(static_cast<uint8_t>(m.capabilities[i]));
    Frame(m, bus, fragment);
  } else {
    Trace("i2c-%d unknown request %02x", bus, payload[0]);
    m.reply.clear();
  }
  return static_cast<ssize_t>(size);
}

// A read from 0x37: the pending reply once ready, else the null message.
ssize_t DdcRead(Monitor& m, int bus, uint8_t* data, size_t size) {
  if (m.noDdc || (m.stopAfter > 0 && m.requests > m.stopAfter)) {
    errno = ENXIO;
    return -1;
  }
  std::vector<uint8_t> reply = m.reply;
  if (reply.empty() || Clock::now() < m.readyAt) {
    if (!reply.empty()) Trace("i2c-%d busy", bus);
    reply = {kMonitorWriteAddress, kLengthFlag,
             static_cast<uint8_t>(kReplyChecksumSeed ^ kMonitorWriteAddress ^ kLengthFlag)};
  } else {
    m.reply.clear();
  }
  std::memset(data, 0, size);
  std::memcpy(data, reply.data(), std::min(size, reply.size()));
  return static_cast<ssize_t>(size);
}

ssize_t BusWrite(OpenBus& open, const uint8_t* data, size_t size) {
  Monitor* m = nullptr;
  if (auto found = State().monitors.find(open.bus); found != State().monitors.end())
    m = &found->second;
  if (m != nullptr && open.address == kEdidAddress && !m->edid.empty()) {
    if (size >= 1) open.edidOffset = data[0];
    return static_cast<ssize_t>(size);
  }
  if (m != nullptr && open.address == kDdcAddress) return DdcWrite(*m, open.bus, data, size);
  errno = ENXIO;  // nobody acknowledges the address
  return -1;
}

ssize_t BusRead(OpenBus& open, uint8_t* data, size_t size) {
  Monitor* m = nullptr;
  if (auto found = State().monitors.find(open.bus); found != State().monitors.end())
    m = &found->second;
  if (m != nullptr && open.address == kEdidAddress && !m->edid.empty()) {
    Trace("i2c-%d edid", open.bus);
    for (size_t i = 0; i < size; ++i)
      data[i] = m->edid[(open.edidOffset + i) % m->edid.size()];
    open.edidOffset = static_cast<uint8_t>(open.edidOffset + size);
    return static_cast<ssize_t>(size);
  }
  if (m != nullptr && open.address == kDdcAddress) return DdcRead(*m, open.bus, data, size);
  errno = ENXIO;
  return -1;
}

OpenBus* Find(int fd) {
  auto found = State().open.find(fd);
  return found == State().open.end() ? nullptr : &found->second;
}

int OpenBusFile(const char* path, int flags, bool* handled) {
  using OpenFn = int (*)(const char*, int, ...);
  static const auto realOpen = Real<OpenFn>("open");
  *handled = false;
  const int bus = BusOfPath(path);
  if (bus < 0) return -1;
  std::lock_guard lock(State().mutex);
  Load();
  // Only with an emulation configured; a real bus is never opened through this, even where the
  // node's number belongs to a real i2c-dev driver. The kernel still decides, from the node's
  // owner and mode and the caller's capabilities, whether the caller may open it.
  if (State().dir.empty()) return -1;
  *handled = true;
  const int wanted = (flags & O_ACCMODE) == O_RDONLY   ? R_OK
                     : (flags & O_ACCMODE) == O_WRONLY ? W_OK
                                                       : R_OK | W_OK;
  if (faccessat(AT_FDCWD, path, wanted, AT_EACCESS) != 0) return -1;
  Refresh(bus, true);
  const int stand = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC));
  if (stand < 0) return -1;
  State().open[stand] = OpenBus{.bus = bus};
  Trace("i2c-%d open", bus);
  *handled = true;
  return stand;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  bool handled = false;
  const int fd = OpenBusFile(path, flags, &handled);
  if (handled) return fd;
  using OpenFn = int (*)(const char*, int, ...);
  static const auto realOpen = Real<OpenFn>("open");
  return realOpen(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return open(path, flags, mode);
}

// What a fortified open() without O_CREAT calls.
int __open_2(const char* path, int flags) {
  return open(path, flags);
}

int close(int fd) {
  using CloseFn = int (*)(int);
  static const auto realClose = Real<CloseFn>("close");
  {
    std::lock_guard lock(State().mutex);
    if (OpenBus* bus = Find(fd)) {
      Trace("i2c-%d close", bus->bus);
      State().open.erase(fd);
    }
  }
  return realClose(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  {
    std::lock_guard lock(State().mutex);
    if (OpenBus* bus = Find(fd)) return BusWrite(*bus, static_cast<const uint8_t*>(data), size);
  }
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static const auto realWrite = Real<WriteFn>("write");
  return realWrite(fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
  {
    std::lock_guard lock(State().mutex);
    if (OpenBus* bus = Find(fd)) return BusRead(*bus, static_cast<uint8_t*>(data), size);
  }
  using ReadFn = ssize_t (*)(int, void*, size_t);
  static const auto realRead = Real<ReadFn>("read");
  return realRead(fd, data, size);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  {
    std::lock_guard lock(State().mutex);
    if (OpenBus* bus = Find(fd)) {
      switch (request) {
        case I2C_SLAVE:
        case I2C_SLAVE_FORCE:
          bus->address = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(argument));
          return 0;
        case I2C_FUNCS:
          *static_cast<unsigned long*>(argument) = kFunctionality;
          return 0;
        case I2C_RDWR: {
          auto* transfer = static_cast<i2c_rdwr_ioctl_data*>(argument);
          for (unsigned i = 0; i < transfer->nmsgs; ++i) {
            i2c_msg& message = transfer->msgs[i];
            bus->address = message.addr;
            const ssize_t done = (message.flags & I2C_M_RD) != 0
                                     ? BusRead(*bus, message.buf, message.len)
                                     : BusWrite(*bus, message.buf, message.len);
            if (done < 0) return -1;
          }
          return static_cast<int>(transfer->nmsgs);
        }
        default:
          errno = ENOTTY;
          return -1;
      }
    }
  }
  using IoctlFn = int (*)(int, unsigned long, ...);
  static const auto realIoctl = Real<IoctlFn>("ioctl");
  return realIoctl(fd, request, argument);
}

namespace {
bool UnderSys(const char* path) {
  return path != nullptr && (std::strcmp(path, "/sys") == 0 || std::strncmp(path, "/sys/", 5) == 0);
}
void AsSysfs(struct statfs* info) {
  if (info->f_type == TMPFS_MAGIC) info->f_type = SYSFS_MAGIC;
}
}  // namespace

int fstatfs(int fd, struct statfs* info) {
  using FstatfsFn = int (*)(int, struct statfs*);
  static const auto realFstatfs = Real<FstatfsFn>("fstatfs");
  const int result = realFstatfs(fd, info);
  if (result == 0) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (length > 0) {
      path[length] = '\0';
      if (UnderSys(path)) AsSysfs(info);
    }
  }
  return result;
}

int fstatfs64(int fd, struct statfs64* info) {
  return fstatfs(fd, reinterpret_cast<struct statfs*>(info));
}

int statfs(const char* path, struct statfs* info) {
  using StatfsFn = int (*)(const char*, struct statfs*);
  static const auto realStatfs = Real<StatfsFn>("statfs");
  const int result = realStatfs(path, info);
  if (result == 0 && UnderSys(path)) AsSysfs(info);
  return result;
}

int statfs64(const char* path, struct statfs64* info) {
  return statfs(path, reinterpret_cast<struct statfs*>(info));
}

}  // extern "C"
