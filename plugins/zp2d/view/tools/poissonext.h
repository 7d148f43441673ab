#pragma once
// The Poisson tool's options panel: which solved quantities are added to the
// plot, temperature and gate work function (automatic or specified), field
// mobility and SOI. It holds no values of its own: the tool dialog fills it
// when it opens and reads it back on Apply.

#include <QWidget>

class QDoubleValidator;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Zp2d {

// The solved quantities offered, in list order: the ten the solver adds to a cut.
constexpr int kPoissonSolvedQuantityCount = 10;
extern const int kPoissonSolvedQuantities[kPoissonSolvedQuantityCount];

class PoissonExt : public QWidget {
public:
    explicit PoissonExt(QWidget* parent);
    ~PoissonExt() override;

    QLabel* mpDisplayLbl;
    QListWidget* mpQuantities;
    QLabel* mpTempLbl;
    QGroupBox* mpTempGrp;
    QRadioButton* mpTempAuto;
    QRadioButton* mpTempSpecify;
    QLineEdit* mpTemp;
    QLabel* mpTempKLbl;
    QLabel* mpWorkLbl;
    QGroupBox* mpWorkGrp;
    QRadioButton* mpWorkAuto;
    QRadioButton* mpWorkSpecify;
    QLineEdit* mpWork;
    QLabel* mpWorkVLbl;
    QGroupBox* mpMobilityGrp;
    QRadioButton* mpMobilityOff;
    QRadioButton* mpMobilityOn;
    QGroupBox* mpSoiGrp;
    QRadioButton* mpSoiFalse;
    QRadioButton* mpSoiTrue;
    QPushButton* mpApply;

private:
    QDoubleValidator* m_validator;
};

} // namespace Zp2d
