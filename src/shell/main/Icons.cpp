#include "shell/main/Icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QSvgRenderer>

// A resource file compiled into a static library is not registered by itself: the linker leaves its
// initialiser out unless something calls it. Q_INIT_RESOURCE must stand outside any namespace.
static bool RegisterIconResources() {
  Q_INIT_RESOURCE(icons);
  return true;
}

namespace vorlan {

namespace {

// The drawings' line colour, and its form on a dark palette.
constexpr char LineColour[] = "#2b2f36";
constexpr char LineColourOnDark[] = "#d6dae0";

// Draws the SVG in the colours of the palette in use at the moment it is drawn, so the icons follow
// a change between light and dark without being set again.
class TThemedIconEngine : public QIconEngine {
 public:
  explicit TThemedIconEngine(QByteArray svg) : Svg(std::move(svg)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QSvgRenderer renderer(CommandIconSvg(Svg, OnDarkPalette()));
    painter->save();
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    renderer.render(painter, rect);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    return QPixmap::fromImage(image);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new TThemedIconEngine(Svg); }
  QString key() const override { return QStringLiteral("VorlanThemedSvg"); }

 private:
  QByteArray Svg;
};

}  // namespace

bool OnDarkPalette() {
  const QPalette palette = QApplication::palette();
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QByteArray CommandIconSvg(const QByteArray& svg, bool dark) {
  if (!dark) return svg;
  QByteArray themed = svg;
  return themed.replace(LineColour, LineColourOnDark);
}

QIcon CommandIcon(const char* name) {
  [[maybe_unused]] static const bool registered = RegisterIconResources();
  if (name == nullptr || *name == '\0') return QIcon();
  QFile file(QStringLiteral(":/icons/") + QString::fromUtf8(name) + QStringLiteral(".svg"));
  if (!file.open(QIODevice::ReadOnly)) return QIcon();  // no such icon
  return QIcon(new TThemedIconEngine(file.readAll()));
}

}  // namespace vorlan
