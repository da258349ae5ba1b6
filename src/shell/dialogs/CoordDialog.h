#pragma once
// The coordinate dialog: a point typed as X and Y reaches the running interaction as a left click there,
// exactly as if the user had clicked at that point.

#include <QDialog>

class QLineEdit;

namespace vorlan {

class TAppConfig;
class TQZPrg2D;
class TUserServices;

class TCoordDialog : public QDialog {
  Q_OBJECT

 public:
  TCoordDialog(TQZPrg2D& program, const TAppConfig& config, TUserServices& services, QWidget* parent = nullptr);

  // Shows the cursor point, then the dialog; OK sends the click.
  int exec() override;
  void done(int result) override;
  QLineEdit* XBox() const { return X; }
  QLineEdit* YBox() const { return Y; }

 private:
  TQZPrg2D& Program;
  const TAppConfig& Config;
  TUserServices& Services;
  QLineEdit* X = nullptr;
  QLineEdit* Y = nullptr;
};

}  // namespace vorlan
