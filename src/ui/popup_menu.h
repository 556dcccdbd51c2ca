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

struct MenuItem {
  std::string caption;  // "-" is a separator
  bool checked = false;
  bool enabled = true;
  int tag = 0;
  std::function<void(const MenuItem&)> onClick;
};

class PopupMenu {
 public:
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
  MenuItem& Add(MenuItem item) {
    items_.push_back(std::make_unique<MenuItem>(std::move(item)));
    return *items_.back();
  }
  MenuItem& Add(std::string caption, std::function<void(const MenuItem&)> onClick = {}) {
    MenuItem item;
    item.caption = std::move(caption);
    item.onClick = std::move(onClick);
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
      entries.push_back({item->caption, item->checked, item->enabled});
    return entries;
  }

  // Shows the menu through the notification area and runs the chosen item's handler.
  void Popup(platform::NotificationArea& area, platform::ScreenPoint at) {
    // Messages run while the menu is open, and one may rebuild it (a screen that came or went):
    // the choice is among the items the user saw, and the rebuilt items show at the next opening.
    // A copy, too, because the handler may rebuild the menu, which frees the item.
    std::vector<MenuItem> shown;
    shown.reserve(items_.size());
    for (const auto& item : items_)
      shown.push_back(*item);
    const std::optional<size_t> chosen = area.ShowPopupMenu(Entries(), at);
    if (!chosen || *chosen >= shown.size()) return;
    const MenuItem& item = shown[*chosen];
    if (!item.enabled || !item.onClick) return;
    const std::function<void()> click = [&item] { item.onClick(item); };
    if (onItemClick_) {
      onItemClick_(click);
    } else {
      click();
    }
  }

 private:
  std::vector<std::unique_ptr<MenuItem>> items_;
  ItemClickRunner onItemClick_;
};

}  // namespace dimwell::ui
