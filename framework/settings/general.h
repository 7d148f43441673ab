#pragma once
// Preferences that belong to no plot type (CGeneral), with the run's working
// directories, and the placing and look of legends (CLegend).

#include <framework/settings/section.h>

namespace Zp5d {
namespace Settings {

class CGeneral : public TSection<CGeneral> {
public:
    static CGeneral& instance();
    static QString pageName();
    // Also starts the run's two directories empty and not yet initialised.
    void init();

    TItem<QString>& workingDirectoryItem() { return m_workingDirectory; }
    TItem<QString>& imageExportWorkingDirectoryItem() { return m_imageExportWorkingDirectory; }
    TItem<QString>& exportImageFormat() { return m_exportImageFormat; }
    TItem<bool>& rememberWorkingDirectory() { return m_rememberWorkingDirectory; }
    TItem<bool>& sortQuantity() { return m_sortQuantity; }
    // Readers test for 1 (by n/p type); 0 shows the absolute value.
    TItem<int>& netDopingOption() { return m_netDopingOption; }
    TItem<bool>& minimumDopingActual() { return m_minimumDopingActual; }
    TItem<double>& minimumDopingClipValue() { return m_minimumDopingClipValue; }
    TItem<double>& logZero() { return m_logZero; }

    // The run's working directory of the file dialogs. The remember
    // preference is consulted only by the first call of a run, and only when
    // setWorkingDirectory() has not run before it.
    const QString& workingDirectory();
    // Makes dir the run's directory; the stored item follows it only while
    // remembering is on. Nothing is notified.
    void setWorkingDirectory(const QString& dir);
    // The same pair for the image export dialog.
    const QString& imageExportWorkingDirectory();
    void setImageExportWorkingDirectory(const QString& dir);

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_workingDirectory);
        f(m_imageExportWorkingDirectory);
        f(m_exportImageFormat);
        f(m_rememberWorkingDirectory);
        f(m_sortQuantity);
        f(m_netDopingOption);
        f(m_minimumDopingActual);
        f(m_minimumDopingClipValue);
        f(m_logZero);
    }

private:
    struct SRunDirectory {
        QString dir;
        bool initialised = false;
    };
    const QString& runDirectory(SRunDirectory& run, TItem<QString>& item);
    void setRunDirectory(SRunDirectory& run, TItem<QString>& item, const QString& dir);

    // Declared in this order; the operations follow forEachItem's order.
    TItem<QString> m_workingDirectory;
    TItem<QString> m_imageExportWorkingDirectory;
    TItem<QString> m_exportImageFormat;
    TItem<double> m_minimumDopingClipValue;
    TItem<double> m_logZero;
    TItem<int> m_netDopingOption;
    TItem<bool> m_rememberWorkingDirectory;
    TItem<bool> m_sortQuantity;
    TItem<bool> m_minimumDopingActual;

    SRunDirectory m_runWorking;
    SRunDirectory m_runImageExport;
};

class CLegend : public TSection<CLegend> {
public:
    // Values outside 0 to 6 are kept as they are.
    enum Position : int {
        Off = 0,
        TopLeft = 1,
        MiddleLeft = 2,
        BottomLeft = 3,
        BottomRight = 4,
        MiddleRight = 5,
        TopRight = 6
    };
    enum FunctionLabel : int { ByName = 0, ByDefinition = 1 };
    // The 3D legends paint the background with alpha 1.0, 0.5 and 0.0.
    enum BackgroundType : int { Opaque = 0, Transparent = 1, Clear = 2 };

    static CLegend& instance();
    static QString pageName();
    void init();

    TItem<Position>& contours1Position() { return m_contours1Position; }
    TItem<Position>& contours2Position() { return m_contours2Position; }
    TItem<Position>& contours3Position() { return m_contours3Position; }
    TItem<Position>& regionsPosition() { return m_regionsPosition; }
    TItem<Position>& graphsPosition() { return m_graphsPosition; }
    TItem<Position>& vectorsPosition() { return m_vectorsPosition; }
    TItem<Position>& levelsPosition() { return m_levelsPosition; }
    TItem<FunctionLabel>& functionLabel() { return m_functionLabel; }
    TItem<BackgroundType>& backgroundType() { return m_backgroundType; }
    // Margin in pixels around a 3D legend's contents.
    TItem<int>& borderWidth() { return m_borderWidth; }
    // Significant digits of the values in 3D legends.
    TItem<int>& precision() { return m_precision; }

    template <class F>
    void forEachItem(F&& f)
    {
        f(m_contours1Position);
        f(m_contours2Position);
        f(m_contours3Position);
        f(m_regionsPosition);
        f(m_graphsPosition);
        f(m_vectorsPosition);
        f(m_levelsPosition);
        f(m_functionLabel);
        f(m_backgroundType);
        f(m_borderWidth);
        f(m_precision);
    }

private:
    TItem<Position> m_contours1Position;
    TItem<Position> m_contours2Position;
    TItem<Position> m_contours3Position;
    TItem<Position> m_regionsPosition;
    TItem<Position> m_graphsPosition;
    TItem<Position> m_vectorsPosition;
    TItem<Position> m_levelsPosition;
    TItem<FunctionLabel> m_functionLabel;
    TItem<BackgroundType> m_backgroundType;
    TItem<int> m_borderWidth;
    TItem<int> m_precision;
};

} // namespace Settings
} // namespace Zp5d
