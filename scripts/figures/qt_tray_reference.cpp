// The yardstick of scripts/linux-figures.sh: about the least a Qt 5 tray program is, an icon with
// a menu in the system tray, to set the figures of the Linux program beside.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  constexpr int kIconSide = 16;
  QPixmap picture(kIconSide, kIconSide);
  picture.fill(Qt::white);
  QMenu menu;
  menu.addAction(QStringLiteral("Exit"), &application, &QApplication::quit);
  QSystemTrayIcon icon{QIcon(picture)};
  icon.setContextMenu(&menu);
  icon.show();
  return QApplication::exec();
}
