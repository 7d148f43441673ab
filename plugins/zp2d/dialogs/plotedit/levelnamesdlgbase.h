#pragma once
// The form of the level-names dialog: the level list with its up and down
// buttons, the name line with the points and lines switches, and the
// button row. Texts are translated in the form's own context.

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class Ui_LevelNamesDlgBase {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QLabel* mpLevelsLbl = nullptr;
    QListWidget* mpLevels = nullptr;
    QPushButton* mpUp = nullptr;
    QPushButton* mpDown = nullptr;
    QLabel* mpNameLbl = nullptr;
    QLineEdit* mpName = nullptr;
    QPushButton* mpChange = nullptr;
    QLabel* mpShowLbl = nullptr;
    QGroupBox* buttonGroup117 = nullptr;
    QPushButton* mpMarks = nullptr;
    QPushButton* mpLines = nullptr;
    QPushButton* mpDelete = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class LevelNamesDlgBase : public Ui_LevelNamesDlgBase {};
} // namespace Ui
