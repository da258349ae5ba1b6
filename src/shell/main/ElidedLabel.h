#pragma once
// A one-line label that never asks for more room than it gets: a text too long for its width ends in
// "…", and hovering over it then shows the whole text. The status bar's message uses it, so a long hint
// neither widens the window nor is cut off without a trace.

#include <QLabel>

namespace vorlan {

class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // Whether the text is shown cut short now.
  bool Elided() const;
  // What the label shows: the text, or its beginning and "…".
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace vorlan
