#pragma once
// The tool window's two text panels: text in an installed outline font ("twTextTT") and text in one of
// the program's single-line fonts ("twTextSL"). Both change the one text layout of the run (height,
// gaps, rotation, curve steps); every change converts the text again and lets the user place it, and
// the placed text is exploded into the drawing. A click in the view places it and the panel stays, so
// the same text can be placed again; OK places it where it is shown and closes the panel.

#include <string>
#include <vector>

#include "files/Testo2Container.h"
#include "model/VectFont.h"
#include "shell/panels/ToolPanel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace vorlan {

class TAppContext;
class TQZPrg2D;
class TToolWindow;
struct TTextCommandHooks;
class TGlyphPreview;

class TTextPanels : public TToolPanel {
  Q_OBJECT

 public:
  // Adds the two sheets to the tool window and installs the text commands' hooks.
  TTextPanels(TAppContext& context, TToolWindow& tools, TQZPrg2D& program, QObject* parent = nullptr);
  ~TTextPanels() override;

  void ShowTrueType();
  void ShowSingleLine();
  // Converts the panel's text and starts placing it; false when there was nothing to place.
  bool RebuildTrueType();
  bool RebuildSingleLine();
  // OK: converts the text and places it where it follows the mouse; the panel closes.
  void PlaceNow(bool trueType);

  const TTesto2Container& Layout() const { return Text; }
  // The glyph boxes ("b" of the chosen font), drawn again when the font or the curve steps change.
  TGlyphPreview& TrueTypePreview() const { return *TrueTypeGlyph; }
  TGlyphPreview& SingleLinePreview() const { return *SingleLineGlyph; }
  void UpdateTrueTypePreview();
  void UpdateSingleLinePreview();

 private:
  struct TFields {
    QPlainTextEdit* Memo = nullptr;
    QLineEdit* Height = nullptr;
    QLineEdit* CharGap = nullptr;
    QLineEdit* LineGap = nullptr;
    QLineEdit* Rotation = nullptr;
  };
  void BuildTrueType();
  void BuildSingleLine();
  // The memo, the four numbers, and their labels, named with the panel's suffix ("TT" or "SL").
  TFields AddCommonFields(QWidget* sheet, const std::string& suffix, bool trueType);
  void AddButtons(QWidget* sheet, const std::string& suffix, bool trueType);
  // Reads a number field into the layout; a field that holds no valid number is reported and shows
  // the value the layout keeps.
  void NumberEdited(QLineEdit* box, const char* labelName, bool trueType);
  void Fill(const TFields& fields);
  std::vector<std::string> LinesOf(const TFields& fields) const;
  void Warn(const std::string& message);

  TAppContext& Context;
  TQZPrg2D& Program;
  TTextCommandHooks& Hooks;
  TTesto2Container Text;
  std::vector<TSingleLineFontEntry> SingleLineFonts;
  TFields TrueTypeFields;
  TFields SingleLineFields;
  QComboBox* FontFamily = nullptr;
  TGlyphPreview* TrueTypeGlyph = nullptr;
  TGlyphPreview* SingleLineGlyph = nullptr;
  QSpinBox* StepsBox = nullptr;
  QSlider* StepsBar = nullptr;
  QComboBox* SingleLineFont = nullptr;
  bool Filling = false;
};

}  // namespace vorlan
