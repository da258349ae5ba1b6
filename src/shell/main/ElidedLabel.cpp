/*
 * Draws the label's text cut to the contents width with a trailing ellipsis, and shows the whole
 * text as a tooltip when it is cut. The ignored horizontal size policy and the zero minimum width
 * let the layout give it any width.
 */
#include "shell/main/ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace vorlan {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

bool TElidedLabel::Elided() const {
  // Compares the full text's pixel width with the room inside the margins; equal widths count as
  // fitting.
  return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QString TElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                        foregroundRole());
}

bool TElidedLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // Without a tooltip of its own, a cut text shows whole on hovering.
    if (Elided())
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else
      QToolTip::hideText();
    // The event is consumed either way, so QLabel does not handle it as well.
    return true;
  }
  return QLabel::event(event);
}

}  // namespace vorlan
