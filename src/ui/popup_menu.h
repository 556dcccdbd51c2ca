// The tray's popup menu as a component model: items with caption, check mark, enabled flag, tag
// and click handler. The notification area shows it; the chosen item's handler runs afterwards,
// through the menu's OnItemClick when one is set (the program binds it to its error policy once,
// for every item that any rebuild creates).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notification_area.h"

namespace dimwell::ui {

struct TMenuItem {
  std::string Caption;  // "-" is a separator
  bool Checked = false;
  bool Enabled = true;
  int Tag = 0;
  std::function<void(const TMenuItem&)> OnClick;
};

class TPopupMenu {
 public:
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  TMenuItem& Add(TMenuItem item) {
    items_.push_back(std::make_unique<TMenuItem>(std::move(item)));
    return *items_.back();
  }
  TMenuItem& Add(std::string caption, std::function<void(const TMenuItem&)> onClick = {}) {
    TMenuItem item;
    item.Caption = std::move(caption);
    item.OnClick = std::move(onClick);
    return Add(std::move(item));
  }
  void Clear() { items_.clear(); }

  // Runs a chosen item's click (`click`, bound to the item); unset, the click runs directly.
  using ItemClickRunner = std::function<void(const std::function<void()>& click)>;
  void SetOnItemClick(ItemClickRunner runner) { onItemClick_ = std::move(runner); }

  // The items as the notification area shows them.
  std::vector<platform::MenuEntry> Entries() const {
    std::vector<platform::MenuEntry> entries;
    entries.reserve(items_.size());
    for (const auto& item : items_)
      entries.push_back({item->Caption, item->Checked, item->Enabled});
    return entries;
  }

  // Shows the menu through the notification area and runs the chosen item's handler.
  void Popup(platform::NotificationArea& area, platform::ScreenPoint at) {
    const std::optional<size_t> chosen = area.ShowPopupMenu(Entries(), at);
    if (!chosen || *chosen >= items_.size()) return;
    // The handler may rebuild the menu, which frees the item: work on a copy.
    const TMenuItem item = *items_[*chosen];
    if (!item.Enabled || !item.OnClick) return;
    const std::function<void()> click = [&item] { item.OnClick(item); };
    if (onItemClick_) {
      onItemClick_(click);
    } else {
      click();
    }
  }

 private:
  std::vector<std::unique_ptr<TMenuItem>> items_;
  ItemClickRunner onItemClick_;
};

}  // namespace dimwell::ui
