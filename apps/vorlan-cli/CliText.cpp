// vorlan-cli text: the text conversion of the two text panels, headless. The text becomes polylines
// (closed glyph outlines from an outline font, open strokes from a single-line font), exploded into a
// new drawing at the origin and saved as a project.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "CliCommands.h"
#include "files/Testo2Container.h"
#include "model/Container2D.h"
#include "model/Polyline2D.h"
#include "model/QZCmp2D.h"

namespace vorlan::cli {

namespace {

// SingleLine set means a single-line font by index. Otherwise Font (a family or a file) and Style
// are used. The numbers are checked by the layout's setters, not by the parser.
struct TTextArgs {
  std::string Text;
  std::string Out;
  std::string Font = "DejaVu Sans";
  std::string Style;
  std::optional<int> SingleLine;
  double Height = 10;
  double Rotation = 0;
  double CharGap = 2;
  double LineGap = 2;
  int Steps = 6;
};

// Status 2 marks a refused argument. Failures in loading a font, converting or writing return 1.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "vorlan-cli: text: %s\n", message.c_str());
  return 2;
}

// Every number is validated by the layout before any font is loaded, so a bad argument costs no
// font lookup.
int RunText(const TTextArgs& args) {
  TTesto2Container layout;
  if (!layout.SetTextHeight(args.Height)) return Refuse("the height must be a number above 0");
  if (!layout.SetRotation(args.Rotation)) return Refuse("the rotation must be a number");
  if (!layout.SetCharGap(args.CharGap) || !layout.SetLineGap(args.LineGap)) return Refuse("the gaps must be numbers");
  if (!layout.SetCurveSteps(args.Steps)) return Refuse("the curve steps must be 1 to 100");

  const std::vector<std::string> lines = SplitTextLines(args.Text);
  std::unique_ptr<TContainer2D> text;
  try {
    if (args.SingleLine) {
      TVectFontRegistry fonts([](const std::string& m) { std::fprintf(stderr, "vorlan-cli: %s\n", m.c_str()); });
      RegisterProgramFonts(fonts, ProgramFolder());
      // A negative index is rejected here, before the narrowing cast to int16_t below.
      if (*args.SingleLine < 0 || !fonts.IsRegistered(*args.SingleLine))
        return Refuse("there is no single-line font " + std::to_string(*args.SingleLine));
      layout.SetSingleLineFont(std::int16_t(*args.SingleLine));
      text = layout.SingleLineToContainer(lines, fonts);
    } else {
      // A name that is a file is read as one; anything else is an installed family.
      std::error_code ec;
      // The error_code overload does not throw. When the path cannot be examined, it returns false
      // and the name is taken as a family.
      const TTrueTypeFont font = std::filesystem::is_regular_file(args.Font, ec)
                                     ? TTrueTypeFont::FromFile(args.Font)
                                     : TTrueTypeFont::FromFamily(args.Font, args.Style);
      text = layout.TrueTypeToContainer(lines, font);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: text: %s\n", e.what());
    return 1;
  }
  // Covers both a null container and one without objects. Nothing is saved in either case.
  if (!text || text->Objects.Count() == 0) {
    std::fprintf(stderr, "vorlan-cli: text: the text gives no geometry; nothing written\n");
    return 1;
  }

  TQZCmp2D doc;
  std::size_t closed = 0, polylines = 0;
  {
    // The loop drains the container: each RemoveCurrent hands the object out, so First() finds the
    // next one until none is left. The unique_ptr owns each object until it moves into doc.
    auto it = text->Objects.GetExclusiveIterator();
    while (it.First()) {
      std::unique_ptr<TObject2D> object(static_cast<TObject2D*>(it.RemoveCurrent()));
      if (auto* polyline = dynamic_cast<TPolyline2D*>(object.get())) {
        ++polylines;
        const TPointsSet2D& points = polyline->ProfilePoints();
        // Closed means more than two points with the last exactly equal to the first, with no
        // tolerance. For example, a square stored as five points whose fifth repeats the first
        // counts.
        if (points.Count() > 2 && points[0].X == points[points.Count() - 1].X &&
            points[0].Y == points[points.Count() - 1].Y)
          ++closed;
      }
      doc.AddObject(-1, std::move(object));
    }
  }
  try {
    doc.SaveToFile(args.Out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlan-cli: %s: %s\n", args.Out.c_str(), e.what());
    return 1;
  }
  // Starts as a zero rectangle that GetExtent fills. The project is already saved at this point,
  // so the JSON report describes a written file.
  TRect2D box = MakeRect2D(0, 0, 0, 0);
  doc.GetExtent(box);
  nlohmann::ordered_json json;
  json["polylines"] = polylines;
  json["closed"] = closed;
  json["extent"] = {box.Left(), box.Bottom(), box.Right(), box.Top()};
  // The report goes to stdout; every message goes to stderr.
  std::puts(json.dump(2).c_str());
  return 0;
}

}  // namespace

// --single-line excludes --font, and --style needs --font. A style is therefore only possible with
// an explicitly given family or file.
void AddTextCommand(CLI::App& app, TCommands& commands) {
  auto* text = app.add_subcommand(
      "text", "Turn text into polylines with an outline font or a single-line font and save it as a project (.fwp)");
  auto args = std::make_shared<TTextArgs>();
  text->add_option("TEXT", args->Text, "The text; a line feed starts a new line")->required();
  text->add_option("OUT", args->Out, "The project file to write")->required();
  auto* font = text->add_option("--font", args->Font, "An installed font family, or an outline font file")
                   ->capture_default_str();
  text->add_option("--style", args->Style, "The style of the family (Bold, Oblique, ...)")->needs(font);
  text->add_option("--single-line", args->SingleLine,
                   "A single-line font by its index: 0 is RomanC, 1 and up the SFonts files in name order")
      ->excludes(font);
  text->add_option("--height", args->Height, "Height of a capital, drawing units")->capture_default_str();
  text->add_option("--rotation", args->Rotation, "Rotation about the origin, degrees")->capture_default_str();
  text->add_option("--char-gap", args->CharGap, "Space between characters, drawing units")->capture_default_str();
  text->add_option("--line-gap", args->LineGap, "Space between lines, drawing units")->capture_default_str();
  text->add_option("--steps", args->Steps, "Straight pieces per curve piece of an outline font, 1 to 100")
      ->capture_default_str();
  text->callback([&commands, args] { commands.Action = [args] { return RunText(*args); }; });
}

}  // namespace vorlan::cli
