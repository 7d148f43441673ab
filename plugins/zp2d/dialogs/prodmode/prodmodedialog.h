#pragma once
// The production-mode window of one 2D view: a mode selector over five pages
// (interactive exploration and the four analysis pages) and the 24 input
// controllers bound to the technology's inputs. It owns the setup windows
// that the view's production commands show on their own.

#include <zp2d/dialogs/prodmode/prodcontroller.h>

#include <zp2d/graphics/prodmodedlg.h>

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace Zp2d {

class AsaSetupDlg;
class CView;
class ExperResultsDlg;
class InputDistribDlg;
class InputRangeDlg;
class OptimSetupDlg;
class ProdCal;
class ProdSynth;
class ProdFa;
class ProdYa;
class SpcLimitsDlg;

// One controller per technology input, in order; inputs past this many
// get none.
constexpr int kProdControllerCount = 24;

class ProdModeDialog : public QDialog, public ProdModeDlg {
    Q_OBJECT
public:
    ProdModeDialog(QWidget* parent, CView* view);
    ~ProdModeDialog() override;

    // ---- what the view and the plots use
    void markAnalysesPending() override;
    const ProdController* controller(const QString& inputName) const override;
    QWidget* window() override { return this; }
    QWidget* setupWindow(int which) override;
    void selectPage(int page) override;
    void setupControllers() override;
    void setTechnologyText(const QString& text) override;
    void fillCalibrationList() override;
    void fillFailureList() override;
    void fillSynthesisList() override;
    void fillYieldList() override;

    // Page, plot of the view, controller binding and the page's list.
    void setMode(int mode);
    int mode() const { return currentAnalysis; }
    CView* view() const { return m_view; }

    // A running or finished analysis reports; other modes than the shown
    // one are ignored.
    void updateStatus(int mode, int code);
    static QString optimizerStatusText(int code);

    // ---- controller services
    void resetControllersToNominal();
    void setControllerValue(const QString& inputName, double value);
    ProdControllerWidget* findController(const QString& inputName) const;
    // The Slider controllers in order, with their values when asked.
    int collectSliderControllers(ProdControllerWidget* out[kProdControllerCount],
                                 double values[kProdControllerCount] = nullptr) const;
    ProdControllerWidget* controllerAt(int i) const { return m_controllers[size_t(i)]; }
    void controllerChanged(ProdControllerWidget* controller, double value, ProdControlEvent event);

    // ---- setup windows (none while not part of this build)
    InputRangeDlg* inputRangeDlg() const { return m_inputRange; }
    SpcLimitsDlg* spcLimitsDlg() const { return m_spcLimits; }
    ExperResultsDlg* experResultsDlg() const { return m_experResults; }
    OptimSetupDlg* optimSetupDlg() const { return m_optimSetup; }
    AsaSetupDlg* asaSetupDlg() const { return m_asaSetup; }
    InputDistribDlg* inputDistribDlg() const { return m_inputDistrib; }

    // The synthesised value of an output while a synthesis holds results;
    // unset: 0 (no result).
    std::function<double(const QString& output)> synthesisValue;

    // The stop requests of the four analyses (failure, calibration,
    // synthesis, yield), raised when the plot's levels go away.
    struct StopRequest {
        bool first = false;
        bool second = false;
    };
    std::array<StopRequest, 4> stopRequests;

    // The name between the first two double quotes of a list line.
    static QString nameFromLine(const QString& line);

    // ---- handlers
    void onOk();
    void onModeActivated(int index);
    void onProcessNameUpdate();
    void onResetNominals();
    void onStoreNominals();
    void onFailureRowChanged(const QString& line);
    void applyFailedValue();
    void onCalibrationRowChanged(const QString& line);
    void onCalibrationUpdate();
    void onSynthesisRowChanged(const QString& line);
    void applyTargetValue();
    void onDisposition();
    void onCalibrationStart();
    void onCalibrationStop();
    void onSynthesisStart();
    void onSynthesisStop();

    // The calibration and the synthesis this dialog owns.
    ProdCal* calibration() const { return m_calibration; }
    ProdSynth* synthesis() const { return m_synthesis; }
    void onFailureStart();
    void onFailureStop();
    void onYieldStart();
    void onYieldStop();

    // The failure and yield analyses this window owns.
    ProdFa* failureAnalysis() const { return m_failure; }
    ProdYa* yieldAnalysis() const { return m_yield; }

private:
    void buildForm();
    // Connects a start or stop button of an analysis page; see connectRun's body.
    void connectRun(QPushButton* button, void (ProdModeDialog::*handler)());
    void stopAllAnalyses();
    void xySliderCb(ProdControllerWidget* controller, double value, ProdControlEvent event);
    void redrawDependentPlots(ProdControllerWidget* controller, double value, ProdControlEvent event);
    void showInfo(const QString& text);

    CView* m_view;
    QVBoxLayout* m_controllerLayout = nullptr;
    QWidget* m_controllerContainer = nullptr;
    std::array<ProdControllerWidget*, kProdControllerCount> m_controllers{};
    bool m_calibrationListGuard = true;
    bool m_failureListGuard = true;
    bool m_synthesisListGuard = true;
    InputRangeDlg* m_inputRange = nullptr;
    SpcLimitsDlg* m_spcLimits = nullptr;
    ExperResultsDlg* m_experResults = nullptr;
    OptimSetupDlg* m_optimSetup = nullptr;
    AsaSetupDlg* m_asaSetup = nullptr;
    InputDistribDlg* m_inputDistrib = nullptr;
    ProdCal* m_calibration = nullptr;
    ProdSynth* m_synthesis = nullptr;
    ProdFa* m_failure = nullptr;
    ProdYa* m_yield = nullptr;

public:
    // The form's widgets, by their object names.
    QComboBox* mpMode = nullptr;
    QStackedWidget* mpWidgetStack = nullptr;
    QScrollArea* mpScrollView = nullptr;
    QPushButton* mpOk = nullptr;
    QLineEdit* mpProcessName = nullptr;
    QPushButton* mpInterUpdate = nullptr;
    QPushButton* mpResetNom = nullptr;
    QPushButton* mpStoreNom = nullptr;
    QPushButton* mpFixYAxis = nullptr;
    QListWidget* mpFAList = nullptr;
    QLineEdit* mpFAValue = nullptr;
    QPushButton* mpFaUpdate = nullptr;
    QComboBox* mpFAMethod = nullptr;
    QPushButton* mpFAStart = nullptr;
    QPushButton* mpFAStop = nullptr;
    QLabel* mpFAStatLbl = nullptr;
    QListWidget* mpCalList = nullptr;
    QLineEdit* mpCalDivs = nullptr;
    QPushButton* mpCalUpdate = nullptr;
    QComboBox* mpCalMethod = nullptr;
    QPushButton* mpCalStart = nullptr;
    QPushButton* mpCalStop = nullptr;
    QLabel* mpCalStatLbl = nullptr;
    QListWidget* mpSynthList = nullptr;
    QLineEdit* mpSynthTargetVal = nullptr;
    QPushButton* mpSynthUpdate = nullptr;
    QLineEdit* mpSynthCurVal = nullptr;
    QComboBox* mpSynthMethod = nullptr;
    QPushButton* mpSynthStart = nullptr;
    QPushButton* mpSynthStop = nullptr;
    QPushButton* mpSynthDisposition = nullptr;
    QLabel* mpSynthStatLbl = nullptr;
    QListWidget* mpYAList = nullptr;
    QLineEdit* mpYANumSamples = nullptr;
    QComboBox* mpYAMethod = nullptr;
    QPushButton* mpYAStart = nullptr;
    QPushButton* mpYAStop = nullptr;
    QLabel* mpYAStatLbl = nullptr;
};

// Makes the 2D views' production commands open this window.
void installProdModeDialog();

} // namespace Zp2d
