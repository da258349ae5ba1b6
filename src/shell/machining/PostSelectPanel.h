#pragma once
// The post-processor page of the tool window ("tabPostSel"): the definitions of the user's pst folder in
// "cboPostName", the description lines of the chosen one in "lstPstCommento", "sbtPstEdit" for the
// post-processor editor and "sbtPstOk", which closes the page. Choosing a definition makes it the
// configuration's Pst at once; posting reads it again each time, so edits of the file count.
//
// Filling the page first gives the user the definitions the program ships that the pst folder lacks
// (never replacing a file the user has). The list offers the definitions for small machines first, and
// its drop-down shows under each name the line saying which machines it is for. Texts come from the
// frmToolWin section of the language file when the tool window translates itself.
//
// No definition is taken without the user: until one has been picked (the configuration's PstChosen),
// the page is filled with nothing chosen and a line asking for the machine's definition, and OK waits
// for the choice.

#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vorlan {

class TAppContext;

class TPostSelectPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TPostSelectPanel(TAppContext& context, QWidget* parent = nullptr);

  // A definition was chosen (the configuration's Pst already holds its name): the machining tree shows
  // it in its root.
  std::function<void(const std::string& name)> OnPostChosen;
  // "sbtPstEdit": opens the post-processor editor; the button stays disabled while this is not set.
  std::function<void()> OnEdit;
  // "sbtPstOk": the page goes.
  std::function<void()> OnClose;

  // Lists the definitions of the pst folder, shows the configuration's Pst and its description; while
  // none has been picked yet, shows none chosen and asks for one.
  void Fill();
  bool AskingForChoice() const { return Asking; }
  // Chooses the definition of that name, as picking it in the list does.
  void Choose(const std::string& name);

  QComboBox* Names() const { return NameBox; }
  QListWidget* Description() const { return DescriptionList; }

 protected:
  // Enter is OK.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowDescription(const std::string& name);

  TAppContext& Context;
  QComboBox* NameBox = nullptr;
  QListWidget* DescriptionList = nullptr;
  QPushButton* EditButton = nullptr;
  QPushButton* OkButton = nullptr;
  QLabel* ChooseLabel = nullptr;
  bool Filling = false;
  bool Asking = false;
};

}  // namespace vorlan
