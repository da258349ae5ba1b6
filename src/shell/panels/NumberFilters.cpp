#include "shell/panels/NumberFilters.h"

#include <QKeyEvent>
#include <QLineEdit>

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
    if (key->key() == Qt::Key_Backspace) return false;
    // Enter never goes into a box; it reaches the box (and the panel's default action) in every kind.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
    const QChar c = key->text().front();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
    if (c == QLatin1Char('.') && Keys != TNumberKeys::Integers) return false;
    if (c == QLatin1Char('-') && (Keys == TNumberKeys::Signed || Keys == TNumberKeys::SignedWithEnter)) return false;
    return true;  // dropped
  }

 private:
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
