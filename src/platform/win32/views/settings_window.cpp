#include "platform/win32/views/settings_window.h"

#include <stdexcept>
#include <string_view>

#include "platform/win32/callback_guard.h"
#include "platform/win32/last_error.h"
#include "platform/win32/system_function.h"
#include "platform/win32/views/button_view.h"
#include "platform/win32/views/check_box_view.h"
#include "platform/win32/views/combo_box_view.h"
#include "platform/win32/views/doc_view.h"
#include "platform/win32/views/edit_view.h"
#include "platform/win32/views/group_box_view.h"
#include "platform/win32/views/label_view.h"
#include "platform/win32/views/log_view.h"
#include "platform/win32/views/tab_view.h"
#include "platform/win32/wide_text.h"

namespace dimwell::win32::views {

namespace {

constexpr const wchar_t* kWindowClassName = L"DimwellSettings";
constexpr std::string_view kCloseWhere = "Window close";
// A single fixed border, the system menu and the minimise button only. Not WS_CLIPCHILDREN: a
// group box draws only its frame and caption, and the window's background must show inside it.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Lets the dialog manager's keyboard navigation (IsDialogMessage) reach the controls.
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// The program's icon (dimwell.rc).
constexpr WORD kProgramIcon = 1;
// WM_DPICHANGED, which the headers declare only for Windows 7 and later: the program builds for
// Vista and gets the message where the system sends it.
constexpr UINT kDpiChanged = 0x02E0;

using AdjustWindowRectExForDpiFunction = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);

void LoadCommonControls() {
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = sizeof(classes);
  classes.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES;
  if (!InitCommonControlsEx(&classes)) throw std::runtime_error("InitCommonControlsEx failed");
}

// The window's outer rectangle for a client area of `client`. The frame of a per-monitor aware
// window follows the window's DPI where the system can say so (Windows 10 1607 on).
RECT FrameFor(RECT client, UINT dpi) {
  static const auto adjustForDpi =
      SystemFunction<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  const BOOL adjusted = adjustForDpi != nullptr
                            ? adjustForDpi(&client, kWindowStyle, FALSE, kWindowExStyle, dpi)
                            : AdjustWindowRectEx(&client, kWindowStyle, FALSE, kWindowExStyle);
  if (!adjusted) ThrowLastError("AdjustWindowRectEx");
  return client;
}

void SendToBack(const ControlView& view) {
  if (!SetWindowPos(view.Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos");
  }
}

}  // namespace

SettingsWindow::SettingsWindow(AppController& controller, Win32Platform& platform)
    : controller_(controller),
      platform_(platform),
      window_(CreateMainWindow()),
      context_(WindowDpi(window_.Get())) {
  LoadCommonControls();
  HandleMessages();
  PlaceCentred();
  CreateViews();
  controller_.window.SetOnVisibility([this](bool visible) { FollowVisibility(visible); });
  platform_.loop.SetMessageFilter(
      [window = Handle()](MSG& message) { return IsDialogMessageW(window, &message) != FALSE; });
  platform_.SetMainWindow(Handle());
  FollowVisibility(controller_.window.Visible());
}

SettingsWindow::~SettingsWindow() {
  // The controller may be gone: nothing of the program runs from the messages of the destruction.
  Unbind();
  platform_.loop.SetMessageFilter({});
  platform_.SetMainWindow(nullptr);
}

// Hidden and without a size yet: its DPI, which decides the size, is known only once it exists.
// It starts on the primary monitor, where it will be centred.
UniqueWindow SettingsWindow::CreateMainWindow() {
  return CreateBound({.name = kWindowClassName,
                      .icon = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(kProgramIcon)),
                      .cursor = LoadCursorW(nullptr, IDC_ARROW),
                      .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
                     kWindowExStyle, kWindowStyle, nullptr,
                     Widen(controller_.window.Caption()).c_str());
}

// The controls' own messages (commands, notifications, colours) go to their views through the
// window base.
void SettingsWindow::HandleMessages() {
  OnMessage(WM_CLOSE, kCloseWhere, [this](const WindowMessage&) {
    // The model decides: while the program runs, closing only hides the window. Its error stays
    // here: the default answer to a failed close would destroy the program's only window.
    GuardCallback(kCloseWhere, [this] { controller_.window.Close(); });
    return kHandled;
  });
  // Should the question fail, the default answer lets the session end.
  OnMessage(WM_QUERYENDSESSION, "End-of-session query", [this](const WindowMessage&) {
    return LRESULT{controller_.window.QueryEndSession() ? TRUE : FALSE};
  });
  OnMessage(kDpiChanged, "DPI change", [this](const WindowMessage& message) {
    OnDpiChanged(HIWORD(message.wParam), *reinterpret_cast<const RECT*>(message.lParam));
    return kHandled;
  });
  OnMessage(WM_ACTIVATE, "Window activation", [this](const WindowMessage& message) {
    if (LOWORD(message.wParam) == WA_INACTIVE) focus_ = GetFocus();
    return DefaultAnswer(message);
  });
  OnMessage(WM_SETFOCUS, "Window focus", [this](const WindowMessage&) {
    RestoreFocus();
    return kHandled;
  });
}

void SettingsWindow::PlaceCentred() {
  const RECT frame = FrameFor(
      {0, 0, context_.Scale(kFormClientWidth), context_.Scale(kFormClientHeight)}, context_.Dpi());
  // The screen is the primary monitor, the one that holds the origin.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    ThrowLastError("GetMonitorInfoW");
  }
  const RECT& screen = monitor.rcMonitor;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (!SetWindowPos(Handle(), nullptr, screen.left + (screen.right - screen.left - width) / 2,
                    screen.top + (screen.bottom - screen.top - height) / 2, width, height,
                    SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos");
  }
}

void SettingsWindow::CreateViews() {
  AppController& form = controller_;
  // The keyboard visits the controls in the order of creation.
  Add<CheckBoxView>(form.autostartBox);
  Add<CheckBoxView>(form.syncBox);
  Add<CheckBoxView>(form.trackBox);
  Add<CheckBoxView>(form.modelNamesBox);
  Add<CheckBoxView>(form.hideInactiveBox);
  Add<CheckBoxView>(form.invertWheelBox);
  Add<LabelView>(form.colorLabel);
  Add<EditView>(form.colorEdit);
  Add<ButtonView>(form.colorButton);
  Add<LabelView>(form.fontLabel);
  Add<ComboBoxView>(form.fontList);
  Add<LabelView>(form.stepLabel);
  Add<ComboBoxView>(form.stepList);
  Add<LabelView>(form.languageLabel);
  Add<ComboBoxView>(form.languageList);
  Add<LabelView>(form.promotionLabel);
  Add<LabelView>(form.measureLabel);
  const ControlView& groupBox = Add<GroupBoxView>(form.settingsGroup);

  std::vector<TabPage> pages;
  pages.push_back({&form.docTab, std::make_unique<DocView>(form.docViewer, Handle(), context_)});
  pages.push_back(
      {&form.serviceTab, std::make_unique<LogView>(form.serviceLog, Handle(), context_)});
  views_.push_back(std::make_unique<TabView>(form.infoTabs, std::move(pages), Handle(), context_));
  const ControlView& pageControl = *views_.back();

  // The frames go beneath the controls they hold, so that they never paint over them.
  SendToBack(groupBox);
  SendToBack(pageControl);
}

void SettingsWindow::FollowVisibility(bool visible) {
  if (!visible) {
    ShowWindow(Handle(), SW_HIDE);
    return;
  }
  // Shown from the tray menu while minimised, the window comes back to its place.
  ShowWindow(Handle(), IsIconic(Handle()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(Handle());
}

void SettingsWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  // Kept until every control has been given the fonts of the new DPI.
  const DpiContext::Fonts former = context_.ChangeDpi(dpi);
  if (!SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                    suggested.right - suggested.left, suggested.bottom - suggested.top,
                    SWP_NOZORDER | SWP_NOACTIVATE)) {
    ThrowLastError("SetWindowPos");
  }
  for (const auto& view : views_)
    view->Layout();
}

void SettingsWindow::RestoreFocus() {
  // The window itself takes no input: the focus goes back to the control that had it, or to the
  // first one the keyboard visits.
  if (focus_ == nullptr || !IsChild(Handle(), focus_) || !IsWindowVisible(focus_)) {
    focus_ = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  }
  if (focus_ != nullptr) SetFocus(focus_);
}

}  // namespace dimwell::win32::views
