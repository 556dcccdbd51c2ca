#include "platform/win32/win32_tray.h"

#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win32/alpha_icon.h"
#include "platform/win32/last_error.h"
#include "platform/win32/system_function.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32 {

namespace {

constexpr wchar_t kWindowClassName[] = L"DimwellNotificationArea";
constexpr wchar_t kTaskbarCreated[] = L"TaskbarCreated";
// The program has a single icon; the shell tells it from other programs' icons by the window.
constexpr UINT kIconId = 1;
constexpr UINT kIconCallbackMessage = WM_APP;
// TrackPopupMenu answers 0 for a dismissed menu, so the entries' commands count from 1.
constexpr UINT kFirstCommand = 1;
constexpr std::string_view kSeparatorCaption = "-";
// While another desktop (the secure one of a UAC prompt, say) has the input, the pointer cannot
// be read; it then counts as off every screen, and so off the icon.
constexpr platform::ScreenPoint kPointerUnknown{std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::min()};

// The identifier record of a 32-bit program has the 28 bytes the shell expects of it.
static_assert(sizeof(void*) != 4 || sizeof(NOTIFYICONIDENTIFIER) == 28);

UINT RegisterTaskbarCreated() {
  const UINT message = RegisterWindowMessageW(kTaskbarCreated);
  if (message == 0) ThrowLastError("RegisterWindowMessageW");
  // The program runs elevated, and the system drops messages from the shell, which runs at a
  // lower integrity level, unless they are let through.
  if (!ChangeWindowMessageFilter(message, MSGFLT_ADD)) ThrowLastError("ChangeWindowMessageFilter");
  return message;
}

}  // namespace

Win32NotificationArea::Win32NotificationArea()
    : taskbarCreatedMessage_(RegisterTaskbarCreated()),
      shellNotifyIconGetRect_(SystemFunction<ShellNotifyIconGetRectFunction>(
          L"shell32.dll", "Shell_NotifyIconGetRect")),
      getDpiForWindow_(SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow")),
      getSystemMetricsForDpi_(
          SystemFunction<GetSystemMetricsForDpiFunction>(L"user32.dll", "GetSystemMetricsForDpi")) {
  OnMessage(kIconCallbackMessage, "Tray icon notification", [this](const WindowMessage& message) {
    // The old notification style: lParam is the mouse message.
    OnIconNotification(LOWORD(message.lParam));
    return kHandled;
  });
  OnMessage(taskbarCreatedMessage_, "Taskbar re-creation", [this](const WindowMessage&) {
    // The new taskbar starts without the icon.
    iconAdded_ = false;
    if (listener_ != nullptr) listener_->OnTaskbarCreated();
    return kHandled;
  });
  // Top-level rather than message-only, since only top-level windows get the shell's broadcast;
  // never shown, and kept out of the taskbar and of Alt+Tab all the same.
  window_ = CreateBound({.name = kWindowClassName}, WS_EX_TOOLWINDOW, WS_POPUP, nullptr);
}

Win32NotificationArea::~Win32NotificationArea() {
  if (iconAdded_) DeleteIcon();
}

void Win32NotificationArea::OnIconNotification(UINT mouseMessage) {
  if (listener_ == nullptr) return;
  switch (mouseMessage) {
    case WM_MOUSEMOVE:
      listener_->OnIconMouseMove(CursorPos());
      break;
    case WM_LBUTTONUP:
      ReportMouseUp(platform::MouseButton::Left);
      break;
    case WM_RBUTTONUP:
      ReportMouseUp(platform::MouseButton::Right);
      break;
    case WM_MBUTTONUP:
      ReportMouseUp(platform::MouseButton::Middle);
      break;
    default:
      break;
  }
}

void Win32NotificationArea::ReportMouseUp(platform::MouseButton button) {
  listener_->OnIconMouseUp(button, CursorPos());
}

NOTIFYICONDATAW Win32NotificationArea::IconData() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_.Get();
  data.uID = kIconId;
  return data;
}

bool Win32NotificationArea::SetPicture(DWORD message, const ArgbImage& image) {
  // An empty picture leaves an empty place in the notification area.
  UniqueIcon picture = image.Empty() ? UniqueIcon() : CreateAlphaIcon(image);
  NOTIFYICONDATAW data = IconData();
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = kIconCallbackMessage;
  data.hIcon = picture.Get();
  if (!Shell_NotifyIconW(message, &data)) return false;
  icon_ = std::move(picture);
  return true;
}

bool Win32NotificationArea::AddIcon(const ArgbImage& image) {
  if (!SetPicture(NIM_ADD, image)) return false;
  iconAdded_ = true;
  return true;
}

bool Win32NotificationArea::ModifyIcon(const ArgbImage& image) {
  return SetPicture(NIM_MODIFY, image);
}

bool Win32NotificationArea::DeleteIcon() {
  NOTIFYICONDATAW data = IconData();
  if (!Shell_NotifyIconW(NIM_DELETE, &data)) return false;
  iconAdded_ = false;
  icon_.Reset();
  return true;
}

std::optional<platform::ScreenRect> Win32NotificationArea::IconRect() {
  if (shellNotifyIconGetRect_ == nullptr) return std::nullopt;
  NOTIFYICONIDENTIFIER identifier{};
  identifier.cbSize = sizeof(identifier);
  identifier.hWnd = window_.Get();
  identifier.uID = kIconId;
  RECT rect{};
  if (shellNotifyIconGetRect_(&identifier, &rect) != S_OK) return std::nullopt;
  return platform::ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

platform::ScreenPoint Win32NotificationArea::CursorPos() {
  POINT position{};
  if (!GetCursorPos(&position)) return kPointerUnknown;
  return {position.x, position.y};
}

platform::IconSize Win32NotificationArea::SmallIconSize() {
  return {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
}

platform::IconSize Win32NotificationArea::SmallIconSizeForWindowDpi() {
  if (getDpiForWindow_ == nullptr || getSystemMetricsForDpi_ == nullptr || mainWindow_ == nullptr) {
    return SmallIconSize();
  }
  const UINT dpi = getDpiForWindow_(mainWindow_);
  if (dpi == 0) return SmallIconSize();  // not a window (any more)
  return {getSystemMetricsForDpi_(SM_CXSMICON, dpi), getSystemMetricsForDpi_(SM_CYSMICON, dpi)};
}

HWND Win32NotificationArea::MenuOwner() const {
  return mainWindow_ != nullptr ? mainWindow_ : window_.Get();
}

std::optional<size_t> Win32NotificationArea::ShowPopupMenu(
    const std::vector<platform::MenuEntry>& entries, platform::ScreenPoint at) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) ThrowLastError("CreatePopupMenu");
  for (size_t i = 0; i < entries.size(); ++i) {
    const platform::MenuEntry& entry = entries[i];
    const bool appended =
        entry.caption == kSeparatorCaption
            ? AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr)
            : AppendMenuW(menu.Get(),
                          MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED) |
                              (entry.enabled ? MF_ENABLED : MF_GRAYED),
                          kFirstCommand + i, Widen(entry.caption).c_str());
    if (!appended) ThrowLastError("AppendMenuW");
  }
  const HWND owner = MenuOwner();
  // Without the foreground the menu would stay open when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<UINT>(TrackPopupMenu(
      menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  // The documented remedy for a menu of a notification icon that does not close on the second
  // click: a message that makes the owner's thread switch tasks properly.
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen == 0) return std::nullopt;
  return static_cast<size_t>(chosen - kFirstCommand);
}

}  // namespace dimwell::win32
