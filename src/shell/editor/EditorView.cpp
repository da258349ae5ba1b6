/*
 * Shows and edits G-code text kept in Doc, painting it on a scroll area's viewport: each visible
 * line is classified into spans drawn in their colours, tabs expanded to 8-column stops, with the
 * selection and a 2-pixel caret on top. Positions are a line and a byte column in UTF-8;
 * DisplayColumn and ByteColumn convert between bytes and screen cells, one cell per code point, so
 * painting, hit testing and up/down movement agree. Every edit goes through Doc and then Changed,
 * which updates the width, scroll ranges and caret and emits TextChanged and CaretMoved, while
 * caret moves go through MoveCaret. Read-only stops edits but not movement or copying.
 */
#include "shell/editor/EditorView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vorlan {

namespace {

constexpr int TabWidth = 8;
constexpr int LeftMargin = 4;

// UTF-8 continuation bytes have the form 10xxxxxx; in "é" (C3 A9) only A9 is one, so the character
// counts as one cell.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Letters, digits, '_', '.', '-' and any non-ASCII byte, so a double click on "X-12.5" selects the
// whole word.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 128 || c == '_' || c == '.' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// The bytes from..to of a line as shown: tabs as blanks up to the next tab stop, which depends on the
// display column the piece starts at.
QString Shown(const std::string& line, int from, int to, int column) {
  QString out;
  int start = from;
  for (int i = from; i < to; ++i) {
    if (line[static_cast<std::size_t>(i)] != '\t') continue;
    const QString piece = QString::fromUtf8(line.data() + start, i - start);
    out += piece;
    column += static_cast<int>(piece.size());
    // Example: "G1\tX" from column 0: "G1" brings the column to 2, the tab becomes 6 blanks up to
    // column 8, then "X" follows.
    const int spaces = TabWidth - column % TabWidth;
    out += QString(spaces, QLatin1Char(' '));
    column += spaces;
    start = i + 1;
  }
  out += QString::fromUtf8(line.data() + start, to - start);
  return out;
}

// The plain text class falls back to the palette's text colour.
QColor ColourOf(TGCodeClass cls, const QColor& text) {
  switch (cls) {
    case TGCodeClass::Motion:
      return QColor(190, 0, 0);
    case TGCodeClass::Code:
      return QColor(0, 0, 200);
    case TGCodeClass::Coordinate:
      return QColor(0, 120, 0);
    case TGCodeClass::FeedSpeed:
      return QColor(150, 0, 150);
    case TGCodeClass::BlockNumber:
      return QColor(110, 110, 110);
    case TGCodeClass::Comment:
      return QColor(128, 128, 0);
    case TGCodeClass::Text:
      break;
  }
  return text;
}

}  // namespace

TEditorView::TEditorView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("EditorView");
  QFont f(QStringLiteral("Courier New"), 10);
  // Without Courier New the system's monospaced font, at the same size.
  if (!QFontInfo(f).fixedPitch()) {
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
  }
  SetEditorFont(f);
  // With both bars always shown, the viewport keeps its size when the scroll ranges change.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // paintEvent fills the whole viewport with the base colour itself.
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  // Sets the caret, width and scroll ranges for the empty text.
  TextReplaced();
}

int TEditorView::LineHeight() const {
  // At least 1, since VisibleLines, HitTest and painting divide by these sizes.
  return std::max(1, fontMetrics().height());
}

int TEditorView::CharWidth() const {
  return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

// Columns past the line's end are clamped to it. Example: "\tG1" at byte 2: the tab reaches cell
// 8, "G" cell 9, giving 9.
int TEditorView::DisplayColumn(const std::string& line, int col) {
  int column = 0;
  const int end = std::min(col, static_cast<int>(line.size()));
  for (int i = 0; i < end; ++i) {
    const char c = line[static_cast<std::size_t>(i)];
    if (c == '\t')
      column += TabWidth - column % TabWidth;
    else if (!IsContinuation(c))
      ++column;
  }
  return column;
}

// The inverse: the byte index of the character edge nearest the cell, never inside a multi-byte
// character, and the line's size past its end. Example: "\tG1", cell 3 is in the tab's first half
// and gives byte 0, cell 5 gives byte 1.
int TEditorView::ByteColumn(const std::string& line, int column) {
  int shown = 0;
  const int size = static_cast<int>(line.size());
  for (int i = 0; i < size; ++i) {
    const char c = line[static_cast<std::size_t>(i)];
    if (IsContinuation(c)) continue;
    if (column <= shown) return i;
    const int width = c == '\t' ? TabWidth - shown % TabWidth : 1;
    if (column < shown + width) {
      // Inside a tab: the nearer of its two edges.
      if ((column - shown) * 2 <= width) return i;
      int next = i + 1;
      while (next < size && IsContinuation(line[static_cast<std::size_t>(next)])) ++next;
      return next;
    }
    shown += width;
  }
  return size;
}

void TEditorView::SetEditorFont(const QFont& f) {
  setFont(f);
  viewport()->setFont(f);
  UpdateScrollBars();
  viewport()->update();
}

// For a text loaded whole: caret at the origin, the width measured over all lines, both bars at
// the start.
void TEditorView::TextReplaced() {
  CaretPos = AnchorPos = {0, 0};
  WantedColumn = -1;
  LongestLine = Doc.LongestLine();
  MeasuredRevision = Doc.Revision();
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  emit CaretMoved();
}

void TEditorView::UpdateScrollBars() {
  const int visible = VisibleLines();
  QScrollBar* v = verticalScrollBar();
  // The vertical range is in lines, so the bar's value is the first visible line; its maximum
  // leaves the last page full.
  v->setRange(0, std::max(0, Doc.LineCount() - visible));
  v->setPageStep(std::max(1, visible));
  v->setSingleStep(1);
  QScrollBar* h = horizontalScrollBar();
  // Pixel width from the longest line in bytes plus two spare cells, capped at 2^20 cells so the
  // product stays within int.
  const int width = static_cast<int>(std::min<std::size_t>(LongestLine + 2, 1u << 20)) * CharWidth() + LeftMargin;
  h->setRange(0, std::max(0, width - viewport()->width()));
  h->setPageStep(std::max(1, viewport()->width()));
  h->setSingleStep(CharWidth());
}

int TEditorView::FirstVisibleLine() const {
  return verticalScrollBar()->value();
}

int TEditorView::VisibleLines() const {
  return std::max(1, viewport()->height() / LineHeight());
}

void TEditorView::ScrollToLine(int line) {
  verticalScrollBar()->setValue(line);
}

void TEditorView::ScrollLines(int lines) {
  verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

// Vertical scrolling moves the least needed; horizontally the caret keeps a margin of 4
// characters. Example: width 8, bar at 200, caret at x 100: the bar goes to 68.
void TEditorView::EnsureCaretVisible() {
  const int first = FirstVisibleLine();
  const int visible = VisibleLines();
  if (CaretPos.Line < first)
    ScrollToLine(CaretPos.Line);
  else if (CaretPos.Line >= first + visible)
    ScrollToLine(CaretPos.Line - visible + 1);
  const int x = DisplayColumn(Doc.Line(CaretPos.Line), CaretPos.Col) * CharWidth();
  QScrollBar* h = horizontalScrollBar();
  const int margin = 4 * CharWidth();
  if (x < h->value())
    h->setValue(std::max(0, x - margin));
  else if (x > h->value() + viewport()->width() - margin)
    h->setValue(x - viewport()->width() + margin + CharWidth());
}

void TEditorView::SetCaret(TTextPos pos, bool keepAnchor) {
  MoveCaret(Doc.Clamp(pos), keepAnchor);
}

void TEditorView::Select(TTextPos anchor, TTextPos caret) {
  AnchorPos = Doc.Clamp(anchor);
  MoveCaret(Doc.Clamp(caret), true);
}

// extend keeps the anchor; keepColumn keeps WantedColumn so up and down across short lines come
// back to the column they started from.
void TEditorView::MoveCaret(TTextPos pos, bool extend, bool keepColumn) {
  CaretPos = pos;
  if (!extend) AnchorPos = pos;
  if (!keepColumn) WantedColumn = -1;
  EnsureCaretVisible();
  viewport()->update();
  emit CaretMoved();
}

std::string TEditorView::SelectedText() const {
  return HasSelection() ? Doc.Text(AnchorPos, CaretPos) : std::string();
}

void TEditorView::Changed(TTextPos caret) {
  // The width only grows while editing; a reload measures it again.
  if (Doc.Revision() != MeasuredRevision) {
    MeasuredRevision = Doc.Revision();
    // Only the caret's line is measured, so the width grows but never shrinks until the whole text
    // is measured again.
    LongestLine = std::max(LongestLine, Doc.Line(Doc.Clamp(caret).Line).size());
  }
  UpdateScrollBars();
  // After an edit the selection collapses onto the new caret.
  AnchorPos = CaretPos = Doc.Clamp(caret);
  WantedColumn = -1;
  EnsureCaretVisible();
  viewport()->update();
  emit TextChanged();
  emit CaretMoved();
}

void TEditorView::Edited(TTextPos caret) {
  // Measures the whole text again, so the width can also shrink.
  LongestLine = Doc.LongestLine();
  Changed(caret);
}

void TEditorView::InsertText(const std::string& text, bool typing) {
  if (IsReadOnly) return;
  TTextPos end;
  // A selection is replaced even by empty text, which deletes it; without one, empty text changes
  // nothing.
  if (HasSelection())
    end = Doc.Replace(AnchorPos, CaretPos, text);
  else if (text.empty())
    return;
  else
    end = Doc.Insert(CaretPos, text, typing);
  Changed(end);
}

void TEditorView::DeleteSelection() {
  if (IsReadOnly || !HasSelection()) return;
  // The start is taken before the removal, as the text it points into changes.
  const TTextPos start = std::min(AnchorPos, CaretPos);
  Doc.Remove(AnchorPos, CaretPos);
  Changed(start);
}

void TEditorView::Copy() {
  if (HasSelection()) QApplication::clipboard()->setText(QString::fromUtf8(SelectedText()));
}

void TEditorView::Cut() {
  if (IsReadOnly || !HasSelection()) return;
  Copy();
  DeleteSelection();
}

void TEditorView::Paste() {
  if (IsReadOnly) return;
  // The clipboard's text goes in as UTF-8 and replaces any selection through InsertText.
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) InsertText(text.toStdString());
}

void TEditorView::SelectAll() {
  Select({0, 0}, Doc.End());
}

void TEditorView::Undo() {
  TTextPos caret;
  // Doc reports whether anything was undone and where the caret goes.
  if (!IsReadOnly && Doc.Undo(&caret)) Changed(caret);
}

void TEditorView::Redo() {
  TTextPos caret;
  if (!IsReadOnly && Doc.Redo(&caret)) Changed(caret);
}

bool TEditorView::IsStandardKey(QKeyEvent* e) const {
  return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
         e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::SelectAll);
}

bool TEditorView::event(QEvent* e) {
  // The editing keys belong to the text even where a menu or another window has the same shortcut
  // (the main window takes Return and Escape for its commands).
  if (e->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Shift counts as plain, so Shift with the arrows and Home/End stays with the editor.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    bool editing = false;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Backspace:
      case Qt::Key_Delete:
      case Qt::Key_Tab:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        editing = plain;
        break;
      default:
        editing = plain && !key->text().isEmpty() && key->text().at(0).isPrint();
        break;
    }
    if (editing || IsStandardKey(key)) {
      e->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void TEditorView::keyPressEvent(QKeyEvent* e) {
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  // The standard shortcuts come first; each of these checks read-only itself.
  if (e->matches(QKeySequence::Copy)) return Copy();
  if (e->matches(QKeySequence::Cut)) return Cut();
  if (e->matches(QKeySequence::Paste)) return Paste();
  if (e->matches(QKeySequence::Undo)) return Undo();
  if (e->matches(QKeySequence::Redo)) return Redo();
  if (e->matches(QKeySequence::SelectAll)) return SelectAll();

  // A page is one line less than the view, so one line stays in sight: 30 visible lines page by
  // 29.
  const int page = std::max(1, VisibleLines() - 1);
  auto vertical = [&](int lines) {
    // The first vertical move records the caret's screen column; later ones go back to it on each
    // line.
    if (WantedColumn < 0) WantedColumn = DisplayColumn(Doc.Line(CaretPos.Line), CaretPos.Col);
    const int line = std::clamp(CaretPos.Line + lines, 0, Doc.LineCount() - 1);
    MoveCaret({line, ByteColumn(Doc.Line(line), WantedColumn)}, shift, true);
  };
  switch (e->key()) {
    case Qt::Key_Left:
      // Left with a selection and no Shift collapses to the selection's start; Right below to its
      // end.
      if (!shift && HasSelection())
        MoveCaret(std::min(AnchorPos, CaretPos), false);
      else
        MoveCaret(Doc.Prior(CaretPos), shift);
      return;
    case Qt::Key_Right:
      if (!shift && HasSelection())
        MoveCaret(std::max(AnchorPos, CaretPos), false);
      else
        MoveCaret(Doc.Next(CaretPos), shift);
      return;
    case Qt::Key_Up:
      return vertical(-1);
    case Qt::Key_Down:
      return vertical(1);
    case Qt::Key_PageUp:
      // The view scrolls by a page first, so the caret keeps its place on screen.
      ScrollLines(-page);
      return vertical(-page);
    case Qt::Key_PageDown:
      ScrollLines(page);
      return vertical(page);
    case Qt::Key_Home:
      return MoveCaret(ctrl ? TTextPos{0, 0} : TTextPos{CaretPos.Line, 0}, shift);
    case Qt::Key_End:
      return MoveCaret(ctrl ? Doc.End() : TTextPos{CaretPos.Line, static_cast<int>(Doc.Line(CaretPos.Line).size())},
                       shift);
    default:
      break;
  }
  // Read-only only navigates: Space pages down, and other keys go to the default handling.
  if (IsReadOnly) {
    if (e->key() == Qt::Key_Space) {
      ScrollLines(page);
      vertical(page);
      return;
    }
    QAbstractScrollArea::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Backspace:
      if (HasSelection()) return DeleteSelection();
      // At the start of the text there is nothing before the caret to remove.
      if (!(CaretPos == TTextPos{0, 0})) {
        const TTextPos from = Doc.Prior(CaretPos);
        Doc.Remove(from, CaretPos);
        Changed(from);
      }
      return;
    case Qt::Key_Delete:
      if (HasSelection()) return DeleteSelection();
      if (!(CaretPos == Doc.End())) {
        Doc.Remove(CaretPos, Doc.Next(CaretPos));
        Changed(CaretPos);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // The new line starts with the blanks and tabs the current one starts with.
      const std::string& line = Doc.Line(std::min(AnchorPos, CaretPos).Line);
      // Example: "  G1 X0" gives "\n  "; a line of only blanks and tabs is copied whole.
      const std::size_t indent = line.find_first_not_of(" \t");
      InsertText("\n" + line.substr(0, indent == std::string::npos ? line.size() : indent), true);
      return;
    }
    case Qt::Key_Tab:
      // Ctrl+Tab is left to the default handling.
      if (!ctrl) return InsertText("\t", true);
      break;
    default:
      break;
  }
  const QString text = e->text();
  // Printable text without Ctrl or Alt is inserted as typed, replacing any selection.
  if (!text.isEmpty() && !ctrl && !(e->modifiers() & Qt::AltModifier) && text.at(0).isPrint()) {
    InsertText(text.toStdString(), true);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

TTextPos TEditorView::HitTest(const QPoint& point) const {
  // A point below the last line lands on the last line.
  const int line = std::clamp(FirstVisibleLine() + point.y() / LineHeight(), 0, Doc.LineCount() - 1);
  const int x = std::max(0, point.x() + horizontalScrollBar()->value() - LeftMargin);
  // The character edge nearest to the point.
  return {line, ByteColumn(Doc.Line(line), (x + CharWidth() / 2) / CharWidth())};
}

void TEditorView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    // Shift extends the selection from the current anchor.
    MoveCaret(Doc.Clamp(HitTest(e->position().toPoint())), e->modifiers() & Qt::ShiftModifier);
    return;
  }
  QAbstractScrollArea::mousePressEvent(e);
}

void TEditorView::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) {
    QPoint p = e->position().toPoint();
    // Dragging past the top or bottom scrolls the text along.
    if (p.y() < 0) ScrollLines(-1);
    if (p.y() > viewport()->height()) ScrollLines(1);
    MoveCaret(Doc.Clamp(HitTest(p)), true);
  }
}

void TEditorView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const TTextPos at = Doc.Clamp(HitTest(e->position().toPoint()));
  const std::string& line = Doc.Line(at.Line);
  // Spreads both ways over word characters; between two non-word characters the selection is
  // empty.
  int start = at.Col, end = at.Col;
  while (start > 0 && IsWordChar(line[static_cast<std::size_t>(start - 1)])) --start;
  while (end < static_cast<int>(line.size()) && IsWordChar(line[static_cast<std::size_t>(end)])) ++end;
  Select({at.Line, start}, {at.Line, end});
}

void TEditorView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

void TEditorView::contextMenuEvent(QContextMenuEvent* e) {
  if (Popup) Popup->exec(e->globalPos());
}

void TEditorView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  viewport()->update();
}

void TEditorView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
}

void TEditorView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(viewport()->rect(), pal.base());
  const int lineHeight = LineHeight();
  const int charWidth = CharWidth();
  const int ascent = fontMetrics().ascent();
  const int xOffset = LeftMargin - horizontalScrollBar()->value();
  const int first = FirstVisibleLine();
  // One line more than fits, for a partly visible line at the bottom, never past the last line.
  const int last = std::min(Doc.LineCount() - 1, first + viewport()->height() / lineHeight + 1);
  const TTextPos selStart = std::min(AnchorPos, CaretPos);
  const TTextPos selEnd = std::max(AnchorPos, CaretPos);
  const QColor textColour = pal.color(QPalette::Text);
  // The selection stays visible when the control has no focus, in the inactive colour.
  const QColor highlight = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
  const QColor highlightText = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
  for (int l = first; l <= last; ++l) {
    const std::string& line = Doc.Line(l);
    const int y = (l - first) * lineHeight;
    const bool selected = HasSelection() && selStart.Line <= l && l <= selEnd.Line;
    int selFromCol = 0, selToCol = 0;
    if (selected) {
      selFromCol = l == selStart.Line ? DisplayColumn(line, selStart.Col) : 0;
      // A selected line break shows as one cell after the line.
      selToCol =
          l == selEnd.Line ? DisplayColumn(line, selEnd.Col) : DisplayColumn(line, static_cast<int>(line.size())) + 1;
      painter.fillRect(QRect(xOffset + selFromCol * charWidth, y, (selToCol - selFromCol) * charWidth, lineHeight),
                       highlight);
    }
    // Spans is reused for each line; the spans are taken in order, gaps between them drawn in the
    // text colour.
    ClassifyGCodeLine(line, Spans);
    // The line in pieces: plain text between the classed words, each in its colour.
    auto draw = [&](int from, int to, const QColor& colour) {
      if (from >= to) return;
      const int column = DisplayColumn(line, from);
      const int x = xOffset + column * charWidth;
      // Pieces starting right of the viewport or ending left of it are not drawn.
      if (x > viewport()->width()) return;
      const QString shown = Shown(line, from, to, column);
      if (x + static_cast<int>(shown.size()) * charWidth < 0) return;
      painter.setPen(colour);
      painter.drawText(x, y + ascent, shown);
      if (selected) {
        // Selected characters are drawn again in the selection's text colour, clipped to it.
        painter.save();
        painter.setClipRect(
            QRect(xOffset + selFromCol * charWidth, y, (selToCol - selFromCol) * charWidth, lineHeight));
        painter.setPen(highlightText);
        painter.drawText(x, y + ascent, shown);
        painter.restore();
      }
    };
    int at = 0;
    for (const TGCodeSpan& span : Spans) {
      draw(at, span.Start, textColour);
      draw(span.Start, span.Start + span.Length, ColourOf(span.Class, textColour));
      at = span.Start + span.Length;
    }
    draw(at, static_cast<int>(line.size()), textColour);
  }
  // The caret is drawn only with focus and on a visible line.
  if (hasFocus() && CaretPos.Line >= first && CaretPos.Line <= last) {
    const int x = xOffset + DisplayColumn(Doc.Line(CaretPos.Line), CaretPos.Col) * charWidth;
    const int y = (CaretPos.Line - first) * lineHeight;
    painter.fillRect(QRect(x, y, 2, lineHeight), textColour);
  }
}

}  // namespace vorlan
