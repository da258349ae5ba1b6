#include "shell/main/Icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace vorlan {
namespace {

// Every command that has a toolbar icon; a missing or broken file fails here rather than on a toolbar.
const char* const CommandNames[] = {
    // file
    "new", "open", "save", "vectorize", "settings", "machining", "simulate", "exit",
    // view
    "zoom-all", "zoom-in", "zoom-back", "zoom-window", "pan", "redraw", "undo", "redo",
    // the 3D view
    "view-front", "view-top", "view-side", "view-iso",
    // create
    "point", "line-two-points", "line-polar", "rectangle", "circle-centre-point", "circle-diameter",
    "circle-three-points", "arc-centre-angles", "arc-polar", "arc-three-points", "ellipse", "ellipse-open", "polyline",
    "spline", "text-truetype", "text-single-line",
    // constructions and point patterns
    "line-perpendicular", "line-tangent-two", "line-tangent-angle", "circle-tangent-one", "circle-tangent-two",
    "point-grid", "bolt-circle", "points-along",
    // edit
    "delete", "delete-window", "fillet", "trim", "extend", "break", "divide", "join", "offset", "explode", "simplify",
    "layer-move", "small-entities", "snap", "ortho", "grid", "axes", "cancel", "done", "layer",
    // transform, node editing, measuring, window selection
    "move", "rotate", "mirror", "scale", "move-nodes", "distance", "show-endpoints", "help", "window-select",
    // chains
    "chain-pick", "chain-select", "chain-window", "chain-all", "chain-points", "chain-circles", "chain-order",
    "chain-reverse", "chain-delete", "chain-delete-all"};

// The only icons that may use the warning red.
const std::set<std::string> RedIcons = {"delete",       "delete-window",    "cancel",
                                        "chain-delete", "chain-delete-all", "small-entities"};

QString ResourcePath(const char* name) {
  return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
}

QImage Render(const QIcon& icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(0, 0, size, size));
  return image;
}

int InkedPixels(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
  return inked;
}

// The strongest ink in the outermost ring of pixels; more than a faint edge of antialiasing there means a
// shape runs off the 24 x 24 grid and gets cut.
int BorderInk(const QImage& image) {
  const int last = image.width() - 1;
  int strongest = 0;
  for (int i = 0; i <= last; ++i) {
    for (const QPoint p : {QPoint(i, 0), QPoint(i, last), QPoint(0, i), QPoint(last, i)})
      strongest = std::max(strongest, qAlpha(image.pixel(p)));
  }
  return strongest;
}

TEST(CommandIcons, TheResourceHoldsExactlyTheCommandIcons) {
  CommandIcon("new");  // registers the resources
  QStringList expected;
  for (const char* name : CommandNames) expected << QStringLiteral("%1.svg").arg(QLatin1String(name));
  expected.sort();
  const QStringList present = QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(present, expected);
}

TEST(CommandIcons, UnknownNamesGiveANullIcon) {
  EXPECT_TRUE(CommandIcon("no-such-command").isNull());
  EXPECT_TRUE(CommandIcon("").isNull());
  EXPECT_TRUE(CommandIcon(nullptr).isNull());
}

// Renders every icon at the sizes a toolbar uses, checks that each one draws inside its grid, and leaves
// a contact sheet (tests/icons-preview.png in the build tree) to look the set over by eye.
TEST(CommandIcons, EveryIconDrawsAtEveryToolbarSize) {
  const int sizes[] = {16, 24, 48};
  const int pad = 8, cellWidth = pad + 16 + pad + 24 + pad + 48 + pad, cellHeight = 48 + 2 * pad, columns = 6;
  const int count = static_cast<int>(std::size(CommandNames));
  QImage sheet(columns * cellWidth, (count + columns - 1) / columns * cellHeight, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter sheetPainter(&sheet);

  for (int i = 0; i < count; ++i) {
    const char* name = CommandNames[i];
    SCOPED_TRACE(name);
    const QIcon icon = CommandIcon(name);
    if (icon.isNull()) {
      ADD_FAILURE() << "no icon";
      continue;
    }
    int x = i % columns * cellWidth + pad;
    for (int size : sizes) {
      const QImage image = Render(icon, size);
      // The sparest icon, the grid of dots, inks over twice this; a broken file inks nothing.
      EXPECT_GT(InkedPixels(image), size * size / 25) << "at " << size << " px";
      EXPECT_LE(BorderInk(image), 32) << "at " << size << " px";
      sheetPainter.drawImage(x, i / columns * cellHeight + pad + (48 - size) / 2, image);
      x += size + pad;
    }
  }
  sheetPainter.end();
  const QString previewPath = QCoreApplication::applicationDirPath() + QStringLiteral("/icons-preview.png");
  EXPECT_TRUE(sheet.save(previewPath)) << previewPath.toStdString();
}

// The files themselves keep to the house style: a 24 x 24 grid, our three colours (red only where
// something is thrown away), 1.5 px strokes, nothing but plain shapes: no text, fonts or pictures.
TEST(CommandIcons, FilesKeepToTheHouseStyle) {
  CommandIcon("new");  // registers the resources
  const std::set<QString> colours = {"none", "#2b2f36", "#1f78d1", "#d23c3c"};
  const std::set<QString> shapes = {"svg", "path", "circle", "ellipse", "rect", "line", "polyline", "polygon", "g"};
  for (const char* name : CommandNames) {
    SCOPED_TRACE(name);
    QFile file(ResourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no file";
      continue;
    }
    const QByteArray text = file.readAll();
    EXPECT_TRUE(QSvgRenderer(text).isValid());

    QXmlStreamReader xml(text);
    bool usesRed = false;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const QString element = xml.name().toString();
      EXPECT_TRUE(shapes.count(element)) << "element " << element.toStdString();
      const QXmlStreamAttributes attributes = xml.attributes();
      if (element == QLatin1String("svg")) {
        EXPECT_EQ(attributes.value("viewBox"), QLatin1String("0 0 24 24"));
        EXPECT_EQ(attributes.value("stroke-linecap"), QLatin1String("round"));
      }
      for (const char* paint : {"stroke", "fill"}) {
        if (!attributes.hasAttribute(paint)) continue;
        const QString value = attributes.value(paint).toString();
        EXPECT_TRUE(colours.count(value)) << paint << "=" << value.toStdString();
        usesRed = usesRed || value == QLatin1String("#d23c3c");
      }
      if (attributes.hasAttribute("stroke-width")) {
        EXPECT_EQ(attributes.value("stroke-width"), QLatin1String("1.5"));
      }
      for (const char* forbidden : {"href", "style", "transform", "font-family"})
        EXPECT_FALSE(attributes.hasAttribute(forbidden)) << forbidden;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(usesRed, RedIcons.count(name) == 1);
  }
}

}  // namespace
}  // namespace vorlan
