#include "shell/panels/NumberFilters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

#include "platform/NumberText.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

class TNumberKeyFilter : public QObject {
 public:
  TNumberKeyFilter(QObject* parent, TNumberKeys keys) : QObject(parent), Keys(keys) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Editing and moving keys and shortcuts are not characters the box would take.
    if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    // Nor are Escape, Tab, Backspace and Enter: they go on to the box, its panel or its dialog.
    const QChar c = key->text().front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    if (Takes(c)) return false;
    // Refused, and the user sees it: a key that vanished without a word would change the number typed.
    QApplication::beep();
    if (auto* box = qobject_cast<QLineEdit*>(watched))
      QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                         QStringLiteral("\u201c%1\u201d is not part of a number: this box takes %2.").arg(c, Allowed()),
                         box);
    return true;
  }

 private:
  bool Takes(QChar c) const {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    if (Keys == TNumberKeys::Integers) return false;
    // The exponent of a number ("1e-3") is part of the number too.
    if (c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E')) return true;
    if (c == QLatin1Char('-') || c == QLatin1Char('+')) return Keys != TNumberKeys::Positive || c == QLatin1Char('+');
    return false;
  }
  QString Allowed() const {
    switch (Keys) {
      case TNumberKeys::Integers:
        return QStringLiteral("digits only");
      case TNumberKeys::Positive:
        return QStringLiteral("digits, \u201c.\u201d and an exponent (\u201c1e3\u201d)");
      default:
        return QStringLiteral("digits, \u201c.\u201d, \u201c-\u201d and an exponent (\u201c1e-3\u201d)");
    }
  }

  TNumberKeys Keys;
};

}  // namespace

void AttachNumberKeys(QLineEdit& box, TNumberKeys keys) {
  box.installEventFilter(new TNumberKeyFilter(&box, keys));
}

std::optional<double> ParseNumberField(const std::string& text) {
  return ParseNumberText(text);
}

std::optional<double> ReadNumberField(const QLineEdit& box, const std::string& fieldCaption, TUserServices& services,
                                      const std::string& messageCaption) {
  const std::string text = box.text().toStdString();
  if (std::optional<double> value = ParseNumberField(text)) return value;
  services.MessageBox(fieldCaption + ": \"" + text + "\" is not a valid number", messageCaption, TMessageIcon::Warning,
                      TMessageButtons::Ok);
  return std::nullopt;
}

}  // namespace vorlan
