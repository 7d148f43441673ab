#pragma once
// Recording stand-ins for the renderers and shader programs of the 3D view's
// passes, and for the scene's overlays the passes read. Each fake writes one
// line per call into a shared log ("region.Build", "draw region.solid
// lit fog=1"); renderers are empty until built and empty again when cleared.

#include <zp3d/render/render_interfaces.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/view_services.h>

#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <framework/views/shaderprogram.h>

#include <QVector2D>
#include <QVector3D>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zp3d {
namespace Testing {

std::vector<std::string>& renderLog();
// How many log lines begin with the prefix.
int countRender(const std::string& prefix);

// Records the uniforms set on it; draws read the fog switch from it.
class RecordingProgram : public Zp5d::CShaderProgram {
public:
    explicit RecordingProgram(std::string name) : mName(std::move(name)) {}
    void setUniformVec3(Zp5d::ShaderUniform id, const QVector3D& v) override { vec3[id] = v; }
    void setUniformVec2(Zp5d::ShaderUniform id, const QVector2D& v) override { vec2[id] = v; }
    void setUniformMat4(Zp5d::ShaderUniform id, const QMatrix4x4& v) override { mat4[id] = v; }
    void setUniformMat3(Zp5d::ShaderUniform id, const QMatrix3x3& v) override { mat3[id] = v; }
    void setUniformColor(Zp5d::ShaderUniform id, const QColor& v) override { colours[id] = v; }
    void setUniformFloat(Zp5d::ShaderUniform id, float v) override { floats[id] = v; }
    void setUniformInt(Zp5d::ShaderUniform id, int v) override { ints[id] = v; }

    const std::string& name() const { return mName; }
    // "lit fog=1": the program and its fog switch at the moment of a draw.
    std::string drawTag() const;

    std::map<int, QVector3D> vec3;
    std::map<int, QVector2D> vec2;
    std::map<int, QMatrix4x4> mat4;
    std::map<int, QMatrix3x3> mat3;
    std::map<int, QColor> colours;
    std::map<int, float> floats;
    std::map<int, int> ints;

private:
    std::string mName;
};

// The seven programs, logging each bind.
struct RecordingPrograms {
    RecordingPrograms();
    PassPrograms programs();

    RecordingProgram lines{"lines"};
    RecordingProgram blendedLines{"blendedLines"};
    RecordingProgram lit{"lit"};
    RecordingProgram blendedLit{"blendedLit"};
    RecordingProgram texture{"texture"};
    RecordingProgram billboard{"billboard"};
    RecordingProgram pick{"pick"};
};

// "draw <what> <program> fog=<0|1>".
void logDraw(const std::string& what, Zp5d::CShaderProgram* program);

class FakeModel : public RenderModel {
public:
    explicit FakeModel(std::string name) : mName(std::move(name)) {}
    bool isEmpty() const override { return !filled; }
    void draw(Zp5d::CShaderProgram* program) override { logDraw(mName, program); }
    std::string mName;
    bool filled = false;
};

// The parameters the fakes remember of their last build, and whether the
// labels have a texture (to draw).
struct RenderRecord {
    bool edgesOnly = false;
    float tubeRadius = -1.0f;
    int regionBuilds = 0;
    bool labelsTextured = true;
};
RenderRecord& renderRecord();

// Installs fakes for every renderer and the recording programs for its
// lifetime. Slice models are present from the start when asked.
class ScopedRecordingRenderers {
public:
    explicit ScopedRecordingRenderers(bool slicePresent = false);
    ~ScopedRecordingRenderers();
    ScopedRecordingRenderers(const ScopedRecordingRenderers&) = delete;
    ScopedRecordingRenderers& operator=(const ScopedRecordingRenderers&) = delete;

    RecordingPrograms programs;

private:
    RendererFactories mPreviousRenderers;
    std::function<PassPrograms()> mPreviousPrograms;
};

// The overlays the passes read, as fakes that answer the passes' interfaces:
// axes that are CObjectAxis, legends of each kind, rulers with ticks.
class FakeAxis : public Fakes::TFakeObject<CObjectAxis, ObjectAxis> {
public:
    explicit FakeAxis(int mode) : mMode(mode) {}
    int drawMode() const override { return mMode; }
    int mMode;
};

class FakeAxisContainer : public Fakes::TFakeObject<CObjectAxisContainer, ObjectAxisContainer> {
public:
    FakeAxisContainer();
    ~FakeAxisContainer() override;
    const std::vector<CObject*>& axes() const override { return mAxes; }
    void fit(const BoundingBox& box) override;
    void clearFitted() override { mShownInBrowser = false; }
    BoundingBox boundingBox() const override { return mBox; }
    bool resetDefaults() override { return false; }
    CObjectAxisContainer* clone(Scene*, CJournal*) const override { return new FakeAxisContainer; }

    std::vector<CObject*> mAxes;
    BoundingBox mBox;
};

class FakeRegionLegend : public Fakes::TFakeObject<CRegionLegend, ObjectLegend> {
public:
    bool resetDefaults() override { return false; }
    CObjectLegend* clone(Scene*, CJournal*) const override { return new FakeRegionLegend; }
    void setAvailable(bool available) override { mShownInBrowser = available; }
    void updateFromStructure(int, int, int colourType, CObjectStruct*) override;
};

class FakeContourLegend : public Fakes::TFakeObject<CContourLegend, ObjectLegend> {
public:
    bool resetDefaults() override { return false; }
    CObjectLegend* clone(Scene*, CJournal*) const override { return new FakeContourLegend; }
    void setAvailable(bool available) override { mShownInBrowser = available; }
    void updateContinuous(int, int, const GDBImpurity& quantity, double minimum, double maximum, bool logarithmic,
                          int paletteType, bool automaticMinimum) override;
    void updateBanded(int, int, const GDBImpurity& quantity, double minimum, double maximum, bool logarithmic,
                      int paletteType, int bandCount, bool automaticMinimum) override;
    double mapValue(double value, bool) const override { return value; }
    QColor colorAt(double, bool) const override { return QColor(); }
    int colorIndexAt(double, int) const override { return 0; }
    bool isLogarithmic() const override { return mLogarithmic; }
    const std::vector<QColor>& palette() const override { return mPalette; }
    const std::vector<double>& levels() const override { return mLevels; }

    bool mLogarithmic = false;
    std::string mScale;
    std::vector<QColor> mPalette;
    std::vector<double> mLevels;
};

class FakeVectorLegend : public Fakes::TFakeObject<CVectorLegend, ObjectLegend> {
public:
    bool resetDefaults() override { return false; }
    CObjectLegend* clone(Scene*, CJournal*) const override { return new FakeVectorLegend; }
    void setAvailable(bool available) override { mShownInBrowser = available; }
    void update(int, int, CObjectVectorSet*, const QString& quantity) override;
};

class FakeRuler : public Fakes::TFakeObject<CObjectRuler, ObjectRuler> {
public:
    bool ticksOutOfDate() const override { return mOutOfDate; }
    void computeTicks() override;
    QColor labelColor() const override { return Qt::red; }
    bool mOutOfDate = true;
};

// Installs the overlay fakes above (with the scene fakes' title, markers and
// rulers) for its lifetime.
class ScopedRecordingOverlays {
public:
    ScopedRecordingOverlays();
    ~ScopedRecordingOverlays();
    ScopedRecordingOverlays(const ScopedRecordingOverlays&) = delete;
    ScopedRecordingOverlays& operator=(const ScopedRecordingOverlays&) = delete;

private:
    OverlayFactories mPrevious;
};

} // namespace Testing
} // namespace Zp3d
