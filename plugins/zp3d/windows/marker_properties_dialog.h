#pragma once
// The modal "Marker Properties" dialog of one marker: visibility, colour,
// name and text colour. OK and Apply write all four as one undo step and then
// tell the subscribers (the view that shows the marker), also when nothing
// changed; the chosen colours wait in the swatches' palettes until then.

#include <framework/dialogs/persistentgeometry.h>
#include <framework/settings/publisher.h>
#include <framework/registry/registry.h>

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Zp3d {

class CMarkerObject;

struct MarkerColourChooserKind {
    using Provider = QColor (*)(const QColor& initial, QWidget* parent);
    static constexpr const char* name = "zp3d.marker-colour-chooser";
};

class MarkerPropertiesDlg : public QDialog,
                            public Zp5d::CPublisher,
                            public Zp5d::TPersistentGeometry<MarkerPropertiesDlg> {
public:
    // The colour dialog, a registry kind (MarkerColourChooserKind) that the
    // markers window's install provides as the platform's:
    // (initial colour, parent) -> the chosen colour, invalid when cancelled.
    using ColorChooser = QColor (*)(const QColor& initial, QWidget* parent);
    // Provides the chooser (null: the platform's); returns the one before.
    static ColorChooser setColorChooser(ColorChooser chooser);
    // The platform's colour dialog.
    static QColor platformColour(const QColor& initial, QWidget* parent);

    explicit MarkerPropertiesDlg(QWidget* parent);
    ~MarkerPropertiesDlg() override;

    // Binds the marker (not owned) and fills the form from it.
    void SetMarker(CMarkerObject* marker);
    void OnChooseColor();
    void OnChooseTextColor();
    // OK and Apply write the marker; every other button does nothing here.
    void OnButtonClicked(QAbstractButton* button);

    CMarkerObject* marker() const { return mMarker; }
    // The colours OK and Apply would write.
    QColor chosenColor() const;
    QColor chosenTextColor() const;

    QLabel* m_pVisibilityLabel;
    QCheckBox* m_pVisibleCheckBox;
    QLabel* m_pMarkerColorLabel;
    QLabel* m_pMarkerColorSwatchLabel;
    QPushButton* m_pMarkerColorPushButton;
    QLineEdit* m_pNameLineEdit;
    QLabel* m_pTextColorLabel;
    QLabel* m_pTextColorSwatchLabel;
    QPushButton* m_pTextColorPushButton;
    QDialogButtonBox* m_pButtonBox;

private:
    void buildForm();
    void choose(QLabel* swatch);

    CMarkerObject* mMarker = nullptr;
};

} // namespace Zp3d
