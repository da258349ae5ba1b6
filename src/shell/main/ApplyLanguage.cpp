/*
 * Copies the texts of one language-file section onto a form's widgets, matched by object name.
 * ApplyLanguage takes the section from the form's object name, sets the window title, then hands
 * each child to Translate. Translate walks the object tree recursively and looks up the Caption,
 * Hint and items[i] keys of every named object. Each non-empty text found goes to SetCaption,
 * SetHint or SetItems, which choose the setter by the object's type. A child window whose name
 * starts with "frm" is skipped together with its subtree.
 */
#include "shell/main/ApplyLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>

#include "platform/Language.h"
#include "platform/UserServices.h"

namespace vorlan {

namespace {

QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

// Another form living inside this one (a dialog or window parented to it) translates itself from its
// own section.
bool IsOtherForm(const QObject& object) {
  const auto* widget = qobject_cast<const QWidget*>(&object);
  // Menus are separate windows too, so they are exempted; a menu parented to the form is still
  // translated from the form's section.
  return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget) &&
         widget->objectName().startsWith(QLatin1String("frm"));
}

// The tab widget a page belongs to: pages sit in the tab widget's internal stack.
QTabWidget* TabWidgetOf(QWidget& page) {
  auto* stack = qobject_cast<QStackedWidget*>(page.parentWidget());
  // Returns null for a widget that is not a page of a tab widget.
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void SetCaption(QObject& object, const QString& text) {
  // The order matters. QAction is tested first because it is not a widget, and every specific
  // widget type comes before the final QWidget branch, which would otherwise catch them all.
  if (auto* action = qobject_cast<QAction*>(&object)) {
    action->setText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(&object)) {
    menu->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(&object)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&object)) {
    group->setTitle(text);
  } else if (auto* dock = qobject_cast<QDockWidget*>(&object)) {
    dock->setWindowTitle(text);
  } else if (auto* toolBar = qobject_cast<QToolBar*>(&object)) {
    toolBar->setWindowTitle(text);
  } else if (auto* widget = qobject_cast<QWidget*>(&object)) {
    if (QTabWidget* tabs = TabWidgetOf(*widget)) tabs->setTabText(tabs->indexOf(widget), text);
  }
  // Anything else has no caption (an edit field, a plain container) and is left alone.
}

void SetHint(QObject& object, const QString& text) {
  if (auto* action = qobject_cast<QAction*>(&object))
    action->setToolTip(text);
  else if (auto* widget = qobject_cast<QWidget*>(&object))
    widget->setToolTip(text);
}

void SetItems(QObject& object, const TLanguageFile& file, const std::string& section, const std::string& name) {
  // For the tool combo in the tool window, item 2 is looked up as "cboToolType.items[2]" in
  // section "frmToolWin".
  const auto itemText = [&](int i) { return file.Find(section, name + ".items[" + std::to_string(i) + "]"); };
  if (auto* combo = qobject_cast<QComboBox*>(&object)) {
    // Only existing items are renamed. A missing or empty entry keeps the current text, and
    // entries beyond the item count are ignored.
    for (int i = 0; i < combo->count(); ++i)
      if (auto text = itemText(i); text && !text->empty()) combo->setItemText(i, ToQString(*text));
  } else if (auto* list = qobject_cast<QListWidget*>(&object)) {
    for (int i = 0; i < list->count(); ++i)
      if (auto text = itemText(i); text && !text->empty()) list->item(i)->setText(ToQString(*text));
  }
}

void Translate(QObject& object, const TLanguageFile& file, const std::string& section) {
  const QString objectName = object.objectName();
  // Unnamed objects and Qt's internal "qt_" children get no lookup, but the loop below still
  // visits their children.
  if (!objectName.isEmpty() && !objectName.startsWith(QLatin1String("qt_"))) {
    const std::string name = objectName.toStdString();
    if (auto caption = file.Find(section, name + ".Caption"); caption && !caption->empty())
      SetCaption(object, ToQString(*caption));
    if (auto hint = file.Find(section, name + ".Hint"); hint && !hint->empty()) SetHint(object, ToQString(*hint));
    SetItems(object, file, section, name);
  }
  for (QObject* child : object.children())
    if (!IsOtherForm(*child)) Translate(*child, file, section);
}

}  // namespace

void ApplyLanguage(QWidget& form, const TLanguage& language, TUserServices& services) {
  const TLanguageFile* file = language.File();
  if (!file) {
    services.MessageBox("Language file not found!" + std::string(LanguageLineBreak) + language.Path(), "Vorlan",
                        TMessageIcon::Error, TMessageButtons::Ok);
    return;
  }
  const std::string section = form.objectName().toStdString();
  // The title key is the section name plus ".Caption", for example "frmToolWin.Caption".
  if (auto caption = file->Find(section, section + ".Caption"); caption && !caption->empty())
    form.setWindowTitle(ToQString(*caption));
  for (QObject* child : form.children())
    if (!IsOtherForm(*child)) Translate(*child, *file, section);
}

void ApplyLanguage(std::initializer_list<QWidget*> forms, const TLanguage& language, TUserServices& services) {
  // Null entries are skipped. When the language file is missing, each remaining form shows its own
  // message box.
  for (QWidget* form : forms)
    if (form) ApplyLanguage(*form, language, services);
}

}  // namespace vorlan
