/*
 * A modal dialog for entering a point by its coordinates. Each time it opens, it shows the
 * program's current viewport point, formatted by the configuration. OK reads both fields; if
 * either cannot be read, the dialog stays open. Once the dialog closes, the point is set as the
 * current viewport point and a left mouse-down is sent to the program.
 */
#include "shell/dialogs/CoordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "interaction/QZPrg2D.h"
#include "platform/AppConfig.h"
#include "shell/panels/NumberFilters.h"

namespace vorlan {

TCoordDialog::TCoordDialog(TQZPrg2D& program, const TAppConfig& config, TUserServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Program(program),
      Config(config),
      Services(services) {
  setObjectName("frmCoord");
  setWindowTitle("Enter coordinate....");
  setModal(true);
  setWhatsThis("Help context 1000");
  X = new QLineEdit(this);
  X->setObjectName("txtCoordX");
  Y = new QLineEdit(this);
  Y->setObjectName("txtCoordY");
  AttachNumberKeys(*X, TNumberKeys::Signed);
  AttachNumberKeys(*Y, TNumberKeys::Signed);
  auto* form = new QFormLayout;
  form->addRow(new QLabel("X:", this), X);
  form->addRow(new QLabel("Y:", this), Y);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOk");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

int TCoordDialog::exec() {
  const TPoint2D p = Program.CurrentViewportPoint();
  X->setText(QString::fromStdString(Config.FormatLength(p.X)));
  Y->setText(QString::fromStdString(Config.FormatLength(p.Y)));
  // All the text in X is selected, so typing replaces it at once.
  X->setFocus();
  X->selectAll();
  return QDialog::exec();
}

void TCoordDialog::done(int result) {
  if (result == QDialog::Accepted) {
    const std::optional<double> x = ReadNumberField(*X, "X", Services, windowTitle().toStdString());
    // Y is read only after X has been read; a field that gives no number keeps the dialog open for
    // correction.
    if (!x) return;
    const std::optional<double> y = ReadNumberField(*Y, "Y", Services, windowTitle().toStdString());
    if (!y) return;
    // The dialog closes before the program gets the point, so the interaction that reacts to the
    // click no longer has this modal dialog in front of it.
    QDialog::done(result);
    // As if the user had clicked there.
    Program.SetCurrentViewportPoint(MakePoint2D(*x, *y));
    // The point travels through the current viewport point set just above; the event carries only
    // the button.
    Program.SendCADEvent(ceMouseDown, mbLeft, 0, 0);
    return;
  }
  QDialog::done(result);
}

}  // namespace vorlan
