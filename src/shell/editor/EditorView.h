#pragma once
// The text control of the G-code editor: a scroll area that paints only the lines on screen from the
// tab's TEditorText, so a program of a million lines opens and scrolls as fast as a short one. It has a
// caret and a selection (keyboard and mouse), typing with auto-indent on Enter, the usual movement
// keys, undo and redo, the clipboard, a read-only mode in which the space bar turns a page, and G-code
// words coloured as they are painted.
//
// The font is taken as monospaced: a column is one character cell, a tab reaches the next multiple of
// eight columns.

#include <QAbstractScrollArea>
#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

#include "nc/EditorText.h"
#include "nc/GCodeSyntax.h"

class QMenu;

namespace vorlan {

class TEditorView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TEditorView(QWidget* parent = nullptr);

  TEditorText& Text() { return Doc; }
  const TEditorText& Text() const { return Doc; }
  // After the text was replaced as a whole (loaded, cleared): caret to the start, view to the top.
  void TextReplaced();

  TTextPos Caret() const { return CaretPos; }
  TTextPos Anchor() const { return AnchorPos; }
  // Moves the caret; without keepAnchor the selection goes.
  void SetCaret(TTextPos pos, bool keepAnchor = false);
  // Selects from anchor to caret, the caret shown.
  void Select(TTextPos anchor, TTextPos caret);
  bool HasSelection() const { return !(CaretPos == AnchorPos); }
  std::string SelectedText() const;

  void SetReadOnly(bool on) { IsReadOnly = on; }
  bool ReadOnly() const { return IsReadOnly; }

  // Replaces the selection (or inserts at the caret) by text; nothing in a read-only editor.
  void InsertText(const std::string& text, bool typing = false);
  void Cut();
  void Copy();
  void Paste();
  void DeleteSelection();
  void SelectAll();
  void Undo();
  void Redo();

  // After the text was changed from outside the control (numbering, replace all): caret to caret, the
  // view and the width measured again.
  void Edited(TTextPos caret);

  int FirstVisibleLine() const;
  int VisibleLines() const;
  // Scrolls so that line is the first one shown (as far as the text reaches).
  void ScrollToLine(int line);
  void ScrollLines(int lines);
  void EnsureCaretVisible();

  void SetEditorFont(const QFont& font);
  QFont EditorFont() const { return font(); }
  void SetPopupMenu(QMenu* menu) { Popup = menu; }

  // The line's display columns (tabs expanded) before byte col, and the byte column at a display column.
  static int DisplayColumn(const std::string& line, int col);
  static int ByteColumn(const std::string& line, int column);

 signals:
  void CaretMoved();
  void TextChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Changed(TTextPos caret);
  void UpdateScrollBars();
  void MoveCaret(TTextPos pos, bool extend, bool keepColumn = false);
  TTextPos HitTest(const QPoint& point) const;
  int LineHeight() const;
  int CharWidth() const;
  bool IsStandardKey(QKeyEvent* event) const;

  TEditorText Doc;
  TTextPos CaretPos;
  TTextPos AnchorPos;
  int WantedColumn = -1;  // the display column kept by up and down moves
  bool IsReadOnly = false;
  std::size_t LongestLine = 0;
  std::uint64_t MeasuredRevision = ~std::uint64_t{0};
  QMenu* Popup = nullptr;
  std::vector<TGCodeSpan> Spans;  // reused from line to line while painting
};

}  // namespace vorlan
