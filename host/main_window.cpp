#include "main_window.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "app_delegate.h"
#include "host_channels.h"
#include "native_plugins.h"
#include "platform/method_channel.h"

namespace vellumo {

MainWindow::MainWindow() { setObjectName("vellumo-main-window"); }

void MainWindow::setUp(QWidget* root, AppDelegate* delegate, PluginRegistry& registry,
                       ChannelMessenger& messenger) {
  const QRect frame = geometry();
  setCentralWidget(root);
  setGeometry(frame);

  // Plugins first: the application may call them as soon as a channel opens.
  registry.registerAll(nativePlugins());

  MethodChannel& files = messenger.channel("vellumo/files");
  installFilesChannel(files, delegate);
  if (delegate) delegate->setFilesChannel(&files);
  installAppearanceChannel(messenger.channel("vellumo/appearance"), applyAppearance);
}

void applyAppearance(bool dark) {
  // Qt 6.4 cannot ask the desktop for a colour scheme per application, so the
  // appearance is the palette of every standard control and dialog.
  if (dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1f, 0x1f, 0x22));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Base, QColor(0x17, 0x17, 0x1a));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x2a));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Button, QColor(0x2a, 0x2a, 0x2e));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2e));
    palette.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x6f, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x90));
    QApplication::setPalette(palette);
  } else {
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
  qApp->setProperty("vellumoDarkAppearance", dark);
}

}  // namespace vellumo
