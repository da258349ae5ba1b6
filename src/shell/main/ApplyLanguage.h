#pragma once
// Puts the texts of the language file on a form. The form's object name is its section ("frmMain");
// every widget and action inside has its control name as object name and takes, when the file has them
// and they are not empty, N.Caption (text of a label, button, check box, group box title, tab, action,
// menu), N.Hint (tool tip) and, for combo boxes and lists standing for radio groups, N.items[i] for the
// items it already has. Widgets the file says nothing about keep the texts built into them.

#include <initializer_list>

class QWidget;

namespace vorlan {

class TLanguage;
class TUserServices;

// When no language file is loaded, tells the user where it was looked for (once for each form) and
// leaves the form as it is.
void ApplyLanguage(QWidget& form, const TLanguage& language, TUserServices& services);
void ApplyLanguage(std::initializer_list<QWidget*> forms, const TLanguage& language, TUserServices& services);

}  // namespace vorlan
