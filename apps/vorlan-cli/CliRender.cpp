// vorlan-cli render: a drawing zoomed to its extents and drawn through the program's own view into a
// PNG file, for thumbnails, batch previews and tests.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "CliCommands.h"
#include "files/DocumentFiles.h"
#include "interaction/QZViewport2D.h"
#include "model/QZCmp2D.h"
#include "platform/AppConfig.h"
#include "platform/Folders.h"
#include "render/ImageSurface.h"
#include "render/OffscreenGui.h"

namespace vorlan::cli {

namespace {

struct TRenderOptions {
  std::string In;
  std::string Out;
  int Width = 1024;
  int Height = 768;
};

int Render(const TRenderOptions& options) {
  if (options.Width < 1 || options.Height < 1 || options.Width > 20000 || options.Height > 20000) {
    std::fprintf(stderr, "vorlan-cli: render: the image size must be between 1 and 20000 pixels\n");
    return 2;
  }
  // Drawing text needs a GUI application; without a display it runs on the offscreen platform.
  TOffscreenGui gui("vorlan-cli");

  TCliFonts fonts;
  TQZCmp2D doc;
  doc.OnMessage = [&](const std::string& m) { std::fprintf(stderr, "%s: %s\n", options.In.c_str(), m.c_str()); };
  try {
    ReadDrawingFile(options.In, doc);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", options.In.c_str(), e.what());
    return 1;
  }
  // The colours the program would show the drawing in.
  TAppConfig config(ConfigFileName(UserFolder()));
  doc.SetDefaultLayersColor(config.DefLayersColor);

  TImageSurface surface(options.Width, options.Height);
  TQZViewport2D view;
  view.SetBackGroundColor(config.BackgroundColor);
  view.AspectRatio = 1;
  view.IsMM = config.UnitIsMM;
  // Attaching the drawing and zooming to it would each draw it: the one drawing is made at the end.
  view.BeginUpdate();
  view.SetSurface(&surface);
  view.SetCADCmp2D(&doc);
  view.ZoomToExtension();
  view.EndUpdate();
  const bool saved = surface.SavePng(options.Out);
  view.SetCADCmp2D(nullptr);
  if (!saved) {
    std::fprintf(stderr, "vorlan-cli: %s: cannot write the image\n", options.Out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, TCommands& commands) {
  auto options = std::make_shared<TRenderOptions>();
  auto* render = app.add_subcommand("render", "Draw a drawing file, zoomed to its extents, into a PNG image");
  render->add_option("FILE", options->In, "The drawing to draw")->required();
  render->add_option("OUT", options->Out, "The PNG file to write")->required();
  render->add_option("--width", options->Width, "Image width in pixels")->capture_default_str();
  render->add_option("--height", options->Height, "Image height in pixels")->capture_default_str();
  render->callback([&commands, options] { commands.Action = [options] { return Render(*options); }; });
}

}  // namespace vorlan::cli
